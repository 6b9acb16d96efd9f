// The fuzz targets parse in memory only; the radio link is never reached,
// so its two transfer functions fail at once.

#include "quiet_link.h"

#include "image/report.h"
#include "link/radio_io.h"
#include "platform/console.h"

int writeData(std::istream &, int) { return 1; }
Boolean readData(std::ostream &, int) { return True; }

namespace {

class silentConsole : public platform::ConsoleSink {
  public:
    void gotoXY(int, int) override {}
    void write(const char *) override {}
    void waitKey() override {}
};

void ignoreError(const char *) {}

}  // namespace

void silenceReports()
{
    static silentConsole console;
    platform::setConsole(&console);
    setErrorReporter(ignoreError);
}
