#include "terminfo.h"

// The terminfo headers define a macro for every capability name, so they
// are kept to this file.
#include <curses.h>
#include <term.h>

namespace tvb {
namespace {

std::string text(const char *name)
{
    char *s = tigetstr(name);
    // tigetstr gives (char *)-1 for a name that is not a string capability.
    // NOLINTNEXTLINE(performance-no-int-to-ptr)
    return s && s != reinterpret_cast<char *>(-1) ? std::string(s) : std::string();
}

std::string withParam(const char *name, int param)
{
    std::string format = text(name);
    if (format.empty())
        return format;
    const char *s = tiparm(format.c_str(), param);
    return s ? std::string(s) : std::string();
}

}  // namespace

bool readTerminfo(int fd, TerminalInfo &info)
{
    int err = 0;
    if (setupterm(nullptr, fd, &err) != OK)
        return false;
    info.colors = tigetnum("colors");
    info.cols = tigetnum("cols") > 0 ? tigetnum("cols") : 0;
    info.rows = tigetnum("lines") > 0 ? tigetnum("lines") : 0;
    info.enterScreen = text("smcup");
    info.leaveScreen = text("rmcup");
    info.keypadOn = text("smkx");
    info.keypadOff = text("rmkx");
    info.cursorHidden = text("civis");
    info.cursorNormal = text("cnorm");
    info.cursorVisible = text("cvvis");
    // Blinking underline and blinking block, as on the PC.
    info.shapeUnderline = withParam("Ss", 3);
    info.shapeBlock = withParam("Ss", 1);
    info.shapeReset = text("Se");
    return true;
}

CursorStrings cursorStringsOf(const TerminalInfo &info)
{
    // Without a block shape of its own, the "very visible" cursor stands
    // for it (the Linux console's is a block).
    const std::string &block = info.shapeBlock.empty() ? info.cursorVisible : info.shapeBlock;
    return CursorStrings{info.cursorHidden, info.cursorNormal + info.shapeUnderline,
                         info.cursorNormal + block};
}

}  // namespace tvb
