// The file dialog and the views it is made of: the name input line, the
// list of files and directories, and the information pane.
//
// Names are this system's paths ('/' between directories). Wildcards
// ('*' and '?') match without regard to case, so "*.DAT" lists
// "kv4720.dat" and "OLD.DAT". Names are kept as the bytes the file system
// holds; names that are not valid text are shown as they are.
//
// Each class is declared once its Uses_ macro is defined (see uses.h); the
// header may be read again with more of them.

#include <tvision/uses.h>
#include <tvision/lists.h>

#ifndef TVISION_STDDLG_H
#define TVISION_STDDLG_H

#include <string>

// The longest full path the dialog hands out, terminator included. Longer
// paths are refused as invalid names rather than cut short.
const int MAXPATH = 80;

// Attribute bits of a listed entry.
const uchar FA_RDONLY = 0x01, FA_HIDDEN = 0x02, FA_SYSTEM = 0x04, FA_DIREC = 0x10, FA_ARCH = 0x20;

// Commands and broadcasts of the file dialog.
const ushort cmFileOpen = 1001, cmFileReplace = 1002, cmFileClear = 1003, cmFileInit = 1004,
             cmChangeDir = 1005, cmRevert = 1006;
const ushort cmFileFocused = 102, cmFileDoubleClicked = 103;

#define cpInfoPane "\x1E"

// True when name matches the wildcard ('*' any run, '?' any one
// character) without regard to case.
TV_PROJECT_ONLY Boolean wildcardMatch(const char *wildCard, const char *name);

class TFileInputLine;
class TFileList;
#endif

#if defined(Uses_TSearchRec) && !defined(TVISION_CLASS_TSearchRec)
#define TVISION_CLASS_TSearchRec
// One entry of a directory listing: attributes, modification time (seconds
// since the epoch), size and name.
struct TSearchRec {
    uchar attr;
    long time;
    long size;
    char name[256];
};
#endif

#if defined(Uses_TFileCollection) && !defined(TVISION_CLASS_TFileCollection)
#define TVISION_CLASS_TFileCollection
// Directory entries in the dialog's order: files by name, then
// directories by name, ".." last. It owns its records.
class TFileCollection : public TSortedCollection {
  public:
    TFileCollection(short aLimit, short aDelta) : TSortedCollection(aLimit, aDelta) {}

    TSearchRec *at(short index) { return (TSearchRec *)TSortedCollection::at(index); }

  private:
    void freeItem(void *item) override;
    int compare(void *key1, void *key2) override;
};
#endif

#if defined(Uses_TFileInputLine) && !defined(TVISION_CLASS_TFileInputLine)
#define TVISION_CLASS_TFileInputLine
// The dialog's name line: while another view has the focus it shows the
// entry the file list focuses (a directory as "name/" and the wildcard).
class TFileInputLine : public TInputLine {
  public:
    TFileInputLine(const TRect &bounds, short aMaxLen);

    void handleEvent(TEvent &event) override;
};
#endif

#if defined(Uses_TFileList) && !defined(TVISION_CLASS_TFileList)
#define TVISION_CLASS_TFileList
// The files matching a wildcard in two columns, then the subdirectories
// and "..". Focusing an entry broadcasts cmFileFocused, selecting it (Space,
// double click) cmFileDoubleClicked; typing letters finds an entry.
class TFileList : public TSortedListBox {
  public:
    TFileList(const TRect &bounds, const char *aWildCard, TScrollBar *aScrollBar);

    void focusItem(short item) override;
    void selectItem(short item) override;
    void getText(char *dest, short item, short maxLen) override;
    // Lists dir (ending in '/') for wildCard. A directory that cannot be
    // read gives a list of ".." alone (or nothing at the root).
    void readDirectory(const char *dir, const char *wildCard);
    ushort dataSize() override;
    void getData(void *rec) override;
    void setData(void *rec) override;
    TFileCollection *list() { return static_cast<TFileCollection *>(items); }

    // The directory listed last, ending in '/'.
    std::string directory;

  private:
    void *getKey(const char *s) override;
    TSearchRec searchKey;
};
#endif

#if defined(Uses_TFileInfoPane) && !defined(TVISION_CLASS_TFileInfoPane)
#define TVISION_CLASS_TFileInfoPane
// Two rows: the directory and wildcard being shown, and the focused
// entry's name, size and date.
class TFileInfoPane : public TView {
  public:
    TFileInfoPane(const TRect &bounds);

    void draw() override;
    TPalette &getPalette() const override;
    void handleEvent(TEvent &event) override;

    TSearchRec file_block;
};
#endif

#if defined(Uses_TFileDialog) && !defined(TVISION_CLASS_TFileDialog)
#define TVISION_CLASS_TFileDialog
// File dialog options.
const ushort fdOKButton = 0x0001, fdOpenButton = 0x0002, fdReplaceButton = 0x0004,
             fdClearButton = 0x0008, fdHelpButton = 0x0010, fdNoLoadDir = 0x0100;

// The standard dialog for choosing a file: a name line with its history,
// the file list, the buttons chosen by the options (the first of Open, OK,
// Replace and Clear is the default), Cancel, Help if asked for, and the
// information pane. Typing a directory or a wildcard into the name line
// and confirming changes the listing instead of closing the dialog.
class TFileDialog : public TDialog {
  public:
    TFileDialog(const char *aWildCard, const char *aTitle, const char *inputName, ushort aOptions,
                uchar histId);

    void getData(void *rec) override;
    // The full path of the chosen name into s (MAXPATH bytes): blanks
    // trimmed, made absolute from the dialog's directory, "." and ".."
    // resolved, and a missing name or extension taken from the wildcard.
    void getFileName(char *s);
    void handleEvent(TEvent &event) override;
    void setData(void *rec) override;
    Boolean valid(ushort command) override;
    void shutDown() override;

    TFileInputLine *fileName;
    TFileList *fileList;
    char wildCard[MAXPATH];
    // The directory being listed, ending in '/' (of any length).
    std::string directory;

  private:
    void readDirectory();
    Boolean checkDirectory(const char *path);
    // What getFileName gives, without a length limit.
    std::string expandedName();
};
#endif
