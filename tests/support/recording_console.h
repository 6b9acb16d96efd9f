#ifndef TESTS_SUPPORT_RECORDING_CONSOLE_H
#define TESTS_SUPPORT_RECORDING_CONSOLE_H

// A console for tests: keeps every text written straight to the screen with
// its position, and never waits for a key. Installed while it lives.

#include <string>
#include <vector>

#include "platform/console.h"

namespace testsupport {

class RecordingConsole : public platform::ConsoleSink {
  public:
    struct Text {
        int col, row;
        std::string text;
    };
    RecordingConsole();
    ~RecordingConsole() override;
    RecordingConsole(const RecordingConsole &) = delete;
    RecordingConsole &operator=(const RecordingConsole &) = delete;

    void gotoXY(int col, int row) override;
    void write(const char *text) override;
    void waitKey() override { ++keyWaits; }

    // The texts written at one position, in order.
    std::vector<std::string> at(int col, int row) const;

    std::vector<Text> texts;
    int keyWaits = 0;

  private:
    int col = 0, row = 0;
};

}  // namespace testsupport

#endif
