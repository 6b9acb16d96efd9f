// The record text written to the radio, the parsing of its dumps, and the
// failures of both.

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "image/prg_maps.h"
#include "image/report.h"
#include "test_support.h"

namespace {

std::vector<std::string> linesOf(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream is(text);
    for (std::string line; std::getline(is, line);)
        lines.push_back(line);
    return lines;
}

// Builds the image of the default records, in the radio operations' order.
radio_map defaultRecordsImage()
{
    radio_map map;
    map.features = radio_features(featureData());
    for (int i = 0; i < SystemCount; ++i)
        map.system[i] = systemData();
    for (int i = 0; i < CallCount; ++i)
        map.system[i] = callData();
    return map;
}

// An image with varied bytes in every part.
radio_map sampleImage()
{
    radio_map map;
    featureData f;
    f.features = 3;
    f.dropOutDelay = 6;
    map.features = radio_features(f);
    for (int i = 0; i < SystemCount; ++i) {
        systemData s;
        s.base = 1 + i % 20;
        s.options = std::uint16_t(i % 2);
        for (int k = 0; k < 20; ++k)
            s.channels[k] = {(i * 37 + k * 11) % 761, std::uint16_t(k % 3 == 0)};
        s.preferredScan[i % 4] = i + 1;
        map.system[i] = s;
        callData c;
        c.systemNumber = i + 1;
        c.rxId = 250 - i;
        c.txId = i;
        c.options = std::uint16_t(i % 8);
        std::snprintf(c.cellLine1, sizeof c.cellLine1, "CALL %d", i);
        map.system[i] = c;
    }
    return map;
}

const std::uint8_t *bytesOf(const radio_map &map)
{
    return reinterpret_cast<const std::uint8_t *>(&map);
}

// Sets the checksum of a record line to match its other bytes.
void reseal(std::string &line)
{
    // The 20 bytes before the checksum stand as digit pairs at 1 to 40: count, address, type and
    // 16 data bytes. The checksum brings the sum of them all to 0 modulo 256: for 0x10 + 0x10 it
    // is 0xE0.
    unsigned sum = 0;
    for (std::size_t i = 1; i < 41; i += 2)
        sum += unsigned(std::strtoul(line.substr(i, 2).c_str(), nullptr, 16));
    char checksum[3];
    // The outer mask matters when the sum ends in 00: 0x100 would need three digits, and the mask
    // makes it 00.
    std::snprintf(checksum, sizeof checksum, "%02X", (0x100 - (sum & 0xFF)) & 0xFF);
    line.replace(41, 2, checksum);
}

// Replaces data byte `index` (0 to 15) of the record at `address` in a dump.
void setDumpByte(std::string &dump, unsigned address, int index, const char *hexDigits,
                 bool resealIt)
{
    char header[10];
    std::snprintf(header, sizeof header, ":10%04X00", address);
    std::size_t at = dump.find(header);
    // A failing ASSERT_NE leaves this function only, with the dump unchanged; the calling test
    // goes on and is marked as failed.
    ASSERT_NE(at, std::string::npos) << header;
    std::string line = dump.substr(at, 43);
    // Nine characters of header, then two for each data byte: byte 15 starts at 39. The last two
    // of the 43 characters are the checksum.
    line.replace(9 + 2 * index, 2, hexDigits);
    if (resealIt)
        reseal(line);
    dump.replace(at, 43, line);
}

class HexTransfer : public transferTest {};

TEST_F(HexTransfer, DefaultRecordsText)
{
    radio_map map = defaultRecordsImage();
    ASSERT_EQ(map.program(1), 0);
    const std::string &text = theLink().sent;
    // One segment record of 16 characters with its line feed, 204 data records of 44 and the end
    // record of 12: 16 + 8976 + 12 = 9004.
    EXPECT_EQ(text.size(), 9004u);
    std::vector<std::string> lines = linesOf(text);
    ASSERT_EQ(lines.size(), 206u);
    EXPECT_EQ(lines[0], ":020000022000DC");
    EXPECT_EQ(lines[1], ":1010000000000000000000000000000000000000E0");
    EXPECT_EQ(lines[2], ":1010100000000000000000000000000000000003CD");
    EXPECT_EQ(lines[3], ":1010200000000000000000000000000000FFFFFFC3");
    EXPECT_EQ(lines[4], ":1010300020202020202020202020202020202020B0");
    EXPECT_EQ(lines[200], ":101C70002020202020202020202020202020202064");
    EXPECT_EQ(lines[201], ":101C8000020400000000000000000000000000004E");
    // The 50 blocks of 64 bytes take 200 records, so the features start at 0x1C80. The last data
    // record ends with the image checksum, which brings the sum of the whole image to 0xFF modulo
    // 256. A default block sums to 768, which is 0 modulo 256, and the features to 2 + 4, so it is
    // 0xFF - 6 = 0xF9.
    EXPECT_EQ(lines[204], ":101CB000000000000000000000000000000000F92B");
    EXPECT_EQ(lines[205], ":00000001FF");
    for (const std::string &line : lines)
        EXPECT_EQ(line.find_first_of("abcdef"), std::string::npos) << line;

    // The radio is read back and compared.
    EXPECT_EQ(theLink().readCalls, 1);
    EXPECT_TRUE(reportedErrors().empty());
    EXPECT_EQ(fileText("write.hex"), text);
}

TEST_F(HexTransfer, NewImageChecksum)
{
    radio_map map;
    ASSERT_EQ(map.program(1), 0);
    std::vector<std::string> lines = linesOf(theLink().sent);
    ASSERT_EQ(lines.size(), 206u);
    // A new image has a 1 in the third feature byte, where the default records have 0. The sum is
    // one higher, so the checksum is one lower than F9.
    EXPECT_EQ(lines[204].substr(39, 2), "F8");
}

TEST_F(HexTransfer, WriteFileIsStandardIntelHex)
{
    radio_map map = sampleImage();
    ASSERT_EQ(map.program(2), 0);
    // objcopy reads the file by its own rules, which checks the records without the help of toBin.
    // Its binary output starts at the lowest address used, so there is no gap in front. The tool
    // has to be on the path, or the test fails.
    ASSERT_EQ(std::system("objcopy -I ihex -O binary write.hex out.bin"), 0);
    std::string image = fileText("out.bin");
    ASSERT_EQ(image.size(), 3264u);
    // radio_map holds 3263 bytes. The one byte more in the file is the image checksum, which has
    // no member in the map and is checked through the sum below.
    EXPECT_EQ(std::memcmp(image.data(), bytesOf(map), 3263), 0);
    unsigned sum = 0;
    for (char c : image)
        sum += std::uint8_t(c);
    EXPECT_EQ(sum & 0xFF, 0xFFu);
}

TEST_F(HexTransfer, FailedLinkIsReportedWithoutReadBack)
{
    theLink().writeResult = 3;
    radio_map map;
    EXPECT_EQ(map.program(1), 3);
    EXPECT_EQ(reportedErrors(), std::vector<std::string>{"Error of writeData()"});
    EXPECT_EQ(theLink().readCalls, 0);
}

TEST_F(HexTransfer, FailedReadBackIsReportedAfterItsCause)
{
    // The record checksum is corrected, so only the comparison can notice the changed byte.
    theLink().tamper = [](std::string &dump) { setDumpByte(dump, 0x1010, 15, "02", true); };
    radio_map map;
    EXPECT_EQ(map.program(1), 1);
    EXPECT_EQ(reportedErrors(),
              (std::vector<std::string>{"Data compare error.", "Error of load(,1)"}));
    theLink().tamper = nullptr;
    // With a failed link there is no cause to report first: the one message is that of program(),
    // which passes the value 4 on.
    theLink().readResult = 4;
    reportedErrors().clear();
    EXPECT_EQ(map.program(1), 4);
    EXPECT_EQ(reportedErrors(), std::vector<std::string>{"Error of load(,1)"});
}

// A change of the dump of sampleImage() and what reading it must give.
struct dumpCase {
    const char *what;
    std::function<void(std::string &)> edit;
    // Nonzero compares the dump with the image, 0 stores it in the image.
    int compare;
    int result;
    std::vector<std::string> errors;
    int keyWaits;
};

class DumpParsing : public transferTest {
  protected:
    void SetUp() override
    {
        transferTest::SetUp();
        source = sampleImage();
        ASSERT_EQ(source.program(1), 0);  // leaves the dump in the fake radio
        // The dump has no segment record: record n starts at 44 * n and has 43 characters and a
        // line feed. The edits below count on that; record 200 is the first of the features, 203
        // the last.
        cleanDump = theLink().dump;
        reportedErrors().clear();
    }
    radio_map source;
    std::string cleanDump;
};

TEST_F(DumpParsing, TableOfDumps)
{
    const std::string tooLong(100, 'X');
    // The order of the checks decides the message. A wrong address is the only error here that
    // waits for a key. When comparing, a wrong byte is reported before the checksum of its line,
    // so the same edit gives a compare error there and a checksum error in reading. A dump that
    // ends too early or has a line above 131 characters gives 1 without a message: 43 + 88 = 131
    // passes, 43 + 89 = 132 does not.
    const dumpCase cases[] = {
        {"unchanged, reading", [](std::string &) {}, 0, 0, {}, 0},
        {"lower case",
         [](std::string &d) {
             for (char &c : d)
                 c = char(std::tolower(c));
         },
         1,
         0,
         {},
         0},
        {"carriage returns",
         [](std::string &d) {
             std::string crlf;
             for (char c : d)
                 crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
             d = crlf;
         },
         1,
         0,
         {},
         0},
        {"last line without line feed",
         [](std::string &d) { d.erase(d.find(":00000001FF") - 1); },
         1,
         0,
         {},
         0},
        {"text after the last record ignored",
         [](std::string &d) { d += std::string(15000, 'Z'); },
         1,
         0,
         {},
         0},
        {"blank first line",
         [](std::string &d) { d.insert(0, "\n"); },
         0,
         1,
         {"Invalid address returned."},
         1},
        {"segment record left in",
         [](std::string &d) { d.insert(0, ":020000022000DC\n"); },
         0,
         1,
         {"Invalid address returned."},
         1},
        {"records out of order",
         [](std::string &d) { d.erase(44 * 7, 44); },
         1,
         1,
         {"Invalid address returned."},
         1},
        {"NUL inside the header",
         [](std::string &d) { d[44 * 3 + 5] = '\0'; },
         0,
         1,
         {"Invalid address returned."},
         1},
        {"ends before the features", [](std::string &d) { d.erase(44 * 200); }, 0, 1, {}, 0},
        {"ends before the last feature record",
         [](std::string &d) { d.erase(44 * 203); },
         1,
         1,
         {},
         0},
        {"empty", [](std::string &d) { d.clear(); }, 0, 1, {}, 0},
        {"line of 131 characters",
         [&](std::string &d) { d.insert(43, std::string(88, ' ')); },
         1,
         0,
         {},
         0},
        {"line of 132 characters",
         [&](std::string &d) { d.insert(43, std::string(89, ' ')); },
         1,
         1,
         {},
         0},
        {"line far too long",
         [&](std::string &d) { d.insert(44 * 10 + 43, tooLong); },
         0,
         1,
         {},
         0},
        {"short line",
         [](std::string &d) { d.replace(44 * 5, 43, ":10105000FF"); },
         0,
         1,
         {"Checksum error."},
         0},
        {"wrong checksum, reading",
         [](std::string &d) { d[41] = d[41] == '0' ? '1' : '0'; },
         0,
         1,
         {"Checksum error."},
         0},
        {"wrong byte, same checksum, reading",
         [](std::string &d) { setDumpByte(d, 0x1C40, 0, "77", false); },
         0,
         1,
         {"Checksum error."},
         0},
        {"wrong byte, same checksum, comparing",
         [](std::string &d) { setDumpByte(d, 0x1C40, 0, "77", false); },
         1,
         1,
         {"Data compare error."},
         0},
        {"wrong byte, good checksum, comparing",
         [](std::string &d) { setDumpByte(d, 0x1CA0, 15, "01", true); },
         1,
         1,
         {"Data compare error."},
         0},
        {"test mode byte with more bits, comparing",
         [](std::string &d) { setDumpByte(d, 0x1C80, 3, "FF", true); },
         1,
         0,
         {},
         0},
        {"other image checksum, comparing",
         [](std::string &d) { setDumpByte(d, 0x1CB0, 15, "00", true); },
         1,
         0,
         {},
         0},
        {"sign in a byte",
         [](std::string &d) { setDumpByte(d, 0x1000, 0, "-1", true); },
         0,
         0,
         {},
         0},
        {"binary noise",
         [](std::string &d) {
             d.clear();
             for (int i = 1; i <= 30000; ++i)
                 d += i % 40 == 0 ? '\n' : char((i * 7919) >> 3);
         },
         0,
         1,
         {"Invalid address returned."},
         1},
    };
    for (const dumpCase &c : cases) {
        SCOPED_TRACE(c.what);
        reportedErrors().clear();
        screen = capturingConsole();
        theLink().dump = cleanDump;
        c.edit(theLink().dump);
        // Comparing needs the image the dump was made from. Reading starts from a new one.
        radio_map target = c.compare ? source : radio_map();
        EXPECT_EQ(target.load(1, c.compare), c.result);
        EXPECT_EQ(reportedErrors(), c.errors);
        EXPECT_EQ(screen.keyWaits, c.keyWaits);
        // The cursor position is the same for all cases, whether the dump was good or not.
        EXPECT_EQ(screen.lastCol, 1);
        EXPECT_EQ(screen.lastRow, 3);
    }
}

TEST_F(DumpParsing, ReadingOverwritesTheImage)
{
    // Only bit 0 of this byte is stored: FF becomes 1, which is also what source has, so the whole
    // images match.
    theLink().tamper = [](std::string &d) { setDumpByte(d, 0x1C80, 3, "FF", true); };
    radio_map target;
    ASSERT_EQ(target.load(1, 0), 0);
    EXPECT_EQ(std::memcmp(bytesOf(target), bytesOf(source), 3263), 0);
    EXPECT_EQ(target.features.P03.value, 1);  // only the test mode bit is kept
}

TEST_F(DumpParsing, SignedByteIsCutToEightBits)
{
    // strtoul reads -1 as the largest number, so reseal counts it as FF. The parser arrives at the
    // same byte, and the record checksum fits.
    theLink().tamper = [](std::string &d) { setDumpByte(d, 0x1000, 0, "-1", true); };
    radio_map target;
    ASSERT_EQ(target.load(1, 0), 0);
    EXPECT_EQ(target.system[0].ch_data_a[0], 0xFF);
}

TEST_F(DumpParsing, AddressErrorShowsBothLines)
{
    // Without its first record the dump starts at 0x1010. The received line is shown above the
    // start of the one expected, :10100000.
    theLink().dump = cleanDump.substr(44);
    radio_map target;
    EXPECT_EQ(target.load(1, 0), 1);
    EXPECT_EQ(screen.text, cleanDump.substr(44, 43) + "\n:10100000\nPress any key to continue.\n");
}

TEST_F(DumpParsing, BlankFirstLineStillAsksForTheKey)
{
    // Whatever the lines show, the key wait comes after the prompt.
    struct promptConsole : capturingConsole {
        std::string shownAtWait;
        void waitKey() override
        {
            shownAtWait = text;
            capturingConsole::waitKey();
        }
    } console;
    platform::setConsole(&console);
    theLink().dump = "\n" + cleanDump;
    radio_map target;
    EXPECT_EQ(target.load(1, 0), 1);
    // console is local to this test, so the screen has to be set again before it goes out of
    // scope. EXPECT instead of ASSERT above keeps the test from returning before this line.
    platform::setConsole(&screen);
    EXPECT_EQ(console.keyWaits, 1);
    EXPECT_EQ(console.shownAtWait, "\n:10100000\nPress any key to continue.\n");
}

TEST_F(DumpParsing, LowerCaseLineIsShownInUpperCase)
{
    theLink().dump = ":10abcd00\r\n";
    radio_map target;
    EXPECT_EQ(target.load(1, 1), 1);
    // The line is shown without its carriage return. The address error also comes when comparing,
    // not only when reading.
    EXPECT_EQ(screen.text, ":10ABCD00\n:10100000\nPress any key to continue.\n");
}

TEST_F(DumpParsing, ReadFileIsTheDumpAsReceived)
{
    // The file gets the raw characters, control bytes included, even though the parser rejects the
    // first line.
    theLink().dump = "\r\n\x01" + cleanDump;
    radio_map target;
    EXPECT_EQ(target.load(1, 0), 1);
    EXPECT_EQ(fileText("read.hex"), theLink().dump);
}

TEST_F(DumpParsing, DumpIsLimitedToItsBuffer)
{
    // The clean dump ends well before 20000 characters, so the cut takes away only text after the
    // last record and reading still succeeds.
    theLink().dump = cleanDump + std::string(30000, 'Z');
    radio_map target;
    EXPECT_EQ(target.load(1, 0), 0);
    EXPECT_EQ(fileText("read.hex"), theLink().dump.substr(0, 20000));
}

TEST_F(DumpParsing, FailedLinkGivesItsValueSilently)
{
    theLink().readResult = 2;
    // SetUp has read the radio once already. A read.hex from then has to go, or the check below
    // would find the old dump.
    std::remove("read.hex");
    radio_map target;
    EXPECT_EQ(target.verify(1), 2);
    EXPECT_TRUE(reportedErrors().empty());
    EXPECT_EQ(fileText("read.hex"), "");
}

TEST_F(DumpParsing, VerifyCompares)
{
    radio_map other = source;
    other.system[49].rx_id ^= 1;
    EXPECT_EQ(other.verify(1), 1);
    EXPECT_EQ(reportedErrors(), std::vector<std::string>{"Data compare error."});
    EXPECT_EQ(source.verify(1), 0);
}

// The reporter is a plain function with no place of its own for its findings, so the list is
// static. It outlives a test and has to be cleared before use.
std::vector<std::string> &differences()
{
    static std::vector<std::string> found;
    return found;
}

void recordDifference(unsigned address, unsigned radioByte, unsigned imageByte)
{
    char text[32];
    std::snprintf(text, sizeof text, "%04X %02X %02X", address, radioByte, imageByte);
    differences().emplace_back(text);
}

TEST_F(DumpParsing, CompareTellsWhereTheFirstDifferenceLies)
{
    differences().clear();
    setDifferenceReporter(recordDifference);
    radio_map other = source;
    // Block 49 starts at 0x1000 + 49 * 64 = 0x1C40, and rx_id is its byte 47, 0x2F. The comparison
    // stops at the first difference, so the one at 0x1CBE, the last byte ahead of the image
    // checksum, is not reported.
    other.system[49].rx_id ^= 1;          // radio offset 0x1C6F
    other.features.P09_to_3f[54] = 0x77;  // 0x1CBE, found later
    const unsigned radioByte = source.system[49].rx_id;
    EXPECT_EQ(other.verify(1), 1);
    char expected[32];
    std::snprintf(expected, sizeof expected, "1C6F %02X %02X", radioByte, radioByte ^ 1);
    EXPECT_EQ(differences(), std::vector<std::string>{expected});

    // Only a byte that counts is a difference: not the test mode byte's
    // other bits, not the image checksum; reading compares nothing.
    differences().clear();
    theLink().tamper = [](std::string &d) {
        setDumpByte(d, 0x1C80, 3, "FF", true);
        setDumpByte(d, 0x1CB0, 15, "00", true);
    };
    EXPECT_EQ(source.verify(1), 0);
    radio_map target;
    EXPECT_EQ(target.load(1, 0), 0);
    EXPECT_TRUE(differences().empty());
}

TEST_F(HexTransfer, ParserRejectsAFailedStream)
{
    std::istringstream is(":1010000000000000000000000000000000000000E0\n");
    // The text itself is good; the state of the stream alone has to lead to the error.
    is.setstate(std::ios_base::failbit);
    char bytes[16] = {};
    EXPECT_EQ(toBin(bytes, 0x1000, 0x1010, is, 0), 1);
    EXPECT_EQ(reportedErrors(), std::vector<std::string>{"Stream error"});
}

TEST_F(HexTransfer, ParserStoresOnlyTheRequestedRange)
{
    std::istringstream is(":101CB0000102030405060708090A0B0C0D0E0F109C\n");
    char bytes[16];
    std::memset(bytes, 0x55, sizeof bytes);
    // The end address is not included: 0x1CB0 to 0x1CBF stores 15 bytes. The sixteenth still
    // counts in the checksum of the line, 9C.
    EXPECT_EQ(toBin(bytes, 0x1CB0, 0x1CBF, is, 0), 0);
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(bytes[i], i + 1);
    EXPECT_EQ(bytes[15], 0x55);  // the image checksum takes no place
}

TEST(Display, DefaultFeatures)
{
    radio_map map;
    std::ostringstream os;
    map.display(os);
    auto zeros = [](int count) {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += "00 ";
        return text;
    };
    // 0xcbf is 3263, the image without its checksum. The features are 0x3f = 63 bytes, so the last
    // row has 15 entries.
    EXPECT_EQ(os.str(), "sizeof( radio_map ) = 0xcbf\n"
                        "\n"
                        "Radio Features = 3f\n"
                        "       00 01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f \n"
                        "0000:  02 04 01 " +
                            zeros(13) +
                            "\n"
                            "0010:  " +
                            zeros(16) +
                            "\n"
                            "0020:  " +
                            zeros(16) +
                            "\n"
                            "0030:  " +
                            zeros(15) + "\n");
    os.str("");
    // display leaves the stream in hexadecimal with 0 as fill character, which changes later
    // output through it: 255 gives ff, and 1 in three places gives 001.
    os << 255 << ' ' << std::setw(3) << 1;
    EXPECT_EQ(os.str(), "ff 001");
}

}  // namespace
