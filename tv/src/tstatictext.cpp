/*
 * Shows fixed text, and labels that hand the focus to another view. TStaticText owns a copy of its
 * text and wraps it afresh at each draw. TLabel adds a link it does not own: a click or its hot
 * key selects the linked view, and the focus broadcasts sent by TView::setState() tell it when to
 * light up.
 */
#include <tvision/dialogs.h>

#include <cctype>
#include <cstring>

// ---- TStaticText -----------------------------------------------------------

TStaticText::TStaticText(const TRect &bounds, const char *aText)
    : TView(bounds), text(newStr(aText))
{
    growMode |= gfFixed;
}

TStaticText::TStaticText(StreamableInit) : TView(streamableInit), text(nullptr) {}

TStaticText::~TStaticText() { delete[] text; }

void TStaticText::getText(char *s)
{
    if (!text)
        *s = 0;
    else {
        // s needs room for 256 bytes. strncpy() adds no terminator when text has 255 characters or
        // more, hence the next line.
        strncpy(s, text, 255);
        s[255] = 0;
    }
}

TPalette &TStaticText::getPalette() const
{
    static TPalette palette(cpStaticText, sizeof(cpStaticText) - 1);
    return palette;
}

void TStaticText::draw()
{
    ushort color = getColor(1);
    char s[256];
    getText(s);
    int l = int(strlen(s));
    int p = 0;
    Boolean center = False;
    TDrawBuffer b;
    for (int y = 0; y < size.y; y++) {
        b.moveChar(0, ' ', color, ushort(size.x));
        if (p < l) {
            // A character 3 at the start of a line centres it, and the lines wrapped from it,
            // until a newline.
            if (s[p] == 3) {
                center = True;
                ++p;
            }
            int i = p, j;
            // Take words (leading blanks and the letters after them) while
            // the line stays within the width.
            do {
                j = p;
                while (p < l && s[p] == ' ')
                    ++p;
                while (p < l && s[p] != ' ' && s[p] != '\n')
                    ++p;
            } while (p < l && p < i + size.x && s[p] != '\n');
            // The last word ran past the edge, so the line goes back to j, where that word's
            // blanks begin. With width 10, 'hello big world' stops at p 15, returns to 9 and
            // prints 'hello big'. If j is still i, one long word fills the line and is cut at the
            // width.
            if (p > i + size.x)
                p = (j > i) ? j : i + size.x;
            j = center ? (size.x - p + i) / 2 : 0;
            b.moveBuf(ushort(j), &s[i], color, ushort(p - i));
            while (p < l && s[p] == ' ')
                ++p;
            if (p < l && s[p] == '\n') {
                center = False;
                ++p;
                // A second newline straight after the first adds no line.
                if (p < l && s[p] == '\n')
                    ++p;
            }
        }
        writeLine(0, short(y), short(size.x), 1, b);
    }
}

const char *const TStaticText::name = "TStaticText";

TStreamable *TStaticText::build() { return new TStaticText(streamableInit); }

void TStaticText::write(opstream &os)
{
    TView::write(os);
    os.writeString(text);
}

void *TStaticText::read(ipstream &is)
{
    TView::read(is);
    // Meant for an object fresh from build(), whose text is null.
    text = is.readString();
    return this;
}

TStreamableClass RStaticText(TStaticText::name, TStaticText::build, __DELTA(TStaticText));

// ---- TLabel ----------------------------------------------------------------

// Monochrome marker beside a lit label.
static const char specialChars[] = "\xAF\xAE\x1A\x1B  ";

TLabel::TLabel(const TRect &bounds, const char *aText, TView *aLink)
    : TStaticText(bounds, aText), link(aLink), light(False)
{
    options |= ofPreProcess | ofPostProcess;
    // TView's own mask admits only mouse-down, key and command events; without broadcasts the
    // label would not learn of focus changes.
    eventMask |= evBroadcast;
}

TLabel::TLabel(StreamableInit) : TStaticText(streamableInit), link(nullptr), light(False) {}

void TLabel::shutDown()
{
    link = nullptr;
    TStaticText::shutDown();
}

void TLabel::draw()
{
    ushort color;
    int scOff;
    if (light) {
        color = getColor(0x0402);
        scOff = 0;
    } else {
        color = getColor(0x0301);
        scOff = 4;
    }
    TDrawBuffer b;
    b.moveChar(0, ' ', color, ushort(size.x));
    if (text)
        b.moveCStr(1, text, color);
    if (showMarkers)
        b.putChar(0, uchar(specialChars[scOff]));
    writeLine(0, 0, short(size.x), 1, b);
}

TPalette &TLabel::getPalette() const
{
    static TPalette palette(cpLabel, sizeof(cpLabel) - 1);
    return palette;
}

void TLabel::focusLink(TEvent &event)
{
    if (link)
        link->select();
    clearEvent(event);
}

void TLabel::handleEvent(TEvent &event)
{
    TStaticText::handleEvent(event);
    if (event.what == evMouseDown)
        focusLink(event);
    else if (event.what == evKeyDown) {
        char c = hotKey(text);
        // Alt with the letter works at once; the bare letter counts only in the post-process
        // phase, when the focused view has left the key unused.
        if ((c && getAltCode(c) == event.keyDown.keyCode) ||
            (c != 0 && owner && owner->phase == phPostProcess &&
             toupper(event.keyDown.charScan.charCode) == uchar(c)))
            focusLink(event);
    } else if (event.what == evBroadcast && (event.message.command == cmReceivedFocus ||
                                             event.message.command == cmReleasedFocus)) {
        // The broadcast may concern any view, so the link's own state decides. setState() changes
        // the bits before it broadcasts, so they are up to date.
        light = Boolean(link && (link->state & sfFocused));
        drawView();
    }
}

const char *const TLabel::name = "TLabel";

TStreamable *TLabel::build() { return new TLabel(streamableInit); }

void TLabel::write(opstream &os)
{
    TStaticText::write(os);
    // Written as a pointer, so label and group refer to the same view after loading.
    os << link;
}

void *TLabel::read(ipstream &is)
{
    TStaticText::read(is);
    is >> link;
    light = False;
    return this;
}

TStreamableClass RLabel(TLabel::name, TLabel::build, __DELTA(TLabel));
