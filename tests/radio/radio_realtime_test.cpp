// One whole operation on the real clock against kv4720-sim, reached by the
// path of its terminal link as a USB adapter is by its by-id link: the test
// mode dialogue, answered and stored by the radio.

#include <gtest/gtest.h>

#include <cstdlib>

#include "radio/radio.h"
#include "tests/support/recording_console.h"
#include "tests/support/sim_radio.h"

namespace {

TEST(RadioRealtime, TestModeByDevicePath)
{
    testsupport::SimRadio radio;
    ASSERT_TRUE(radio.ok());
    ::setenv("KV4720_COM1", "/nonexistent/com1", 1);
    testsupport::RecordingConsole screen;

    const radio::Result r = radio::switchTestMode(radio::Port::path(radio.linkPath()), true);
    EXPECT_EQ(r.outcome, radio::Outcome::Done);
    EXPECT_EQ(r.device, radio.linkPath());
    EXPECT_GT(r.bytesReceived, 0u);  // the radio answered
    EXPECT_EQ(radio.received(),
              (std::vector<std::string>{"", "@ASCII", "*SET", "2007", "FF", "."}));
    std::vector<std::string> stores;
    for (const auto &l : radio.log())
        if (l.text.compare(0, 4, "SET ") == 0)
            stores.push_back(l.text);
    EXPECT_EQ(stores, std::vector<std::string>{"SET 2007 FF"});
}

}  // namespace
