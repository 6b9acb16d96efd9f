#ifndef TESTS_DATA_TEST_SUPPORT_H
#define TESTS_DATA_TEST_SUPPORT_H

// Stand-ins for what the image code talks to: the transfer link (a radio
// that keeps what writeData sends and dumps it back through readData), the
// direct screen texts and the error reporter. transferTest installs them,
// gives every test its own scratch directory, so the diagnostic files of
// parallel tests do not meet, and resets the stand-ins.

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "link/transfer_link.h"
#include "platform/console.h"
#include "tests/support/scratch_folder.h"

struct fakeLink : TransferLink {
    int writeData(std::istream &is, int comNo) override;
    int readData(std::ostream &os, int comNo) override;

    std::string sent;     // what writeData was given
    int writeResult = 0;  // non-zero: the link fails, nothing is kept
    int writeCalls = 0;
    std::string dump;                           // what readData writes; writeData sets it to
                                                // the records after the segment record
    std::function<void(std::string &)> tamper;  // alters each dump sent
    int readResult = 0;                         // non-zero: the link fails, nothing is sent
    int readCalls = 0;
};
fakeLink &theLink();

// Every text that reached reportError, in order.
std::vector<std::string> &reportedErrors();

// Collects the direct screen texts.
class capturingConsole : public platform::ConsoleSink {
  public:
    std::string text;
    int keyWaits = 0;
    int lastCol = 0, lastRow = 0;
    void gotoXY(int col, int row) override { lastCol = col, lastRow = row; }
    void write(const char *t) override { text += t; }
    void waitKey() override { ++keyWaits; }
};

class transferTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    // The whole content of a file in the scratch directory ("" if missing).
    static std::string fileText(const char *name);

    capturingConsole screen;
    testsupport::ScratchFolder scratch{"kv4720-image"};
    testsupport::WorkingFolder inScratch{scratch.path()};
};

#endif
