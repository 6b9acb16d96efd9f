// The ports command: the serial devices of this machine and their state,
// or with --check, what one port and the radio on it do when woken.

#include "app/cli.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <memory>

#include "platform/serial_ports.h"
#include "radio/radio.h"

namespace {

// Opens the port, wakes the radio once and says what it found: on
// standard output when the radio answered, else the failure line.
int checkPort(CommandLine &commands, const std::string &port)
{
    const radio::Port chosen = radio::portFromText(port);
    const radio::Result r = radio::checkRadio(chosen);
    platform::PortDiagnosis d;
    if (radio::diagnose(chosen, r, d))
        return commands.fail(r.outcome == radio::Outcome::PortUnavailable ? ExitPort : ExitRadio,
                             d.subject + ": " + d.cause,
                             d.cure.empty() ? "then check again" : d.cure);
    char heard[96];
    std::snprintf(heard, sizeof heard, "the radio answered the wake-up (%lu bytes in %.1f s)",
                  r.bytesReceived, r.linkSeconds);
    commands.out() << platform::portSubject(chosen.name()) << ": " << heard << "\n" << std::flush;
    return ExitDone;
}

}  // namespace

void addPortsCommands(CommandLine &commands)
{
    auto check = std::make_shared<std::string>();
    CLI::App *ports = commands.add(
        "ports", "List the serial devices of this machine and whether they can be used",
        "COM1 to COM4 with the device each stands for, every serial device with its\n"
        "/dev/serial/by-id links and, for USB adapters, vendor, product and serial\n"
        "number; for each, whether it exists, whether you may open it and whether\n"
        "another program holds it. With --check P, the port P is opened and the radio\n"
        "on it woken once, as every transfer begins; the radio is left as it was.",
        [&commands, check]() -> int {
            if (!check->empty())
                return checkPort(commands, *check);
            commands.out() << platform::formatPortListing(platform::listSerialPorts())
                           << std::flush;
            return ExitDone;
        });
    ports
        ->add_option("--check", *check,
                     "Open the port P (COM1 to COM4 or a device path), wake the radio once and "
                     "say what was found")
        ->type_name("P");
}
