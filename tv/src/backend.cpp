#include "backend.h"

#include <chrono>
#include <thread>

namespace tvb {
namespace {

// Serves until a real back end is installed: an 80 x 25 screen that is
// never shown and an input that never delivers anything.
class NullDisplay : public Display {
  public:
    int cols() const override { return 80; }
    int rows() const override { return 25; }
    int colors() const override { return 16; }
    void flush(const Frame &) override {}
    void suspend() override {}
    void resume() override {}
};

class NullInput : public Input {
  public:
    // Sleeps out the wait, so that a loop polling it never spins.
    bool next(InputEvent &, int timeoutMs) override
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs >= 0 ? timeoutMs : 100));
        return false;
    }
};

NullDisplay nullDisplay;
NullInput nullInput;
Display *currentDisplay = &nullDisplay;
Input *currentInput = &nullInput;

}  // namespace

Display &display() { return *currentDisplay; }
Input &input() { return *currentInput; }

void install(Display *d, Input *in)
{
    currentDisplay = d ? d : &nullDisplay;
    currentInput = in ? in : &nullInput;
}

bool installed() { return currentDisplay != &nullDisplay; }

}  // namespace tvb
