// The program a dealer runs: without arguments the full-screen application
// from start to Quit; with a command word that command, without a screen.

#include <unistd.h>

#include <iostream>

#include "app/cli.h"
#include "app/help_location.h"
#include "app/kv4720.h"

int main(int argc, char **argv)
{
    if (argc > 1)
        return runCommandLine(argc, argv, {std::cout, std::cerr, isatty(STDERR_FILENO) == 1});
    setProgramPath(argv[0]);
    TMyApp app;
    app.run();
    return 0;
}
