#include "platform/serial_ports.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <glob.h>
#include <grp.h>
#include <map>
#include <pwd.h>
#include <sstream>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "platform/tty.h"

namespace platform {
namespace {

// Calls f with the name of each entry of an open folder but "." and "..".
// Reads the folder in large batches: /proc has one folder per process, and
// the listing looks into all of them.
template <class F> void forEachName(int dirFd, F f)
{
    alignas(dirent64) char buf[16384];
    ssize_t got;
    while ((got = getdents64(dirFd, buf, sizeof buf)) > 0) {
        for (ssize_t at = 0; at < got;) {
            const auto *e = reinterpret_cast<const dirent64 *>(buf + at);
            at += e->d_reclen;
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                f(e->d_name);
        }
    }
}

// The host's files below the caller's root. Paths in and out are the
// machine's paths; only the file system calls see the root.
class Host {
  public:
    explicit Host(const std::string &rootDir)
    {
        char buf[PATH_MAX];
        if (!rootDir.empty() && realpath(rootDir.c_str(), buf))
            root = buf;
        else
            root = rootDir;
        if (root == "/")
            root.clear();
    }

    std::string at(const std::string &path) const { return root + path; }

    bool stat(const std::string &path, struct stat &st) const
    {
        return ::stat(at(path).c_str(), &st) == 0;
    }

    // The whole of a small file such as a sysfs attribute; "" when it
    // cannot be read.
    std::string file(const std::string &path) const
    {
        std::string got;
        int fd = ::open(at(path).c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return got;
        char buf[4096];
        ssize_t n;
        while ((n = ::read(fd, buf, sizeof buf)) > 0)
            got.append(buf, static_cast<size_t>(n));
        ::close(fd);
        return got;
    }

    // A one-line attribute without its line end.
    std::string text(const std::string &path) const
    {
        std::string s = file(path);
        while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
            s.pop_back();
        return s;
    }

    bool linkTarget(const std::string &path, std::string &target) const
    {
        char buf[PATH_MAX];
        ssize_t n = ::readlink(at(path).c_str(), buf, sizeof buf - 1);
        if (n <= 0)
            return false;
        target.assign(buf, static_cast<size_t>(n));
        return true;
    }

    std::vector<std::string> names(const std::string &dir) const
    {
        std::vector<std::string> out;
        int fd = ::open(at(dir).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return out;
        forEachName(fd, [&](const char *name) { out.emplace_back(name); });
        ::close(fd);
        return out;
    }

    // Where a chain of links ends, worked out from the link texts (udev's
    // links are relative: "../../ttyUSB0"), so that it stays below the root.
    std::string follow(const std::string &path) const;

    // The canonical form of a path (sysfs folders are reached through
    // links); "" when it does not exist.
    std::string real(const std::string &path) const
    {
        char buf[PATH_MAX];
        if (!realpath(at(path).c_str(), buf))
            return "";
        std::string r = buf;
        if (!root.empty() && r.compare(0, root.size() + 1, root + "/") == 0)
            r.erase(0, root.size());
        return r;
    }

  private:
    std::string root;
};

std::string parentOf(const std::string &path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string baseName(const std::string &path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Drops "." and folds "name/.." without looking at the file system.
std::string lexicallyNormal(const std::string &path)
{
    std::vector<std::string> parts;
    std::stringstream in(path);
    std::string part;
    while (std::getline(in, part, '/')) {
        if (part.empty() || part == ".")
            continue;
        if (part == ".." && !parts.empty() && parts.back() != "..")
            parts.pop_back();
        else if (part != ".." || path[0] != '/')
            parts.push_back(part);
    }
    std::string out = path[0] == '/' ? "/" : "";
    for (size_t i = 0; i < parts.size(); ++i)
        out += (i ? "/" : "") + parts[i];
    return out.empty() ? "." : out;
}

std::string Host::follow(const std::string &path) const
{
    std::string p = path;
    std::string target;
    for (int hop = 0; hop < 8 && !p.empty() && linkTarget(p, target); ++hop) {
        if (target[0] != '/')
            target.insert(0, parentOf(p) + "/");
        p = lexicallyNormal(target);
    }
    return p;
}

// Orders "ttyS2" before "ttyS10": runs of digits compare as numbers.
bool naturalLess(const std::string &a, const std::string &b)
{
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (std::isdigit(static_cast<unsigned char>(a[i])) &&
            std::isdigit(static_cast<unsigned char>(b[j]))) {
            size_t ei = i, ej = j;
            while (ei < a.size() && std::isdigit(static_cast<unsigned char>(a[ei])))
                ++ei;
            while (ej < b.size() && std::isdigit(static_cast<unsigned char>(b[ej])))
                ++ej;
            unsigned long long x = std::strtoull(a.substr(i, ei - i).c_str(), nullptr, 10);
            unsigned long long y = std::strtoull(b.substr(j, ej - j).c_str(), nullptr, 10);
            if (x != y)
                return x < y;
            i = ei;
            j = ej;
        } else {
            if (a[i] != b[j])
                return a[i] < b[j];
            ++i;
            ++j;
        }
    }
    return a.size() - i < b.size() - j;
}

bool allDigits(const std::string &s, size_t from = 0)
{
    return s.size() > from && std::all_of(s.begin() + static_cast<long>(from), s.end(), [](char c) {
               return std::isdigit(static_cast<unsigned char>(c));
           });
}

bool startsWith(const std::string &s, const char *prefix)
{
    return s.compare(0, std::strlen(prefix), prefix) == 0;
}

// ttyS<n>, ttyUSB<n>, ttyACM<n>.
bool serialName(const std::string &name)
{
    for (const char *kind : {"ttyS", "ttyUSB", "ttyACM"}) {
        if (startsWith(name, kind) && allDigits(name, std::strlen(kind)))
            return true;
    }
    return false;
}

// A PC port's node is there whether or not a UART is; sysfs gives type 0
// (unknown) when none answered at boot.
bool uartMissing(const Host &host, const std::string &node)
{
    const std::string name = baseName(node);
    if (parentOf(node) != "/dev" || !startsWith(name, "ttyS") || !allDigits(name, 4))
        return false;
    return host.text("/sys/class/tty/" + name + "/type") == "0";
}

const char *const byIdDir = "/dev/serial/by-id";

// The serial devices found and every by-id link with the node it leads to.
struct DeviceScan {
    std::vector<std::string> devices;
    std::vector<std::pair<std::string, std::string>> links;
};

DeviceScan scanDevices(const Host &host)
{
    DeviceScan scan;
    for (const std::string &name : host.names("/dev")) {
        if (serialName(name) && !uartMissing(host, "/dev/" + name))
            scan.devices.push_back("/dev/" + name);
    }
    std::vector<std::string> links = host.names(byIdDir);
    std::sort(links.begin(), links.end());
    struct stat st;
    for (const std::string &name : links) {
        const std::string link = std::string(byIdDir) + "/" + name;
        const std::string node = host.follow(link);
        scan.links.emplace_back(link, node);
        // A link may lead to a tty of another name (an adapter whose driver
        // names its ttys its own way); that is a serial device too.
        if (host.stat(node, st))
            scan.devices.push_back(node);
    }
    std::sort(scan.devices.begin(), scan.devices.end(), naturalLess);
    scan.devices.erase(std::unique(scan.devices.begin(), scan.devices.end()), scan.devices.end());
    return scan;
}

// Runs a reentrant lookup in the user or group database with a buffer
// that grows until the entry fits (a group with many members needs room).
template <class Entry, class Lookup>
Entry *lookUp(Entry &entry, std::vector<char> &buf, Lookup lookup)
{
    Entry *found = nullptr;
    buf.resize(4096);
    while (lookup(&entry, buf.data(), buf.size(), &found) == ERANGE && buf.size() < (1u << 22))
        buf.resize(buf.size() * 4);
    return found;
}

group *findGroup(gid_t gid, group &entry, std::vector<char> &buf)
{
    return lookUp(entry, buf, [gid](group *e, char *b, size_t n, group **f) {
        return getgrgid_r(gid, e, b, n, f);
    });
}

passwd *findUser(uid_t uid, passwd &entry, std::vector<char> &buf)
{
    return lookUp(entry, buf, [uid](passwd *e, char *b, size_t n, passwd **f) {
        return getpwuid_r(uid, e, b, n, f);
    });
}

std::string groupName(gid_t gid)
{
    group entry;
    std::vector<char> buf;
    const group *g = findGroup(gid, entry, buf);
    return g ? g->gr_name : std::to_string(gid);
}

std::string userName(uid_t uid)
{
    passwd entry;
    std::vector<char> buf;
    const passwd *p = findUser(uid, entry, buf);
    return p ? p->pw_name : std::to_string(uid);
}

// Opens the node for an instant as the port driver would, to learn what
// the driver's open would meet. Fills exists, mayOpen, held, error, group.
// (The lock table would tell about locks without taking one, but reading
// it first waits out the kernel's grace period, some 15 ms when it has been
// idle: too long for a listing that has to be quick.)
void probe(const Host &host, PortDevice &d)
{
    struct stat st;
    if (!host.stat(d.node, st)) {
        d.error = errno;
        return;
    }
    d.group = groupName(st.st_gid);
    if (uartMissing(host, d.node)) {
        d.error = ENXIO;
        return;
    }
    d.exists = true;
    if (!S_ISCHR(st.st_mode)) {
        d.error = ENOTTY;
        return;
    }
    int fd = ::open(host.at(d.node).c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        d.error = errno;
        // The permission check comes before the tty's own; "busy" means
        // the tty is marked exclusive by someone else.
        if (d.error == EBUSY)
            d.mayOpen = d.held = true;
        else if (d.error == ENXIO || d.error == ENODEV || d.error == EIO)
            d.exists = false;
        return;
    }
    d.mayOpen = true;
    if (!isatty(fd))
        d.error = ENOTTY;
    // Root gets past another program's exclusive mark; it is still theirs.
    int exclusive = 0;
    if (ioctl(fd, TIOCGEXCL, &exclusive) == 0 && exclusive)
        d.held = true;
    // The lock the port driver takes, tried and let go at once.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0)
        d.held = d.held || errno == EWOULDBLOCK;
    else
        flock(fd, LOCK_UN);
    ::close(fd);
}

std::vector<int> processIds(const Host &host)
{
    std::vector<int> pids;
    for (const std::string &name : host.names("/proc")) {
        if (allDigits(name))
            pids.push_back(std::atoi(name.c_str()));
    }
    std::sort(pids.begin(), pids.end());
    return pids;
}

std::string commandName(const Host &host, int pid)
{
    return host.text("/proc/" + std::to_string(pid) + "/comm");
}

using Holders = std::vector<PortHolder>;

void addHolder(const Host &host, Holders &holders, int pid)
{
    for (const PortHolder &h : holders) {
        if (h.pid == pid)
            return;
    }
    holders.push_back(PortHolder{pid, commandName(host, pid)});
}

// The processes that have each node open, from their open files: those of
// every process this user may look at (all of them, for root).
std::vector<Holders> openersOf(const Host &host, const std::vector<std::string> &nodes)
{
    std::vector<Holders> found(nodes.size());
    const int proc =
        nodes.empty() ? -1 : ::open(host.at("/proc").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (proc < 0)
        return found;
    for (int pid : processIds(host)) {
        // A kernel thread has no program and no files, and another user's
        // process shows neither: one cheap look skips both.
        char path[64];
        char target[PATH_MAX];
        std::snprintf(path, sizeof path, "%d/exe", pid);
        if (readlinkat(proc, path, target, sizeof target) < 0)
            continue;
        std::snprintf(path, sizeof path, "%d/fd", pid);
        const int fds = openat(proc, path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fds < 0)
            continue;
        forEachName(fds, [&](const char *fd) {
            ssize_t n = readlinkat(fds, fd, target, sizeof target - 1);
            if (n <= 0 || target[0] != '/')
                return;
            target[n] = '\0';
            for (size_t i = 0; i < nodes.size(); ++i) {
                if (nodes[i] == target)
                    addHolder(host, found[i], pid);
            }
        });
        ::close(fds);
    }
    ::close(proc);
    return found;
}

// Adds the processes that lock each node, from the lock table, which every
// user may read. Reading it may first wait out a grace period of the
// kernel's (see probe), so it is read only to name a holder that the open
// files did not show.
void addLockHolders(const Host &host, const std::vector<std::string> &nodes,
                    std::vector<Holders> &holders)
{
    if (nodes.empty())
        return;
    std::vector<struct stat> ids(nodes.size());
    std::vector<bool> known(nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i)
        known[i] = host.stat(nodes[i], ids[i]);
    // "1: FLOCK  ADVISORY  WRITE 1234 00:05:3 0 EOF"; waiters carry "->".
    std::istringstream locks(host.file("/proc/locks"));
    std::string line;
    while (std::getline(locks, line)) {
        std::istringstream fields(line);
        std::string id, type, mode, access, where;
        long pid = 0;
        if (!(fields >> id >> type) || type == "->" || !(fields >> mode >> access >> pid >> where))
            continue;
        unsigned maj = 0, min = 0;
        unsigned long long ino = 0;
        if (pid <= 0 || std::sscanf(where.c_str(), "%x:%x:%llu", &maj, &min, &ino) != 3)
            continue;
        for (size_t i = 0; i < nodes.size(); ++i) {
            if (known[i] && major(ids[i].st_dev) == maj && minor(ids[i].st_dev) == min &&
                ids[i].st_ino == ino)
                addHolder(host, holders[i], static_cast<int>(pid));
        }
    }
}

// Who holds one node: the processes that have it open, else the one that
// locks it.
Holders holdersOf(const Host &host, const std::string &node)
{
    std::vector<Holders> found = openersOf(host, {node});
    if (found[0].empty())
        addLockHolders(host, {node}, found);
    return found[0];
}

std::vector<PortHolder> processesNamed(const Host &host, const char *name)
{
    std::vector<PortHolder> found;
    for (int pid : processIds(host)) {
        if (commandName(host, pid) == name)
            found.push_back(PortHolder{pid, name});
    }
    return found;
}

// Makers of USB serial chips and the kernel module that serves each.
struct ChipMaker {
    const char *vendorId;
    const char *module;
};
const ChipMaker chipMakers[] = {
    {"0403", "ftdi_sio"}, {"067b", "pl2303"}, {"10c4", "cp210x"}, {"1a86", "ch341"}};

const char *moduleFor(const std::string &vendorId, const std::string &interfaceClass)
{
    if (interfaceClass == "02")
        return "cdc_acm";
    for (const ChipMaker &m : chipMakers) {
        if (vendorId == m.vendorId)
            return m.module;
    }
    return nullptr;
}

std::string driverOf(const Host &host, const std::string &sysDir)
{
    std::string target;
    return host.linkTarget(sysDir + "/driver", target) ? baseName(target) : "";
}

void readUsbDevice(const Host &host, const std::string &sysDir, UsbAdapter &usb)
{
    usb.vendorId = host.text(sysDir + "/idVendor");
    usb.productId = host.text(sysDir + "/idProduct");
    usb.vendor = host.text(sysDir + "/manufacturer");
    usb.product = host.text(sysDir + "/product");
    usb.serial = host.text(sysDir + "/serial");
}

// The USB device above a tty: sysfs puts a USB serial port's tty below
// the port below the interface below the device, an ACM tty below the
// interface.
UsbAdapter usbAdapterOf(const Host &host, const std::string &node)
{
    UsbAdapter usb;
    if (parentOf(node) != "/dev")
        return usb;
    const std::string device = host.real("/sys/class/tty/" + baseName(node) + "/device");
    if (device.empty())
        return usb;
    std::string dir = device;
    for (int up = 0; up < 4 && dir.size() > 1; ++up, dir = parentOf(dir)) {
        struct stat st;
        if (host.stat(dir + "/idVendor", st)) {
            readUsbDevice(host, dir, usb);
            usb.driver = driverOf(host, device);
            break;
        }
    }
    return usb;
}

// USB serial interfaces (an ACM modem interface, or a vendor interface of
// a known chip maker) with no tty below them.
std::vector<TtylessAdapter> findTtyless(const Host &host)
{
    std::vector<TtylessAdapter> found;
    std::vector<std::string> names = host.names("/sys/bus/usb/devices");
    std::sort(names.begin(), names.end(), naturalLess);
    std::vector<PortHolder> brltty;
    bool brlttyLooked = false;
    for (const std::string &name : names) {
        if (name.find(':') == std::string::npos)
            continue;  // a device, not an interface
        const std::string intf = host.real("/sys/bus/usb/devices/" + name);
        if (intf.empty())
            continue;
        const std::string cls = host.text(intf + "/bInterfaceClass");
        const std::string sub = host.text(intf + "/bInterfaceSubClass");
        const std::string device = parentOf(intf);
        const std::string vendorId = host.text(device + "/idVendor");
        const bool serial =
            (cls == "02" && sub == "02") || (cls == "ff" && moduleFor(vendorId, cls));
        if (!serial)
            continue;
        bool hasTty = false;
        for (const std::string &child : host.names(intf))
            hasTty = hasTty || child == "tty" || serialName(child);
        if (hasTty)
            continue;
        TtylessAdapter t;
        readUsbDevice(host, device, t.usb);
        t.usb.driver = driverOf(host, intf);
        const char *module = moduleFor(vendorId, cls);
        t.module = module ? module : "";
        if (t.usb.driver == "usbfs") {
            if (!brlttyLooked)
                brltty = processesNamed(host, "brltty");
            brlttyLooked = true;
            t.claimers = brltty;
        }
        found.push_back(t);
    }
    return found;
}

std::string joined(const std::vector<std::string> &items)
{
    std::string s;
    for (const std::string &item : items)
        s += (s.empty() ? "" : ", ") + item;
    return s;
}

std::string holdersText(const std::vector<PortHolder> &holders)
{
    std::vector<std::string> named;
    named.reserve(holders.size());
    for (const PortHolder &h : holders)
        named.push_back((h.name.empty() ? "process" : h.name) + " (pid " + std::to_string(h.pid) +
                        ")");
    return joined(named);
}

std::string heldText(const std::vector<PortHolder> &holders)
{
    return "held by " + (holders.empty() ? std::string("another program") : holdersText(holders));
}

// "FTDI FT232R USB UART, serial A1B2C3 (0403:6001, ftdi_sio)"
std::string adapterText(const UsbAdapter &usb)
{
    std::string name = usb.vendor;
    if (!usb.product.empty() && !startsWith(usb.product, usb.vendor.c_str()))
        name += (name.empty() ? "" : " ") + usb.product;
    else if (!usb.product.empty())
        name = usb.product;
    if (name.empty())
        name = "USB adapter";
    if (!usb.serial.empty())
        name += ", serial " + usb.serial;
    name += " (" + usb.vendorId + ":" + usb.productId;
    if (!usb.driver.empty())
        name += ", " + usb.driver;
    return name + ")";
}

// What keeps an adapter without a tty, and what to do about it.
std::string ttylessHint(const TtylessAdapter &t)
{
    std::string s = "the USB adapter " + adapterText(t.usb) + " has no tty: ";
    if (t.usb.driver.empty())
        return s + "no driver took it; load its module (sudo modprobe " + t.module + ")";
    if (t.usb.driver == "usbfs") {
        if (!t.claimers.empty())
            return s + "it was taken by " + holdersText(t.claimers) +
                   ", the braille display daemon; remove it (sudo apt-get remove brltty)";
        return s +
               "a program took it over (usbfs); close that program and plug the adapter in again";
    }
    return s + "its driver " + t.usb.driver + " made none; plug the adapter in again";
}

// The state column of the listing.
std::string stateText(const PortDevice &d)
{
    if (!d.exists) {
        if (d.error == ENOENT || d.error == ENOTDIR)
            return "missing";
        if (d.error == ENXIO || d.error == ENODEV || d.error == EIO)
            return "no device behind it";
        return std::string("cannot be reached: ") + std::strerror(d.error);
    }
    if (d.error == ENOTTY)
        return "not a serial device";
    std::string s;
    if (!d.mayOpen) {
        s = (d.error == EACCES || d.error == EPERM)
                ? "permission denied (group " + d.group + ")"
                : std::string("cannot be opened: ") + std::strerror(d.error);
    }
    if (d.held)
        s += (s.empty() ? "" : ", ") + heldText(d.holders);
    return s.empty() ? "ready" : s;
}

// Lines of cells, each column as wide as its widest cell, two spaces apart;
// trailing blanks dropped.
std::string table(const std::vector<std::vector<std::string>> &rows)
{
    std::vector<size_t> widths;
    for (const auto &row : rows) {
        for (size_t c = 0; c < row.size(); ++c) {
            if (c >= widths.size())
                widths.push_back(0);
            widths[c] = std::max(widths[c], row[c].size());
        }
    }
    std::string out;
    for (const auto &row : rows) {
        std::string line;
        for (size_t c = 0; c < row.size(); ++c) {
            line += row[c];
            if (c + 1 < row.size())
                line += std::string(widths[c] - row[c].size() + 2, ' ');
        }
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        out += line + "\n";
    }
    return out;
}

std::string comEnvName(int n) { return "KV4720_COM" + std::to_string(n); }

// The cure when the device is not there: what keeps an adapter from its
// tty, else the devices there are.
std::string missingCure(const Host &host, const std::string &port)
{
    const std::vector<TtylessAdapter> ttyless = findTtyless(host);
    if (!ttyless.empty())
        return ttylessHint(ttyless.front());
    const std::vector<std::string> devices = scanDevices(host).devices;
    if (devices.empty())
        return "no serial device is present; plug the adapter in";
    const std::string list = "serial devices here: " + joined(devices);
    const int n = comNumber(port);
    if (!n)
        return list + "; name one of them";
    // Suggest an adapter rather than a PC port, which COM1 to COM4
    // already stand for.
    auto pick = std::find_if(devices.begin(), devices.end(),
                             [](const std::string &d) { return !startsWith(baseName(d), "ttyS"); });
    const std::string &example = pick != devices.end() ? *pick : devices.front();
    return list + "; map COM" + std::to_string(n) + " to one of them (" + comEnvName(n) + "=" +
           example + ") or choose another port";
}

bool inGroupNow(gid_t gid)
{
    if (getegid() == gid)
        return true;
    std::vector<gid_t> groups(static_cast<size_t>(std::max(getgroups(0, nullptr), 0)));
    const int n = getgroups(static_cast<int>(groups.size()), groups.data());
    return std::find(groups.begin(), groups.begin() + std::max(n, 0), gid) !=
           groups.begin() + std::max(n, 0);
}

// Whether the user and group databases put this user in the group.
bool listedInGroup(gid_t gid)
{
    passwd me;
    group gr;
    std::vector<char> userBuf, groupBuf;
    const passwd *user = findUser(getuid(), me, userBuf);
    if (!user)
        return false;
    if (user->pw_gid == gid)
        return true;
    const group *g = findGroup(gid, gr, groupBuf);
    for (char **m = g ? g->gr_mem : nullptr; m && *m; ++m) {
        if (std::strcmp(*m, user->pw_name) == 0)
            return true;
    }
    return false;
}

std::string permissionCure(const Host &host, const std::string &node)
{
    struct stat st;
    std::string askForAccess = "ask the administrator for read and write access to " + node;
    if (!host.stat(node, st))
        return askForAccess;
    const std::string grp = groupName(st.st_gid);
    if ((st.st_mode & (S_IRGRP | S_IWGRP)) != (S_IRGRP | S_IWGRP)) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
        return "only its owner " + userName(st.st_uid) + " may use it (mode " + mode +
               "); give it to the dialout group with a udev rule (GROUP=\"dialout\", "
               "MODE=\"0660\") "
               "and join that group";
    }
    if (inGroupNow(st.st_gid))
        return askForAccess;
    if (listedInGroup(st.st_gid))
        return "you are in the " + grp +
               " group, but this login began before you joined; log in again";
    return "add yourself to the " + grp + " group and log in again (sudo adduser $USER " + grp +
           ")";
}

std::string heldCure(const std::vector<PortHolder> &holders)
{
    for (const PortHolder &h : holders) {
        if (h.name == "ModemManager")
            return "ModemManager is trying it as a modem; wait a moment and try again, or stop it "
                   "(sudo "
                   "systemctl stop ModemManager)";
        if (h.name == "brltty")
            return "brltty, the braille display daemon, took it; remove it (sudo apt-get remove "
                   "brltty)";
    }
    if (holders.empty())
        return "close the program that uses it, then try again";
    return "close " + holdersText(holders) + " or let it finish, then try again";
}

}  // namespace

SerialDeviceNames existingSerialDevices(const std::string &root)
{
    const Host host(root);
    DeviceScan scan = scanDevices(host);
    SerialDeviceNames names;
    names.devices = scan.devices;
    struct stat st;
    for (const auto &link : scan.links) {
        if (host.stat(link.second, st))
            names.links.push_back(link.first);
    }
    return names;
}

PortListing listSerialPorts(const std::string &root)
{
    const Host host(root);
    const DeviceScan scan = scanDevices(host);
    PortListing listing;
    for (int n = 1; n <= 4; ++n) {
        ComPort &com = listing.com[n - 1];
        com.number = n;
        const char *env = std::getenv(comEnvName(n).c_str());
        com.fromEnvironment = env && *env;
        com.device.path = portDevicePath("COM" + std::to_string(n));
    }

    // Each node once: probed, then all of them looked for among the open
    // files of every process at once.
    std::map<std::string, PortDevice> states;
    auto want = [&](const std::string &path) {
        std::string node = host.follow(path);
        states[node].node = node;
        return node;
    };
    for (ComPort &com : listing.com)
        com.device.node = want(com.device.path);
    for (const std::string &d : scan.devices)
        want(d);
    for (const auto &link : scan.links)
        want(link.first);
    std::vector<std::string> present;
    for (auto &entry : states) {
        probe(host, entry.second);
        if (entry.second.exists)
            present.push_back(entry.first);
    }
    std::vector<Holders> holders = openersOf(host, present);
    std::vector<std::string> unnamed;
    std::vector<Holders> lockHolders;
    for (size_t i = 0; i < present.size(); ++i) {
        PortDevice &d = states[present[i]];
        d.holders = holders[i];
        d.held = d.held || !d.holders.empty();
        d.usb = usbAdapterOf(host, d.node);
        if (d.held && d.holders.empty())
            unnamed.push_back(d.node);
    }
    lockHolders.resize(unnamed.size());
    addLockHolders(host, unnamed, lockHolders);
    for (size_t i = 0; i < unnamed.size(); ++i)
        states[unnamed[i]].holders = lockHolders[i];

    auto stateFor = [&](const std::string &path, const std::string &node) {
        PortDevice d = states[node];
        d.path = path;
        return d;
    };
    for (ComPort &com : listing.com)
        com.device = stateFor(com.device.path, com.device.node);
    for (const std::string &d : scan.devices)
        listing.devices.push_back(stateFor(d, host.follow(d)));
    for (const auto &link : scan.links)
        listing.links.push_back(stateFor(link.first, link.second));
    listing.ttyless = findTtyless(host);
    return listing;
}

std::string formatPortListing(const PortListing &listing)
{
    std::vector<std::vector<std::string>> coms;
    for (const ComPort &com : listing.com) {
        coms.push_back(
            {"COM" + std::to_string(com.number), com.device.node, stateText(com.device),
             com.fromEnvironment ? "$" + comEnvName(com.number) + "=" + com.device.path : ""});
    }
    std::string out = table(coms) + "\n";

    if (listing.devices.empty())
        out += "No serial devices found.\n";
    std::vector<std::vector<std::string>> rows;
    for (const PortDevice &d : listing.devices)
        rows.push_back({d.path, stateText(d), d.usb.vendorId.empty() ? "" : adapterText(d.usb)});
    // Each device's by-id links go on indented lines below it.
    std::istringstream lines(table(rows));
    std::string line;
    for (const PortDevice &d : listing.devices) {
        std::getline(lines, line);
        out += line + "\n";
        for (const PortDevice &link : listing.links) {
            if (link.node == d.node)
                out += "    " + link.path + "\n";
        }
    }
    for (const PortDevice &link : listing.links) {
        const bool shown = std::any_of(listing.devices.begin(), listing.devices.end(),
                                       [&](const PortDevice &d) { return d.node == link.node; });
        if (!shown)
            out += link.path + " -> " + link.node + ": " + stateText(link) + "\n";
    }
    for (const TtylessAdapter &t : listing.ttyless) {
        std::string hint = ttylessHint(t);
        hint[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(hint[0])));
        out += hint + "\n";
    }
    return out;
}

std::vector<std::string> portsMatching(const std::string &pattern)
{
    std::vector<std::string> found;
    glob_t matches{};
    if (glob(pattern.c_str(), 0, nullptr, &matches) == 0) {
        for (size_t i = 0; i < matches.gl_pathc; ++i)
            found.emplace_back(matches.gl_pathv[i]);
    }
    globfree(&matches);
    std::sort(found.begin(), found.end(), naturalLess);
    return found;
}

UsbAdapter usbAdapterOfPort(const std::string &port, const std::string &root)
{
    const Host host(root);
    return usbAdapterOf(host, host.follow(portDevicePath(port)));
}

int comNumber(const std::string &port)
{
    if (port.size() == 4 && std::toupper(static_cast<unsigned char>(port[0])) == 'C' &&
        std::toupper(static_cast<unsigned char>(port[1])) == 'O' &&
        std::toupper(static_cast<unsigned char>(port[2])) == 'M' && port[3] >= '1' &&
        port[3] <= '4')
        return port[3] - '0';
    return 0;
}

std::string portDevicePath(const std::string &port)
{
    const int n = comNumber(port);
    if (!n)
        return port;
    char buf[32];
    return comDevicePath(n, buf, sizeof buf);
}

std::string portSubject(const std::string &port)
{
    const int n = comNumber(port);
    return n ? "COM" + std::to_string(n) + " is " + portDevicePath(port) : port;
}

std::string PortDiagnosis::line() const
{
    return subject + ": " + cause + (cure.empty() ? "" : "; " + cure);
}

PortDiagnosis diagnoseOpenFailure(const std::string &port, int err, const std::string &root)
{
    const Host host(root);
    PortDiagnosis d;
    d.subject = portSubject(port);
    const std::string node = host.follow(portDevicePath(port));
    switch (err) {
    case ENOENT:
    case ENOTDIR:
        d.cause = "no such device";
        d.cure = missingCure(host, port);
        break;
    case ENXIO:
    case ENODEV:
    case EIO:
        d.cause = uartMissing(host, node) ? "no serial port there (no UART answers at " + node + ")"
                                          : "no device behind it";
        d.cure = missingCure(host, port);
        break;
    case EACCES:
    case EPERM:
        d.cause = "permission denied";
        d.cure = permissionCure(host, node);
        break;
    case EBUSY: {
        const Holders holders = holdersOf(host, node);
        d.cause = heldText(holders);
        d.cure = heldCure(holders);
        break;
    }
    case ENOTTY:
        d.cause = "not a serial device";
        d.cure = missingCure(host, port);
        break;
    case EINVAL:
        d.cause = "it refused the line settings (9600 baud, 8 data bits, no parity, 1 stop bit)";
        d.cure = "is it a serial port? " + missingCure(host, port);
        break;
    default:
        d.cause = std::string("cannot be opened: ") + std::strerror(err);
        d.cure = "check the device and its cable, then try again";
        break;
    }
    return d;
}

PortDiagnosis diagnoseNoAnswer(const std::string &port, double seconds)
{
    char waited[32];
    std::snprintf(waited, sizeof waited, " (waited %.1f s)", seconds);
    PortDiagnosis d;
    d.subject = portSubject(port);
    d.cause =
        std::string("no answer from the radio: is it switched on, in programming mode, and the "
                    "cable seated?") +
        waited;
    return d;
}

PortDiagnosis diagnoseHangUp(const std::string &port, Transfer what)
{
    PortDiagnosis d;
    d.subject = portSubject(port);
    d.cause = "the adapter was unplugged or the radio switched off during the transfer";
    switch (what) {
    case Transfer::Write:
        d.cure = "the radio is not programmed; reconnect it and write again";
        break;
    case Transfer::Read:
        d.cure = "nothing was read and the radio is unchanged; reconnect it and read again";
        break;
    case Transfer::Verify: d.cure = "the radio is unchanged; reconnect it and verify again"; break;
    case Transfer::TestMode:
        d.cure = "the test mode may not have switched; reconnect the radio and switch it again";
        break;
    case Transfer::Check: d.cure = "the radio is unchanged; reconnect it and check again"; break;
    }
    return d;
}

}  // namespace platform
