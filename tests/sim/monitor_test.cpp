// The emulator's monitor on its own: echo, download, dump, the "*SET"
// dialogue and each fault it can play.

#include <gtest/gtest.h>

#include <cstring>

#include "image/prg_maps.h"
#include "sim/monitor.h"

namespace {

class MonitorTest : public ::testing::Test {
  protected:
    std::string feed(sim::Monitor &m, const std::string &bytes)
    {
        std::string out;
        for (unsigned char c : bytes)
            m.receive(c, out);
        return out;
    }
    std::string feed(const std::string &bytes) { return feed(monitor, bytes); }

    std::vector<uint8_t> mem = sim::defaultMemory();
    sim::Faults faults;
    sim::Monitor monitor{mem, faults};
};

const char DumpRange[] = "21000,21CBF,10\r\n";

std::vector<std::string> lines(const std::string &text)
{
    std::vector<std::string> result;
    size_t from = 0, to;
    while ((to = text.find("\r\n", from)) != std::string::npos) {
        result.push_back(text.substr(from, to - from));
        from = to + 2;
    }
    return result;
}

TEST_F(MonitorTest, DefaultMemoryIsANewImageWithItsChecksum)
{
    radio_map fresh;
    ASSERT_EQ(mem.size(), sizeof fresh + 1);
    EXPECT_EQ(
        std::memcmp(mem.data(), reinterpret_cast<const unsigned char *>(&fresh), sizeof fresh), 0);
    EXPECT_EQ(mem.back(), 0xF8);
}

TEST_F(MonitorTest, EchoesWakeUpLinesAndUnknownCommands)
{
    const std::string text = "\r\n@ASCII\r\n*RST\r\nhello\r\n";
    EXPECT_EQ(feed(text), text);
}

TEST_F(MonitorTest, DumpSendsTheSegmentRecordThenOneRecordPerSixteenBytes)
{
    std::string out = feed(std::string("*DMP\r\n") + DumpRange);
    std::vector<std::string> got = lines(out);
    ASSERT_EQ(got.size(), 2u + 1 + 204 + 1);
    EXPECT_EQ(got[0], "*DMP");
    EXPECT_EQ(got[1], "21000,21CBF,10");
    EXPECT_EQ(got[2], ":020000022000DC");
    EXPECT_EQ(got[3], ":1010000000000000000000000000000000000000E0");
    EXPECT_EQ(got[4], ":1010100000000000000000000000000000000003CD");
    EXPECT_EQ(got[2 + 204], ":101CB000000000000000000000000000000000F82C");
    EXPECT_EQ(got.back(), ":00000001FF");
}

TEST_F(MonitorTest, DownloadStoresRecordsAndRefusesABadChecksum)
{
    feed("*HEX\r\n:020000022000DC\r\n");
    feed(":10100000" + std::string(30, '1') + "AB" + "00\r\n");  // checksum wrong
    EXPECT_EQ(mem[0], 0x00);
    std::vector<std::string> events;
    monitor.onEvent = [&](const std::string &e) { events.push_back(e); };
    const uint8_t data[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    feed(sim::hexRecord(0, 0x1010, data, 16) + "\r\n:00000001FF\r\n");
    EXPECT_EQ(mem[16], 1);
    EXPECT_EQ(mem[31], 16);
    EXPECT_TRUE(monitor.memoryChanged);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), "END");
    // After the end record, records are no longer stored.
    feed(sim::hexRecord(0, 0x1000, data, 16) + "\r\n");
    EXPECT_EQ(mem[0], 0x00);
}

TEST(MonitorSilent, TakesNothingInAsWithNoRadioAttached)
{
    std::vector<uint8_t> mem = sim::defaultMemory();
    const std::vector<uint8_t> before = mem;
    sim::Faults faults;
    faults.silent = true;
    sim::Monitor monitor(mem, faults);
    std::vector<std::string> events;
    monitor.onEvent = [&](const std::string &e) { events.push_back(e); };
    const uint8_t data[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    std::string out;
    for (unsigned char c : "*HEX\r\n:020000022000DC\r\n" + sim::hexRecord(0, 0x1000, data, 16) +
                               "\r\n:00000001FF\r\n*SET\r\n1C83\r\n01\r\n.\r\n")
        monitor.receive(c, out);
    EXPECT_EQ(out, "");
    EXPECT_EQ(mem, before);
    EXPECT_FALSE(monitor.memoryChanged);
    // The lines are still logged as heard on the wire.
    EXPECT_EQ(events,
              (std::vector<std::string>{"RX *HEX", "RX :020000022000DC",
                                        "RX " + sim::hexRecord(0, 0x1000, data, 16),
                                        "RX :00000001FF", "RX *SET", "RX 1C83", "RX 01", "RX ."}));
}

TEST_F(MonitorTest, SetDialogueAsksForAnAddressAndValuesAndReportsEachStore)
{
    std::vector<std::string> events;
    monitor.onEvent = [&](const std::string &e) {
        if (e.compare(0, 3, "SET") == 0)
            events.push_back(e);
    };
    EXPECT_EQ(feed("*SET\r\n"), "*SET\r\nADRS = ");
    EXPECT_EQ(feed("2007\r\n"), "2007\r\n-> ");
    EXPECT_EQ(feed("FF\r\n"), "FF\r\n-> ");
    EXPECT_EQ(feed("1C\r\n"), "1C\r\n-> ");
    EXPECT_EQ(feed(".\r\n"), ".\r\n");
    EXPECT_EQ(events, (std::vector<std::string>{"SET 2007 FF", "SET 2008 1C"}));
    feed("*SET\r\n1C83\r\n01\r\n.\r\n");
    EXPECT_EQ(mem[0xC83], 0x01);
}

struct FaultCase {
    const char *name;
    void (*set)(sim::Faults &);
    void (*check)(const std::vector<std::string> &dumpLines, const std::string &raw);
};

// Test names show the case name instead of its bytes.
void PrintTo(const FaultCase &c, std::ostream *os) { *os << c.name; }

class MonitorFaults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(MonitorFaults, ChangeTheDumpAsAsked)
{
    std::vector<uint8_t> mem = sim::defaultMemory();
    sim::Faults faults;
    GetParam().set(faults);
    sim::Monitor monitor(mem, faults);
    std::string out;
    for (unsigned char c : std::string("*DMP\r\n") + DumpRange)
        monitor.receive(c, out);
    GetParam().check(lines(out), out);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, MonitorFaults,
    ::testing::Values(FaultCase{"Silent", [](sim::Faults &f) { f.silent = true; },
                                [](const std::vector<std::string> &, const std::string &raw) {
                                    EXPECT_EQ(raw, "");
                                }},
                      FaultCase{"LowerCase", [](sim::Faults &f) { f.lowerCase = true; },
                                [](const std::vector<std::string> &l, const std::string &) {
                                    EXPECT_EQ(l[2], ":020000022000DC");
                                    EXPECT_EQ(l[4], ":1010100000000000000000000000000000000003cd");
                                    EXPECT_EQ(l.back(), ":00000001ff");
                                }},
                      FaultCase{"NoiseBeforeTheDump", [](sim::Faults &f) { f.noiseDump = true; },
                                [](const std::vector<std::string> &, const std::string &raw) {
                                    size_t at = raw.find(":020000022000DC\r\n");
                                    ASSERT_NE(at, std::string::npos);
                                    EXPECT_EQ(raw.substr(at - 5, 5), ":0200");
                                }},
                      FaultCase{"BadChecksum", [](sim::Faults &f) { f.badChecksumAt = 0x1010; },
                                [](const std::vector<std::string> &l, const std::string &) {
                                    EXPECT_EQ(l[4], ":1010100000000000000000000000000000000003CE");
                                    EXPECT_EQ(l[5], ":1010200000000000000000000000000000FFFFFFC3");
                                }},
                      FaultCase{"BadData", [](sim::Faults &f) { f.badDataAt = 0x1020; },
                                [](const std::vector<std::string> &l, const std::string &) {
                                    EXPECT_EQ(l[5], ":1010200001000000000000000000000000FFFFFFC3");
                                }},
                      FaultCase{"CutShort", [](sim::Faults &f) { f.cutAfter = 3; },
                                [](const std::vector<std::string> &l, const std::string &) {
                                    ASSERT_EQ(l.size(), 2u + 1 + 3);
                                    EXPECT_EQ(l.back().substr(0, 7), ":101020");
                                }}),
    [](const auto &test) { return std::string(test.param.name); });

TEST(MonitorPrompts, NoiseWithAFalseStartComesBeforeEachPrompt)
{
    std::vector<uint8_t> mem = sim::defaultMemory();
    sim::Faults faults;
    faults.noisePrompts = true;
    sim::Monitor monitor(mem, faults);
    std::string out;
    for (unsigned char c : std::string("*SET\r\n2007\r\n"))
        monitor.receive(c, out);
    EXPECT_EQ(out, "*SET\r\n#\x01"
                   "AADRS = 2007\r\n#\x01"
                   "A-> ");
}

}  // namespace
