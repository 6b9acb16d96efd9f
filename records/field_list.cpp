/*
 * Handles records through tables that describe their fields, so one set of loops serves every
 * record layout. A fieldInfo reaches one field inside an untyped record; a fieldList applies an
 * operation to its fields in table order and descends into groups by calling itself on the group's
 * own list. Stream and memory transfers share one walk over the stored fields, so they agree on
 * order and size. Callers must pass a record of the layout the list describes, since the void
 * pointers carry no type to check.
 */
#include "records/field_list.h"

#include <cstring>
#include <istream>
#include <limits>
#include <ostream>

namespace {

// Writes an unsigned value as `width` little-endian bytes.
void putLE(std::ostream &os, std::uint32_t value, int width)
{
    // Four bytes are enough: only numbers come here, at most 4 wide. Value 0x1234 with width 2
    // gives 34 12.
    char bytes[4];
    for (int i = 0; i < width; ++i)
        bytes[i] = char((value >> (8 * i)) & 0xFF);
    os.write(bytes, width);
}

// Reads `width` little-endian bytes over `value`. A stream that ends inside
// the field replaces only the bytes it holds; the rest keep the old value.
std::uint32_t getLE(std::istream &is, std::uint32_t value, int width)
{
    char bytes[4];
    is.read(bytes, width);
    // With old value 0x1234 and a single byte FF left, the result is 0x12FF; with none left, the
    // value comes back unchanged.
    std::streamsize got = is.gcount();
    for (std::streamsize i = 0; i < got; ++i) {
        std::uint32_t mask = std::uint32_t(0xFF) << (8 * i);
        value = (value & ~mask) | (std::uint32_t(std::uint8_t(bytes[i])) << (8 * i));
    }
    return value;
}

// Calls visit(field, record, element) for every value the data file holds,
// in file order: each number of an array on its own, each text once (as
// element 0), the elements of a group field by field. Record is void or
// const void.
template <class Record, class Visit>
void forEachStored(const fieldList &list, Record *record, Visit &visit)
{
    for (const fieldInfo &f : list) {
        // A field skipped here takes no bytes, in step with fileSize(), which counts it as 0.
        if (!f.stored)
            continue;
        if (f.kind == fieldKind::text) {
            visit(f, record, 0);
            continue;
        }
        for (int i = 0; i < f.count; ++i) {
            // The same visitor goes down into the group, so a position it keeps, as in pack, runs
            // on across nested fields.
            if (f.kind == fieldKind::group)
                forEachStored(*f.group, f.element(record, i), visit);
            else
                visit(f, record, i);
        }
    }
}

// Bytes of one value that forEachStored visits.
int blockSize(const fieldInfo &f) { return f.kind == fieldKind::text ? f.count : f.width(); }

bool inSet(const fieldInfo &f, fieldSet which)
{
    return which == fieldSet::stored ? f.stored : f.compared;
}

}  // namespace

// ---- fieldInfo --------------------------------------------------------------

int fieldInfo::width() const
{
    switch (kind) {
    case fieldKind::u16: return 2;
    case fieldKind::s32: return 4;
    case fieldKind::text: return 1;
    // Counts the group's stored fields only, so it can be less than the space an element takes in
    // memory.
    case fieldKind::group: return group->fileSize();
    }
    return 0;
}

int fieldInfo::fileSize() const { return stored ? width() * count : 0; }

// Both number kinds fit in 64 bits unchanged. Texts and groups have no single value and give 0.
std::int64_t fieldInfo::value(const void *record, int element) const
{
    const void *p = atConst(record, element);
    switch (kind) {
    case fieldKind::u16: return *static_cast<const std::uint16_t *>(p);
    case fieldKind::s32: return *static_cast<const std::int32_t *>(p);
    default: return 0;
    }
}

void fieldInfo::setValue(void *record, std::int64_t v, int element) const
{
    void *p = at(record, element);
    switch (kind) {
    // Keeps the low 16 bits without a range check: 65537 is stored as 1. Ask fits() first when the
    // value comes from outside.
    case fieldKind::u16: *static_cast<std::uint16_t *>(p) = std::uint16_t(v); break;
    // Going through the unsigned type lets read pass raw 32-bit patterns: 4294967295 is stored as
    // -1.
    case fieldKind::s32: *static_cast<std::int32_t *>(p) = std::int32_t(std::uint32_t(v)); break;
    default: break;
    }
}

bool fieldInfo::fits(std::int64_t v) const
{
    switch (kind) {
    case fieldKind::u16: return v >= 0 && v <= std::numeric_limits<std::uint16_t>::max();
    case fieldKind::s32:
        return v >= std::numeric_limits<std::int32_t>::min() &&
               v <= std::numeric_limits<std::int32_t>::max();
    default: return false;
    }
}

std::string fieldInfo::bytes(const void *record) const
{
    if (kind != fieldKind::text)
        return std::string();
    return std::string(static_cast<const char *>(atConst(record, 0)), std::size_t(count));
}

void fieldInfo::setBytes(void *record, const std::string &newBytes) const
{
    if (kind != fieldKind::text)
        return;
    // Longer input is cut to the array; shorter input replaces only the front and leaves the
    // remaining bytes. No terminator is added.
    std::size_t n = newBytes.size() < std::size_t(count) ? newBytes.size() : std::size_t(count);
    std::memcpy(at(record, 0), newBytes.data(), n);
}

std::string fieldInfo::text(const void *record) const
{
    if (kind != fieldKind::text)
        return std::string();
    const char *p = static_cast<const char *>(atConst(record, 0));
    // The bound matters for a text that fills its whole array with no terminator.
    return std::string(p, strnlen(p, std::size_t(count)));
}

const char *fieldInfo::nameOf(std::int64_t i) const
{
    return i >= 0 && i < nameCount ? names[i] : nullptr;
}

// ---- fieldList --------------------------------------------------------------

const fieldInfo *fieldList::find(const std::string &name) const
{
    // Looks at this list only, not inside groups; the first exact match wins.
    for (const fieldInfo &f : *this)
        if (name == f.name)
            return &f;
    return nullptr;
}

int fieldList::fileSize() const
{
    int size = 0;
    for (const fieldInfo &f : *this)
        size += f.fileSize();
    return size;
}

void fieldList::init(void *record) const
{
    // Unlike copy, this includes fields that are not stored.
    for (const fieldInfo &f : *this) {
        if (f.kind == fieldKind::text) {
            char *p = static_cast<char *>(f.at(record, 0));
            p[0] = '\0';
            // The text is empty, yet the bytes after its terminator get the field's fill value.
            // The array needs at least one byte.
            std::memset(p + 1, f.initial, std::size_t(f.count - 1));
            continue;
        }
        for (int i = 0; i < f.count; ++i) {
            if (f.kind == fieldKind::group)
                f.group->init(f.element(record, i));
            else
                f.setValue(record, f.initial, i);
        }
    }
}

void fieldList::copy(void *target, const void *source) const
{
    for (const fieldInfo &f : *this) {
        // The target keeps its own value in a field that is not stored.
        if (!f.stored)
            continue;
        if (f.kind == fieldKind::text) {
            // Target and source may be the same array.
            char *to = static_cast<char *>(f.at(target, 0));
            const char *from = static_cast<const char *>(f.atConst(source, 0));
            // copyLimit must not exceed count, or the fill length below would wrap around. With
            // count 8 and copyLimit 7, eight characters without a terminator become seven and a
            // zero.
            std::size_t length = strnlen(from, std::size_t(f.copyLimit));
            std::memmove(to, from, length);
            std::memset(to + length, 0, std::size_t(f.count) - length);
            continue;
        }
        for (int i = 0; i < f.count; ++i) {
            if (f.kind == fieldKind::group)
                f.group->copy(f.element(target, i), f.element(source, i));
            else
                f.setValue(target, f.value(source, i), i);
        }
    }
}

bool fieldList::differ(const void *a, const void *b, fieldSet which) const
{
    for (const fieldInfo &f : *this) {
        if (!inSet(f, which))
            continue;
        if (f.kind == fieldKind::text) {
            // Stops at the terminator, so texts that differ only in the bytes after it count as
            // equal.
            if (std::strncmp(static_cast<const char *>(f.atConst(a, 0)),
                             static_cast<const char *>(f.atConst(b, 0)), std::size_t(f.count)) != 0)
                return true;
            continue;
        }
        for (int i = 0; i < f.count; ++i) {
            // A group is reached only if its own field is in the set; the same choice then applies
            // to the fields within it.
            if (f.kind == fieldKind::group
                    ? f.group->differ(f.element(a, i), f.element(b, i), which)
                    : f.value(a, i) != f.value(b, i))
                return true;
        }
    }
    return false;
}

void fieldList::write(std::ostream &os, const void *record) const
{
    // Texts go out whole, bytes after the terminator included. A negative s32 becomes its two's
    // complement pattern: -2 is written as FE FF FF FF.
    auto put = [&os](const fieldInfo &f, const void *r, int i) {
        if (f.kind == fieldKind::text)
            os.write(static_cast<const char *>(f.atConst(r, 0)), f.count);
        else
            putLE(os, std::uint32_t(f.value(r, i)), f.width());
    };
    forEachStored(*this, record, put);
}

void fieldList::read(std::istream &is, void *record) const
{
    auto get = [&is](const fieldInfo &f, void *r, int i) {
        // The current value goes in as the starting point, so once the stream has run out, the
        // remaining numbers keep what they held.
        if (f.kind == fieldKind::text)
            is.read(static_cast<char *>(f.at(r, 0)), f.count);
        else
            f.setValue(r, getLE(is, std::uint32_t(f.value(r, i)), f.width()), i);
    };
    forEachStored(*this, record, get);
}

void fieldList::pack(const void *record, unsigned char *bytes) const
{
    // Copies values in the machine's own byte order, where write is always little-endian. The
    // buffer must have room for fileSize() bytes.
    auto put = [&bytes](const fieldInfo &f, const void *r, int i) {
        std::memcpy(bytes, f.atConst(r, i), std::size_t(blockSize(f)));
        bytes += blockSize(f);
    };
    forEachStored(*this, record, put);
}

void fieldList::unpack(const unsigned char *bytes, void *record) const
{
    // Mirrors pack, advancing the same way. No end is checked, so the caller must supply
    // fileSize() bytes.
    auto get = [&bytes](const fieldInfo &f, void *r, int i) {
        std::memcpy(f.at(r, i), bytes, std::size_t(blockSize(f)));
        bytes += blockSize(f);
    };
    forEachStored(*this, record, get);
}
