#ifndef PLATFORM_SERIAL_PORTS_H
#define PLATFORM_SERIAL_PORTS_H

// The serial devices of this machine as a dealer needs to see them, and the
// connection doctor that turns a port failure into its cause and its cure.
//
// Everything that looks at the host reads /dev, /sys and /proc below a root
// folder the caller passes ("" for the machine itself), so that a test can
// lay out a small fake tree. Paths in the results are the machine's paths,
// without the root.
//
// listSerialPorts opens each character device it finds for an instant, the
// way the port driver does (read and write, non-blocking, no controlling
// terminal), to learn whether this user may open it, whether it is marked
// exclusive and whether another program has the port driver's lock on it
// (tried and let go at once; a program opening the port in that very
// microsecond is turned away). It sends nothing and changes no setting.
// Opening a free PC port or adapter raises its DTR and RTS lines until it
// is closed again, as any program's open does. Holders are found among the
// open files of every process this user may look at (all, for root), and
// in the kernel's lock table when the port is held but no holder showed.
// The caller's own process counts as a holder too: list with its ports
// closed. Each call looks at the machine afresh; calls may run on several
// threads at once.
//
// COM1 to COM4 stand for the devices comDevicePath names ($KV4720_COMn, else
// /dev/ttyS0 to /dev/ttyS3); any other port name is a device path.

#include <array>
#include <string>
#include <vector>

namespace platform {

// A process that has a device open or locked.
struct PortHolder {
    int pid = 0;
    std::string name;  // its command name, as /proc/PID/comm gives it
};

// The USB device behind a tty, from sysfs. vendorId is empty when the tty
// is not on USB.
struct UsbAdapter {
    std::string vendorId;   // four hex digits, "0403"
    std::string productId;  // four hex digits, "6001"
    std::string vendor;     // the device's own strings; empty when it has none
    std::string product;
    std::string serial;
    std::string driver;  // the kernel driver of its serial side, "ftdi_sio"; empty when none
};

// One serial device as named: a PC port, a USB adapter's tty, a link to one.
struct PortDevice {
    std::string path;      // as named or found: "/dev/serial/by-id/usb-...", "/dev/ttyUSB0"
    std::string node;      // the device node it leads to after links: "/dev/ttyUSB0"
    bool exists = false;   // the node is there with a device behind it
    bool mayOpen = false;  // this user may open it for reading and writing
    bool held = false;     // another program has it open, locked or marked exclusive
    int error = 0;         // why it could not be opened (an errno value); 0 when it could
    std::vector<PortHolder> holders;  // who holds it, as far as /proc shows
    std::string group;                // the node's group, when it exists
    UsbAdapter usb;
};

// COM port 1 to 4 and the device it stands for.
struct ComPort {
    int number = 0;
    bool fromEnvironment = false;  // $KV4720_COMn names the device
    PortDevice device;
};

// A USB serial adapter that has no tty, and what may have kept it from
// getting one.
struct TtylessAdapter {
    UsbAdapter usb;                    // driver "": nothing bound; "usbfs": a program took it over
    std::string module;                // the kernel module that serves such adapters, "ch341"
    std::vector<PortHolder> claimers;  // running programs known to take such adapters (brltty)
};

// The serial devices that exist, by name only: /dev/ttyS* with a UART
// behind it, /dev/ttyUSB*, /dev/ttyACM*, and the /dev/serial/by-id links
// whose device is there. Each list sorted (ttyS2 before ttyS10).
struct SerialDeviceNames {
    std::vector<std::string> devices;
    std::vector<std::string> links;
};

// Everything the port listing shows.
struct PortListing {
    std::array<ComPort, 4> com;
    std::vector<PortDevice> devices;  // the serial devices that exist, sorted
    std::vector<PortDevice> links;    // every /dev/serial/by-id link, sorted, dangling ones too
    std::vector<TtylessAdapter> ttyless;
};

// The serial devices that exist, for telling a user what there is; looks
// at names only and opens nothing.
SerialDeviceNames existingSerialDevices(const std::string &root = "");
// COM1 to COM4, the serial devices, the by-id links and the adapters
// without a tty, each device probed as said above.
PortListing listSerialPorts(const std::string &root = "");

// The listing as text, one line per entry, columns aligned: COM1 to COM4
// (device, state, and the $KV4720_COMn setting when there is one), a blank
// line, each serial device that exists (path, state, USB adapter) with its
// by-id links on indented lines below it, the by-id links that lead
// nowhere, and a line per USB adapter without a tty saying why. States:
// "ready", "missing", "no device behind it", "not a serial device",
// "permission denied (group G)", "held by NAME (pid N)" or "held by another
// program", "cannot be opened: ERROR". Pure: the same listing gives the
// same text.
std::string formatPortListing(const PortListing &listing);

// The paths a shell pattern ("/dev/serial/by-id/*") matches, sorted as the
// listing sorts; none when nothing matches. Opens nothing.
std::vector<std::string> portsMatching(const std::string &pattern);
// The USB adapter behind a port (COM1 to COM4 mapped, links followed), from
// sysfs; vendorId is empty when the port is no USB adapter's. Opens nothing.
UsbAdapter usbAdapterOfPort(const std::string &port, const std::string &root = "");

// 1 to 4 for "COM1" to "COM4" (any case), else 0.
int comNumber(const std::string &port);
// The device a port name stands for: COM1 to COM4 mapped, a path as it is.
std::string portDevicePath(const std::string &port);
// The port as a diagnosis names it: "COM1 is /dev/ttyUSB0", or the path.
std::string portSubject(const std::string &port);

// What went wrong with a port, as one line each: the port ("COM1 is
// /dev/ttyUSB0", or the path as named), the cause ("permission denied")
// and the cure ("add yourself to the dialout group and log in again (sudo
// adduser $USER dialout)"). cure is empty when the cause says it all.
struct PortDiagnosis {
    std::string subject;
    std::string cause;
    std::string cure;
    // "subject: cause; cure", the error line of a failed command.
    std::string line() const;
};

// Why opening `port` failed with errno `err` (as Tty::open left it:
// ENOENT, EACCES, EBUSY, ENOTTY, ...). Looks at the device, its group,
// the programs that hold it and the serial devices and adapters present.
PortDiagnosis diagnoseOpenFailure(const std::string &port, int err, const std::string &root = "");

// The port opened, but the radio did not answer the wake-up in `seconds`.
PortDiagnosis diagnoseNoAnswer(const std::string &port, double seconds);

// What a transfer was doing when the line went, for saying what state the
// radio is left in.
enum class Transfer { Write, Read, Verify, TestMode, Check };

// The line hung up in the middle of `what`.
PortDiagnosis diagnoseHangUp(const std::string &port, Transfer what);

}  // namespace platform

#endif
