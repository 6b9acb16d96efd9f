#ifndef PLATFORM_TTY_H
#define PLATFORM_TTY_H

// A serial device as the port driver uses it: any tty (a PC port, a USB
// adapter or a pseudo-terminal) opened exclusively and set to raw 9600 8N1
// without flow control, moved non-blocking.
//
// Results follow one contract throughout:
//   >= 0         success (a byte count where the call moves bytes)
//   TtyErrArg    the caller's mistake (the device is not open)
//   TtyErrFail   the OS refused; errno is left as the failing call set it
//   TtyErrSupp   the device does not support the operation (modem lines
//                and break on a pseudo-terminal)
//
// A hang-up (the other end gone, a USB adapter pulled out) makes the device
// silent for good: reads give nothing, writes are swallowed, and waits only
// sleep, so a caller waiting for an answer runs into its own time limit
// instead of spinning on a device that reports "hung up" at once, forever.

#include <cstddef>
#include <cstdint>

namespace platform {

enum {
    TtyErrArg = -1,
    TtyErrFail = -2,
    TtyErrSupp = -4,
};

// Modem-control bits for modemLines and setModemLines.
enum {
    TtyDTR = 0x01,
    TtyRTS = 0x02,
    TtyCTS = 0x10,
    TtyDSR = 0x20,
    TtyRI = 0x40,
    TtyDCD = 0x80,
};

class Tty {
  public:
    Tty() = default;
    Tty(const Tty &) = delete;
    Tty &operator=(const Tty &) = delete;
    ~Tty() { close(); }

    // Opens and configures the device. Fails (TtyErrFail, errno set) when it
    // is missing, not permitted, not a tty, already held by another program
    // (errno EBUSY) or refuses the line settings.
    int open(const char *path);
    void close();
    bool isOpen() const { return fd >= 0; }
    bool hungUp() const { return hangup; }

    // Moves what can be moved at once; 0 means nothing now.
    int read(uint8_t *buf, size_t len);
    int write(const uint8_t *buf, size_t len);
    // Bytes the kernel still holds to send.
    int outputQueued();

    // Modem lines in the bits above; TtyErrSupp where the device has none.
    int modemLines();
    int setModemLines(int bits);
    int setBreak(bool on);
    // Changes the line speed; TtyErrSupp for a rate the OS does not offer.
    int setSpeed(long rate);

    // Sleeps until (with wantRead) input is waiting, (with wantWrite)
    // output room appears, or timeoutNs has passed. Returns a mask: 1
    // readable, 2 writable.
    int waitReady(bool wantRead, bool wantWrite, long long timeoutNs);

  private:
    int fail();
    void markHungUp();

    int fd = -1;
    bool hangup = false;
    bool hupSeen = false;
    bool exclusive = false;  // this open set the tty's exclusive mark
};

// The device for COM port n (1 to 4): the one set with setComDevice, else
// $KV4720_COMn when set, otherwise /dev/ttyS0 to /dev/ttyS3. `buf` holds
// the default name; the result stays valid until the next setComDevice.
const char *comDevicePath(int n, char *buf, size_t len);
// Makes COM port n (1 to 4) stand for the device `path` in this process,
// ahead of $KV4720_COMn; nullptr or "" ends that.
void setComDevice(int n, const char *path);

}  // namespace platform

#endif
