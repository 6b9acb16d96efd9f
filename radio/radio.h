#ifndef RADIO_RADIO_H
#define RADIO_RADIO_H

// The radio operations without a screen, for the full-screen program and
// the command line alike: the image of a data set and the records an image
// gives back, Write (with its read-back), Read, Verify and test mode, on a
// port chosen by COM number or by device path. Progress and failures go to
// an observer instead of the screen; each operation's result says what
// kind of failure, if any, ended it.
//
// The operations work as the program's own radio commands do and send the
// same bytes: the texts on screen row 12, write.hex and read.hex included.
// A process runs one operation at a time: while it runs, it holds the
// link's observer, the image's reporters and the device of its port, and
// gives them back when it ends.
//
//   radio_map image;
//   radio::buildImage(image, features, systems, calls);
//   radio::Result r = radio::writeImage(radio::Port::path("/dev/ttyUSB0"), image, &observer);
//   if (r.outcome == radio::Outcome::NotConfirmed) ...

#include <cstdint>
#include <iosfwd>
#include <string>

#include "image/prg_maps.h"
#include "link/link_observer.h"
#include "platform/serial_ports.h"
#include "records/prg_data.h"

namespace radio {

// A serial port: COM1 to COM4 by number, each the device the program maps
// it to ($KV4720_COMn, else /dev/ttyS0 to /dev/ttyS3; any other number
// means COM1), or a device of its own (/dev/ttyUSB0, /dev/serial/by-id/...),
// which then stands in for COM port `comNo` while an operation runs.
struct Port {
    int comNo = 1;
    std::string device;  // empty: the device of COM port comNo

    static Port com(int n);
    static Port path(const std::string &device);
    // "COM3", or the device path.
    std::string name() const;
};

// "COM1" to "COM4" (in any case) give that port; any other text is taken
// for a device path.
Port portFromText(const std::string &text);

// The port number a configuration file gives: the decimal number it starts
// with (white space before it skipped), `current` when it holds none, and
// COM1 when there is no file (`cfg` nullptr).
int configuredPort(std::istream *cfg, int current);

// Opens the port once and closes it again with RTS and DTR off, so that the
// line stays idle until an operation opens it. Nothing is checked.
void probePort(const Port &port);

// The image of a data set: the features, then system record i into block
// i for all 50, then call record i into block i for all 50 (a system record
// resets its whole block, so the calls must come after).
void buildImage(radio_map &image, const featureData &features, const systemData *systems,
                const callData *calls);
// The records an image gives back, as Read takes them apart: the features,
// then for each block its call record and its system record.
void takeApart(const radio_map &image, featureData &features, systemData *systems, callData *calls);

// What an operation is doing as a whole; the link's stages (LinkStage)
// tell what each of its links does.
enum class Phase {
    Write,     // the download of a Write
    ReadBack,  // a Write's read-back and comparison
    Read,
    Verify,
    TestMode,
    Check,  // a wake-up alone, to see whether the radio answers
};

// How an operation ended.
enum class Outcome {
    Done,             // success
    PortUnavailable,  // the port could not be opened (see osError, device)
    HungUp,           // the line hung up, or the port vanished once it had opened
    NoAnswer,         // the radio sent nothing at all during the failing link
    BadData,          // the dump was short, out of order or failed a checksum
    NotConfirmed,     // a Write's read-back differs from what was written
    Different,        // Verify found the radio different from the data set
};

struct Result {
    // What the program's own operation gives: 0 on success, non-zero on
    // failure (program, load, verify, setTestMode).
    int status = 0;
    Outcome outcome = Outcome::Done;
    // The device the port stood for, once the link tried to open it.
    std::string device;
    // PortUnavailable: the errno of the failed open (ENOENT, EACCES, EBUSY,
    // ...); 0 when the port was already open in this program.
    int osError = 0;
    // The first error text of the operation ("Checksum error.", ...).
    std::string message;
    // NotConfirmed and Different: the first radio offset that differs, the
    // byte the radio holds there and the byte of the image.
    unsigned address = 0;
    std::uint8_t radioByte = 0;
    std::uint8_t imageByte = 0;
    // Every byte the radio sent during the operation. A test mode switch
    // that nobody answered still succeeds, as in the program; this tells.
    unsigned long bytesReceived = 0;
    // Where the operation was when it ended (a Write's read-back is
    // ReadBack), and how long its latest link ran, in seconds on the
    // link's clock: for NoAnswer, the time the radio was waited for.
    Phase phase = Phase::Read;
    double linkSeconds = 0;

    bool ok() const { return status == 0; }
};

// Progress and failures of an operation. The link's events arrive as they
// happen (LinkObserver); the operation adds its phases, every error text
// the transfer reports (as the program shows them in error boxes, in the
// same order) and its result. Every event does nothing unless overridden.
class Observer : public LinkObserver {
  public:
    virtual void phase(Phase) {}
    virtual void message(const char * /*text*/) {}
    // Every error text comes here first, with the result the operation
    // would give if it ended now, so that a listener can name the cause
    // beside the text that first tells of it; by default the text alone
    // goes on to message().
    virtual void error(const char *text, const Result & /*sofar*/) { message(text); }
    virtual void finished(const Result &) {}
};

// Write: downloads the image, then reads it back and compares (write.hex,
// read.hex as the program writes them).
Result writeImage(const Port &port, radio_map &image, Observer *observer = nullptr);
// Read: the radio's memory replaces the image; on failure the image may be
// partly overwritten and is best dropped.
Result readImage(const Port &port, radio_map &image, Observer *observer = nullptr);
// Verify: reads the radio and compares it with the image, byte by byte.
Result verifyImage(const Port &port, radio_map &image, Observer *observer = nullptr);
// Switches the radio's test mode on or off.
Result switchTestMode(const Port &port, bool on, Observer *observer = nullptr);
// Opens the port, wakes the radio's monitor once, as every transfer begins,
// and closes the port again: Done when anything answered, NoAnswer when
// nothing did. The radio is left as it was.
Result checkRadio(const Port &port, Observer *observer = nullptr);

// What went wrong with the port of a failed operation, by the connection
// doctor (platform/serial_ports.h): the cause and the cure of a port that
// could not be opened, a line that hung up, a radio that never answered.
// False, and `diagnosis` untouched, for a result that is no port failure
// (Done, BadData, NotConfirmed, Different).
bool diagnose(const Port &port, const Result &result, platform::PortDiagnosis &diagnosis);

}  // namespace radio

#endif
