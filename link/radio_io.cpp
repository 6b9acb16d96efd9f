#include "link/radio_io.h"

#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>

#include "platform/console.h"
#include "serial/ports.h"
#include "serial/timer.h"

namespace {

// Link timing, in clock ticks.
const int QuietTicks = 18;       // after opening and after "\r\n"
const int AsciiTicks = 54;       // after "@ASCII\r\n"
const int WaitTicks = 36;        // longest wait for one expected text
const int DrainTicks = 18;       // longest wait for the transmit queue at the end
const int ClosePauseTicks = 18;  // pause before the port is closed
const int FirstByteTicks = 36;   // dump: longest wait for its first byte
const int SilenceTicks = 18;     // dump: silence that ends it
const int RetryTicks = 9;        // download: a refused character is offered this long
const int LinePauseTicks = 2;    // download: pause after each line
const int QueueTicks = 180;      // download: longest wait for the queue before the end record

const char ExtendedAddress[] = ":020000022000DC\r\n";
const char EndRecord[] = ":00000001FF\r\n";
const int DumpStart = 0x1000;
const int DumpStop = 0x1CC0;  // the progress address stops here
// A download line: at most 131 characters read from the stream, then
// "\r\n" and the terminator.
const int LineRead = 132;
const int LineSize = LineRead + 2;

void showAt(int col, int row, const char *text)
{
    platform::console().gotoXY(col, row);
    platform::console().write(text);
}

// Discards whatever arrives until the timer runs out.
void discardUntil(portBase &port, Timer &timer)
{
    port.expect(0, timer);
    while (!timer.expired()) {
        if (port.rca())
            port.get();
    }
}

void discardWaiting(portBase &port)
{
    while (port.rca())
        port.get();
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
    if (port.open(com, 9600, 0, 8, 1) != 0) {
        releasePort(port);
        return True;
    }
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

int send(portBase &port, const char *data)
{
    return port.put(data, static_cast<int>(std::strlen(data)));
}

Boolean wait(portBase &port, const char *data, int show)
{
    const size_t n = std::strlen(data);
    // The window holds the latest n characters received; a zero byte never
    // matches, so an all-zero start cannot match early.
    std::string window(n, '\0');
    Timer timer(WaitTicks);
    port.expect(static_cast<int>(n), timer);
    Boolean status = True;
    while (!timer.expired()) {
        if (!port.rca())
            continue;
        int ch = port.get();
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
    return status;
}

void removeLink(portBase &port)
{
    Timer timer(DrainTicks);
    while (!timer.expired() && port.tx_count() != 0) {
        if (port.rca())
            port.get();
    }
    discardWaiting(port);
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

Boolean readBlock(portBase &port, std::ostream &os, const int blockStart, const int blockEnd)
{
    int curAddrs = DumpStart;
    showAt(25, 12, " Read Address= ");

    char commandString[80];
    std::snprintf(commandString, sizeof commandString, "%05X,%05X,10\r\n",
                  static_cast<unsigned>(blockStart + 0x20000),
                  static_cast<unsigned>(blockEnd + 0x20000));

    send(port, "*DMP\r\n");
    wait(port, "*DMP\r\n", EchoChars);
    send(port, commandString);
    wait(port, commandString, EchoChars);
    wait(port, ExtendedAddress, EchoChars);

    Timer timer(FirstByteTicks);
    while (!timer.expired()) {
        if (!port.rca())
            continue;
        int ch = port.get();
        if (ch == '\r' && curAddrs != DumpStop) {
            char text[12];
            std::snprintf(text, sizeof text, "%4X", static_cast<unsigned>(curAddrs));
            showAt(40, 12, text);
            curAddrs += 16;
        }
        os.put(static_cast<char>(ch));
        timer.set(SilenceTicks);
    }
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
    readBlock(port, os, DumpStart, 0x1CBF);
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
    send(port, "*HEX\r\n");
    wait(port, "*HEX\r\n", EchoChars);
    showAt(25, 12, "Write Address=     ");

    char line[LineSize];
    Timer timer(RetryTicks);
    while (!is.fail()) {
        // At most 131 characters; a longer line fails the read and ends
        // the download.
        is.getline(line, LineRead);
        if (is.fail())
            break;
        if (std::strncmp(line, EndRecord, 11) == 0)
            continue;
        std::strcat(line, "\r\n");
        // The record's address field, as far as the line has one.
        char curAddrs[5] = {0};
        const size_t len = std::strlen(line);
        for (size_t i = 0; i < 4 && 3 + i < len && static_cast<unsigned char>(line[3 + i]) >= 0x20;
             ++i)
            curAddrs[i] = line[3 + i];
        showAt(40, 12, curAddrs);
        port.sendTogether(static_cast<int>(len));
        for (const char *p = line; *p; ++p) {
            timer.set(RetryTicks);
            while (port.put(static_cast<unsigned char>(*p)) == -1 && !timer.expired()) {
                if (port.rca())
                    port.get();
            }
        }
        timer.set(LinePauseTicks);
        discardUntil(port, timer);
    }
    timer.set(QueueTicks);
    while (!timer.expired() && port.tx_count() != 0) {
        if (port.rca())
            port.get();
    }
    send(port, EndRecord);
    wait(port, EndRecord, EchoChars);
    removeLink(port);
    return 0;
}
