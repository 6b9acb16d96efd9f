#ifndef PLATFORM_TTY_H
#define PLATFORM_TTY_H

// A serial device as the port driver uses it: any tty (a PC port, a USB
// adapter or a pseudo-terminal) opened exclusively and set to raw 9600 8N1
// without flow control, moved non-blocking; and the far end of a
// pseudo-terminal, for a program that plays what such a port talks to.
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

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <memory>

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

// What the port driver moves bytes through: the host's tty below, or a
// stand-in that a test installs (setSerialDeviceFactory). Every operation
// keeps the result contract above.
class SerialDevice {
  public:
    virtual ~SerialDevice() = default;

    // Opens and configures the device. Fails (TtyErrFail, errno set) when it
    // is missing, not permitted, not a tty, already held by another program
    // (errno EBUSY) or refuses the line settings.
    virtual int open(const char *path) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    virtual bool hungUp() const = 0;

    // Moves what can be moved at once; 0 means nothing now.
    virtual int read(uint8_t *buf, size_t len) = 0;
    virtual int write(const uint8_t *buf, size_t len) = 0;
    // Bytes the device still holds to send.
    virtual int outputQueued() = 0;

    // Modem lines in the bits above; TtyErrSupp where the device has none.
    virtual int modemLines() = 0;
    virtual int setModemLines(int bits) = 0;
    virtual int setBreak(bool on) = 0;
    // Changes the line speed; TtyErrSupp for a rate the OS does not offer.
    virtual int setSpeed(long rate) = 0;

    // Sleeps until (with wantRead) input is waiting, (with wantWrite)
    // output room appears, or timeoutNs has passed. Returns a mask: 1
    // readable, 2 writable.
    virtual int waitReady(bool wantRead, bool wantWrite, long long timeoutNs) = 0;
};

// The host's tty.
class Tty final : public SerialDevice {
  public:
    Tty() = default;
    Tty(const Tty &) = delete;
    Tty &operator=(const Tty &) = delete;
    ~Tty() override { close(); }

    int open(const char *path) override;
    void close() override;
    bool isOpen() const override { return fd >= 0; }
    bool hungUp() const override { return hangup; }
    int read(uint8_t *buf, size_t len) override;
    int write(const uint8_t *buf, size_t len) override;
    int outputQueued() override;
    int modemLines() override;
    int setModemLines(int bits) override;
    int setBreak(bool on) override;
    int setSpeed(long rate) override;
    int waitReady(bool wantRead, bool wantWrite, long long timeoutNs) override;

  private:
    void markHungUp();
    int modemLinesFailed();

    int fd = -1;
    bool hangup = false;
    bool hupSeen = false;
    bool noModemLines = false;  // the open device has none
    bool exclusive = false;     // this open set the tty's exclusive mark
};

// Makes the devices the port driver opens. Tests install one of their own
// so that a device path stands for a line and radio inside the process.
class SerialDeviceFactory {
  public:
    virtual ~SerialDeviceFactory() = default;
    // A device, not yet open, for `path`; nullptr where the path is not one
    // of this factory's, and the host's tty serves.
    virtual std::unique_ptr<SerialDevice> make(const char *path) = 0;
};

// Installs a factory (nullptr restores the host's ttys alone). The caller
// keeps ownership.
void setSerialDeviceFactory(SerialDeviceFactory *factory);
// A device, not yet open, for `path`: the installed factory's, else a Tty.
std::unique_ptr<SerialDevice> makeSerialDevice(const char *path);

// The far end of a pseudo-terminal, for a program that plays the device a
// port talks to. The slave end is set to the port's own line settings and
// kept open here as well, so that a port closing its end is no hang-up and
// the terminal outlives each open.
class PtyMaster {
  public:
    PtyMaster() = default;
    PtyMaster(const PtyMaster &) = delete;
    PtyMaster &operator=(const PtyMaster &) = delete;
    ~PtyMaster() { close(); }

    // Creates the terminal: 0, or TtyErrFail with errno set.
    int open();
    void close();
    // The slave end's device path ("" until open).
    const char *slaveName() const { return slave; }

    // Moves what can be moved at once; 0 means nothing now.
    int read(uint8_t *buf, size_t len);
    int write(const uint8_t *buf, size_t len);
    // Sleeps until (with wantRead) input is waiting, (with wantWrite) room
    // appears, timeoutNs has passed (negative: no limit) or a signal is
    // caught; while sleeping the signal mask is `mask` (nullptr: as it is),
    // so that a signal blocked until this call cannot slip in unseen.
    // Returns a mask: 1 readable, 2 writable.
    int waitReady(bool wantRead, bool wantWrite, long long timeoutNs, const sigset_t *mask);

  private:
    int master = -1;
    int slaveFd = -1;
    char slave[64] = "";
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
