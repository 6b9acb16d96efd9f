// Defaults, copies and comparisons of the programming records.

#include <cstring>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "records/prg_data.h"

namespace {

// An empty name or comment line: NUL, then spaces to the end of the array.
template <std::size_t N> void expectEmptyLine(const char (&line)[N])
{
    // The array is taken by reference so that N is its real size and the check reaches the last
    // byte; a pointer would lose it.
    EXPECT_EQ(line[0], '\0');
    for (std::size_t i = 1; i < N; ++i)
        EXPECT_EQ(line[i], ' ') << "byte " << i;
}

TEST(RecordDefaults, FeatureRecord)
{
    featureData f;
    expectEmptyLine(f.comments);
    EXPECT_EQ(f.dropOutDelay, 2);
    EXPECT_EQ(f.features, 4);
    EXPECT_EQ(f.asqs, 4);
    // Compared as four raw bytes, since a string comparison would stop at the first NUL.
    EXPECT_EQ(std::memcmp(f.OperatorLockInfo, "\0\0\0\0", 4), 0);
}

TEST(RecordDefaults, SystemRecordIsNotInUse)
{
    systemData s;
    // Changes the last channel and the last scan entry, so an init() that stopped short of the end
    // of an array would leave them behind.
    s.base = 7;
    s.channels[19].fccId = 760;
    s.preferredScan[3] = 9;
    s.init();
    EXPECT_EQ(s.area, 0);
    EXPECT_EQ(s.base, 0);
    EXPECT_EQ(s.options, 0);
    for (const systemData::channel &c : s.channels) {
        EXPECT_EQ(c.fccId, 0);
        EXPECT_EQ(c.ricFlag, 0);
    }
    EXPECT_EQ(s.inhibit[0], 0);
    EXPECT_EQ(s.inhibit[1], 0);
    EXPECT_EQ(s.ricTOT, 0);
    // The one default of a system that is not zero; the printed report gives this code as 3
    // minutes.
    EXPECT_EQ(s.dispatchTOT, 3);
    for (std::int32_t entry : s.preferredScan)
        EXPECT_EQ(entry, 0);
}

TEST(RecordDefaults, CallRecordIsNotInUse)
{
    callData c;
    expectEmptyLine(c.cellLine1);
    expectEmptyLine(c.cellLine2);
    EXPECT_EQ(c.systemType, 0);
    EXPECT_EQ(c.systemNumber, 0);
    EXPECT_EQ(c.txId, 0);
    EXPECT_EQ(c.rxId, 0);
    EXPECT_EQ(c.options, 0);
}

TEST(RecordCopy, CallNameOfNineCharactersIsCutToEight)
{
    callData source;
    // Nine characters fill the array completely. The copy must keep the last byte for a terminator
    // and so loses the "I".
    std::memcpy(source.cellLine1, "ABCDEFGHI", 9);  // no terminator at all
    std::memcpy(source.cellLine2, "AB\0XXXXXX", 9);
    source.systemNumber = 3;
    callData target;
    target = source;
    EXPECT_STREQ(target.cellLine1, "ABCDEFGH");
    EXPECT_STREQ(target.cellLine2, "AB");
    // The bytes after the terminator become NUL, not the source's bytes.
    for (int i = 2; i < 9; ++i)
        EXPECT_EQ(target.cellLine2[i], '\0');
    EXPECT_EQ(target.systemNumber, 3);
    // The copy constructor has to cut the name just as the assignment did. The comparison is with
    // target, as source itself still holds nine characters.
    EXPECT_EQ(callData(source), target);
}

TEST(RecordCopy, FeatureCopyLeavesOperatorLockInfo)
{
    featureData source;
    std::strcpy(source.comments, "Fleet 7");
    source.dropOutDelay = 5;
    source.features = 3;
    source.asqs = 11;
    // Differs from the target's four zero bytes, so a copy that took this field along would be
    // noticed below.
    std::memcpy(source.OperatorLockInfo, "LOCK", 4);
    featureData target;
    target = source;
    EXPECT_STREQ(target.comments, "Fleet 7");
    // "Fleet 7" has seven characters and its terminator at byte 7. Byte 8 is a space in source and
    // target alike before the copy, so the NUL can only come from the copy filling the rest.
    EXPECT_EQ(target.comments[8], '\0');  // was a space in the default line
    EXPECT_EQ(target.dropOutDelay, 5);
    EXPECT_EQ(target.features, 3);
    EXPECT_EQ(target.asqs, 11);
    EXPECT_EQ(std::memcmp(target.OperatorLockInfo, "\0\0\0\0", 4), 0);
}

TEST(RecordCopy, SelfAssignmentKeepsTheText)
{
    featureData f;
    std::strcpy(f.comments, "Keep me");
    callData c;
    std::strcpy(c.cellLine1, "SELF");
    // Source and target are the same object here. An assignment that cleared its text before
    // reading the other side would wipe what it is about to copy.
    featureData &sameF = f;
    callData &sameC = c;
    f = sameF;
    c = sameC;
    EXPECT_STREQ(f.comments, "Keep me");
    EXPECT_STREQ(c.cellLine1, "SELF");
}

TEST(RecordCopy, SystemCopyTakesEveryField)
{
    systemData source;
    source.area = 1;
    source.base = 4;
    source.options = 1;
    // The last channel, the second inhibit value and the last scan entry are set because a copy
    // that ends too early would miss just those.
    source.channels[19] = {760, 1};
    source.inhibit[1] = 20;
    source.ricTOT = 2;
    source.dispatchTOT = 1;
    source.preferredScan[3] = 50;
    systemData target(source);
    EXPECT_EQ(target, source);
    // Equality says nothing about the scan list, so it needs a check of its own.
    EXPECT_EQ(target.preferredScan[3], 50);  // copied although not compared
    EXPECT_EQ(target.channels[19].ricFlag, 1);
}

// Each change must make two otherwise equal records differ.
template <class Record> struct fieldChange {
    // The name appears only in failure messages. The last member is false for changes the
    // comparison must overlook, such as bytes after a terminator.
    const char *field;
    std::function<void(Record &)> change;
    bool differs;
};

// Applies each change to one of two default records and checks both
// comparison operators.
template <class Record, std::size_t N> void expectChanges(const fieldChange<Record> (&cases)[N])
{
    for (const auto &c : cases) {
        // Fresh defaults for each case keep one change from hiding or adding to the next.
        Record a, b;
        c.change(b);
        // Both operators are called, as one that disagreed with the other would pass if only one
        // were checked.
        EXPECT_EQ(a != b, c.differs) << c.field;
        EXPECT_EQ(a == b, !c.differs) << c.field;
    }
}

TEST(RecordCompare, FeatureFields)
{
    // The default comment is empty with its NUL at byte 0: changing that byte changes the text,
    // while byte 5 lies beyond it.
    const fieldChange<featureData> cases[] = {
        {"comments", [](featureData &f) { f.comments[0] = 'X'; }, true},
        {"comments after terminator", [](featureData &f) { f.comments[5] = 'X'; }, false},
        {"dropOutDelay", [](featureData &f) { f.dropOutDelay = 7; }, true},
        {"features", [](featureData &f) { f.features = 0; }, true},
        {"asqs", [](featureData &f) { f.asqs = 0; }, true},
        {"OperatorLockInfo", [](featureData &f) { f.OperatorLockInfo[2] = 1; }, false},
    };
    expectChanges(cases);
}

TEST(RecordCompare, SystemFields)
{
    // The channels are tried at their first and last element, which covers both ends of the loop
    // that compares them.
    const fieldChange<systemData> cases[] = {
        {"area", [](systemData &s) { s.area = 1; }, true},
        {"base", [](systemData &s) { s.base = 1; }, true},
        {"options", [](systemData &s) { s.options = 1; }, true},
        {"first fccId", [](systemData &s) { s.channels[0].fccId = 1; }, true},
        {"last ricFlag", [](systemData &s) { s.channels[19].ricFlag = 1; }, true},
        {"inhibit[0]", [](systemData &s) { s.inhibit[0] = 1; }, true},
        {"inhibit[1]", [](systemData &s) { s.inhibit[1] = 1; }, true},
        {"ricTOT", [](systemData &s) { s.ricTOT = 3; }, true},
        {"dispatchTOT", [](systemData &s) { s.dispatchTOT = 0; }, true},
        {"preferredScan", [](systemData &s) { s.preferredScan[2] = 9; }, false},
    };
    expectChanges(cases);
}

TEST(RecordCompare, CallFields)
{
    // cellLine2[4] lies after the NUL of an empty name and must not count, unlike the new text
    // that std::strcpy puts at the start.
    const fieldChange<callData> cases[] = {
        {"cellLine1", [](callData &c) { std::strcpy(c.cellLine1, "A"); }, true},
        {"cellLine2", [](callData &c) { std::strcpy(c.cellLine2, "B"); }, true},
        {"cellLine2 after terminator", [](callData &c) { c.cellLine2[4] = 'Z'; }, false},
        {"systemType", [](callData &c) { c.systemType = 1; }, true},
        {"systemNumber", [](callData &c) { c.systemNumber = 1; }, true},
        {"txId", [](callData &c) { c.txId = 1; }, true},
        {"rxId", [](callData &c) { c.rxId = 1; }, true},
        {"options", [](callData &c) { c.options = 4; }, true},
    };
    expectChanges(cases);
}

}  // namespace
