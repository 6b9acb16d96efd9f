#ifndef LINK_RADIO_IO_H
#define LINK_RADIO_IO_H

// The text dialogue with the radio's command monitor: waking it, sending
// and awaiting texts, switching test mode, dumping its memory and
// downloading record text. Every operation owns one port for exactly one
// link and is paced by time: a missing answer never stops a dialogue.
// Results are 0 (False) on success and non-zero on failure; the only
// failure a caller learns of is a port that cannot be opened.

#include <csignal>
#include <iosfwd>
#include "platform/types.h"

class portBase;

// The echo flag every wait of the program passes (no echo display).
const int EchoChars = 0;

// The link's timing, in clock ticks; a timer of t ticks runs t to t + 1
// tick periods.
namespace linkTiming {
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
}  // namespace linkTiming

// Set non-zero (a signal handler may) to stop the transfer under way: from
// then on every wait and pause of the link ends at once, a dump takes no
// more bytes, and a download sends no further record line and no end
// record (so it stops between two lines) and fails; the link is then
// closed as usual. It stays set until cleared.
extern volatile std::sig_atomic_t Link_stop;

Boolean establishLink(portBase &port, int com);
int send(portBase &port, const char *data);
Boolean wait(portBase &port, const char *data, int show);
void removeLink(portBase &port);
Boolean setTestMode(Boolean value, int comNo);
// Opens the port, wakes the monitor as every link does and closes the link
// again: False when the port opened. Whether anything answered, the
// observer heard.
Boolean wakeUp(int comNo);

Boolean readBlock(portBase &port, std::ostream &os, const int blockStart, const int blockEnd);
Boolean readData(std::ostream &os, int comNo);
int writeData(std::istream &is, int comNo);

#endif
