/*
 * Swaps the console and the error reporter for versions that do nothing.
 */
#include "quiet_reports.h"

#include "image/report.h"
#include "platform/console.h"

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
    // Static, so the pointer handed over stays valid after the return.
    static silentConsole console;
    platform::setConsole(&console);
    setErrorReporter(ignoreError);
}
