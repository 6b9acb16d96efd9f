#ifndef LINK_RADIO_IO_H
#define LINK_RADIO_IO_H

// The text dialogue with the radio's command monitor: waking it, sending
// and awaiting texts, switching test mode, dumping its memory and
// downloading record text. Every operation owns one port for exactly one
// link and is paced by time: a missing answer never stops a dialogue.
// Results are 0 (False) on success and non-zero on failure; the only
// failure a caller learns of is a port that cannot be opened.

#include <iosfwd>
#include "platform/types.h"

class portBase;

// The echo flag every wait of the program passes (no echo display).
const int EchoChars = 0;

Boolean establishLink(portBase &port, int com);
int send(portBase &port, const char *data);
Boolean wait(portBase &port, const char *data, int show);
void removeLink(portBase &port);
Boolean setTestMode(Boolean value, int comNo);

Boolean readBlock(portBase &port, std::ostream &os, const int blockStart, const int blockEnd);
Boolean readData(std::ostream &os, int comNo);
int writeData(std::istream &is, int comNo);

#endif
