// The port listing and the connection doctor: a fake sysfs and /dev for the
// USB adapters, real pseudo-terminals for the rest (a missing device, one
// this user may not open, one another program holds, a hang-up).

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "platform/serial_ports.h"
#include "platform/tty.h"
#include "tests/support/other_process.h"
#include "tests/support/pty_pair.h"

namespace fs = std::filesystem;
using testsupport::asNobody;
using testsupport::Holder;

namespace {

// A folder that stands for the machine's root. Tests lay out /dev, /sys and
// /proc in it, or link the real /dev/pts and /proc into it, so that the
// machine's own serial ports stay out of their way.
class FakeRoot {
  public:
    // mkdtemp() creates the folder with mode 0700, which would shut out the checks that run as
    // another user.
    FakeRoot()
    {
        char pattern[] = "/tmp/kv4720-ports-XXXXXX";
        if (mkdtemp(pattern)) {
            dir = pattern;
            chmod(dir.c_str(), 0755);  // other users look into it too
        }
    }
    // remove_all() deletes symbolic links without following them, so the real /dev/pts and /proc
    // linked into the folder are left alone. The error_code form keeps the destructor from
    // throwing.
    ~FakeRoot()
    {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
    // A copy would share the folder, and the first of the two to be destroyed would delete it
    // under the other.
    FakeRoot(const FakeRoot &) = delete;
    FakeRoot &operator=(const FakeRoot &) = delete;

    // `path` starts with a slash and is joined as text; fs::path's own operator/ would drop `dir`
    // in front of an absolute path. An existing file is overwritten, which tests use to replace
    // /proc/locks between rounds.
    void file(const std::string &path, const std::string &text = "") const
    {
        fs::create_directories(fs::path(dir + path).parent_path());
        std::ofstream(dir + path) << text;
    }
    // The target is stored as given and need not exist, so this also makes links that lead
    // nowhere. An absolute target leads out of the fake root to the real machine. A link that is
    // already there makes create_symlink() throw.
    void link(const std::string &path, const std::string &target) const
    {
        fs::create_directories(fs::path(dir + path).parent_path());
        fs::create_symlink(target, dir + path);
    }
    // The real /dev/pts and /proc below the root, and nothing else.
    void machinePtysAndProcesses() const
    {
        link("/dev/pts", "/dev/pts");
        link("/proc", "/proc");
    }

    std::string dir;
};

// A USB device on port `port` ("1-1") with one interface, its strings in
// the device folder, as sysfs lays it out.
struct FakeUsb {
    // Only a reference, so the FakeRoot has to outlive this object.
    const FakeRoot &root;
    std::string port;
    std::string device() const { return "/sys/devices/pci0000:00/usb1/" + port; }
    // For port "1-1" this gives /sys/devices/pci0000:00/usb1/1-1/1-1:1.0; the relative links below
    // count their ".." steps from this depth.
    std::string interface() const { return device() + "/" + port + ":1.0"; }

    // A null maker, product or serial writes no file, as with a device that lacks that string; a
    // null driver leaves the interface without a driver link, as when no driver took it. The
    // values end in a line feed as in sysfs, and the expected texts show that it has to be
    // stripped.
    void add(const char *vid, const char *pid, const char *maker, const char *product,
             const char *serial, const char *cls, const char *driver) const
    {
        root.file(device() + "/idVendor", std::string(vid) + "\n");
        root.file(device() + "/idProduct", std::string(pid) + "\n");
        const std::pair<const char *, const char *> strings[] = {
            {"manufacturer", maker}, {"product", product}, {"serial", serial}};
        for (const auto &[name, value] : strings) {
            if (value)
                root.file(device() + "/" + name, std::string(value) + "\n");
        }
        root.file(interface() + "/bInterfaceClass", std::string(cls) + "\n");
        root.file(interface() + "/bInterfaceSubClass", std::string(cls) == "02" ? "02\n" : "ff\n");
        // The link's target is never created: only its last part, the driver's name, matters. Five
        // steps up from the interface folder lead to /sys.
        if (driver)
            root.link(interface() + "/driver",
                      std::string("../../../../../bus/usb/drivers/") + driver);
        // This entry makes an adapter findable without any tty. Once a test removes /sys/bus/usb,
        // the diagnosis no longer mentions adapters that lack one.
        root.link("/sys/bus/usb/devices/" + port + ":1.0",
                  "../../../devices/pci0000:00/usb1/" + port + "/" + port + ":1.0");
    }
    // A USB serial port's tty: interface/ttyUSBn/tty/ttyUSBn.
    void serialTty(const std::string &tty, const char *driver) const
    {
        const std::string portDir = interface() + "/" + tty;
        // The port folder has its own driver link, into usb-serial, beside the one add() gives the
        // interface.
        root.link(portDir + "/driver",
                  std::string("../../../../../../bus/usb-serial/drivers/") + driver);
        // Three steps up from tty/ttyUSB0 inside the port folder is the interface, so `device`
        // leads back to the port folder. The USB device with the ids and strings is two levels
        // above that.
        root.link(portDir + "/tty/" + tty + "/device", "../../../" + tty);
        // substr(4) cuts off "/sys", since "../.." from /sys/class/tty is already there. For
        // ttyUSB0 on 1-1 the target is
        // ../../devices/pci0000:00/usb1/1-1/1-1:1.0/ttyUSB0/tty/ttyUSB0.
        root.link("/sys/class/tty/" + tty, "../.." + portDir.substr(4) + "/tty/" + tty);
        root.file("/dev/" + tty);
    }
    // An ACM modem's tty: interface/tty/ttyACMn.
    void acmTty(const std::string &tty) const
    {
        // An ACM tty has no port folder between it and the interface, so `device` leads to the
        // interface itself, one level closer to the USB device than in serialTty(). Code that
        // climbs to the ids has to cope with both depths.
        root.link(interface() + "/tty/" + tty + "/device", "../../../" + port + ":1.0");
        root.link("/sys/class/tty/" + tty, "../.." + interface().substr(4) + "/tty/" + tty);
        root.file("/dev/" + tty);
    }
};

// Mappings set in the environment the tests are started from would change what COM1 to COM4 mean,
// so fixtures call this before a test as well as after it.
void clearComEnvironment()
{
    for (int n = 1; n <= 4; ++n)
        unsetenv(("KV4720_COM" + std::to_string(n)).c_str());
}

// A machine with PC ports (one without a UART), an FTDI adapter, an ACM
// board, a CH340 that brltty took over, a CP2102 without a driver, a mouse
// and a by-id link to an adapter that is gone. The device nodes are plain
// files, so nothing is opened.
class FakeMachine : public ::testing::Test {
  protected:
    void SetUp() override
    {
        clearComEnvironment();
        // ttyS3 is left out so that COM4 is missing, and ttyS10 is there to tell number order from
        // plain text order. Type 0 marks ttyS1 as a port without a UART: its node exists, yet it
        // must not be listed as a device.
        for (const char *uart : {"ttyS0", "ttyS1", "ttyS2", "ttyS10"}) {
            root.file(std::string("/dev/") + uart);
            root.file(std::string("/sys/class/tty/") + uart + "/type",
                      std::string(uart) == "ttyS1" ? "0\n" : "4\n");
        }
        const FakeUsb ftdi{root, "1-1"};
        ftdi.add("0403", "6001", "FTDI", "FT232R USB UART", "A1B2C3", "ff", "ftdi_sio");
        ftdi.serialTty("ttyUSB0", "ftdi_sio");
        root.link("/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0", "../../ttyUSB0");
        const FakeUsb arduino{root, "1-2"};
        // No product string, so the listing has to name this board by its maker and serial number
        // alone.
        arduino.add("2341", "0043", "Arduino (www.arduino.cc)", nullptr, "75735", "02", "cdc_acm");
        arduino.acmTty("ttyACM0");
        root.link("/dev/serial/by-id/usb-Arduino__www.arduino.cc__0043_75735-if00",
                  "../../ttyACM0");
        // usbfs as the driver means that a program claimed the interface from user space. No tty
        // is added for it, and that pair is what leads the diagnosis to look for brltty.
        FakeUsb{root, "1-3"}.add("1a86", "7523", nullptr, "USB Serial", nullptr, "ff", "usbfs");
        FakeUsb{root, "1-4"}.add("10c4", "ea60", "Silicon Labs",
                                 "CP2102 USB to UART Bridge Controller", "0001", "ff", nullptr);
        // Class 03 is an input device: it has no tty either, but must not be reported as a serial
        // adapter without one.
        FakeUsb{root, "1-5"}.add("046d", "c52b", "Logitech", "USB Receiver", nullptr, "03",
                                 "usbhid");
        root.link("/dev/serial/by-id/usb-Prolific_USB-Serial_Controller-if00-port0",
                  "../../ttyUSB7");
        // The process name comes from `comm` and the pid from the folder's name. The second
        // process is there to show that the one named is picked by its name.
        root.file("/proc/812/comm", "brltty\n");
        root.file("/proc/900/comm", "bash\n");
    }
    void TearDown() override { clearComEnvironment(); }

    FakeRoot root;
};

TEST_F(FakeMachine, ListsEachPortDeviceLinkAndAdapterWithItsState)
{
    // The mapping names a path as the machine would see it; it is looked up below root.dir, and
    // the node that comes back has no root.dir in front.
    setenv("KV4720_COM3", "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0", 1);
    const platform::PortListing listing = platform::listSerialPorts(root.dir);

    const platform::PortDevice &com3 = listing.com[2].device;
    EXPECT_TRUE(listing.com[2].fromEnvironment);
    EXPECT_EQ(com3.node, "/dev/ttyUSB0");
    EXPECT_EQ(com3.usb.serial, "A1B2C3");
    EXPECT_FALSE(listing.com[1].device.exists);  // ttyS1 has no UART
    EXPECT_EQ(listing.com[3].device.error, ENOENT);

    // Five, as ttyS1 has a node but no UART. The ACM board is first because the list is sorted by
    // name, with digits compared as numbers: ttyS2 comes before ttyS10.
    ASSERT_EQ(listing.devices.size(), 5u);
    const platform::UsbAdapter &acm = listing.devices[0].usb;
    EXPECT_EQ(acm.vendorId + ":" + acm.productId + " " + acm.vendor + "|" + acm.product + "|" +
                  acm.driver,
              "2341:0043 Arduino (www.arduino.cc)||cdc_acm");

    // One text covers the three parts: the COM ports, with the variable shown only where one is
    // set; the devices with their by-id links beneath; then what leads nowhere, a link without a
    // target and adapters without a tty, each adapter with its cure. The state column starts where
    // the widest path of its own block ends, plus two spaces.
    EXPECT_EQ(
        platform::formatPortListing(listing),
        "COM1  /dev/ttyS0    not a serial device\n"
        "COM2  /dev/ttyS1    no device behind it\n"
        "COM3  /dev/ttyUSB0  not a serial device  "
        "$KV4720_COM3=/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0\n"
        "COM4  /dev/ttyS3    missing\n"
        "\n"
        "/dev/ttyACM0  not a serial device  Arduino (www.arduino.cc), serial 75735 (2341:0043, "
        "cdc_acm)\n"
        "    /dev/serial/by-id/usb-Arduino__www.arduino.cc__0043_75735-if00\n"
        "/dev/ttyS0    not a serial device\n"
        "/dev/ttyS2    not a serial device\n"
        "/dev/ttyS10   not a serial device\n"
        "/dev/ttyUSB0  not a serial device  FTDI FT232R USB UART, serial A1B2C3 (0403:6001, "
        "ftdi_sio)\n"
        "    /dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0\n"
        "/dev/serial/by-id/usb-Prolific_USB-Serial_Controller-if00-port0 -> /dev/ttyUSB7: missing\n"
        "The USB adapter USB Serial (1a86:7523, usbfs) has no tty: it was taken by brltty (pid "
        "812), the braille display daemon; remove it (sudo apt-get remove brltty)\n"
        "The USB adapter Silicon Labs CP2102 USB to UART Bridge Controller, serial 0001 "
        "(10c4:ea60) has no tty: no driver took it; load its module (sudo modprobe cp210x)\n");

    // These lists hold only what could be opened by name: the link to the absent ttyUSB7 and the
    // UART-less ttyS1 are missing from them.
    const platform::SerialDeviceNames names = platform::existingSerialDevices(root.dir);
    EXPECT_EQ(names.devices, (std::vector<std::string>{"/dev/ttyACM0", "/dev/ttyS0", "/dev/ttyS2",
                                                       "/dev/ttyS10", "/dev/ttyUSB0"}));
    EXPECT_EQ(names.links, (std::vector<std::string>{
                               "/dev/serial/by-id/usb-Arduino__www.arduino.cc__0043_75735-if00",
                               "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0"}));
}

TEST_F(FakeMachine, TheAdapterBehindAPortAndThePortsAPatternNames)
{
    // The fleet log's serial number: through links and COM ports, none for
    // a PC port.
    setenv("KV4720_COM3", "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0", 1);
    // The longest way round: COM3 to its variable, to the by-id link, to ttyUSB0, and from there
    // up through sysfs to the USB device.
    EXPECT_EQ(platform::usbAdapterOfPort("COM3", root.dir).serial, "A1B2C3");
    EXPECT_EQ(platform::usbAdapterOfPort("/dev/ttyACM0", root.dir).serial, "75735");
    EXPECT_EQ(platform::usbAdapterOfPort("/dev/ttyS0", root.dir).vendorId, "");
    EXPECT_EQ(platform::usbAdapterOfPort("/nonexistent/ttyUSB9", root.dir).vendorId, "");

    // A pattern's ports, a link that leads nowhere too, in the listing's
    // order (ttyUSB2 before ttyUSB10).
    root.file("/dev/ttyUSB10");
    root.file("/dev/ttyUSB2");
    // portsMatching() is given no root, so the pattern carries the folder itself and the results
    // come back with it.
    const std::string byId = root.dir + "/dev/serial/by-id/";
    EXPECT_EQ(platform::portsMatching(byId + "usb-*"),
              (std::vector<std::string>{byId + "usb-Arduino__www.arduino.cc__0043_75735-if00",
                                        byId + "usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0",
                                        byId + "usb-Prolific_USB-Serial_Controller-if00-port0"}));
    EXPECT_EQ(platform::portsMatching(root.dir + "/dev/ttyUSB*"),
              (std::vector<std::string>{root.dir + "/dev/ttyUSB0", root.dir + "/dev/ttyUSB2",
                                        root.dir + "/dev/ttyUSB10"}));
    // A pattern without a match gives an empty list, not the pattern itself as a shell would.
    EXPECT_TRUE(platform::portsMatching(root.dir + "/dev/ttyXYZ*").empty());
}

// The steps build on one another: each removal from the fake root takes away the likeliest
// explanation, so the next one shows. The order is brltty by name, an unknown program on usbfs,
// the list of devices present, and at last no device at all.
TEST_F(FakeMachine, AMissingDeviceIsToldWhatCOMnIsAndWhatThereIs)
{
    // tty.open() works on the real machine and the diagnosis on root.dir; this path exists in
    // neither, so both agree that the device is missing.
    setenv("KV4720_COM2", "/nonexistent/ttyUSB9", 1);
    platform::Tty tty;
    ASSERT_EQ(tty.open(platform::portDevicePath("COM2").c_str()), platform::TtyErrFail);
    ASSERT_EQ(errno, ENOENT);

    // A CH340 that brltty holds is the likeliest reason for a missing tty.
    EXPECT_EQ(
        platform::diagnoseOpenFailure("COM2", ENOENT, root.dir).line(),
        "COM2 is /nonexistent/ttyUSB9: no such device; the USB adapter USB Serial (1a86:7523, "
        "usbfs) has no tty: it was taken by brltty (pid 812), the braille display daemon; remove "
        "it (sudo apt-get remove brltty)");

    // Without brltty running, whatever took it is not known.
    fs::remove_all(root.dir + "/proc/812");
    EXPECT_EQ(platform::diagnoseOpenFailure("COM2", ENOENT, root.dir).cure,
              "the USB adapter USB Serial (1a86:7523, usbfs) has no tty: a program took it over "
              "(usbfs); close that program and plug the adapter in again");

    // The ttys under /sys/class/tty stay, so there are still devices to suggest. The example
    // mapping takes the first of them. A port given as a path gets "name one of them" instead, as
    // there is no COM number to map.
    fs::remove_all(root.dir + "/sys/bus/usb");
    EXPECT_EQ(platform::diagnoseOpenFailure("COM2", ENOENT, root.dir).line(),
              "COM2 is /nonexistent/ttyUSB9: no such device; serial devices here: /dev/ttyACM0, "
              "/dev/ttyS0, /dev/ttyS2, /dev/ttyS10, /dev/ttyUSB0; map COM2 to one of them "
              "(KV4720_COM2=/dev/ttyACM0) or choose another port");
    EXPECT_EQ(platform::diagnoseOpenFailure("/dev/ttyUSB9", ENOENT, root.dir).line(),
              "/dev/ttyUSB9: no such device; serial devices here: /dev/ttyACM0, /dev/ttyS0, "
              "/dev/ttyS2, /dev/ttyS10, /dev/ttyUSB0; name one of them");
    // The PC port without a UART: its node is there, the open fails.
    EXPECT_EQ(platform::diagnoseOpenFailure("/dev/ttyS1", EIO, root.dir).cause,
              "no serial port there (no UART answers at /dev/ttyS1)");

    // Without nodes there is nothing to suggest, and the advice turns to the adapter. COM1 has no
    // variable set, so its default /dev/ttyS0 is named.
    fs::remove_all(root.dir + "/dev");
    EXPECT_EQ(
        platform::diagnoseOpenFailure("COM1", ENOENT, root.dir).line(),
        "COM1 is /dev/ttyS0: no such device; no serial device is present; plug the adapter in");
}

TEST(PortNames, COM1ToCOM4AreMappedAndEverythingElseIsAPath)
{
    clearComEnvironment();
    setenv("KV4720_COM4", "/dev/ttyUSB3", 1);
    // Number 0 means that the name is no COM port and is used unchanged as a path. "COM12" guards
    // against matching only the start "COM1", "com2" shows that case does not matter, and COM4
    // shows that the variable wins over the default.
    const struct {
        const char *port;
        int number;
        const char *device;
    } cases[] = {{"COM1", 1, "/dev/ttyS0"},
                 {"com2", 2, "/dev/ttyS1"},
                 {"COM4", 4, "/dev/ttyUSB3"},
                 {"COM5", 0, "COM5"},
                 {"COM", 0, "COM"},
                 {"COM12", 0, "COM12"},
                 {"/dev/ttyACM0", 0, "/dev/ttyACM0"}};
    for (const auto &c : cases) {
        EXPECT_EQ(platform::comNumber(c.port), c.number) << c.port;
        EXPECT_EQ(platform::portDevicePath(c.port), c.device) << c.port;
    }
    clearComEnvironment();
}

// The listing is filled in by hand, so the layout is checked without any device, and with states
// that are hard to bring about together.
TEST(PortListingText, StatesHoldersAndAdaptersLineUp)
{
    platform::PortListing listing;
    // The array counts from 0 and the ports from 1: com[0] is COM1 on /dev/ttyS0. All four start
    // out missing, and the first two are then replaced.
    for (int n = 1; n <= 4; ++n) {
        listing.com[n - 1].number = n;
        listing.com[n - 1].device.path = listing.com[n - 1].device.node =
            "/dev/ttyS" + std::to_string(n - 1);
        listing.com[n - 1].device.error = ENOENT;
    }
    platform::PortDevice ready;
    ready.path = ready.node = "/dev/ttyS0";
    ready.exists = ready.mayOpen = true;
    listing.com[0].device = ready;

    // Copied from `ready`, so the device still exists; a refused and held port has to show both
    // facts, the permission first and then each holder with its pid.
    platform::PortDevice denied = ready;
    denied.path = denied.node = "/dev/ttyUSB0";
    denied.mayOpen = false;
    denied.error = EACCES;
    denied.group = "dialout";
    denied.held = true;
    denied.holders = {{4242, "minicom"}, {4250, "ModemManager"}};
    denied.usb = {"067b", "2303", "", "", "", "pl2303"};

    platform::PortDevice held = ready;
    held.path = held.node = "/dev/ttyACM0";
    // `holders` stays empty, so the text falls back to "another program".
    held.held = true;  // marked exclusive by a process this user cannot see
    listing.com[1].fromEnvironment = true;
    listing.com[1].device = held;
    listing.devices = {held, ready, denied};

    EXPECT_EQ(platform::formatPortListing(listing),
              "COM1  /dev/ttyS0    ready\n"
              "COM2  /dev/ttyACM0  held by another program  $KV4720_COM2=/dev/ttyACM0\n"
              "COM3  /dev/ttyS2    missing\n"
              "COM4  /dev/ttyS3    missing\n"
              "\n"
              "/dev/ttyACM0  held by another program\n"
              "/dev/ttyS0    ready\n"
              "/dev/ttyUSB0  permission denied (group dialout), held by minicom (pid 4242), "
              "ModemManager (pid 4250)  USB adapter (067b:2303, pl2303)\n");

    listing.devices.clear();
    const std::string text = platform::formatPortListing(listing);
    // The first blank line ends the COM block, and the two characters skipped are its line feeds.
    EXPECT_EQ(text.substr(text.find("\n\n") + 2), "No serial devices found.\n");
}

// The line the listing gives COM1.
std::string com1Line(const std::string &root)
{
    const std::string text = platform::formatPortListing(platform::listSerialPorts(root));
    return text.substr(0, text.find('\n'));
}

// Fails the open as this user and says how, then what the doctor says.
std::string openAndDiagnose(const std::string &root)
{
    platform::Tty tty;
    if (tty.open(platform::portDevicePath("COM1").c_str()) != platform::TtyErrFail)
        return "opened";
    // Copied at once, because the calls that build the text may change errno.
    const int err = errno;
    // The two codes the tests expect most are spelled by name, so the expected texts do not depend
    // on the C library's wording for them.
    return std::string(err == EACCES  ? "EACCES"
                       : err == EBUSY ? "EBUSY"
                                      : std::strerror(err)) +
           "\n" + platform::diagnoseOpenFailure("COM1", err, root).line();
}

// COM1 is a real pseudo-terminal here. Its path works both ways: tty.open() uses it directly, and
// the listing finds it below the fake root through the /dev/pts link, with no other serial device
// in sight.
class RealPty : public ::testing::Test {
  protected:
    void SetUp() override
    {
        clearComEnvironment();
        // Skipping in SetUp() keeps the test body from running, while TearDown() still does.
        if (getuid() != 0)
            GTEST_SKIP() << "needs root to act as another user";
        ASSERT_TRUE(pty.ok());
        setenv("KV4720_COM1", pty.slave.c_str(), 1);
        root.machinePtysAndProcesses();
    }
    void TearDown() override { clearComEnvironment(); }

    FakeRoot root;
    PtyPair pty;
};

using PermissionDenied = RealPty;

TEST_F(PermissionDenied, NamesTheGroupToJoinOrWhyJoiningWouldNotHelp)
{
    const passwd *nobody = getpwnam("nobody");
    const group *dialout = getgrnam("dialout");
    ASSERT_TRUE(nobody && dialout);
    // The ids are copied out before getgrgid() is called, as it may reuse the storage that
    // `dialout` points to.
    const gid_t nobodysGroup = nobody->pw_gid, dialoutGid = dialout->gr_gid;
    const std::string nobodysGroupName = getgrgid(nobodysGroup)->gr_name;
    const std::string dev = pty.slave;
    // `owner` is the group given to the node, whose user is always root, and `childGroup` is the
    // group the check runs with. In the first case the group has access and nobody is not in it,
    // so joining helps. In the second, mode 0600 gives the group nothing, so joining would not. In
    // the third, the node's group is nobody's own, but the process runs with dialout instead,
    // which looks like a login older than the membership.
    const struct {
        gid_t owner;
        mode_t mode;
        gid_t childGroup;
        std::string said;
    } cases[] = {
        {dialoutGid, 0660, nobodysGroup,
         "COM1  " + dev + "  permission denied (group dialout)  $KV4720_COM1=" + dev +
             "\nEACCES\nCOM1 is " + dev +
             ": permission denied; add yourself to the dialout group and log in again (sudo "
             "adduser "
             "$USER dialout)"},
        {0, 0600, nobodysGroup,
         "COM1  " + dev + "  permission denied (group root)  $KV4720_COM1=" + dev +
             "\nEACCES\nCOM1 is " + dev +
             ": permission denied; only its owner root may use it (mode 0600); give it to the "
             "dialout "
             "group with a udev rule (GROUP=\"dialout\", MODE=\"0660\") and join that group"},
        // The group database lists the user in the group, this login does
        // not have it yet.
        {nobodysGroup, 0660, dialoutGid,
         "COM1  " + dev + "  permission denied (group " + nobodysGroupName + ")  $KV4720_COM1=" +
             dev + "\nEACCES\nCOM1 is " + dev + ": permission denied; you are in the " +
             nobodysGroupName + " group, but this login began before you joined; log in again"},
    };
    for (const auto &c : cases) {
        ASSERT_EQ(chown(dev.c_str(), 0, c.owner), 0);
        ASSERT_EQ(chmod(dev.c_str(), c.mode), 0);
        // Both the listing and the open have to run as nobody, since root passes the permission
        // bits and would never get EACCES.
        EXPECT_EQ(asNobody(c.childGroup,
                           [&] { return com1Line(root.dir) + "\n" + openAndDiagnose(root.dir); }),
                  c.said);
    }
}

using HeldPort = RealPty;

TEST_F(HeldPort, NamesTheHolderWhereverTheProcessTableOrTheLockTableShowsIt)
{
    // Everyone may open the node, so a refusal below can only come from the holder.
    ASSERT_EQ(chmod(pty.slave.c_str(), 0666), 0);
    const std::string dev = pty.slave;
    // What COM1's listing line says of a holder, what the doctor says after
    // a failed open.
    auto listed = [&](const std::string &who) {
        return "COM1  " + dev + "  held by " + who + "  $KV4720_COM1=" + dev;
    };
    auto told = [&](const std::string &who, const std::string &cure) {
        return "EBUSY\nCOM1 is " + dev + ": held by " + who + "; " + cure;
    };
    auto closeIt = [](const std::string &who) {
        return "close " + who + " or let it finish, then try again";
    };
    // The two kinds of hold leave different traces: a lock has an entry with a pid in the lock
    // table, an exclusive mark does not. The port driver uses both, and trying each alone shows
    // that either is enough to find the port held.
    const struct {
        bool lock, exclusive;
        const char *what;
    } holds[] = {{true, true, "as the port driver"},
                 {false, true, "exclusive only"},
                 {true, false, "lock only"}};
    for (const auto &how : holds) {
        SCOPED_TRACE(how.what);
        // Lives for one round, so each round starts on a free port and the check after the loop
        // finds it ready again.
        Holder holder(dev, how.lock, how.exclusive);
        ASSERT_TRUE(holder.held);
        const std::string named = "kv-holder (pid " + std::to_string(holder.pid) + ")";

        // Root sees every process's files.
        platform::PortListing listing = platform::listSerialPorts(root.dir);
        const platform::PortDevice &com1 = listing.com[0].device;
        // Being held does not clear mayOpen: that speaks of permissions only, so the two have to
        // be read together.
        EXPECT_TRUE(com1.exists && com1.mayOpen && com1.held);
        ASSERT_EQ(com1.holders.size(), 1u);
        EXPECT_EQ(com1.holders[0].pid, holder.pid);
        EXPECT_EQ(com1.holders[0].name, "kv-holder");
        // Root passes an exclusive mark, but the port driver keeps off.
        EXPECT_EQ(openAndDiagnose(root.dir), told(named, closeIt(named)));

        // Root shown no processes (the holder in another container) still
        // finds the lock or the mark.
        FakeRoot noProcesses;
        noProcesses.link("/dev/pts", "/dev/pts");
        EXPECT_EQ(com1Line(noProcesses.dir), listed("another program"));

        // Another user sees none of root's files: the lock table names the
        // holder of a lock; an exclusive mark alone stops the open unnamed.
        const std::string who = how.lock ? named : "another program";
        const std::string cure =
            how.lock ? closeIt(named) : "close the program that uses it, then try again";
        EXPECT_EQ(asNobody(getgid(),
                           [&] { return com1Line(root.dir) + "\n" + openAndDiagnose(root.dir); }),
                  listed(who) + "\n" + told(who, cure));
    }
    // Gone with its holder (the state column is as wide as "missing" of
    // COM2 to COM4).
    EXPECT_EQ(com1Line(root.dir), "COM1  " + dev + "  ready    $KV4720_COM1=" + dev);
}

TEST(HeldPortCures, ProgramsThatProbeOrTakePortsGetTheirOwnCure)
{
    FakeRoot root;
    root.file("/dev/ttyUSB0");
    const struct {
        const char *holder;
        const char *cure;
    } cases[] = {
        {"ModemManager",
         "ModemManager is trying it as a modem; wait a moment and try again, or stop it "
         "(sudo systemctl stop ModemManager)"},
        {"brltty",
         "brltty, the braille display daemon, took it; remove it (sudo apt-get remove brltty)"},
    };
    for (const auto &c : cases) {
        // The lock table names the holder: the fake node's device and inode.
        struct stat st;
        ASSERT_EQ(stat((root.dir + "/dev/ttyUSB0").c_str(), &st), 0);
        char line[128];
        // The entry names the file by device numbers in hex and inode in decimal: major 8, minor 1
        // and inode 1234 give 08:01:1234. The numbers come from the fake node itself, since they
        // have to match what a stat() of it returns.
        std::snprintf(line, sizeof line, "1: FLOCK  ADVISORY  WRITE 777 %02x:%02x:%llu 0 EOF\n",
                      major(st.st_dev), minor(st.st_dev),
                      static_cast<unsigned long long>(st.st_ino));
        // The line with "->" stands for a process that waits for a lock; pid 778 holds nothing and
        // must not be named. Both files are rewritten in each round, so pid 777 takes the next
        // name.
        root.file("/proc/locks",
                  std::string("2: -> FLOCK  ADVISORY  WRITE 778 00:00:1 0 EOF\n") + line);
        root.file("/proc/777/comm", std::string(c.holder) + "\n");
        // EBUSY is handed in, as the node is a plain file that nothing opens. The cure depends on
        // the holder's name, while the cause keeps the same form for both.
        const platform::PortDiagnosis d =
            platform::diagnoseOpenFailure("/dev/ttyUSB0", EBUSY, root.dir);
        EXPECT_EQ(d.cause, std::string("held by ") + c.holder + " (pid 777)");
        EXPECT_EQ(d.cure, c.cure);
    }
}

using HangUp = RealPty;

TEST_F(HangUp, TheLineGoingIsSeenAndTheRadiosStateSaid)
{
    platform::Tty tty;
    ASSERT_EQ(tty.open(pty.slave.c_str()), 0);
    pty.hangUp();
    uint8_t buf[16];
    tty.waitReady(true, false, 1000000000);
    // After the hang-up the read gives 0 bytes and no error code, so hungUp() is what tells a lost
    // line from a quiet one.
    EXPECT_EQ(tty.read(buf, sizeof buf), 0);
    ASSERT_TRUE(tty.hungUp());

    const std::string what =
        "COM1 is " + pty.slave +
        ": the adapter was unplugged or the radio switched off during the transfer; ";
    // The cause is the same for all four; only the rest depends on what was under way. A broken
    // read or verify leaves the radio unchanged, a broken write leaves it not programmed, and
    // after a test mode switch the state is uncertain.
    const struct {
        platform::Transfer transfer;
        const char *state;
    } cases[] = {
        {platform::Transfer::Write, "the radio is not programmed; reconnect it and write again"},
        {platform::Transfer::Read,
         "nothing was read and the radio is unchanged; reconnect it and read again"},
        {platform::Transfer::Verify, "the radio is unchanged; reconnect it and verify again"},
        {platform::Transfer::TestMode,
         "the test mode may not have switched; reconnect the radio and switch it again"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(platform::diagnoseHangUp("COM1", c.transfer).line(), what + c.state);

    // Like an adapter pulled out, the device is gone for the next open.
    tty.close();
    // The slave's node has gone from /dev/pts, so a port that opened before now gives ENOENT. The
    // fake root holds no other device, so the advice is to plug the adapter in and not to choose
    // another port.
    EXPECT_EQ(com1Line(root.dir), "COM1  " + pty.slave + "  missing  $KV4720_COM1=" + pty.slave);
    EXPECT_EQ(openAndDiagnose(root.dir),
              std::string(std::strerror(ENOENT)) + "\nCOM1 is " + pty.slave +
                  ": no such device; no serial device is present; plug the "
                  "adapter in");
}

// Only the name and the waiting time go in, so no device has to exist. The time is given with one
// decimal: 12.34 becomes 12.3, and 5.0 keeps its zero.
TEST(NoAnswer, SaysWhatToCheckAndHowLongItWaited)
{
    clearComEnvironment();
    setenv("KV4720_COM2", "/dev/ttyUSB1", 1);
    EXPECT_EQ(
        platform::diagnoseNoAnswer("COM2", 5.0).line(),
        "COM2 is /dev/ttyUSB1: no answer from the radio: is it switched on, in programming mode, "
        "and the cable seated? (waited 5.0 s)");
    EXPECT_EQ(
        platform::diagnoseNoAnswer("/dev/ttyUSB1", 12.34).line(),
        "/dev/ttyUSB1: no answer from the radio: is it switched on, in programming mode, and the "
        "cable seated? (waited 12.3 s)");
    clearComEnvironment();
}

}  // namespace
