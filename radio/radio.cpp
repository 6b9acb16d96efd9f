#include "radio/radio.h"

#include <cctype>
#include <cerrno>
#include <istream>

#include "image/report.h"
#include "link/radio_io.h"
#include "link/transfer_link.h"
#include "platform/tick.h"
#include "platform/tty.h"
#include "serial/ports.h"

namespace radio {

Port Port::com(int n)
{
    Port port;
    port.comNo = n;
    return port;
}

Port Port::path(const std::string &device)
{
    Port port;
    port.device = device;
    return port;
}

std::string Port::name() const { return device.empty() ? "COM" + std::to_string(comNo) : device; }

Port portFromText(const std::string &text)
{
    if (text.size() == 4 && std::toupper(static_cast<unsigned char>(text[0])) == 'C' &&
        std::toupper(static_cast<unsigned char>(text[1])) == 'O' &&
        std::toupper(static_cast<unsigned char>(text[2])) == 'M' && text[3] >= '1' &&
        text[3] <= '4')
        return Port::com(text[3] - '0');
    return Port::path(text);
}

int configuredPort(std::istream *cfg, int current)
{
    if (!cfg)
        return 1;
    int value;
    if (*cfg >> value)
        return value;
    return current;
}

namespace {

// While it lives, the port's own device (if it has one) stands in for its
// COM port number.
class DeviceScope {
  public:
    explicit DeviceScope(const Port &aPort) : port(aPort)
    {
        if (!port.device.empty())
            platform::setComDevice(port.comNo, port.device.c_str());
    }
    ~DeviceScope()
    {
        if (!port.device.empty())
            platform::setComDevice(port.comNo, nullptr);
    }
    DeviceScope(const DeviceScope &) = delete;
    DeviceScope &operator=(const DeviceScope &) = delete;

  private:
    const Port &port;
};

}  // namespace

void probePort(const Port &port)
{
    DeviceScope device(port);
    portBase probe;
    probe.open(port.comNo, 9600, 0, 8, 1);
    probe.close();
    probe.rts(0);
    probe.dtr(0);
}

void buildImage(radio_map &image, const featureData &features, const systemData *systems,
                const callData *calls)
{
    image.features = radio_features(features);
    for (int i = 0; i < SystemCount; ++i)
        image.system[i] = systems[i];
    for (int i = 0; i < CallCount; ++i)
        image.system[i] = calls[i];
}

void takeApart(const radio_map &image, featureData &features, systemData *systems, callData *calls)
{
    features = image.features;
    for (int i = 0; i < CallCount; ++i) {
        calls[i] = image.system[i];
        systems[i] = image.system[i];
    }
}

namespace {

Observer nobody;

// One operation while it runs: it holds the process-wide hooks, passes the
// link's events and the transfer's reports on to the caller's observer,
// and gathers what the result needs from them. It stands between the image
// and its transfer link too, to see where a Write's read-back begins.
class Operation : public LinkObserver, public TransferLink {
  public:
    Operation(const Port &port, Observer *observer, Phase first);
    ~Operation() override;
    Operation(const Operation &) = delete;
    Operation &operator=(const Operation &) = delete;

    int comNo() const { return port.comNo; }
    // Whether the radio has sent anything during the operation.
    bool heard() const { return result.bytesReceived != 0; }
    // The result of the operation's status, told to the observer.
    Result finish(int status);

    void stage(LinkStage s) override;
    void portOpened(int com, const char *device) override;
    void portRefused(int com, const char *device, int osError) override;
    void sent(const char *data, std::size_t length) override { out.sent(data, length); }
    void received(unsigned char byte) override;
    void waitBegan(const char *expected, int ticks) override { out.waitBegan(expected, ticks); }
    void waitEnded(const char *expected, bool seen) override { out.waitEnded(expected, seen); }
    void dumpEnded(unsigned long bytes) override { out.dumpEnded(bytes); }
    void progress(unsigned address, int done, int total) override
    {
        out.progress(address, done, total);
    }
    void hungUp() override;

    int writeData(std::istream &is, int com) override { return link.writeData(is, com); }
    int readData(std::ostream &os, int com) override;

    void message(const char *text);
    void difference(unsigned address, unsigned radioByte, unsigned imageByte);

  private:
    // What the operation would give with this status, from what it has
    // seen so far.
    Result resultFor(int status) const;

    const Port port;
    Observer &out;
    Phase phase;
    DeviceScope device;
    TransferLink &link;
    LinkObserver *previousObserver;
    ErrorReporter previousReporter;
    DifferenceReporter previousDifferenceReporter;

    Result result;
    bool opened = false;  // a link of this operation opened its port
    bool refused = false;
    bool lineLost = false;  // a link's line hung up, or its port went after opening
    bool differs = false;
    unsigned long linkBytes = 0;  // received since the latest link began
    uint16_t linkStart = 0;       // the tick count as the latest link began
};

Operation *current = nullptr;

void forwardError(const char *text) { current->message(text); }

void forwardDifference(unsigned address, unsigned radioByte, unsigned imageByte)
{
    current->difference(address, radioByte, imageByte);
}

Operation::Operation(const Port &aPort, Observer *observer, Phase first)
    : port(aPort), out(observer ? *observer : nobody), phase(first), device(port),
      link(transferLink()), previousObserver(setLinkObserver(this)),
      previousReporter(setErrorReporter(forwardError)),
      previousDifferenceReporter(setDifferenceReporter(forwardDifference))
{
    setTransferLink(this);
    current = this;
    out.phase(phase);
}

Operation::~Operation()
{
    setDifferenceReporter(previousDifferenceReporter);
    setErrorReporter(previousReporter);
    setLinkObserver(previousObserver);
    setTransferLink(&link);
    current = nullptr;
}

void Operation::stage(LinkStage s)
{
    if (s == LinkStage::Establish) {
        linkBytes = 0;
        linkStart = platform::tickCount();
    }
    out.stage(s);
}

// A Write reads the radio only to confirm what it wrote.
int Operation::readData(std::ostream &os, int com)
{
    if (phase == Phase::Write) {
        phase = Phase::ReadBack;
        out.phase(phase);
    }
    return link.readData(os, com);
}

void Operation::portOpened(int com, const char *name)
{
    opened = true;
    result.device = name;
    out.portOpened(com, name);
}

// A port refused after an earlier link of the operation had it open has
// gone in the middle: an adapter pulled out.
void Operation::portRefused(int com, const char *name, int osError)
{
    refused = true;
    lineLost = lineLost || opened;
    result.device = name;
    result.osError = osError;
    out.portRefused(com, name, osError);
}

void Operation::hungUp()
{
    lineLost = true;
    out.hungUp();
}

void Operation::received(unsigned char byte)
{
    ++linkBytes;
    ++result.bytesReceived;
    out.received(byte);
}

void Operation::message(const char *text)
{
    if (result.message.empty())
        result.message = text;
    out.error(text, resultFor(1));
}

void Operation::difference(unsigned address, unsigned radioByte, unsigned imageByte)
{
    if (differs)
        return;
    differs = true;
    result.address = address;
    result.radioByte = static_cast<std::uint8_t>(radioByte);
    result.imageByte = static_cast<std::uint8_t>(imageByte);
}

// A lost line comes first: what the radio sent before it, or a read-back
// cut short by it, says nothing of the radio.
Result Operation::resultFor(int status) const
{
    Result r = result;
    r.status = status;
    r.phase = phase;
    if (status == 0)
        r.outcome = Outcome::Done;
    else if (lineLost)
        r.outcome = Outcome::HungUp;
    else if (refused)
        r.outcome = Outcome::PortUnavailable;
    else if (differs)
        r.outcome = phase == Phase::Verify ? Outcome::Different : Outcome::NotConfirmed;
    else if (linkBytes == 0)
        r.outcome = Outcome::NoAnswer;
    else
        r.outcome = Outcome::BadData;
    if (opened && r.outcome != Outcome::PortUnavailable) {
        const uint16_t ticks = static_cast<uint16_t>(platform::tickCount() - linkStart);
        r.linkSeconds = static_cast<double>(platform::nsAtTick(ticks)) / 1e9;
    }
    return r;
}

Result Operation::finish(int status)
{
    result = resultFor(status);
    out.finished(result);
    return result;
}

}  // namespace

Result writeImage(const Port &port, radio_map &image, Observer *observer)
{
    Operation operation(port, observer, Phase::Write);
    return operation.finish(image.program(operation.comNo()));
}

Result readImage(const Port &port, radio_map &image, Observer *observer)
{
    Operation operation(port, observer, Phase::Read);
    return operation.finish(image.load(operation.comNo(), 0));
}

Result verifyImage(const Port &port, radio_map &image, Observer *observer)
{
    Operation operation(port, observer, Phase::Verify);
    return operation.finish(image.verify(operation.comNo()));
}

Result switchTestMode(const Port &port, bool on, Observer *observer)
{
    Operation operation(port, observer, Phase::TestMode);
    return operation.finish(setTestMode(on ? True : False, operation.comNo()));
}

Result checkRadio(const Port &port, Observer *observer)
{
    Operation operation(port, observer, Phase::Check);
    int status = wakeUp(operation.comNo());
    if (status == 0 && !operation.heard())
        status = 1;
    return operation.finish(status);
}

bool diagnose(const Port &port, const Result &result, platform::PortDiagnosis &diagnosis)
{
    const std::string name = port.name();
    switch (result.outcome) {
    case Outcome::PortUnavailable:
        // Open in this program already: as good as held by another.
        diagnosis =
            platform::diagnoseOpenFailure(name, result.osError != 0 ? result.osError : EBUSY);
        return true;
    case Outcome::NoAnswer:
        diagnosis = platform::diagnoseNoAnswer(name, result.linkSeconds);
        return true;
    case Outcome::HungUp: {
        platform::Transfer what = platform::Transfer::Write;
        switch (result.phase) {
        case Phase::Write:
        case Phase::ReadBack: what = platform::Transfer::Write; break;
        case Phase::Read: what = platform::Transfer::Read; break;
        case Phase::Verify: what = platform::Transfer::Verify; break;
        case Phase::TestMode: what = platform::Transfer::TestMode; break;
        case Phase::Check: what = platform::Transfer::Check; break;
        }
        diagnosis = platform::diagnoseHangUp(name, what);
        return true;
    }
    case Outcome::Done:
    case Outcome::BadData:
    case Outcome::NotConfirmed:
    case Outcome::Different: break;
    }
    return false;
}

}  // namespace radio
