#ifndef PLATFORM_PRINTER_H
#define PLATFORM_PRINTER_H

// The printer, opened for one report or control sequence and closed again.
//
// Where the output goes: $KV4720_PRINTER when set, either a file path
// (appended to) or "|command" (a pipe into the command, run by /bin/sh);
// otherwise a pipe into `lp` when it is on PATH; otherwise there is no
// printer and open fails. Every '\n' written reaches the printer as CR LF,
// as a text-mode printer file does; other bytes pass unchanged. What a
// printer command writes to its standard error goes nowhere: the screen
// belongs to the program.

#include <ostream>
#include <streambuf>
#include <string>
#include <sys/types.h>

namespace platform {

// What Printer::close found, as bits of its result.
enum {
    PrinterWriteFailed = 1,    // not everything written reached the printer
    PrinterCommandFailed = 2,  // the printer command exited other than with 0
};

class Printer {
  public:
    Printer();
    Printer(const Printer &) = delete;
    Printer &operator=(const Printer &) = delete;
    ~Printer();

    // False when no printer can be reached.
    bool open();
    bool isOpen() const { return fd >= 0; }
    // The report stream; writes are dropped while the printer is not open.
    std::ostream &stream() { return out; }
    // Flushes and closes; waits for a printer command to finish. Returns 0
    // when everything written was delivered (and the command succeeded),
    // -1 when the printer was not open, otherwise the Printer... bits of
    // what went wrong.
    int close();

  private:
    class Buf : public std::streambuf {
      public:
        explicit Buf(Printer &p) : owner(p) {}

      protected:
        int_type overflow(int_type c) override;
        std::streamsize xsputn(const char *s, std::streamsize n) override;

      private:
        Printer &owner;
    };
    bool writeAll(const char *data, size_t len);
    void spawnQuietly(const char *const argv[]);

    int fd = -1;
    pid_t child = -1;
    bool failed = false;
    Buf buf;
    std::ostream out;
};

// The bytes the printer gets for text: every '\n' as CR LF, every other
// byte as it is.
std::string printerBytes(const std::string &text);

}  // namespace platform

#endif
