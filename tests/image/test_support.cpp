/*
 * Keeps one fake link and one error list as function-local statics, which outlive the single test.
 * SetUp therefore resets both, and installs them with the fixture's console before the test body
 * runs. TearDown uninstalls them, so that no pointer to the fixture's screen remains. What
 * writeData stores in dump is what a later readData sends, after tamper has altered its copy.
 */
#include "test_support.h"

#include <fstream>
#include <iterator>
#include <ostream>
#include <sstream>

#include "image/report.h"

fakeLink &theLink()
{
    static fakeLink link;
    return link;
}

std::vector<std::string> &reportedErrors()
{
    static std::vector<std::string> errors;
    return errors;
}

int fakeLink::writeData(std::istream &is, int)
{
    ++writeCalls;
    sent.assign(std::istreambuf_iterator<char>(is), std::istreambuf_iterator<char>());
    // Drops the first line. Text without a newline is kept whole, since npos + 1 wraps to 0.
    if (writeResult == 0)
        dump = sent.substr(sent.find('\n') + 1);
    return writeResult;
}

int fakeLink::readData(std::ostream &os, int)
{
    ++readCalls;
    if (readResult != 0)
        return readResult;
    std::string text = dump;
    if (tamper)
        tamper(text);
    os << text;
    return 0;
}

namespace {
void recordError(const char *text) { reportedErrors().emplace_back(text); }
}  // namespace

void transferTest::SetUp()
{
    theLink() = fakeLink();
    setTransferLink(&theLink());
    reportedErrors().clear();
    setErrorReporter(recordError);
    platform::setConsole(&screen);
    ASSERT_TRUE(scratch.ok() && inScratch.ok());
}

void transferTest::TearDown()
{
    platform::setConsole(nullptr);
    setErrorReporter(nullptr);
    setDifferenceReporter(nullptr);
    setTransferLink(nullptr);
}

std::string transferTest::fileText(const char *name)
{
    std::ifstream file(name, std::ios_base::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}
