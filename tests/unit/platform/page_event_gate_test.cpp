/*
 * Checks a gate that holds page messages while a document is not ready and passes them on once it
 * is. `open` delivers what was held, oldest first, `close` starts holding again, and a full hold
 * gives up its oldest message.
 */
#include "platform/common/page_event_gate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zentrivo {
namespace {

class PageEventGateTest : public ::testing::Test {
protected:
    std::vector<std::string> delivered;
    // Room for three held messages, which the test of the full hold relies on.
    PageEventGate gate{[this](const std::string& message) { delivered.push_back(message); }, 3};
};

TEST_F(PageEventGateTest, HoldsUntilTheDocumentIsReadyThenDeliversInOrder) {
    gate.send("a");
    gate.send("b");
    EXPECT_TRUE(delivered.empty());
    gate.open();
    gate.send("c");
    EXPECT_EQ(delivered, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(gate.held(), 0u);
}

TEST_F(PageEventGateTest, ANewDocumentHoldsAgain) {
    gate.open();
    gate.send("a");
    gate.close();
    gate.send("b");
    EXPECT_EQ(delivered, (std::vector<std::string>{"a"}));
    gate.open();
    EXPECT_EQ(delivered, (std::vector<std::string>{"a", "b"}));
}

TEST_F(PageEventGateTest, WhenFullTheOldestGivesWay) {
    for (const char* message : {"1", "2", "3", "4", "5"}) {
        gate.send(message);
    }
    // Of five messages, "1" and "2" give way to "4" and "5".
    EXPECT_EQ(gate.held(), 3u);
    EXPECT_EQ(gate.dropped(), 2u);
    gate.open();
    EXPECT_EQ(delivered, (std::vector<std::string>{"3", "4", "5"}));
}

TEST_F(PageEventGateTest, EventsSentWhileTheHoldDrainsKeepTheirPlace) {
    // The callback sends through the gate that is calling it. When "a" is delivered, "b" is still
    // held, so "a2" must queue behind it instead of going straight out.
    PageEventGate chained{[&](const std::string& message) {
                              delivered.push_back(message);
                              if (message == "a") {
                                  chained.send("a2");
                              }
                          },
                          8};
    chained.send("a");
    chained.send("b");
    chained.open();
    EXPECT_EQ(delivered, (std::vector<std::string>{"a", "b", "a2"}));
}

} // namespace
} // namespace zentrivo
