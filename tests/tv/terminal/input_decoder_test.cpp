// The terminal input decoder: terminal byte strings in, events out.

#include "input_decoder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

using tvb::InputDecoder;
using tvb::InputEvent;

// One event as text: "key 3B00", "key 2D00 +a", "down 1 @10,5", ...
// Shift states: +s Shift, +c Ctrl, +a Alt.
std::string describe(const InputEvent &ev)
{
    // The longest text, three negative ten-digit numbers after "down", takes 41 characters, so 64
    // is ample room.
    char buf[64];
    std::string mods;
    // Two bits count as Shift, and either or both give one " +s". The suffixes are added in the
    // fixed order Shift, Ctrl, Alt, so the tables must write "+s +a", not "+a +s".
    if (ev.controlKeyState & 0x03)
        mods += " +s";
    if (ev.controlKeyState & 0x04)
        mods += " +c";
    if (ev.controlKeyState & 0x08)
        mods += " +a";
    switch (ev.kind) {
    case InputEvent::Key:
        // The halves of the key code are also given on their own.
        EXPECT_EQ(ev.charCode, ev.keyCode & 0xFF);
        // For 2D00 the character half is 00 and the scan half 2D. These checks are EXPECT because
        // gtest's ASSERT macros need a function returning void, and this one returns a string.
        EXPECT_EQ(ev.scanCode, ev.keyCode >> 8);
        std::snprintf(buf, sizeof buf, "key %04X", ev.keyCode);
        break;
    // The number after "down" is the mask of buttons now held, not the button that changed: right
    // pressed while left is held reads "down 3".
    case InputEvent::MouseDown:
        std::snprintf(buf, sizeof buf, "down %d @%d,%d", ev.buttons, ev.x, ev.y);
        break;
    // Here the mask holds what is still pressed after the release, so letting go of the last
    // button reads "up 0".
    case InputEvent::MouseUp:
        std::snprintf(buf, sizeof buf, "up %d @%d,%d", ev.buttons, ev.x, ev.y);
        break;
    case InputEvent::MouseMove:
        std::snprintf(buf, sizeof buf, "move %d @%d,%d", ev.buttons, ev.x, ev.y);
        break;
    case InputEvent::Wheel:
        // The sign is printed for positive values too, so the tables write "wheel +1" and "wheel
        // -1".
        std::snprintf(buf, sizeof buf, "wheel %+d @%d,%d", ev.wheel, ev.x, ev.y);
        break;
    // An unexpected kind still fills the buffer, so the comparison fails with a readable number
    // rather than on uninitialised text.
    default: std::snprintf(buf, sizeof buf, "kind %d", int(ev.kind)); break;
    }
    return buf + mods;
}

// Everything that comes out at time `now`.
std::vector<std::string> drain(InputDecoder &d, int64_t now)
{
    std::vector<std::string> out;
    InputEvent ev;
    // The time stays fixed for the whole loop, so input whose delay has not run out at `now`
    // remains in the decoder for a later call.
    while (d.next(ev, now))
        out.push_back(describe(ev));
    return out;
}

// Feeds all bytes at once and takes what comes out once the escape delay
// has long passed.
std::vector<std::string> decodeAll(const std::string &bytes)
{
    // Each call gets its own decoder, so neither held bytes nor pressed mouse buttons carry over
    // from one table row to the next.
    InputDecoder d(20);
    d.feed(bytes.data(), bytes.size(), 0);
    // Two drains are needed: a lone Esc yields nothing at time 0, since a sequence might follow,
    // and comes out as a key only in the drain at 1000.
    std::vector<std::string> out = drain(d, 0);
    for (const std::string &s : drain(d, 1000))
        out.push_back(s);
    // -1 means that nothing is waiting for a deadline. This catches input such as a cut-off UTF-8
    // character, which yields no event and must not stay behind either.
    EXPECT_EQ(d.msUntilDue(1000), -1) << "bytes left held";
    return out;
}

// The bytes are a std::string so that a row can hold a NUL, which has to be built with an explicit
// length because a plain literal would end there.
struct Case {
    const char *what;
    std::string bytes;
    std::vector<std::string> events;
};

void runTable(const std::vector<Case> &cases)
{
    // EXPECT lets the remaining rows run after a failure, and the row's name tells which one
    // failed.
    for (const Case &c : cases)
        EXPECT_EQ(decodeAll(c.bytes), c.events) << c.what;
}

TEST(InputDecoder, ControlAndPlainBytes)
{
    // A key code is the scan code in the high byte and the character in the low one: Enter is 1C
    // and 0D. Most control bytes come with scan code 00, but Backspace, Tab and Enter carry their
    // own, whichever of their byte forms arrives.
    runTable({
        {"letter", "a", {"key 0061"}},
        {"capital", "Q", {"key 0051"}},
        {"space", " ", {"key 0020"}},
        {"Ctrl+C is a key", "\x03", {"key 0003"}},
        {"Ctrl+Z is a key", "\x1a", {"key 001A"}},
        {"Ctrl+\\ is a key", "\x1c", {"key 001C"}},
        {"Ctrl+S is a key", "\x13", {"key 0013"}},
        {"Backspace as DEL", "\x7f", {"key 0E08"}},
        {"Backspace as BS", "\x08", {"key 0E08"}},
        {"Tab", "\t", {"key 0F09"}},
        {"Enter as CR", "\r", {"key 1C0D"}},
        {"Enter as LF", "\n", {"key 1C0D"}},
        {"NUL is ignored", std::string(1, '\0'), {}},
        {"several at once", "ab\r", {"key 0061", "key 0062", "key 1C0D"}},
    });
}

TEST(InputDecoder, AltAndEscape)
{
    // Alt with a letter has character 00, so x and X give the same code. "\x1b[" and "\x1bO" also
    // begin longer sequences, so they become Alt keys only when nothing follows. Some literals are
    // split in two because a hex escape swallows all hex digits after it: "\x1b1" would be a
    // single character.
    runTable({
        {"Esc alone", "\x1b", {"key 011B"}},
        {"Alt+X", "\x1bx", {"key 2D00 +a"}},
        {"Alt+Shift+X", "\x1bX", {"key 2D00 +a"}},
        {"Alt+Q, first row", "\x1bq", {"key 1000 +a"}},
        {"Alt+L, second row", "\x1bl", {"key 2600 +a"}},
        {"Alt+M, third row", "\x1bm", {"key 3200 +a"}},
        {"Alt+Space", "\x1b ", {"key 0200 +a"}},
        {"Alt+1",
         "\x1b"
         "1",
         {"key 7800 +a"}},
        {"Alt+0",
         "\x1b"
         "0",
         {"key 8100 +a"}},
        {"Alt+-", "\x1b-", {"key 8200 +a"}},
        {"Alt+=", "\x1b=", {"key 8300 +a"}},
        {"Alt with a character without a code", "\x1b,", {"key 002C +a"}},
        {"Alt+[ typed", "\x1b[", {"key 005B +a"}},
        {"Alt+O typed", "\x1bO", {"key 1800 +a"}},
        {"Esc twice", "\x1b\x1b", {"key 011B", "key 011B"}},
        {"Esc then a sequence", "\x1b\x1b[A", {"key 011B", "key 4800"}},
        {"Alt+UTF-8 letter", "\x1b\xc3\xa9", {"key 0082 +a"}},
    });
}

TEST(InputDecoder, Utf8TextBecomesCp437)
{
    // The character is decoded first and then looked up in CP437: C3 A9 is U+00E9, which is 82
    // there. Characters without an equivalent vanish whole. A broken lead byte must not take the
    // following "a" with it, and E0 80 AF must not pass as the "/" it would decode to.
    runTable({
        {"e acute", "\xc3\xa9", {"key 0082"}},
        {"pound sign", "\xc2\xa3", {"key 009C"}},
        {"light shade", "\xe2\x96\x91", {"key 00B0"}},
        {"no-break space", "\xc2\xa0", {"key 00FF"}},
        {"no CP437 equivalent (euro)", "\xe2\x82\xac", {}},
        {"four-byte character", "\xf0\x9f\x98\x80", {}},
        {"stray continuation byte",
         "\x80"
         "a",
         {"key 0061"}},
        {"invalid lead byte",
         "\xff"
         "a",
         {"key 0061"}},
        {"lead byte cut short",
         "\xc3"
         "a",
         {"key 0061"}},
        {"overlong form", "\xe0\x80\xaf", {}},
        {"incomplete at the end", "\xe2\x96", {}},
    });
}

TEST(InputDecoder, FunctionKeysOfEveryTerminal)
{
    // The modifier parameter is 1 plus Shift 1, Alt 2, Ctrl 4, so 2 is Shift, 3 Alt and 5 Ctrl.
    // The number 23 has two readings: alone it is Shift+F1, but with a modifier it is F11, so
    // "23;2" gives 8700 and not 5400.
    runTable({
        {"xterm F1", "\x1bOP", {"key 3B00"}},
        {"xterm F4", "\x1bOS", {"key 3E00"}},
        {"xterm F5", "\x1b[15~", {"key 3F00"}},
        {"F6", "\x1b[17~", {"key 4000"}},
        {"F10", "\x1b[21~", {"key 4400"}},
        {"rxvt, tmux F1", "\x1b[11~", {"key 3B00"}},
        {"rxvt, tmux F4", "\x1b[14~", {"key 3E00"}},
        {"Linux console F1", "\x1b[[A", {"key 3B00"}},
        {"Linux console F5", "\x1b[[E", {"key 3F00"}},
        {"xterm Shift+F1", "\x1b[1;2P", {"key 5400 +s"}},
        {"old xterm Shift+F1", "\x1bO2P", {"key 5400 +s"}},
        {"Ctrl+F5", "\x1b[15;5~", {"key 6200 +c"}},
        {"Alt+F10", "\x1b[21;3~", {"key 7100 +a"}},
        {"Alt+F3", "\x1b[1;3R", {"key 6A00 +a"}},
        {"rxvt, PuTTY Shift+F1", "\x1b[23~", {"key 5400 +s"}},
        {"rxvt, PuTTY Shift+F3", "\x1b[25~", {"key 5600 +s"}},
        {"rxvt, PuTTY Shift+F10", "\x1b[34~", {"key 5D00 +s"}},
        {"Shift+F11 with modifier", "\x1b[23;2~", {"key 8700 +s"}},
        {"F12 with Ctrl", "\x1b[24;5~", {"key 8A00 +c"}},
    });
}

TEST(InputDecoder, EditingKeysOfEveryTerminal)
{
    // Ctrl changes the code of an arrow key (Left 4B00 becomes 7300), while Shift and Alt only add
    // their state. In the rxvt forms "$" stands for Shift and "^" for Ctrl, and a lower-case arrow
    // letter is Shift after "[" but Ctrl after "O". Keypad digits run from "p" for 0 to "y" for 9.
    runTable({
        {"Home xterm", "\x1b[H", {"key 4700"}},
        {"Home application mode", "\x1bOH", {"key 4700"}},
        {"Home tmux, screen, Linux", "\x1b[1~", {"key 4700"}},
        {"Home rxvt", "\x1b[7~", {"key 4700"}},
        {"End xterm", "\x1b[F", {"key 4F00"}},
        {"End application mode", "\x1bOF", {"key 4F00"}},
        {"End tmux, screen, Linux", "\x1b[4~", {"key 4F00"}},
        {"End rxvt", "\x1b[8~", {"key 4F00"}},
        {"Ins", "\x1b[2~", {"key 5200"}},
        {"Del", "\x1b[3~", {"key 5300"}},
        {"PgUp", "\x1b[5~", {"key 4900"}},
        {"PgDn", "\x1b[6~", {"key 5100"}},
        {"Shift+Ins", "\x1b[2;2~", {"key 0500 +s"}},
        {"Ctrl+Ins", "\x1b[2;5~", {"key 0400 +c"}},
        {"Shift+Del", "\x1b[3;2~", {"key 0700 +s"}},
        {"Ctrl+Del", "\x1b[3;5~", {"key 0600 +c"}},
        {"Ctrl+PgUp", "\x1b[5;5~", {"key 8400 +c"}},
        {"Ctrl+PgDn", "\x1b[6;5~", {"key 7600 +c"}},
        {"Ctrl+Home", "\x1b[1;5H", {"key 7700 +c"}},
        {"Ctrl+End", "\x1b[1;5F", {"key 7500 +c"}},
        {"rxvt Shift+Ins", "\x1b[2$", {"key 0500 +s"}},
        {"rxvt Ctrl+Del", "\x1b[3^", {"key 0600 +c"}},
        {"Up", "\x1b[A", {"key 4800"}},
        {"Up application mode", "\x1bOA", {"key 4800"}},
        {"Down", "\x1b[B", {"key 5000"}},
        {"Right", "\x1b[C", {"key 4D00"}},
        {"Left", "\x1b[D", {"key 4B00"}},
        {"Ctrl+Left", "\x1b[1;5D", {"key 7300 +c"}},
        {"Ctrl+Right", "\x1b[1;5C", {"key 7400 +c"}},
        {"Ctrl+Left, old SS3 form", "\x1bO5D", {"key 7300 +c"}},
        {"Shift+Up keeps its code", "\x1b[1;2A", {"key 4800 +s"}},
        {"Alt+Down keeps its code", "\x1b[1;3B", {"key 5000 +a"}},
        {"rxvt Shift+Up", "\x1b[a", {"key 4800 +s"}},
        {"rxvt Ctrl+Left", "\x1bOd", {"key 7300 +c"}},
        {"Shift+Tab", "\x1b[Z", {"key 0F00 +s"}},
        {"keypad +", "\x1bOk", {"key 4E2B"}},
        {"keypad -", "\x1bOm", {"key 4A2D"}},
        {"keypad *", "\x1bOj", {"key 002A"}},
        {"keypad Enter", "\x1bOM", {"key 1C0D"}},
        {"keypad 0", "\x1bOp", {"key 0030"}},
        {"keypad 9", "\x1bOy", {"key 0039"}},
    });
}

TEST(InputDecoder, MouseReports)
{
    // Reports number the buttons 0 left, 1 middle, 2 right, while events use the masks 1, 4 and 2.
    // Added to the number are 4 Shift, 8 Alt, 16 Ctrl, 32 motion and 64 wheel, so 12 is Shift+Alt
    // with the left button. X10 adds 32 to each value and counts cells from 1: "+" is 43, which
    // gives column 10. Its release, "#", names no button.
    runTable({
        {"SGR left press, 1-based to 0-based", "\x1b[<0;11;6M", {"down 1 @10,5"}},
        {"SGR press and release", "\x1b[<0;11;6M\x1b[<0;11;6m", {"down 1 @10,5", "up 0 @10,5"}},
        {"SGR right", "\x1b[<2;1;1M", {"down 2 @0,0"}},
        {"SGR middle", "\x1b[<1;1;1M", {"down 4 @0,0"}},
        {"SGR drag",
         "\x1b[<0;1;1M\x1b[<32;2;1M\x1b[<32;3;2M",
         {"down 1 @0,0", "move 1 @1,0", "move 1 @2,1"}},
        {"SGR two buttons, one let go",
         "\x1b[<0;1;1M\x1b[<2;1;1M\x1b[<0;1;1m",
         {"down 1 @0,0", "down 3 @0,0", "up 2 @0,0"}},
        {"SGR wheel up", "\x1b[<64;5;5M", {"wheel -1 @4,4"}},
        {"SGR wheel down", "\x1b[<65;5;5M", {"wheel +1 @4,4"}},
        {"SGR sideways wheel ignored", "\x1b[<66;5;5M", {}},
        {"SGR Ctrl+click", "\x1b[<16;1;1M", {"down 1 @0,0 +c"}},
        {"SGR Shift+Alt+click", "\x1b[<12;1;1M", {"down 1 @0,0 +s +a"}},
        {"SGR beyond 223 columns", "\x1b[<0;300;100M", {"down 1 @299,99"}},
        {"X10 press", "\x1b[M !!", {"down 1 @0,0"}},
        {"X10 press and release", "\x1b[M\x22+&\x1b[M#+&", {"down 2 @10,5", "up 0 @10,5"}},
        {"X10 drag", "\x1b[M !!\x1b[M@\"!", {"down 1 @0,0", "move 1 @1,0"}},
        {"X10 wheel", "\x1b[Ma!!", {"wheel +1 @0,0"}},
        {"X10 coordinates up to 222", "\x1b[M \xff\xff", {"down 1 @222,222"}},
        {"X10 report with an impossible coordinate", "\x1b[M \x1b!a", {"key 0061"}},
    });
}

TEST(InputDecoder, UnknownAndBrokenSequencesAreDropped)
{
    // The sequence is 303 bytes long and ends like an arrow key, yet no arrow may come out. The
    // trailing "a" in most rows shows that dropping stops exactly at the final byte: one byte too
    // few or too many would change the events.
    std::string longSequence = "\x1b[" + std::string(300, '1') + "A";
    runTable({
        {"bracketed paste marker", "\x1b[200~a", {"key 0061"}},
        {"device attributes reply", "\x1b[?1;2ca", {"key 0061"}},
        {"focus report", "\x1b[Ia", {"key 0061"}},
        {"unknown final", "\x1b[99Xa", {"key 0061"}},
        {"unknown tilde number", "\x1b[99~a", {"key 0061"}},
        {"many parameters", "\x1b[1;2;3;4;5;6Aa", {"key 0061"}},
        {"sequence broken off by another", "\x1b[1;\x1bOP", {"key 3B00"}},
        {"control byte inside a sequence", "\x1b[1\x03", {"key 0003"}},
        {"overlong sequence", longSequence + "a", {"key 0061"}},
        {"SGR mouse without coordinates", "\x1b[<0Ma", {"key 0061"}},
    });
}

TEST(InputDecoder, EscapeIsDecidedByTheDelay)
{
    // One decoder serves all the steps below, so the times must keep rising and each step has to
    // leave nothing held for the next.
    InputDecoder d(20);
    d.feed("\x1b", 1, 100);
    EXPECT_TRUE(drain(d, 110).empty()) << "Esc taken before the delay";
    // Fed at 100 with a delay of 20, the Esc is due at 120: 10 ms remain at 110, and reaching 120
    // exactly already counts as due.
    EXPECT_EQ(d.msUntilDue(110), 10);
    EXPECT_EQ(drain(d, 120), std::vector<std::string>{"key 011B"});
    EXPECT_EQ(d.msUntilDue(120), -1);

    // A letter within the delay makes Alt.
    d.feed("\x1b", 1, 200);
    EXPECT_TRUE(drain(d, 205).empty());
    d.feed("x", 1, 205);
    EXPECT_EQ(drain(d, 205), std::vector<std::string>{"key 2D00 +a"});

    // A letter after the delay is Esc and the letter, even when nobody
    // asked for events in between.
    d.feed("\x1b", 1, 300);
    d.feed("x", 1, 350);
    EXPECT_EQ(drain(d, 350), (std::vector<std::string>{"key 011B", "key 0078"}));

    // A sequence split over several reads, each within the delay.
    d.feed("\x1b[", 2, 400);
    // The delay restarts with each piece. At 430 the first bytes are 30 ms old, but only 15 ms
    // have passed since 415, so the sequence is still open and "C" completes Ctrl+Right.
    d.feed("1;5", 3, 415);
    EXPECT_TRUE(drain(d, 430).empty());
    d.feed("C", 1, 430);
    EXPECT_EQ(drain(d, 430), std::vector<std::string>{"key 7400 +c"});

    // An unfinished UTF-8 character waits as well.
    d.feed("\xe2\x96", 2, 500);
    EXPECT_TRUE(drain(d, 505).empty());
    d.feed("\x91", 1, 505);
    EXPECT_EQ(drain(d, 505), std::vector<std::string>{"key 00B0"});
}

TEST(InputDecoder, DelayIsConfigurable)
{
    // 60 ms is within a delay of 100, so the pair reads as Alt+X; below, 10 ms is beyond a delay
    // of 5 and gives two keys.
    InputDecoder slow(100);
    slow.feed("\x1b", 1, 0);
    slow.feed("x", 1, 60);
    EXPECT_EQ(drain(slow, 60), std::vector<std::string>{"key 2D00 +a"});

    InputDecoder fast(5);
    fast.feed("\x1b", 1, 0);
    fast.feed("x", 1, 10);
    EXPECT_EQ(drain(fast, 10), (std::vector<std::string>{"key 011B", "key 0078"}));
}

// Random bytes, in random pieces: the decoder always ends with nothing held, and still reads the
// next key correctly.
TEST(InputDecoder, SurvivesGarbage)
{
    // With a fixed seed this generator yields the same numbers on each run, so a failing round can
    // be repeated.
    std::mt19937 rng(4720);
    // Three bytes in four come from this alphabet, so that partial and whole sequences turn up
    // often; the rest take any value. The array's closing NUL is left out by the "- 1" below.
    const char alphabet[] = "\x1b[O<;0123456789~MmABCDHFPSZ\xc3\xa9\xe2\x96\xff\x80 a";
    for (int round = 0; round < 200; ++round) {
        InputDecoder d(20);
        int64_t now = 0;
        int pieces = 1 + int(rng() % 20);
        for (int i = 0; i < pieces; ++i) {
            std::string piece;
            int len = 1 + int(rng() % 40);
            for (int k = 0; k < len; ++k)
                piece += rng() % 4 ? alphabet[rng() % (sizeof alphabet - 1)] : char(rng() % 256);
            // Steps of 0 to 29 ms around a delay of 20 make some pieces continue held input and
            // others arrive after it has expired.
            now += rng() % 30;
            d.feed(piece.data(), piece.size(), now);
            // The texts are thrown away, but describe() still checks the two halves of each key
            // code.
            drain(d, now);
        }
        drain(d, now + 1000);
        // ASSERT ends the test at the first bad round, before its leftovers can confuse the check
        // of the next key.
        ASSERT_EQ(d.msUntilDue(now + 1000), -1);
        // An Up key is complete at its final byte, so it must come out at the very time it was
        // fed, with no modifier left from the garbage.
        d.feed("\x1b[A", 3, now + 2000);
        ASSERT_EQ(drain(d, now + 2000), std::vector<std::string>{"key 4800"});
    }
}

}  // namespace
