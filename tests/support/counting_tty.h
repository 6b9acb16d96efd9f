#ifndef TESTS_SUPPORT_COUNTING_TTY_H
#define TESTS_SUPPORT_COUNTING_TTY_H

// Counts what the port driver asks of the host's ttys: while a CountingTtys
// lives, every port opens a platform::Tty through it, and each read, write
// and wait is counted (reads that brought nothing apart), so that a test
// can tell how often the link woke and how it handed bytes to the kernel.
// It takes the device factory's place, so it does not live beside a
// MemoryRadio.

#include <memory>

#include "platform/tty.h"

namespace testsupport {

class CountingTtys : public platform::SerialDeviceFactory {
  public:
    struct Counts {
        long reads = 0, emptyReads = 0, writes = 0, waits = 0;
    };

    CountingTtys();
    ~CountingTtys() override;
    CountingTtys(const CountingTtys &) = delete;
    CountingTtys &operator=(const CountingTtys &) = delete;

    std::unique_ptr<platform::SerialDevice> make(const char *path) override;

    // The counts since the last call, which starts them again.
    Counts take();

  private:
    std::shared_ptr<Counts> counts;
};

}  // namespace testsupport

#endif
