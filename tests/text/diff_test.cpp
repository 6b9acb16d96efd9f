// The field-by-field difference of two data sets.

#include "tests/text/sets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using lines = std::vector<std::string>;

TEST(Diff, IdenticalSetsHaveNoDifferences)
{
    EXPECT_EQ(differences(dataSet(), dataSet()), lines());
    EXPECT_EQ(differences(sampleSet(), sampleSet()), lines());
    EXPECT_EQ(differences(wildSet(4), wildSet(4)), lines());
}

TEST(Diff, OneLineAFieldInRecordOrder)
{
    dataSet a = sampleSet();
    dataSet b = sampleSet();
    b.calls[1].txId = 9;
    b.systems[2].area = 0;
    b.systems[2].channels[19].fccId = 760;
    b.systems[2].inhibit[1] = 30;
    b.systems[0].base = 1;
    b.features.features = 6;
    typeText(b.calls[0].cellLine1, "FIRE 1");
    EXPECT_EQ(differences(a, b), (lines{
                                     "features features: 5 -> 6",
                                     "system 1 base: 0 -> 1",
                                     "system 3 area: 1 -> 0",
                                     "system 3 channels[20].fccId: 0 -> 760",
                                     "system 3 inhibit[2]: 20 -> 30",
                                     "call 1 cellLine1: \"FIRE\" -> \"FIRE 1\"",
                                     "call 2 txId: 0 -> 9",
                                 }));
    // The scan list counts here, though the records' comparison leaves it
    // out.
    b = a;
    b.systems[2].preferredScan[3] = 50;
    EXPECT_TRUE(a.systems[2] == b.systems[2]);
    EXPECT_EQ(differences(a, b), lines{"system 3 preferredScan[4]: 0 -> 50"});
}

// Files that differ only after a name's terminator: a line naming the
// record and the field, with the bytes after the terminator on each side.
TEST(Diff, BytesAfterATerminatorCount)
{
    dataSet a = sampleSet();
    dataSet b = sampleSet();
    b.calls[0].cellLine1[6] = 'X';
    b.features.comments[79] = ' ';
    EXPECT_EQ(differences(a, b), (lines{"features commentsTail: " +
                                            [] {
                                                std::string hex;
                                                for (int i = 14; i < 79; ++i)
                                                    hex += "20";
                                                return hex + "00 -> " + hex + "20";
                                            }(),
                                        "call 1 cellLine1Tail: 20202000 -> 20582000"}));
    EXPECT_EQ(differences(b, b), lines());
}

}  // namespace
