#ifndef DIALOGS_PRG_DLGS_H
#define DIALOGS_PRG_DLGS_H

// The editors of the programming records and their number prompts.
//
// TFeatureDialog edits one featureData through the dialog's data transfer:
// the caller loads it with setData(&record) and, after OK, reads it back
// with getData(&record); bits of `features` without a check box are
// carried through.
//
// Every editor's data record is its record's stored fields, taken from the
// record's field list, in their order and widths without the padding
// between members: comments, dropOutDelay, features and asqs (88 bytes);
// one systemData (158 bytes); one callData (34 bytes). getData and setData
// take a pointer to the record itself.
//
// TSystemDialog and TCallDialog edit the application's arrays of 50 records
// in place, one record a page. A page is stored into its record when the
// user leaves it (PgUp, PgDn, Go To) and on OK, and only when the page is
// valid; Cancel discards only the page on screen. F3 (cmClear) resets the
// record of the page at once, F4 (cmCopy) shows another record's stored
// values on the page, F7 (cmGoTo) jumps to a record by number. Paging wraps
// from 1 to 50 and from 50 to 1. In every editor Enter moves on like Tab,
// except on the OK and Cancel buttons, and neither key leaves a field whose
// value is out of range.
//
// The prompts ask for a record number from 1 to 50 and return it, or 0
// when the user cancels.

#define Uses_TDialog
#define Uses_TInputLine
#define Uses_TEvent
#define Uses_TStreamable
#include <tvision/tv.h>

#include "records/prg_data.h"

#include <cstdint>

// The features editor, titled "Radio Features".
class TFeatureDialog : public TDialog {
  public:
    TFeatureDialog();

    // Enter acts as Tab except on OK and Cancel; cmClear shows the
    // defaults (the caller's record changes only on OK).
    void handleEvent(TEvent &event) override;

    // rec is a featureData.
    void getData(void *rec) override;
    void setData(void *rec) override;

  protected:
    TFeatureDialog(StreamableInit) : TWindowInit(nullptr), TDialog(streamableInit) {}

  private:
    const char *streamableName() const override { return name; }

  public:
    static const char *const name;
    static TStreamable *build();
};

// What the system and call editors share: one record of 50 a page, titled
// with the record's number, and the keys and commands that leave, clear,
// copy and fill the page.
class TRecordPages : public TDialog {
  public:
    // Retitles the dialog for record index + 1 and shows that record;
    // the focused control keeps the focus.
    void loadData();
    void handleEvent(TEvent &event) override;

    // rec is one record of the pages' class.
    void getData(void *rec) override;
    void setData(void *rec) override;

    // The record on the page, 0 to 49.
    std::int16_t index;

  protected:
    // Pages are titled titlePrefix and the record's number; okContext and
    // cancelContext are the help contexts of the OK and Cancel buttons;
    // count records of the class whose field list is `fields` make the
    // pages.
    TRecordPages(const TRect &bounds, const char *titlePrefix, ushort okContext,
                 ushort cancelContext, int count, const fieldList &fields);
    TRecordPages(StreamableInit, const fieldList &fields);

    // The stored record i.
    virtual void *record(int i) = 0;
    virtual std::int32_t askCopy() = 0;
    virtual std::int32_t askGoto() = 0;
    // Called when Tab, Enter or OK finds the page invalid.
    virtual void refused() {}

  private:
    Boolean storePage();
    void turnPage(int step);
    void goTo();
    void copy();
    void clear();

    const char *prefix;
    ushort okCtx;
    ushort cancelCtx;
    int pages;
    const fieldList *recordFields;
};

// The system editor, on the application's 50 systemData records.
// Besides the ranges of its fields a page must name, as Base, a repeater
// row that has a channel number.
class TSystemDialog : public TRecordPages {
  public:
    TSystemDialog(systemData *anAry);

    // Refuses, silently, a page whose base row has no channel number;
    // otherwise asks the controls (Cancel always passes).
    Boolean valid(ushort command) override;
    // Tells the user "Undefined base channel." and focuses the base row's
    // channel field when Base names a row without a channel number.
    Boolean validateBase();

    systemData *dataAry;
    TView *baseField;
    TView *systemField[20];

  protected:
    TSystemDialog(StreamableInit);

  private:
    void *record(int i) override;
    std::int32_t askCopy() override;
    std::int32_t askGoto() override;
    void refused() override;

    const char *streamableName() const override { return name; }

  public:
    static const char *const name;
    static TStreamable *build();
};

// The call editor, on the application's 50 callData records.
class TCallDialog : public TRecordPages {
  public:
    TCallDialog(callData *anAry);

    callData *dataAry;

  protected:
    TCallDialog(StreamableInit);

  private:
    void *record(int i) override;
    std::int32_t askCopy() override;
    std::int32_t askGoto() override;

    const char *streamableName() const override { return name; }

  public:
    static const char *const name;
    static TStreamable *build();
};

// The number prompts: each returns the number chosen with OK (1 to 50) or
// 0 when the prompt was cancelled or could not open.
std::int32_t copySystem();
std::int32_t gotoSystem();
std::int32_t copyCall();
std::int32_t gotoCell();

// An input line that takes only the characters of a dialling string:
// digits, "*", ",", "#", space and "-". Other printable characters are
// dropped; control and editing keys work as in the input line.
class TInputDial : public TInputLine {
  public:
    TInputDial(const TRect &bounds, int aMaxLen) : TInputLine(bounds, aMaxLen) {}

    void handleEvent(TEvent &event) override;

  protected:
    TInputDial(StreamableInit) : TInputLine(streamableInit) {}

  private:
    const char *streamableName() const override { return name; }

  public:
    static const char *const name;
    static TStreamable *build();
};

#endif
