#include "serial/portdef.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "platform/console.h"
#include "platform/tick.h"
#include "serial/ports.h"

portDef port1(1, 0x3F8);
portDef port2(2, 0x2F8);
portDef port3(3, 0x3E8);
portDef port4(4, 0x2E8);

namespace {
const unsigned char XON = 0x11;
const unsigned char XOFF = 0x13;
// One character on the line at 9600 baud: start bit, 8 data bits, stop bit.
const long long CharNs = 10LL * 1000000000LL / 9600;
// A sleep that gathers bytes ends this long before the tick count changes,
// so that a byte is taken in the tick it arrived in: the link's timers
// count from the tick a byte is taken in.
const long long GuardNs = CharNs;
}  // namespace

portDef::portDef(int aPortNumber, int aPortBase)
    : tx_buf(nullptr), rx_buf(nullptr), portNumber(aPortNumber), used(False)
{
    init(aPortBase);
}

portDef::~portDef() { close(); }

void portDef::init(int aPortBase)
{
    portBase = aPortBase;
    tx_get = tx_put = rx_get = rx_put = 0;
    lsr_image = lsrTHRE | lsrTEMT;
    msr_image = 0;
    mcr_image = 0;
    lcr_image = lcrWLS1 | lcrWLS0;
    // A new port starts with hardware flow control on, sending allowed
    // only while CTS is seen.
    cts_enabled = 1;
    cts_image = msr_image & msrCTS;
    xoff_enabled = 0;
    ring_count = 0;
}

Boolean portDef::init_com(long, int, int, int)
{
    if (used)
        return True;
    used = True;
    tx_buf = new (std::nothrow) unsigned char[TX_BUF_SIZE];
    rx_buf = new (std::nothrow) unsigned char[RX_BUF_SIZE];
    char defaultPath[32];
    const char *path = platform::comDevicePath(portNumber, defaultPath, sizeof defaultPath);
    device = platform::makeSerialDevice(path);
    if (!tx_buf || !rx_buf || device->open(path) != 0) {
        delete[] tx_buf;
        delete[] rx_buf;
        tx_buf = rx_buf = nullptr;
        device.reset();
        used = False;
        return True;
    }
    tx_get = tx_put = rx_get = rx_put = 0;
    lastPollEmpty = false;
    expectedLeft = sendHold = 0;
    hinted = awaitedSilent = burst = nothingWaiting = false;
    lastReadNs = 0;
    lcr_image = lcrWLS1 | lcrWLS0;
    // The OS raises DTR and RTS on open; the lines keep the state the
    // program last gave them instead, as a UART's control register does.
    setMCR(mcr_image);
    refreshModemStatus();
    return False;
}

Boolean portDef::close()
{
    if (!used)
        return True;
    used = False;
    device.reset();
    delete[] tx_buf;
    delete[] rx_buf;
    tx_buf = rx_buf = nullptr;
    tx_get = tx_put = rx_get = rx_put = 0;
    return False;
}

void portDef::indicatorLine(int row, int col)
{
    indicators = true;
    indicatorRow = row;
    indicatorCol = col;
}

int portDef::put(unsigned char aChar)
{
    if (!tx_buf || tx_buf_free() == 0)
        return -1;
    tx_buf[tx_put] = aChar;
    tx_put = (tx_put + 1) % TX_BUF_SIZE;
    if (sendHold > 0)
        --sendHold;
    return aChar;
}

int portDef::put(const char *aStr, int aCount)
{
    if (!tx_buf || tx_buf_free() < static_cast<unsigned>(aCount))
        return -1;
    for (int i = 0; i < aCount; ++i) {
        tx_buf[tx_put] = static_cast<unsigned char>(aStr[i]);
        tx_put = (tx_put + 1) % TX_BUF_SIZE;
    }
    sendHold = std::max(0, sendHold - aCount);
    return 0;
}

int portDef::get()
{
    if (!rx_buf || rx_count() == 0)
        return -1;
    unsigned char c = rx_buf[rx_get];
    rx_get = (rx_get + 1) % RX_BUF_SIZE;
    return c;
}

int portDef::peek()
{
    if (!rx_buf || rx_count() == 0)
        return -1;
    return rx_buf[rx_get];
}

unsigned portDef::tx_count()
{
    unsigned queued = txRingCount();
    if (used) {
        int kernel = device->outputQueued();
        if (kernel > 0)
            queued += static_cast<unsigned>(kernel);
    }
    return queued;
}

void portDef::kick_tx()
{
    if (sendHold == 0)
        sendQueued();
}

void portDef::expect(int count, uint16_t untilTick)
{
    // Bytes already in the ring count towards what is awaited; when they
    // may be all of it, there is nothing to sleep through.
    const int waiting = static_cast<int>(rx_count());
    hinted = count <= 0 || count > waiting;
    expectedLeft = count > 0 ? count - waiting : 0;
    awaitedSilent = false;
    deadlineTick = untilTick;
}

void portDef::sendTogether(int count) { sendHold = std::max(0, count); }

void portDef::put_rx(unsigned char aChar)
{
    rx_buf[rx_put] = aChar;
    rx_put = (rx_put + 1) % RX_BUF_SIZE;
}

unsigned char portDef::get_tx()
{
    unsigned char c = tx_buf[tx_get];
    tx_get = (tx_get + 1) % TX_BUF_SIZE;
    return c;
}

// Sends from the transmit ring in contiguous runs for as long as the
// device takes them and sending is allowed.
void portDef::sendQueued()
{
    if (!used)
        return;
    bool sent = false;
    while (cts_image && txRingCount() > 0) {
        unsigned end = tx_put >= tx_get ? tx_put : TX_BUF_SIZE;
        int n = device->write(tx_buf + tx_get, end - tx_get);
        if (n <= 0)
            break;
        stat_tbe = tx_buf[(tx_get + static_cast<unsigned>(n) - 1) % TX_BUF_SIZE];
        tx_get = (tx_get + static_cast<unsigned>(n)) % TX_BUF_SIZE;
        sent = true;
    }
    if (sent && indicators) {
        ++stat_int;
        showIndicators();
    }
}

void portDef::interrupt_handler()
{
    if (!used)
        return;
    // Nothing new can have come in whole when a wait for input has just
    // ended without any, or within a character time of the last read.
    if (!nothingWaiting && platform::monotonicNs() - lastReadNs >= static_cast<uint64_t>(CharNs))
        takeReceived();
    nothingWaiting = false;
    sendNow();
}

// Serving the port ends any hold of sendTogether: what is queued goes now.
void portDef::sendNow()
{
    sendHold = 0;
    sendQueued();
}

// Takes what the device holds, in as few reads as the ring's room allows;
// gives the number of bytes taken.
int portDef::takeReceived()
{
    int taken = 0;
    uint8_t chunk[512];
    while (rx_buf_free() > 0) {
        size_t room = rx_buf_free() < sizeof chunk ? rx_buf_free() : sizeof chunk;
        int n = device->read(chunk, room);
        if (n <= 0)
            break;
        const bool drained = static_cast<size_t>(n) < room;
        for (int i = 0; i < n; ++i) {
            unsigned char c = chunk[i];
            put_rx(c);
            stat_rca = c;
            if (xoff_enabled) {
                if (c == XOFF)
                    cts_image = 0;
                else if (c == XON)
                    cts_image = 0xFF;
            }
        }
        taken += n;
        if (drained)
            break;  // the device has nothing more just now
    }
    lastReadNs = platform::monotonicNs();
    if (expectedLeft > 0 && taken > 0) {
        awaitedSilent = false;
        expectedLeft = std::max(0, expectedLeft - taken);
        // What the caller awaited has come: the hint has done its work.
        if (expectedLeft == 0)
            hinted = false;
    }
    if (taken > 0 && indicators) {
        ++stat_int;
        showIndicators();
    }
    return taken;
}

// Sleeps without waking at each byte (only for room, while bytes are
// queued), then takes all that came.
void portDef::gather(bool wantWrite, long long ns)
{
    device->waitReady(false, wantWrite, ns);
    burst = takeReceived() > 0;
    sendNow();
}

void portDef::idle()
{
    if (!used) {
        platform::sleepUntilNextTick();
        return;
    }
    // A full receive ring leaves input with the device; watching for it
    // then would wake at once, every time.
    const bool wantRead = rx_buf_free() > 0;
    const bool wantWrite = cts_image && txRingCount() > 0;
    const long long toTick = platform::tickSource().nsToNextTick();
    const uint16_t now = platform::tickCount();
    if (hinted && static_cast<int16_t>(deadlineTick - now) <= 0)
        hinted = false;  // the caller's time is up
    // (A clock with no time to the next tick is one that moves by itself
    // at each sleep: then only the quiet sleep below applies.)
    if (wantRead && toTick > 0 && hinted) {
        const long long toDeadline = toTick + static_cast<long long>(platform::nsAtTick(
                                                  static_cast<uint16_t>(deadlineTick - now - 1)));
        if (expectedLeft == 0) {
            // The caller only lets time pass: sleep until its time is up.
            gather(wantWrite, toDeadline);
        } else if (!awaitedSilent) {
            // Through the time of the awaited bytes at 9600 baud.
            gather(wantWrite, std::min(expectedLeft * CharNs, toDeadline));
            awaitedSilent = !burst;
        } else {
            // The awaited bytes have not begun: the first one ends the
            // sleep.
            quietSleep(wantRead, wantWrite, toDeadline);
        }
        return;
    }
    if (wantRead && toTick > 0 && burst) {
        // Bytes are arriving: gather them until just before the tick count
        // changes (or, that being too near, changes again), so that each
        // is taken in the tick it arrived in, or at worst the next if it
        // came in that tick's last character time.
        gather(wantWrite, toTick > GuardNs
                              ? toTick - GuardNs
                              : toTick + static_cast<long long>(platform::nsAtTick(1)) - GuardNs);
        return;
    }
    quietSleep(wantRead, wantWrite, toTick);
}

// Sleeps until the first byte, room, or `ns` has passed.
void portDef::quietSleep(bool wantRead, bool wantWrite, long long ns)
{
    const int ready = device->waitReady(wantRead, wantWrite, ns);
    if (ready & 1) {
        burst = takeReceived() > 0;
        sendNow();
        return;
    }
    // A wake-up by the clock stands in for the modem-status interrupt.
    if (ready == 0)
        refreshModemStatus();
    // Nothing arrived, so the caller's next poll need not read.
    nothingWaiting = wantRead;
    sendNow();
}

bool portDef::poll()
{
    if (rx_count() != 0) {
        lastPollEmpty = false;
        return true;
    }
    const uint16_t now = platform::tickCount();
    if (!lastPollEmpty || now != lastEmptyTick) {
        interrupt_handler();
        lastPollEmpty = rx_count() == 0;
        lastEmptyTick = now;
        return !lastPollEmpty;
    }
    // The sleep itself notices a byte that is already waiting.
    idle();
    if (rx_count() != 0) {
        lastPollEmpty = false;
        return true;
    }
    // Woken by the clock: the caller looks at its timer once before the
    // next poll may sleep again.
    lastEmptyTick = platform::tickCount();
    lastPollEmpty = lastEmptyTick == now;
    return false;
}

void portDef::refreshModemStatus()
{
    int lines = used ? device->modemLines() : platform::TtyErrArg;
    if (lines < 0)
        return;
    unsigned char old = msr_image;
    unsigned char now = static_cast<unsigned char>(lines & (msrCTS | msrDSR | msrRI | msrDCD));
    // A ring pulse counts when the indicator falls.
    if ((old & msrRI) && !(now & msrRI))
        ++ring_count;
    msr_image = now;
    if (cts_enabled) {
        cts_image = msr_image & msrCTS;
        if (cts_image)
            sendQueued();
    }
}

void portDef::setMCR(unsigned char value)
{
    mcr_image = value;
    if (used)
        device->setModemLines(((value & mcrDTR) ? platform::TtyDTR : 0) |
                              ((value & mcrRTS) ? platform::TtyRTS : 0));
}

void portDef::setLCR(unsigned char value)
{
    if (used && ((value ^ lcr_image) & lcrBRK))
        device->setBreak((value & lcrBRK) != 0);
    lcr_image = value;
}

int portDef::ringCount()
{
    int n = ring_count;
    ring_count = 0;
    return n;
}

void portDef::enableEIA()
{
    cts_enabled = 1;
    xoff_enabled = 0;
    cts_image = msr_image & msrCTS;
}

void portDef::disableEIA()
{
    cts_enabled = 0;
    cts_image = msrCTS;
}

void portDef::enableXOFF()
{
    cts_enabled = 0;
    xoff_enabled = 1;
    cts_image = 0xFF;
}

void portDef::disableXOFF()
{
    xoff_enabled = 0;
    cts_image = msr_image & msrCTS;
}

void portDef::setRate(long aRate)
{
    while (used && tx_count() != 0 && User_break == 0)
        idle();
    if (used)
        device->setSpeed(aRate);
}

void portDef::showIndicators()
{
    char cells[8];
    const unsigned char shown[7] = {stat_int, stat_tbe, stat_rca, ' ', ' ', ' ', ' '};
    for (int i = 0; i < 7; ++i) {
        unsigned char c = shown[i];
        if (i == 0)
            c = static_cast<unsigned char>("|/-\\"[c % 4]);
        cells[i] = (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '.';
    }
    cells[7] = '\0';
    platform::console().gotoXY(indicatorCol / 2 + 1, indicatorRow + 1);
    platform::console().write(cells);
}
