/*
 * Installs itself as the platform's console and records each text at the position last set by
 * gotoXY; write leaves that position alone, so two writes in a row share it.
 */
#include "tests/support/recording_console.h"

namespace testsupport {

RecordingConsole::RecordingConsole() { platform::setConsole(this); }

RecordingConsole::~RecordingConsole() { platform::setConsole(nullptr); }

void RecordingConsole::gotoXY(int c, int r)
{
    col = c;
    row = r;
}

void RecordingConsole::write(const char *text) { texts.push_back({col, row, text}); }

std::vector<std::string> RecordingConsole::at(int c, int r) const
{
    std::vector<std::string> found;
    for (const auto &t : texts)
        if (t.col == c && t.row == r)
            found.push_back(t.text);
    return found;
}

}  // namespace testsupport
