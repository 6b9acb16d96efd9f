// The program a dealer runs: the application from start to Quit.

#include "app/help_location.h"
#include "app/kv4720.h"

int main(int, char **argv)
{
    setProgramPath(argv[0]);
    TMyApp app;
    app.run();
    return 0;
}
