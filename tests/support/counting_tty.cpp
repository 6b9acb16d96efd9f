/*
 * Puts a counting layer between the port driver and the host's tty. While a CountingTtys lives it
 * is the registered device factory, and each device it makes forwards its calls to a real
 * platform::Tty. Reads, writes and waits also add to one set of counts shared by the factory and
 * its devices, which take() hands out and clears.
 */
#include "tests/support/counting_tty.h"

#include <utility>

namespace testsupport {
namespace {

// The host's tty, counted.
class CountedTty final : public platform::SerialDevice {
  public:
    explicit CountedTty(std::shared_ptr<CountingTtys::Counts> c) : counts(std::move(c)) {}

    int open(const char *path) override { return tty.open(path); }
    void close() override { tty.close(); }
    bool isOpen() const override { return tty.isOpen(); }
    bool hungUp() const override { return tty.hungUp(); }
    int read(uint8_t *buf, size_t len) override
    {
        int n = tty.read(buf, len);
        ++counts->reads;
        // Zero and negative results both count as empty, so a failed read is included.
        if (n <= 0)
            ++counts->emptyReads;
        return n;
    }
    int write(const uint8_t *buf, size_t len) override
    {
        ++counts->writes;
        return tty.write(buf, len);
    }
    int outputQueued() override { return tty.outputQueued(); }
    int modemLines() override { return tty.modemLines(); }
    int setModemLines(int bits) override { return tty.setModemLines(bits); }
    int setBreak(bool on) override { return tty.setBreak(on); }
    int setSpeed(long rate) override { return tty.setSpeed(rate); }
    int waitReady(bool wantRead, bool wantWrite, long long timeoutNs) override
    {
        ++counts->waits;
        return tty.waitReady(wantRead, wantWrite, timeoutNs);
    }

  private:
    platform::Tty tty;
    std::shared_ptr<CountingTtys::Counts> counts;
};

}  // namespace

CountingTtys::CountingTtys() : counts(std::make_shared<Counts>())
{
    // A device made before this point isn't counted, so the object must exist before the port is
    // opened.
    platform::setSerialDeviceFactory(this);
}

CountingTtys::~CountingTtys() { platform::setSerialDeviceFactory(nullptr); }

std::unique_ptr<platform::SerialDevice> CountingTtys::make(const char *)
{
    // The path isn't needed here, as it comes with open(). The shared pointer keeps the counts
    // alive for a device that outlives the factory.
    return std::make_unique<CountedTty>(counts);
}

CountingTtys::Counts CountingTtys::take()
{
    Counts now = *counts;
    *counts = Counts();
    return now;
}

}  // namespace testsupport
