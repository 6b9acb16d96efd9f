/*
 * Sends report text to a file or into a command's pipe. Buf has no buffer of its own: stream
 * output goes straight through its line-end expansion to writeAll and the descriptor. A write
 * error stays in the shared failed flag until close reports it. Text written before open is lost
 * and leaves the stream in an error state, which open clears.
 */
#include "platform/printer.h"

#include "platform/signal_hold.h"
#include "platform/spawn.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

Printer::Printer() : buf(*this), out(&buf) {}

Printer::~Printer() { close(); }

bool Printer::open()
{
    if (fd >= 0)
        return true;
    // An error left by the previous job, in the flag or the stream, would make this one drop its
    // output.
    failed = false;
    out.clear();
    const char *target = std::getenv("KV4720_PRINTER");
    if (target && *target) {
        if (target[0] == '|') {
            const char *argv[] = {"/bin/sh", "-c", target + 1, nullptr};
            spawnQuietly(argv);
        } else {
            fd = ::open(target, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOCTTY, 0644);
        }
    } else if (onPath("lp")) {
        const char *argv[] = {"lp", "-s", nullptr};
        spawnQuietly(argv);
    }
    return fd >= 0;
}

// Starts the printer command with its standard error going nowhere, so that
// its complaints ("not found") never land on the program's screen.
void Printer::spawnQuietly(const char *const argv[])
{
    int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    child = spawn(argv, &fd, nowhere);
    if (nowhere >= 0)
        ::close(nowhere);
}

// A printer command that stops reading, or a printer file at the size
// limit, must not end the program: the write fails instead.
bool Printer::writeAll(const char *data, size_t len)
{
    // After one failure the rest is refused, so the output never resumes behind a gap.
    if (fd < 0 || failed)
        return false;
    SignalHold hold({SIGPIPE, SIGXFSZ});
    while (len > 0) {
        ssize_t n = ::write(fd, data, len);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            failed = true;
            break;
        }
        data += n;
        len -= static_cast<size_t>(n);
    }
    return !failed;
}

Printer::Buf::int_type Printer::Buf::overflow(int_type c)
{
    if (traits_type::eq_int_type(c, traits_type::eof()))
        return traits_type::not_eof(c);
    char ch = traits_type::to_char_type(c);
    return xsputn(&ch, 1) == 1 ? c : traits_type::eof();
}

std::streamsize Printer::Buf::xsputn(const char *s, std::streamsize n)
{
    std::string bytes = printerBytes(std::string(s, static_cast<size_t>(n)));
    // Reports characters taken, not bytes sent: "a\n" puts out three bytes but returns 2, since
    // any count other than n means failure to the stream.
    return owner.writeAll(bytes.data(), bytes.size()) ? n : 0;
}

std::string printerBytes(const std::string &text)
{
    std::string bytes;
    bytes.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        if (c == '\n')
            bytes += '\r';
        bytes += c;
    }
    return bytes;
}

int Printer::close()
{
    if (fd < 0)
        return -1;
    int result = failed ? PrinterWriteFailed : 0;
    // The pipe is closed before the wait below: a command that reads to the end of its input would
    // otherwise never finish.
    if (::close(fd) != 0)
        result |= PrinterWriteFailed;
    fd = -1;
    if (child > 0) {
        if (waitChild(child) != 0)
            result |= PrinterCommandFailed;
        child = -1;
    }
    out.clear();
    return result;
}

}  // namespace platform
