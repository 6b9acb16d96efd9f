// The ports command: the serial devices of this machine and their state.

#include "app/cli.h"

#include <CLI/CLI.hpp>

#include "platform/serial_ports.h"

void addPortsCommands(CommandLine &commands)
{
    commands.add("ports", "List the serial devices of this machine and whether they can be used",
                 "COM1 to COM4 with the device each stands for, every serial device with its\n"
                 "/dev/serial/by-id links and, for USB adapters, vendor, product and serial\n"
                 "number; for each, whether it exists, whether you may open it and whether\n"
                 "another program holds it.",
                 [&commands] {
                     commands.out()
                         << platform::formatPortListing(platform::listSerialPorts()) << std::flush;
                     return ExitDone;
                 });
}
