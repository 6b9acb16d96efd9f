#ifndef RECORDS_FIELD_LIST_H
#define RECORDS_FIELD_LIST_H

// Field lists. Every record class declares its fields once, in their data
// file order, as a table of fieldInfo: the member's name, what it holds,
// the range the editors accept, the names of its bits or codes, its
// default, and whether the data file stores it and the comparison
// operators look at it. The records' defaults, copies, comparisons and
// data file form are loops over their tables; the editors' data records
// and any text form of the data walk a record through the same table
// without knowing its fields.
//
// A record is passed as a pointer to an object of the class whose list is
// used (Record::fields()); a group's elements are records of the group's
// own list (systemData::channels, systemData::channel::fields()).
//
// Walking a record generically:
//
//     void walk(const fieldList &list, const void *record)
//     {
//         for (const fieldInfo &f : list)
//             if (f.kind == fieldKind::text)
//                 use(f.name, f.bytes(record));
//             else
//                 for (int i = 0; i < f.count; ++i)
//                     if (f.kind == fieldKind::group)
//                         walk(*f.group, f.element(record, i));
//                     else
//                         use(f.name, f.value(record, i));
//     }

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <type_traits>

class fieldList;

// What one element of a field holds.
enum class fieldKind {
    u16,    // unsigned 16-bit number
    s32,    // signed 32-bit number
    text,   // char[count], NUL-terminated, stored whole
    group,  // a record of its own (see fieldInfo::group)
};

// Which fields an operation looks at.
enum class fieldSet {
    compared,  // those the comparison operators look at
    stored,    // every field the data file holds (and the editors show)
};

// One field of a record.
struct fieldInfo {
    const char *name;  // the member's own name
    fieldKind kind;
    // Elements of an array (inhibit 2, channels 20), 1 for a single
    // number; for a text the bytes of its array (terminator included).
    int count;
    bool array;  // an array of numbers or groups; a text is not one
    // Numbers: the values the editors accept, min to max (every bit of a
    // bit set). Texts: min 0, max the longest text the editors take.
    std::int32_t min;
    std::int32_t max;
    // Numbers: every element's default. Texts: the default is a NUL in
    // byte 0 and this byte in all the others.
    std::int32_t initial;
    // Bit names (bitSet: names[i] is bit i) or code names (names[v] is
    // the value v); bits and codes past nameCount have no name.
    const char *const *names;
    int nameCount;
    bool bitSet;
    // In the data file, in copies and in the editors' data records.
    bool stored;
    // Looked at by the comparison operators; texts compare as strings.
    bool compared;
    // Texts: a copy takes the text up to at most this many bytes and puts
    // NUL in the rest of the array.
    int copyLimit;
    const fieldList *group;  // the fields of each element of a group

    // The address of element i (a text's first byte) in record.
    void *(*at)(void *record, int element);
    const void *(*atConst)(const void *record, int element);

    // Bytes of one element in the data file: 2 or 4 for numbers, 1 for
    // each byte of a text, a group's record size for a group.
    int width() const;
    // Bytes of the field in the data file; 0 for a field it does not hold.
    int fileSize() const;

    // Element i of a number field, as an integer.
    std::int64_t value(const void *record, int element = 0) const;
    // Stores the low 16 or 32 bits of v in element i of a number field;
    // check fits() first.
    void setValue(void *record, std::int64_t v, int element = 0) const;
    // Whether the editors accept v (numbers) or a text of length v.
    bool inRange(std::int64_t v) const { return v >= min && v <= max; }
    // Whether a number field can hold v: 0 to 65535 for u16, the signed
    // 32-bit range for s32.
    bool fits(std::int64_t v) const;

    // A text's whole array, terminator and every byte after it included.
    std::string bytes(const void *record) const;
    // Puts bytes into the first bytes of a text's array (at most count);
    // the bytes after them keep their values.
    void setBytes(void *record, const std::string &bytes) const;
    // A text up to its terminator, never beyond the array.
    std::string text(const void *record) const;

    // The name of bit i (bit sets) or of code i; nullptr when it has none.
    const char *nameOf(std::int64_t i) const;

    // The record that element i of a group is.
    void *element(void *record, int i) const { return at(record, i); }
    const void *element(const void *record, int i) const { return atConst(record, i); }

    // Declaration modifiers, see numberField below.
    template <std::size_t N> constexpr fieldInfo named(const char *const (&codes)[N]) const
    {
        fieldInfo f = *this;
        f.names = codes;
        f.nameCount = int(N);
        return f;
    }
    template <std::size_t N> constexpr fieldInfo bits(const char *const (&bitNames)[N]) const
    {
        fieldInfo f = named(bitNames);
        f.bitSet = true;
        return f;
    }
    constexpr fieldInfo notCompared() const
    {
        fieldInfo f = *this;
        f.compared = false;
        return f;
    }
    constexpr fieldInfo copiesUpTo(int bytes) const
    {
        fieldInfo f = *this;
        f.copyLimit = bytes;
        return f;
    }
};

// The fields of one record class, in data file order, and what the
// records do through them.
class fieldList {
  public:
    template <std::size_t N>
    constexpr explicit fieldList(const fieldInfo (&fields)[N]) : first(fields), n(int(N))
    {
    }

    const fieldInfo *begin() const { return first; }
    const fieldInfo *end() const { return first + n; }
    int size() const { return n; }
    const fieldInfo &operator[](int i) const { return first[i]; }
    // The field of that name, or nullptr.
    const fieldInfo *find(const std::string &name) const;

    // Bytes of one record in the data file (and in the editors' records).
    int fileSize() const;

    // Puts every field to its default.
    void init(void *record) const;
    // Copies the stored fields; texts as strings up to their copy limit.
    void copy(void *target, const void *source) const;
    // Whether the records differ in a field of the set; texts compare as
    // strings, so the bytes after a terminator do not count.
    bool differ(const void *a, const void *b, fieldSet which) const;

    // The data file form: the stored fields one after another, numbers
    // little-endian, texts whole. read() checks no value; a stream that
    // ends inside a field replaces only the bytes it holds.
    void write(std::ostream &os, const void *record) const;
    void read(std::istream &is, void *record) const;

    // The same fields packed in the host's byte order, fileSize() bytes:
    // the data record that the editors' controls exchange.
    void pack(const void *record, unsigned char *bytes) const;
    void unpack(const unsigned char *bytes, void *record) const;

  private:
    const fieldInfo *first;
    int n;
};

// Whether two records of one class differ in a field of the set.
template <class Record> bool fieldsDiffer(const Record &a, const Record &b, fieldSet which)
{
    return Record::fields().differ(&a, &b, which);
}

// ---- Declaring a field list -------------------------------------------------
//
// One line a field, the member named by a pointer to it:
//
//     numberField<&systemData::base>("base", 0, 20),
//     numberField<&systemData::ricTOT>("ricTOT", 0, 3).named(ricTexts),
//     textField<&callData::cellLine1>("cellLine1", 8),
//     groupField<&systemData::channels>("channels", channelList),
//
// The kind, the count and whether it is an array follow from the member's
// type (std::uint16_t, std::int32_t, char[n], arrays of those, arrays of a
// group record).

namespace fieldDetail {

template <class Member> struct memberOf;
template <class Record, class Type> struct memberOf<Type Record::*> {
    using record = Record;
    using type = Type;
};

template <class T> constexpr fieldKind kindOf()
{
    using E = std::remove_all_extents_t<T>;
    if constexpr (std::is_same_v<E, std::uint16_t>)
        return fieldKind::u16;
    else if constexpr (std::is_same_v<E, std::int32_t>)
        return fieldKind::s32;
    else if constexpr (std::is_same_v<E, char>)
        return fieldKind::text;
    else
        return fieldKind::group;
}

template <auto Member> constexpr fieldKind memberKind()
{
    return kindOf<typename memberOf<decltype(Member)>::type>();
}

template <auto Member> void *at(void *record, int element)
{
    using M = memberOf<decltype(Member)>;
    auto &m = static_cast<typename M::record *>(record)->*Member;
    if constexpr (std::is_array_v<typename M::type>)
        return &m[element];
    else
        return &m;
}

template <auto Member> const void *atConst(const void *record, int element)
{
    using M = memberOf<decltype(Member)>;
    const auto &m = static_cast<const typename M::record *>(record)->*Member;
    if constexpr (std::is_array_v<typename M::type>)
        return &m[element];
    else
        return &m;
}

template <auto Member>
constexpr fieldInfo declare(const char *name, std::int32_t min, std::int32_t max,
                            std::int32_t initial)
{
    using T = typename memberOf<decltype(Member)>::type;
    constexpr fieldKind kind = kindOf<T>();
    constexpr int count = std::is_array_v<T> ? int(std::extent_v<T>) : 1;
    return fieldInfo{name, kind,    count,       std::is_array_v<T> && kind != fieldKind::text,
                     min,  max,     initial,     nullptr,
                     0,    false,   true,        true,
                     max,  nullptr, &at<Member>, &atConst<Member>};
}

}  // namespace fieldDetail

// A number or an array of numbers, editors' range min to max.
template <auto Member>
constexpr fieldInfo numberField(const char *name, std::int32_t min, std::int32_t max,
                                std::int32_t initial = 0)
{
    static_assert(fieldDetail::memberKind<Member>() == fieldKind::u16 ||
                      fieldDetail::memberKind<Member>() == fieldKind::s32,
                  "a number field is a std::uint16_t or std::int32_t, or an array of them");
    return fieldDetail::declare<Member>(name, min, max, initial);
}

// A text of up to longest characters; its default is an empty line (a
// NUL, then spaces) and a copy takes at most longest bytes.
template <auto Member> constexpr fieldInfo textField(const char *name, std::int32_t longest)
{
    static_assert(fieldDetail::memberKind<Member>() == fieldKind::text,
                  "a text field is a char array");
    return fieldDetail::declare<Member>(name, 0, longest, ' ');
}

// An array of records of the group's own list.
template <auto Member> constexpr fieldInfo groupField(const char *name, const fieldList &group)
{
    static_assert(fieldDetail::memberKind<Member>() == fieldKind::group,
                  "a group field is an array of records");
    fieldInfo f = fieldDetail::declare<Member>(name, 0, 0, 0);
    f.group = &group;
    return f;
}

// Reserved bytes: all zeros by default, neither stored, copied nor
// compared.
template <auto Member> constexpr fieldInfo reservedField(const char *name)
{
    fieldInfo f = fieldDetail::declare<Member>(name, 0, 0, 0);
    f.stored = false;
    f.compared = false;
    return f;
}

#endif
