#ifndef SERIAL_PORTS_H
#define SERIAL_PORTS_H

// The serial port as a caller holds it: a facade, usually a local of one
// operation, attached by open to one of the driver objects port1 to port4.
// It adds waiting where the driver only answers at once, starts sending
// after queuing and remembers the line settings and the flow control.
//
// Every wait sleeps in the OS (never spins) and ends early, with -1, when
// User_break is set. Results are 0 on success unless said otherwise.

#include "platform/types.h"

class portDef;
class Timer;

// Set to non-zero to end every waiting port operation with -1.
extern unsigned char User_break;

class portBase {
  public:
    enum flowCtl { fcNone = 0, fcEia = 1, fcSoftware = 2 };
    enum echoCtl { ecNone = 0, ecLocal = 1, ecRemote = 2 };

    portBase() : Port(nullptr), rate(0), parity(0), datab(0), stopb(0), fcType(fcNone) {}
    virtual ~portBase() = default;

    // Attaches to port2, port3 or port4 for aPort 2, 3 or 4, to port1 for
    // any other value, and opens it: 0 when open, 1 when it was already
    // open or its device cannot be opened.
    virtual int open(int aPort, long aRate, int aParity, int aDatab, int aStopb);
    // 0 when the port was open and is now closed, 1 when it was not open.
    int close();
    int setRate(long aRate);
    // Waits for room, queues the low 8 bits of c and starts sending.
    int put(int c);
    // Waits until all aCount bytes fit, queues them in one piece and starts
    // sending.
    int put(const char *aStr, int aCount);
    // 1 when more than aCount bytes of the transmit ring are free.
    int avail(int aCount);
    // 1 when a received byte is waiting. Serves the port first; called
    // again in the same clock tick without anything having arrived, it
    // sleeps until something arrives or the tick count changes, so polling
    // loops do not spin.
    int rca();
    // Wait for a received byte; give it (0 to 255) and remove it, or keep it.
    int get();
    int peek();
    int dtr(int state);
    int rts(int state);
    int setFlowCtl(flowCtl aType, int aState);
    // Holds the line in the break state for 38 ms.
    int sendBreak();
    // Modem status bits as last seen (the bit's value, e.g. 0x10, not 1).
    int cts();
    int dsr();
    int ri();
    int dcd();
    // Ring-indicator pulses since the last call.
    int rings();
    // Bytes not yet on the line.
    unsigned tx_count();
    // Whether the line has hung up (an adapter pulled out, the far end
    // gone): the port then hears nothing more until it is opened again.
    bool hungUp() const;

    // Hints that change no result, only how often the port wakes and how
    // it hands bytes to the device. expect: the caller now awaits `count`
    // bytes (0: none, it only lets time pass) until `timer` expires, so a
    // waiting poll may sleep through their time at 9600 baud, or until
    // then, instead of waking at each byte and tick. sendTogether: the
    // next `count` bytes queued go to the device in one piece when the
    // last is queued (or when the port is next served, if fewer come).
    void expect(int count, const Timer &timer);
    void sendTogether(int count);

    portDef *Port;
    long rate;
    unsigned short parity;
    unsigned short datab;
    unsigned short stopb;
    flowCtl fcType;
};

// A port that shows its indicator cells on text row 2 from byte offset 40.
class portA : public portBase {
  public:
    int open(int aPort, long aRate, int aParity, int aDatab, int aStopb) override;
};

// A port that shows its indicator cells on text row 3 from byte offset 40.
class portB : public portBase {
  public:
    int open(int aPort, long aRate, int aParity, int aDatab, int aStopb) override;
};

#endif
