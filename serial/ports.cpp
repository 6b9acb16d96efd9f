/*
 * Passes each call of a port's holder on to the driver object that open picked, and does the
 * waiting that the driver leaves to its caller. Senders wait for room by calling idle, receivers
 * wait for a byte by calling poll, and both loops test User_break before each attempt. Apart from
 * hungUp, the calls use Port without testing it, so open comes first. The rings and line state
 * live in the driver and are shared by everything attached to it, while the rate and fcType belong
 * to the facade object.
 */
#include "serial/ports.h"

#include "serial/portdef.h"
#include "serial/timer.h"
#include <cerrno>
#include <ctime>

unsigned char User_break = 0;

int portBase::open(int aPort, long aRate, int aParity, int aDatab, int aStopb)
{
    switch (aPort) {
    case 2: Port = &port2; break;
    case 3: Port = &port3; break;
    case 4: Port = &port4; break;
    default: Port = &port1; break;
    }
    // Port and the settings are stored before the driver is asked, so they stay in place when
    // init_com reports failure.
    rate = aRate;
    parity = static_cast<unsigned short>(aParity);
    datab = static_cast<unsigned short>(aDatab);
    stopb = static_cast<unsigned short>(aStopb);
    return Port->init_com(aRate, aParity, aDatab, aStopb) ? 1 : 0;
}

int portBase::close() { return Port->close() ? 1 : 0; }

int portBase::setRate(long aRate)
{
    rate = aRate;
    Port->setRate(aRate);
    return 0;
}

int portBase::put(int c)
{
    while (User_break == 0 && Port->tx_buf_free() == 0)
        Port->idle();
    int result = -1;
    if (User_break == 0) {
        Port->put(static_cast<unsigned char>(c));
        result = 0;
    }
    // Reached after a break too: the new byte is refused, but bytes queued earlier are still
    // offered to the device.
    Port->kick_tx();
    return result;
}

int portBase::put(const char *aStr, int aCount)
{
    // A refused put has queued nothing, so trying again cannot send part of the string twice. The
    // ring holds at most 16383 bytes; a larger aCount never fits.
    while (User_break == 0 && Port->put(aStr, aCount) == -1)
        Port->idle();
    if (User_break != 0)
        return -1;
    Port->kick_tx();
    return 0;
}

int portBase::avail(int aCount)
{
    // Strictly more: with 10 bytes free, avail(10) gives 0 although a put of 10 would fit.
    return Port->tx_buf_free() > static_cast<unsigned>(aCount) ? 1 : 0;
}

int portBase::rca() { return Port->poll() ? 1 : 0; }

int portBase::get()
{
    // The body is empty because poll serves the port and does the sleeping itself.
    while (User_break == 0 && !Port->poll()) {
    }
    if (User_break != 0)
        return -1;
    return Port->get() & 0xFF;
}

int portBase::peek()
{
    while (User_break == 0 && !Port->poll()) {
    }
    if (User_break != 0)
        return -1;
    return Port->peek() & 0xFF;
}

int portBase::dtr(int state)
{
    // Starting from the stored image leaves RTS and the other control bits as they were.
    unsigned char mcr = Port->getMCR();
    Port->setMCR(state ? (mcr | mcrDTR) : (mcr & ~mcrDTR));
    return 0;
}

int portBase::rts(int state)
{
    unsigned char mcr = Port->getMCR();
    Port->setMCR(state ? (mcr | mcrRTS) : (mcr & ~mcrRTS));
    return 0;
}

int portBase::setFlowCtl(flowCtl aType, int aState)
{
    if (aState) {
        if (fcType != aType) {
            // Leaving hardware control opens the CTS gate, so a CTS that is low at this moment
            // does not go on blocking output.
            if (fcType == fcEia)
                Port->disableEIA();
            fcType = fcNone;
        }
        if (aType == fcEia) {
            fcType = fcEia;
            Port->enableEIA();
        } else if (aType == fcSoftware) {
            fcType = fcSoftware;
        }
    } else {
        if (aType == fcEia)
            Port->disableEIA();
        fcType = fcNone;
    }
    return 0;
}

int portBase::sendBreak()
{
    Port->setLCR(Port->getLCR() | lcrBRK);
    // When a signal interrupts the sleep, nanosleep writes the rest back into pause: interrupted
    // after 10 ms, it goes on for the remaining 28.
    timespec pause{0, 38000000};
    while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
    }
    Port->setLCR(Port->getLCR() & ~lcrBRK);
    return 0;
}

// These four read the stored image, which is renewed at open and when a quiet sleep in idle ends
// by the clock, not by the call itself.
int portBase::cts() { return Port->getMSR() & msrCTS; }
int portBase::dsr() { return Port->getMSR() & msrDSR; }
int portBase::ri() { return Port->getMSR() & msrRI; }
int portBase::dcd() { return Port->getMSR() & msrDCD; }

int portBase::rings() { return Port->ringCount(); }

unsigned portBase::tx_count() { return Port->tx_count(); }

// May be asked before open, when Port is still null.
bool portBase::hungUp() const { return Port && Port->hungUp(); }

// A timer expires when more than expire ticks have passed: started at 100 with length 18, it first
// reads as expired at 119. The cast wraps the sum as the tick count itself wraps.
void portBase::expect(int count, const Timer &timer)
{
    // The first tick count at which the timer reads as expired.
    Port->expect(count, static_cast<uint16_t>(timer.start + timer.expire + 1));
}

void portBase::sendTogether(int count) { Port->sendTogether(count); }

int portA::open(int aPort, long aRate, int aParity, int aDatab, int aStopb)
{
    int result = portBase::open(aPort, aRate, aParity, aDatab, aStopb);
    // The position is kept in the driver object, and is set whether or not the open succeeded.
    Port->indicatorLine(2, 40);
    return result;
}

int portB::open(int aPort, long aRate, int aParity, int aDatab, int aStopb)
{
    int result = portBase::open(aPort, aRate, aParity, aDatab, aStopb);
    Port->indicatorLine(3, 40);
    return result;
}
