#ifndef FIELDS_TINPTFLD_H
#define FIELDS_TINPTFLD_H

// The program's own one-line text entry, the base of its typed fields.
//
// TInputField edits a NUL-terminated text of at most maxLen characters in a
// buffer of maxLen + 1 bytes, in insert or overwrite mode (the sfCursorIns
// state bit: clear = insert), with a selection made by keyboard or mouse.
// Unlike the framework's input line it never scrolls: the text is always
// shown from its first character at column 1, and what does not fit in the
// view is not shown. Its data record is the whole buffer (maxLen + 1 bytes).
//
// Every operation keeps 0 <= curPos <= strlen(data) <= maxLen and
// selStart <= selEnd; no key, data record or stream can write past the
// buffer.

#define Uses_TView
#define Uses_TEvent
#define Uses_TStreamable
#include <tvision/tv.h>

// A one-line text entry without horizontal scrolling.
class TInputField : public TView {
  public:
    // aMaxLen counts the terminator: a field built with 4 holds 3 characters.
    TInputField(const TRect &bounds, int aMaxLen);
    ~TInputField() override;

    void draw() override;
    ushort dataSize() override;
    // Copies the whole buffer (dataSize() bytes) to rec.
    void getData(void *rec) override;
    // Takes dataSize() - 1 bytes from rec, terminates them, selects all.
    void setData(void *rec) override;
    void handleEvent(TEvent &event) override;
    TPalette &getPalette() const override;
    // Gaining the focus selects the whole text; losing it clears the
    // selection and puts the cursor at the start.
    void setState(ushort aState, Boolean enable) override;

    // Selects the whole text with the cursor at its end (enable), or
    // nothing with the cursor at the start; redraws.
    void selectAll(Boolean enable);
    // The text position under the mouse: its column in the view minus 1,
    // kept within 0 and the text length.
    int mousePos(TEvent &event);
    // Removes the selected characters, if any, and puts the cursor there.
    void deleteSelect();

    // Ctrl+Y empties the field.
    static const char CONTROL_Y = 0x19;

    char *data;
    short maxLen;
    short curPos;
    short selStart;
    short selEnd;

  protected:
    // Replaces the text by s, cut to maxLen characters.
    void setText(const char *s);

    TInputField(StreamableInit);
    // The view, then maxLen, curPos, selStart, selEnd (16 bits each), then
    // the text as a string.
    void write(opstream &) override;
    void *read(ipstream &) override;

  private:
    void initFlags();
    int textLength() const;

    const char *streamableName() const override { return name; }

  public:
    static const char *const name;
    static TStreamable *build();
};

#endif
