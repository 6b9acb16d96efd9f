/*
 * Lets the user pick a file in a modal dialog made of an input line, a sorted list of directory
 * entries and an info pane. The parts talk through broadcasts: the list announces the focused
 * entry with a TSearchRec pointer, the input line turns it into text and the pane shows its
 * details. Confirming leads to valid(), which expands the typed text to an absolute path and
 * either lists a directory and stays open or lets the dialog close. The dialog's directory and
 * wildCard are the shared state; once a listing has set directory, it ends in '/'.
 */
#include <tvision/stddlg.h>
#include <tvision/msgbox.h>
#include "nocase.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

Boolean hasWildcards(const std::string &s)
{
    return Boolean(s.find_first_of("*?") != std::string::npos);
}

std::string trimBlanks(const char *s)
{
    std::string t(s);
    size_t a = t.find_first_not_of(' ');
    // With nothing but blanks, find_last_not_of would also give npos and substr(npos) would throw,
    // so this case has to leave first.
    if (a == std::string::npos)
        return std::string();
    return t.substr(a, t.find_last_not_of(' ') - a + 1);
}

// Copies s into a buffer of MAXPATH bytes, cut if it must be.
void copyPath(char *dest, const std::string &s)
{
    // One byte stays free for the terminating zero, so a longer path keeps its first MAXPATH - 1
    // bytes.
    size_t n = std::min(s.size(), size_t(MAXPATH - 1));
    memcpy(dest, s.data(), n);
    dest[n] = 0;
}

Boolean isDirectory(const std::string &path)
{
    // The error_code form does not throw; a path that is missing or cannot be examined counts as
    // no directory.
    std::error_code ec;
    return Boolean(fs::is_directory(fs::path(path), ec));
}

// An absolute path from name, relative names taken from dir (which ends
// in '/'), with "." and ".." resolved by the text alone. A result that
// names a directory by its form (a trailing '/', ".", "..") ends in '/'.
std::string expandPath(const std::string &name, const std::string &dir)
{
    std::string whole = (!name.empty() && name[0] == '/') ? name : dir + name;
    std::vector<std::string> parts;
    size_t pos = 0;
    std::string last;
    // The test is <= so that a trailing '/' yields one last empty piece. "/a/" gives "", "a" and
    // "", which leaves last empty and puts the '/' back on the result; "/a" ends with last "a" and
    // gets none.
    while (pos <= whole.size()) {
        size_t slash = whole.find('/', pos);
        if (slash == std::string::npos)
            slash = whole.size();
        last = whole.substr(pos, slash - pos);
        if (last == "..") {
            // ".." at the root has nothing to remove and is dropped, so the result can't climb
            // above "/". With dir "/home/u/", the name "../x" becomes "/home/x".
            if (!parts.empty())
                parts.pop_back();
        } else if (!last.empty() && last != ".") {
            parts.push_back(last);
        }
        pos = slash + 1;
    }
    std::string out;
    for (const std::string &p : parts)
        out += "/" + p;
    // The first test covers the root, where no parts are left; the others look at the last piece
    // as written, before it was resolved.
    if (out.empty() || last.empty() || last == "." || last == "..")
        out += "/";
    return out;
}

// The part of a name after its last '.', dot included ("" when there is
// none or the only dot leads the name).
size_t extensionAt(const std::string &name)
{
    // The result is an index, and name.size() when there is no extension, so substr(0, at) and
    // substr(at) split any name without a special case. "a.tar.gz" gives 5, ".rc" gives 3.
    size_t dot = name.rfind('.');
    return (dot == std::string::npos || dot == 0) ? name.size() : dot;
}

void fillRecord(TSearchRec &rec, const std::string &name, Boolean dir, long size, long time)
{
    rec.attr = dir ? FA_DIREC : FA_ARCH;
    rec.size = size;
    rec.time = time;
    size_t n = std::min(name.size(), sizeof rec.name - 1);
    memcpy(rec.name, name.data(), n);
    rec.name[n] = 0;
}

long modificationTime(const fs::directory_entry &e)
{
    std::error_code ec;
    auto ft = e.last_write_time(ec);
    // draw() in the info pane shows no date for a time of 0, so a failure here just leaves the
    // date blank.
    if (ec)
        return 0;
    // The file clock may count from another epoch than the system clock, so the file's age is
    // measured on its own clock and then taken from the system time. The two now() readings lie a
    // moment apart, which makes the result slightly inexact.
    auto sys = std::chrono::time_point_cast<std::chrono::system_clock::duration>(
        ft - fs::file_time_type::clock::now() + std::chrono::system_clock::now());
    return long(std::chrono::system_clock::to_time_t(sys));
}

const char *dirSuffix = "/";

}  // namespace

// Matches the whole name by scanning once and going back only to the latest '*'. "*.c" against
// "a.b.c" first matches the '.' at index 1, fails on 'b', lets the star take more, and succeeds
// from the '.' at index 3.
Boolean wildcardMatch(const char *wildCard, const char *name)
{
    // "*.*" is every name, with or without a dot.
    if (strcmp(wildCard, "*.*") == 0)
        wildCard = "*";
    const char *p = wildCard, *n = name, *star = nullptr, *retry = nullptr;
    while (*n) {
        if (*p == '*') {
            // The star starts by matching nothing; retry marks where the text after it was last
            // tried. An earlier star needs no memory, since the later one can take up whatever it
            // could have taken.
            star = p++;
            retry = n;
        } else if (*p && (*p == '?' || foldCase(*p) == foldCase(*n))) {
            ++p;
            ++n;
        } else if (star) {
            // On a mismatch the star swallows one more character and the pattern resumes just
            // after it.
            p = star + 1;
            n = ++retry;
        } else {
            return False;
        }
    }
    // Stars left over at the end match the empty rest, so "a*" accepts "a"; other leftover pattern
    // text means the name was too short.
    while (*p == '*')
        ++p;
    return Boolean(*p == 0);
}

// ---- TFileCollection -----------------------------------------------------

void TFileCollection::freeItem(void *item) { delete (TSearchRec *)item; }

// Orders files first, then directories, with ".." at the very end; getKey() in the list depends on
// this grouping.
int TFileCollection::compare(void *key1, void *key2)
{
    const TSearchRec *a = (const TSearchRec *)key1, *b = (const TSearchRec *)key2;
    // Equal names count as the same entry before the attributes are looked at. This also settles
    // ".." against "..", which the next two tests would otherwise order both ways.
    if (strcmp(a->name, b->name) == 0)
        return 0;
    if (strcmp(a->name, "..") == 0)
        return 1;
    if (strcmp(b->name, "..") == 0)
        return -1;
    Boolean aDir = Boolean((a->attr & FA_DIREC) != 0), bDir = Boolean((b->attr & FA_DIREC) != 0);
    if (aDir != bDir)
        return aDir ? 1 : -1;
    int r = compareNoCase(a->name, b->name, sizeof a->name);
    // Names that differ only in case, such as "Makefile" and "makefile", still need a fixed order;
    // a result of 0 would make them duplicates.
    return r != 0 ? r : strcmp(a->name, b->name);
}

// ---- TFileInputLine ------------------------------------------------------

TFileInputLine::TFileInputLine(const TRect &bounds, short aMaxLen) : TInputLine(bounds, aMaxLen)
{
    // The focused entry arrives as a broadcast, so the view has to ask for that event class.
    eventMask |= evBroadcast;
}

void TFileInputLine::handleEvent(TEvent &event)
{
    TInputLine::handleEvent(event);
    // Only an unselected line follows the list; while the user is typing here, the text must not
    // be replaced.
    if (event.what == evBroadcast && event.message.command == cmFileFocused &&
        !(state & sfSelected) && event.message.infoPtr) {
        const TSearchRec *rec = (const TSearchRec *)event.message.infoPtr;
        std::string text = rec->name;
        if (rec->attr & FA_DIREC) {
            TFileDialog *d = dynamic_cast<TFileDialog *>(owner);
            text += dirSuffix;
            text += d ? d->wildCard : "*";
        }
        size_t n = std::min(text.size(), size_t(maxLen));
        memcpy(data, text.data(), n);
        data[n] = 0;
        // The old cursor and scroll positions belonged to the previous text and could lie beyond
        // the new one.
        curPos = firstPos = 0;
        drawView();
    }
}

// ---- TFileList -----------------------------------------------------------

TFileList::TFileList(const TRect &bounds, const char *, TScrollBar *aScrollBar)
    : TSortedListBox(bounds, 2, aScrollBar)
{
    // The key is kept in the object because getKey() returns a pointer to it.
    memset(&searchKey, 0, sizeof searchKey);
}

void TFileList::focusItem(short item)
{
    TSortedListBox::focusItem(item);
    // Sent after the base class has moved the focus, and through the owner so that both the input
    // line and the info pane hear it. infoPtr points at the collection's own record, so a receiver
    // that needs it later has to copy it.
    if (items && item >= 0 && item < items->getCount())
        message(owner, evBroadcast, cmFileFocused, list()->at(item));
}

void TFileList::selectItem(short item)
{
    // Reports the choice without acting on it; TFileDialog::handleEvent turns the broadcast into
    // cmOK.
    if (items && item >= 0 && item < items->getCount())
        message(owner, evBroadcast, cmFileDoubleClicked, list()->at(item));
}

void TFileList::getText(char *dest, short item, short maxLen)
{
    dest[0] = 0;
    if (!items || item < 0 || item >= items->getCount())
        return;
    const TSearchRec *rec = list()->at(item);
    std::string text = rec->name;
    if (rec->attr & FA_DIREC)
        text += dirSuffix;
    // dest needs room for maxLen + 1 bytes, as the terminator comes on top of the text.
    size_t n = std::min(text.size(), size_t(maxLen));
    memcpy(dest, text.data(), n);
    dest[n] = 0;
}

void *TFileList::getKey(const char *s)
{
    // Files and directories sort as separate groups, so the key must say which one to search:
    // Shift or a leading '.' picks the directories. The returned record is overwritten by the next
    // call.
    const Boolean dirs = Boolean((shiftState & (kbLeftShift | kbRightShift)) != 0 || s[0] == '.');
    fillRecord(searchKey, s, dirs, 0, 0);
    return &searchKey;
}

// A size of 0 and the empty getData and setData keep the list out of the dialog's data record,
// which holds just the file name.
ushort TFileList::dataSize() { return 0; }

void TFileList::getData(void *) {}

void TFileList::setData(void *) {}

// Builds a fresh sorted collection, hands it to the list box and then announces the first entry.
// The wildcard filters files only; directories stay listed so that the user can move through them.
void TFileList::readDirectory(const char *dir, const char *wildCard)
{
    directory = dir;
    TFileCollection *c = new TFileCollection(16, 16);
    std::error_code ec;
    fs::directory_iterator it(fs::path(dir), fs::directory_options::skip_permission_denied, ec);
    // An error while opening or advancing ends the loop without throwing; what was read so far is
    // still shown, and ".." is still added.
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string entryName = it->path().filename().native();
        // A name too long for the record would be cut and then stand for another file, so it is
        // left out.
        if (entryName.empty() || entryName.size() >= sizeof(TSearchRec::name))
            continue;
        std::error_code sc;
        // is_directory follows symbolic links, so a link to a directory is listed as one. An entry
        // that can't be examined is treated as a file.
        const Boolean dirEntry = Boolean(it->is_directory(sc) && !sc);
        TSearchRec *rec = new TSearchRec;
        if (dirEntry) {
            // Directories starting with '.' are left out whatever the wildcard is.
            if (entryName[0] == '.') {
                delete rec;
                continue;
            }
            fillRecord(*rec, entryName, True, 0, modificationTime(*it));
        } else {
            // Names starting with '.' are hidden unless the wildcard asks
            // for them.
            if ((entryName[0] == '.' && wildCard[0] != '.') ||
                !wildcardMatch(wildCard, entryName.c_str())) {
                delete rec;
                continue;
            }
            std::error_code zc;
            // Only regular files have a meaningful size; other entries, and those whose size can't
            // be read, show 0.
            uintmax_t bytes = it->is_regular_file(zc) ? it->file_size(zc) : 0;
            fillRecord(*rec, entryName, False, zc ? 0 : long(bytes), modificationTime(*it));
        }
        if (c->insert(rec) < 0 || c->indexOf(rec) < 0)
            delete rec;
    }
    // The root has no parent. Elsewhere ".." goes in even when nothing matched, which leaves the
    // user a way out.
    if (strcmp(dir, "/") != 0) {
        TSearchRec *up = new TSearchRec;
        fillRecord(*up, "..", True, 0, 0);
        c->insert(up);
    }
    newList(c);
    if (c->getCount() > 0) {
        message(owner, evBroadcast, cmFileFocused, list()->at(0));
    } else {
        // Without entries the listeners still need news, or they would keep showing the old one.
        // Static storage makes this record all zeros, and its empty name blanks the pane's second
        // row.
        static TSearchRec none;
        message(owner, evBroadcast, cmFileFocused, &none);
    }
}

// ---- TFileInfoPane -------------------------------------------------------

TFileInfoPane::TFileInfoPane(const TRect &bounds) : TView(bounds)
{
    // An empty name makes draw() leave the entry row blank until the first broadcast comes in.
    memset(&file_block, 0, sizeof file_block);
    eventMask |= evBroadcast;
}

TPalette &TFileInfoPane::getPalette() const
{
    static TPalette palette(cpInfoPane, sizeof(cpInfoPane) - 1);
    return palette;
}

void TFileInfoPane::draw()
{
    static const char *const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const ushort color = getColor(1);
    TDrawBuffer b;

    // Row 0: where the list comes from; a long path shows its end.
    std::string path;
    if (TFileDialog *d = dynamic_cast<TFileDialog *>(owner))
        path = d->directory + d->wildCard;
    // One blank column stays free on each side: a pane 47 wide shows at most the last 45
    // characters.
    if (size.x > 2 && path.size() > size_t(size.x - 2))
        path = path.substr(path.size() - size_t(size.x - 2));
    b.moveChar(0, ' ', color, ushort(size.x));
    b.moveStr(1, path.c_str(), color);
    writeLine(0, 0, short(size.x), 1, b);

    // Row 1: the focused entry.
    b.moveChar(0, ' ', color, ushort(size.x));
    // The columns below are counted back from the right edge, so a narrow pane would give negative
    // positions. At width 47 the name takes columns 1 to 12, the size 14 to 22, and the date
    // starts at 25.
    if (file_block.name[0] && size.x > 40) {
        // The name in the first 12 columns (a whole 8.3 name), the size
        // right-aligned in the 9 columns before the date.
        std::string shown(file_block.name);
        if (file_block.attr & FA_DIREC)
            shown += dirSuffix;
        shown = shown.substr(0, size_t(size.x - 35));
        b.moveStr(1, shown.c_str(), color);
        if (!(file_block.attr & FA_DIREC)) {
            char num[16];
            snprintf(num, sizeof num, "%9lu", (unsigned long)file_block.size);
            b.moveStr(ushort(size.x - 33), num, color);
        }
        time_t t = time_t(file_block.time);
        if (t != 0) {
            if (const struct tm *tm = std::localtime(&t)) {
                char num[16];
                b.moveStr(ushort(size.x - 22), months[tm->tm_mon % 12], color);
                snprintf(num, sizeof num, "%02d", tm->tm_mday);
                b.moveStr(ushort(size.x - 18), num, color);
                b.moveStr(ushort(size.x - 16), ",", color);
                snprintf(num, sizeof num, "%d", tm->tm_year + 1900);
                b.moveStr(ushort(size.x - 15), num, color);
                // Hours 0 and 12 both show as 12, told apart by the letter at the end; 15:05
                // appears as " 3:05p".
                int hour = tm->tm_hour % 12;
                snprintf(num, sizeof num, "%2d", hour == 0 ? 12 : hour);
                b.moveStr(ushort(size.x - 9), num, color);
                b.moveStr(ushort(size.x - 7), ":", color);
                snprintf(num, sizeof num, "%02d", tm->tm_min);
                b.moveStr(ushort(size.x - 6), num, color);
                b.moveStr(ushort(size.x - 4), tm->tm_hour < 12 ? "a" : "p", color);
            }
        }
    }
    writeLine(0, 1, short(size.x), 1, b);
    b.moveChar(0, ' ', color, ushort(size.x));
    // writeLine repeats the single blank row over the whole remaining height.
    if (size.y > 2)
        writeLine(0, 2, short(size.x), short(size.y - 2), b);
}

void TFileInfoPane::handleEvent(TEvent &event)
{
    TView::handleEvent(event);
    if (event.what == evBroadcast && event.message.command == cmFileFocused &&
        event.message.infoPtr) {
        // The record is copied because the list's next readDirectory() replaces the collection it
        // lives in.
        file_block = *(const TSearchRec *)event.message.infoPtr;
        drawView();
    }
}

// ---- TFileDialog ---------------------------------------------------------

TFileDialog::TFileDialog(const char *aWildCard, const char *aTitle, const char *inputName,
                         ushort aOptions, uchar histId)
    : TWindowInit(&TFileDialog::initFrame), TDialog(TRect(15, 1, 64, 20), aTitle),
      fileName(nullptr), fileList(nullptr)
{
    options |= ofCentered;
    copyPath(wildCard, aWildCard ? aWildCard : "*");

    // copyPath() may write MAXPATH bytes into data, so the line is created with that length.
    fileName = new TFileInputLine(TRect(3, 3, 31, 4), MAXPATH);
    copyPath(fileName->data, wildCard);
    insert(fileName);
    insert(new TLabel(TRect(2, 2, 3 + cstrlen(inputName), 3), inputName, fileName));
    insert(new THistory(TRect(31, 3, 34, 4), fileName, histId));
    TScrollBar *sb = new TScrollBar(TRect(3, 14, 34, 15));
    insert(sb);
    fileList = new TFileList(TRect(3, 6, 34, 14), wildCard, sb);
    insert(fileList);
    insert(new TLabel(TRect(2, 5, 8, 6), "~F~iles", fileList));

    TRect r(35, 3, 46, 5);
    ushort flag = bfDefault;
    // Each call places a button at r and moves r three rows down, so the order of the calls is the
    // order on screen.
    auto button = [&](const char *text, ushort command, ushort buttonFlags) {
        insert(new TButton(r, text, command, buttonFlags));
        r.move(0, 3);
    };
    struct Choice {
        ushort option;
        const char *title;
        ushort command;
    };
    static const Choice choices[] = {{fdOpenButton, "~O~pen", cmFileOpen},
                                     {fdOKButton, "O~K~", cmFileOpen},
                                     {fdReplaceButton, "~R~eplace", cmFileReplace},
                                     {fdClearButton, "~C~lear", cmFileClear}};
    for (const Choice &c : choices)
        if (aOptions & c.option) {
            // The first button asked for becomes the default one. With fdOpenButton and
            // fdReplaceButton, Open sits at row 3 as default, Replace at row 6 and Cancel at row
            // 9.
            button(c.title, c.command, flag);
            flag = bfNormal;
        }
    button("Cancel", cmCancel, bfNormal);
    if (aOptions & fdHelpButton)
        button("~H~elp", cmHelp, bfNormal);

    insert(new TFileInfoPane(TRect(1, 16, 48, 18)));
    selectNext(False);
    // Reading comes after all views are inserted, since the first entry is announced by broadcast
    // and a pane added later would miss it. With fdNoLoadDir, directory stays unset until
    // readDirectory() or valid() fills it.
    if (!(aOptions & fdNoLoadDir))
        readDirectory();
}

void TFileDialog::shutDown()
{
    // The base class destroys the subviews, so the pointers to them are dropped beforehand.
    fileName = nullptr;
    fileList = nullptr;
    TDialog::shutDown();
}

// Starts in the current directory; a wildcard with a directory part
// starts there instead.
void TFileDialog::readDirectory()
{
    std::error_code ec;
    std::string cwd = fs::current_path(ec).native();
    if (ec || cwd.empty())
        cwd = "/";
    if (cwd.back() != '/')
        cwd += '/';
    std::string wild = expandPath(wildCard, cwd);
    size_t slash = wild.rfind('/');
    std::string dir = wild.substr(0, slash + 1);
    std::string pattern = wild.substr(slash + 1);
    if (isDirectory(dir) && !pattern.empty()) {
        directory = dir;
        copyPath(wildCard, pattern);
    } else {
        directory = cwd;
    }
    fileList->readDirectory(directory.c_str(), wildCard);
}

std::string TFileDialog::expandedName()
{
    std::string full = expandPath(trimBlanks(fileName->data), directory);
    // The trailing '/' leaves the last part empty, which valid() takes as a request to list the
    // directory.
    if (isDirectory(full))
        return full.back() == '/' ? full : full + "/";
    size_t slash = full.rfind('/');
    std::string dir = full.substr(0, slash + 1);
    std::string namePart = full.substr(slash + 1);
    std::string wild = wildCard;
    size_t wdot = extensionAt(wild);
    std::string wName = wild.substr(0, wdot), wExt = wild.substr(wdot);
    size_t dot = extensionAt(namePart);
    std::string base = namePart.substr(0, dot), ext = namePart.substr(dot);
    if (base.empty() && ext.empty()) {
        base = wName;
        ext = wExt;
    } else if (base.empty()) {
        base = wName;
    } else if (ext.empty()) {
        ext = wExt;
        // A plain name must not pick up wildcard characters from the extension: ".*" is reduced to
        // "." and then to nothing, so "foo" stays "foo". A typed pattern such as "a*" keeps the
        // extension whole.
        if (!hasWildcards(base)) {
            ext.erase(
                std::remove_if(ext.begin(), ext.end(), [](char c) { return c == '*' || c == '?'; }),
                ext.end());
            if (ext == ".")
                ext.clear();
        }
    }
    return dir + base + ext;
}

// s has to hold MAXPATH bytes; getData() passes the caller's record straight through to here.
void TFileDialog::getFileName(char *s) { copyPath(s, expandedName()); }

void TFileDialog::getData(void *rec) { getFileName((char *)rec); }

void TFileDialog::setData(void *rec)
{
    TDialog::setData(rec);
    if (*(char *)rec && hasWildcards((char *)rec)) {
        // Called for its effect of listing what the pattern names; the False it returns then means
        // only that no file has been chosen.
        valid(cmFileInit);
        fileName->select();
    }
}

void TFileDialog::handleEvent(TEvent &event)
{
    TDialog::handleEvent(event);
    if (event.what == evCommand) {
        switch (event.message.command) {
        case cmFileOpen:
        case cmFileReplace:
        case cmFileClear:
            // This only asks to end: the modal loop passes the command to valid(), and the dialog
            // stays open if that refuses.
            endModal(event.message.command);
            clearEvent(event);
            break;
        }
    } else if (event.what == evBroadcast && event.message.command == cmFileDoubleClicked) {
        // Choosing an entry in the list confirms it, as OK does.
        event.what = evCommand;
        // Sent on as a new command so that a double click takes the same path through valid() as
        // the button; a directory is therefore entered, not returned.
        event.message.command = cmOK;
        event.message.infoPtr = nullptr;
        putEvent(event);
        clearEvent(event);
    }
}

Boolean TFileDialog::checkDirectory(const char *path)
{
    if (isDirectory(path))
        return True;
    messageBox("Invalid drive or directory", mfError | mfOKButton);
    fileName->select();
    return False;
}

// Decides whether the dialog may close, and as a side effect moves to another directory or
// wildcard. Typing "*.h" in "/d/" sets wildCard to "*.h", lists "/d/" again and returns False.
Boolean TFileDialog::valid(ushort command)
{
    if (command == cmValid)
        return True;
    if (!TDialog::valid(command))
        return False;
    // Neither command uses the typed name, so it isn't checked.
    if (command == cmCancel || command == cmFileClear)
        return True;

    std::string expanded = expandedName();
    size_t slash = expanded.rfind('/');
    std::string dir = expanded.substr(0, slash + 1);
    std::string lastPart = expanded.substr(slash + 1);
    if (hasWildcards(lastPart) || lastPart.empty()) {
        // A wildcard or a directory: list it and stay open.
        if (!hasWildcards(dir) && checkDirectory(dir.c_str())) {
            directory = dir;
            if (!lastPart.empty())
                copyPath(wildCard, lastPart);
            // During setup the focus stays off the list, as setData() selects the input line
            // afterwards.
            if (command != cmFileInit)
                fileList->select();
            fileList->readDirectory(directory.c_str(), wildCard);
        } else if (hasWildcards(dir)) {
            messageBox("Invalid drive or directory", mfError | mfOKButton);
            fileName->select();
        }
        return False;
    }
    // Only the directory must exist; the file itself may be new. The length limit matters because
    // getFileName() would cut a longer path and return a different name.
    if (!hasWildcards(dir) && isDirectory(dir) && expanded.size() < size_t(MAXPATH))
        return True;
    messageBox("Invalid file name.", mfError | mfOKButton);
    fileName->select();
    return False;
}
