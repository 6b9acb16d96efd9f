#include "link/radio_io.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>

#include "link/hex_records.h"
#include "link/link_observer.h"
#include "platform/console.h"
#include "platform/tty.h"
#include "serial/portdef.h"
#include "serial/ports.h"
#include "serial/timer.h"

namespace {

using namespace linkTiming;

// The two fixed records as the monitor echoes them.
const std::string ExtendedAddress = std::string(hexrec::SegmentRecord) + "\r\n";
const std::string EndRecord = std::string(hexrec::EndRecord) + "\r\n";
// A download line: at most 131 characters read from the stream, then
// "\r\n" and the terminator.
const int LineRead = 132;
const int LineSize = LineRead + 2;
// The lines of a whole image's download: the segment record, the data
// records and the end record.
const int DownloadLines = hexrec::DataRecords + 2;

void showAt(int col, int row, const char *text)
{
    platform::console().gotoXY(col, row);
    platform::console().write(text);
}

// Takes one received byte, which the caller knows is waiting, and tells the
// observer of it.
int take(portBase &port)
{
    int ch = port.get();
    if (ch >= 0)
        linkObserver().received(static_cast<unsigned char>(ch));
    return ch;
}

// Discards whatever arrives until the timer runs out.
void discardUntil(portBase &port, Timer &timer)
{
    port.expect(0, timer);
    while (!timer.expired() && Link_stop == 0) {
        if (port.rca())
            take(port);
    }
}

void discardWaiting(portBase &port)
{
    while (port.rca())
        take(port);
}

// The device the port's driver stands for, for the observer.
const char *deviceOf(portBase &port, char *buf, size_t len)
{
    return platform::comDevicePath(port.Port->portNumber, buf, len);
}

// The release after a failed open: the port is attached all the same, so
// its lines are dropped and it is closed.
void releasePort(portBase &port)
{
    port.rts(0);
    port.dtr(0);
    port.close();
}

void showByte(int ch)
{
    if (ch == 0x11)
        std::cout << "<xon>";
    else if (ch == 0x13)
        std::cout << "<xoff>";
    else if ((ch >= 0x21 && ch <= 0x7A) || ch == '\n' || ch == '\r')
        std::cout << static_cast<char>(ch);
    else {
        char text[8];
        std::snprintf(text, sizeof text, " 0x%2x ", ch);
        std::cout << text;
    }
}

}  // namespace

Boolean establishLink(portBase &port, int com)
{
    linkObserver().stage(LinkStage::Establish);
    char device[32];
    errno = 0;
    if (port.open(com, 9600, 0, 8, 1) != 0) {
        const int osError = errno;
        linkObserver().portRefused(com, deviceOf(port, device, sizeof device), osError);
        releasePort(port);
        return True;
    }
    linkObserver().portOpened(com, deviceOf(port, device, sizeof device));
    port.setFlowCtl(portBase::fcEia, 0);
    port.setFlowCtl(portBase::fcSoftware, 0);
    discardWaiting(port);
    Timer timer(QuietTicks);
    discardUntil(port, timer);
    send(port, "\r\n");
    timer.set(QuietTicks);
    discardUntil(port, timer);
    send(port, "@ASCII\r\n");
    timer.set(AsciiTicks);
    discardUntil(port, timer);
    return False;
}

volatile std::sig_atomic_t Link_stop = 0;

int send(portBase &port, const char *data)
{
    const size_t length = std::strlen(data);
    linkObserver().sent(data, length);
    return port.put(data, static_cast<int>(length));
}

Boolean wait(portBase &port, const char *data, int show)
{
    const size_t n = std::strlen(data);
    // The window holds the latest n characters received; a zero byte never
    // matches, so an all-zero start cannot match early.
    std::string window(n, '\0');
    linkObserver().waitBegan(data, WaitTicks);
    Timer timer(WaitTicks);
    port.expect(static_cast<int>(n), timer);
    Boolean status = True;
    while (!timer.expired() && Link_stop == 0) {
        if (!port.rca())
            continue;
        int ch = take(port);
        if (show)
            showByte(ch);
        if (n == 0)
            continue;
        window.erase(0, 1);
        window.push_back(static_cast<char>(ch));
        if (std::memcmp(window.data(), data, n) == 0) {
            status = False;
            break;
        }
    }
    linkObserver().waitEnded(data, status == False);
    return status;
}

void removeLink(portBase &port)
{
    linkObserver().stage(LinkStage::Close);
    Timer timer(DrainTicks);
    while (!timer.expired() && port.tx_count() != 0) {
        if (port.rca())
            take(port);
    }
    discardWaiting(port);
    if (port.hungUp())
        linkObserver().hungUp();
    timer.wait(ClosePauseTicks);
    port.rts(0);
    port.dtr(0);
    port.close();
}

Boolean setTestMode(Boolean value, int comNo)
{
    portBase port;
    if (establishLink(port, comNo)) {
        releasePort(port);
        return True;
    }
    linkObserver().stage(LinkStage::TestMode);
    send(port, "*SET\r\n");
    wait(port, "ADRS = ", EchoChars);
    send(port, "2007\r\n");
    wait(port, "-> ", EchoChars);
    send(port, value ? "FF\r\n" : "FE\r\n");
    wait(port, "-> ", EchoChars);
    send(port, ".\r\n");
    removeLink(port);
    return False;
}

Boolean wakeUp(int comNo)
{
    portBase port;
    if (establishLink(port, comNo)) {
        releasePort(port);
        return True;
    }
    removeLink(port);
    return False;
}

Boolean readBlock(portBase &port, std::ostream &os, const int blockStart, const int blockEnd)
{
    // The progress address counts the image's records and stops past its
    // last.
    int curAddrs = hexrec::ImageStart;
    linkObserver().stage(LinkStage::Dump);
    showAt(25, 12, " Read Address= ");

    char commandString[80];
    std::snprintf(commandString, sizeof commandString, "%05X,%05X,10\r\n",
                  static_cast<unsigned>(blockStart) + hexrec::SegmentBase,
                  static_cast<unsigned>(blockEnd) + hexrec::SegmentBase);

    send(port, "*DMP\r\n");
    wait(port, "*DMP\r\n", EchoChars);
    send(port, commandString);
    wait(port, commandString, EchoChars);
    wait(port, ExtendedAddress.c_str(), EchoChars);

    unsigned long bytes = 0;
    Timer timer(FirstByteTicks);
    while (!timer.expired() && Link_stop == 0) {
        if (!port.rca())
            continue;
        int ch = take(port);
        if (ch == '\r' && curAddrs != hexrec::ImageEnd) {
            char text[12];
            std::snprintf(text, sizeof text, "%4X", static_cast<unsigned>(curAddrs));
            showAt(40, 12, text);
            linkObserver().progress(static_cast<unsigned>(curAddrs),
                                    (curAddrs - hexrec::ImageStart) / hexrec::RecordBytes + 1,
                                    hexrec::DataRecords);
            curAddrs += hexrec::RecordBytes;
        }
        os.put(static_cast<char>(ch));
        ++bytes;
        timer.set(SilenceTicks);
    }
    linkObserver().dumpEnded(bytes);
    return False;
}

namespace {

// The start of a whole transfer: the progress text, then the link. False
// when the link is up; on failure the port has been released.
Boolean openTransfer(portBase &port, int comNo)
{
    showAt(25, 12, "Establish Link ... ");
    if (establishLink(port, comNo)) {
        releasePort(port);
        return True;
    }
    return False;
}

}  // namespace

Boolean readData(std::ostream &os, int comNo)
{
    portBase port;
    if (openTransfer(port, comNo))
        return True;
    readBlock(port, os, hexrec::ImageStart, hexrec::ChecksumOffset);
    send(port, "*RST\r\n");
    wait(port, "*RST\r\n", EchoChars);
    removeLink(port);
    return False;
}

int writeData(std::istream &is, int comNo)
{
    portBase port;
    if (openTransfer(port, comNo))
        return 1;
    linkObserver().stage(LinkStage::Download);
    send(port, "*HEX\r\n");
    wait(port, "*HEX\r\n", EchoChars);
    showAt(25, 12, "Write Address=     ");

    char line[LineSize];
    int lines = 0;
    Timer timer(RetryTicks);
    while (!is.fail() && Link_stop == 0) {
        // At most 131 characters; a longer line fails the read and ends
        // the download.
        is.getline(line, LineRead);
        if (is.fail())
            break;
        if (hexrec::isEndRecord(line))
            continue;
        std::strcat(line, "\r\n");
        // The record's address field, as far as the line has one.
        char curAddrs[5] = {0};
        const size_t len = std::strlen(line);
        for (size_t i = 0; i < 4 && 3 + i < len && static_cast<unsigned char>(line[3 + i]) >= 0x20;
             ++i)
            curAddrs[i] = line[3 + i];
        showAt(40, 12, curAddrs);
        linkObserver().sent(line, len);
        port.sendTogether(static_cast<int>(len));
        for (const char *p = line; *p; ++p) {
            timer.set(RetryTicks);
            while (port.put(static_cast<unsigned char>(*p)) == -1 && !timer.expired()) {
                if (port.rca())
                    take(port);
            }
        }
        timer.set(LinePauseTicks);
        discardUntil(port, timer);
        linkObserver().progress(static_cast<unsigned>(decode(curAddrs, 0, 4)), ++lines,
                                DownloadLines);
    }
    if (Link_stop != 0) {
        removeLink(port);
        return 1;
    }
    timer.set(QueueTicks);
    while (!timer.expired() && port.tx_count() != 0) {
        if (port.rca())
            take(port);
    }
    send(port, EndRecord.c_str());
    wait(port, EndRecord.c_str(), EchoChars);
    linkObserver().progress(0, ++lines, DownloadLines);
    removeLink(port);
    return 0;
}
