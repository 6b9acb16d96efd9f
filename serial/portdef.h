#ifndef SERIAL_PORTDEF_H
#define SERIAL_PORTDEF_H

// The driver of one serial port: a transmit ring and a receive ring, and a
// pump that moves bytes between the rings and the port's tty. The four
// driver objects port1 to port4 exist for the whole run; at most one is
// open at a time.
//
// The rings follow the usual single-writer rule: the foreground side
// (put, get, peek) writes tx_put and rx_get, the pump side (put_rx,
// get_tx) writes rx_put and tx_get, and a byte is stored before the index
// that publishes it moves. One slot always stays empty, so a ring of S
// bytes holds at most S - 1.
//
// The device comes from platform::makeSerialDevice when the port opens, so
// a test can put a line of its own behind a COM port.
//
// The pump runs inside the facade's calls (kick_tx after queuing, service
// and idle while waiting); idle sleeps in the OS until a byte arrives,
// room appears, or the tick count next changes, so a waiting link costs
// almost no processor time. While bytes are on their way it sleeps through
// their time at 9600 baud instead of waking at each, and takes them in one
// read in the tick they arrived in (one that came in the tick's last
// character time may be taken in the next). A hang-up makes the port
// silent; bytes still queued for sending are dropped into the dead line.

#include <memory>

#include "platform/types.h"

#include "platform/tty.h"

const unsigned TX_BUF_SIZE = 0x4000;
const unsigned TX_BUF_MOD = 0x3FFF;
const unsigned RX_BUF_SIZE = 0xC000;
const unsigned RX_BUF_MOD = 0xBFFF;

// Line status bits.
const unsigned char lsrRE = 0x80, lsrTEMT = 0x40, lsrTHRE = 0x20, lsrBI = 0x10, lsrFE = 0x08,
                    lsrPE = 0x04, lsrOE = 0x02, lsrDR = 0x01;
// Modem status bits.
const unsigned char msrDCD = 0x80, msrRI = 0x40, msrDSR = 0x20, msrCTS = 0x10, msrDDCD = 0x08,
                    msrTERI = 0x04, msrDDSR = 0x02, msrDCTS = 0x01;
// Modem control bits.
const unsigned char mcrLOOP = 0x10, mcrOUT2 = 0x08, mcrOUT1 = 0x04, mcrRTS = 0x02, mcrDTR = 0x01;
// Line control bits.
const unsigned char lcrDLAB = 0x80, lcrBRK = 0x40, lcrSTK = 0x20, lcrEPS = 0x10, lcrPEN = 0x08,
                    lcrSTB = 0x04, lcrWLS1 = 0x02, lcrWLS0 = 0x01;

class portDef {
  public:
    portDef(int aPortNumber, int aPortBase);
    portDef(const portDef &) = delete;
    portDef &operator=(const portDef &) = delete;
    ~portDef();

    void init(int aPortBase);
    // Opens the port's device: False on success, True when the port is
    // already open, its rings cannot be allocated or the device cannot be
    // opened (missing, busy, not permitted). Only 9600 8N1 is offered by
    // the device layer; the arguments are kept for the caller's record.
    Boolean init_com(long rate, int parity, int datab, int stopb);
    // False on success, True when the port was not open.
    Boolean close();
    // Shows seven indicator cells on the console at the text row `row` and
    // byte offset `col` (two bytes a cell), both counted from 0: activity,
    // last byte sent, last byte received, then four line-error cells that
    // stay blank, since the tty reports no overrun, parity, framing or
    // break events.
    void indicatorLine(int row, int col);

    // Foreground side of the rings. put queues without sending; the
    // string form queues all aCount bytes or none. get and peek give 0 to
    // 255, or -1 when the ring is empty.
    int put(unsigned char aChar);
    int put(const char *aStr, int aCount);
    int get();
    int peek();
    // Bytes not yet on the line: the transmit ring plus what the kernel
    // still holds, so that 0 means the line has gone quiet.
    unsigned tx_count();
    unsigned rx_count() const { return (rx_put - rx_get + RX_BUF_SIZE) % RX_BUF_SIZE; }
    unsigned tx_buf_free() const { return TX_BUF_MOD - txRingCount(); }
    unsigned rx_buf_free() const { return RX_BUF_MOD - rx_count(); }
    // Moves queued bytes to the device at once (unless sendTogether holds
    // them).
    void kick_tx();
    // Hints of the facade (portBase::expect, portBase::sendTogether): the
    // caller now awaits `count` bytes (0: none) until the tick count
    // reaches `untilTick`; the next `count` bytes queued go to the device
    // together.
    void expect(int count, uint16_t untilTick);
    void sendTogether(int count);

    // Pump side of the rings.
    void put_rx(unsigned char aChar);
    unsigned char get_tx();

    // The pump: takes what the device has received (as much as the ring has
    // room for; the rest waits in the kernel) and sends while allowed. It
    // does not read where nothing new can have come in whole.
    void interrupt_handler();
    // Sleeps until the device has input, room for output (while bytes are
    // queued and sending is allowed), or the tick count changes; then
    // pumps. While bytes are expected or arriving, it sleeps instead for
    // their time at 9600 baud, up to shortly before the tick count
    // changes, without waking at each.
    void idle();
    // Whether a byte is waiting, for the facade's polling loops: pumps, and
    // when the previous poll in this same tick also found nothing, sleeps
    // (idle). After a sleep that the clock ended, the next empty poll
    // returns at once. So a polling loop sleeps on every other pass and sees
    // each tick change, while a drain loop (`while (rca()) get()`) never
    // waits for a tick it does not need.
    bool poll();

    // Whether the open device has hung up (see platform::SerialDevice).
    bool hungUp() const { return device && device->hungUp(); }

    unsigned char getMSR() const { return msr_image; }
    unsigned char getLSR() const { return lsr_image; }
    unsigned char getMCR() const { return mcr_image; }
    unsigned char getLCR() const { return lcr_image; }
    // DTR and RTS reach the device (where it has modem lines), now if the
    // port is open, else when it is next opened; the other bits are kept.
    void setMCR(unsigned char value);
    // The break bit reaches the device; the other bits are kept.
    void setLCR(unsigned char value);
    int ringCount();
    void enableEIA();
    void disableEIA();
    void enableXOFF();
    void disableXOFF();
    // Waits until everything queued has gone (or User_break is set), then
    // changes the device's speed where it offers that rate.
    void setRate(long aRate);

    unsigned char *tx_buf;
    unsigned char *rx_buf;
    unsigned tx_get;
    unsigned tx_put;
    unsigned rx_get;
    unsigned rx_put;
    int portNumber;
    int portBase;
    unsigned char lsr_image;
    unsigned char msr_image;
    unsigned char mcr_image;
    unsigned char lcr_image;
    int cts_image;
    int cts_enabled;
    int xoff_enabled;
    int ring_count;
    Boolean used;

  private:
    unsigned txRingCount() const { return (tx_put - tx_get + TX_BUF_SIZE) % TX_BUF_SIZE; }
    int takeReceived();
    void gather(bool wantWrite, long long ns);
    void quietSleep(bool wantRead, bool wantWrite, long long ns);
    void sendNow();
    void sendQueued();
    void refreshModemStatus();
    void showIndicators();

    // The open port's device (the host's tty, or what a test installed).
    std::unique_ptr<platform::SerialDevice> device;
    bool lastPollEmpty = false;
    uint16_t lastEmptyTick = 0;
    bool hinted = false;          // the caller said what it awaits, and until when:
    int expectedLeft = 0;         // bytes it still awaits (0: none, it lets time pass)
    uint16_t deadlineTick = 0;    // the tick count at which its time is up
    bool awaitedSilent = false;   // a sleep for the awaited bytes brought none
    int sendHold = 0;             // bytes still to be queued before sending
    bool burst = false;           // bytes came during the last sleep
    bool nothingWaiting = false;  // a wait for input has just ended without any
    uint64_t lastReadNs = 0;      // monotonic time of the last read
    bool indicators = false;
    int indicatorRow = 0, indicatorCol = 0;
    unsigned char stat_int = 0, stat_tbe = ' ', stat_rca = ' ';
};

extern portDef port1;
extern portDef port2;
extern portDef port3;
extern portDef port4;

#endif
