/*
 * Posts events and requests into a mailbox and drains it into the fixture, which acts as the
 * receiver and keeps a list of what arrived. Posting asks for a wake-up through a callback,
 * draining delivers in posting order and returns how many events were dropped since the last
 * drain. The tests cover order, a full queue, oversized texts and one posting thread against one
 * draining thread.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/common/main_thread_mailbox.h"

namespace zentrivo {
namespace {

// Counts the wake-ups asked for and writes down what the main thread receives, in order.
class MailboxTest : public ::testing::Test, public MainThreadMailbox::Receiver {
protected:
    void deliver_event(std::string_view event, std::string_view payload_json) override {
        received.push_back(std::string(event) + " " + std::string(payload_json));
    }
    // Requests run inside the drain, on the thread that drains, so their notes fall into line with
    // the events.
    void run_request(const MainThreadRequest& request) override { request.run(); }

    // A static function has no fixture of its own, so it reaches the list through current, which
    // SetUp points at the running test.
    static void note_request(const int& number) {
        current->received.push_back("request " + std::to_string(number));
    }

    void SetUp() override { current = this; }

    // Atomic because the callback may run on a posting thread. Declared ahead of the mailbox, it
    // is constructed before it and destroyed after it.
    std::atomic<int> wakes{0};
    MainThreadMailbox mailbox{[](void* self) noexcept { ++static_cast<MailboxTest*>(self)->wakes; },
                              this};
    std::vector<std::string> received;
    static inline MailboxTest* current = nullptr;
};

TEST_F(MailboxTest, EventsAndRequestsArriveInPostingOrderWithOneWakeUpPerBurst) {
    EXPECT_TRUE(mailbox.post_event("overlay-key", R"({"key":"A"})"));
    EXPECT_TRUE(mailbox.post_request(MainThreadRequest::make(&note_request, 7)));
    EXPECT_TRUE(mailbox.post_event("overlay-control", R"("back")"));
    // The first post asked for the wake-up; the two after it rely on the same one.
    EXPECT_EQ(wakes, 1);

    EXPECT_EQ(mailbox.drain(*this), 0u);
    EXPECT_EQ(received, (std::vector<std::string>{R"(overlay-key {"key":"A"})", "request 7",
                                                  R"(overlay-control "back")"}));

    // After a drain the next record asks for a wake-up of its own.
    EXPECT_TRUE(mailbox.post_event("overlay-key", "{}"));
    EXPECT_EQ(wakes, 2);
}

TEST_F(MailboxTest, AFullQueueDropsAndCountsEventsAndRefusesRequestsWithoutGrowing) {
    for (std::size_t i = 0; i < MainThreadMailbox::CAPACITY; ++i) {
        ASSERT_TRUE(mailbox.post_event("overlay-key", std::to_string(i)));
    }
    EXPECT_FALSE(mailbox.post_event("overlay-key", "lost"));
    EXPECT_FALSE(mailbox.post_request(MainThreadRequest::make(&note_request, 1)))
        << "the caller must hand a refused request over another way";
    // Two posts were refused but the count is 1: a refused request is left to its caller and is
    // not counted as a dropped event.
    EXPECT_EQ(mailbox.dropped_events(), 1u);

    EXPECT_EQ(mailbox.drain(*this), 1u) << "the drain reports the drop once";
    ASSERT_EQ(received.size(), MainThreadMailbox::CAPACITY);
    EXPECT_EQ(received.front(), "overlay-key 0");
    EXPECT_EQ(received.back(), "overlay-key " + std::to_string(MainThreadMailbox::CAPACITY - 1));

    // Room again once the main thread has caught up.
    received.clear();
    EXPECT_TRUE(mailbox.post_event("overlay-key", "again"));
    // The drop was reported by the drain before, so this one starts again from zero.
    EXPECT_EQ(mailbox.drain(*this), 0u);
    EXPECT_EQ(received, (std::vector<std::string>{"overlay-key again"}));
}

TEST_F(MailboxTest, TextsThatDoNotFitARecordAreDroppedWhole) {
    // One character over each limit is refused, while a payload of exactly the limit fits. The two
    // refusals make up the 2 that the drain returns.
    const std::string long_payload(MainThreadMailbox::PAYLOAD_CAPACITY + 1, 'x');
    const std::string long_name(MainThreadMailbox::EVENT_NAME_CAPACITY + 1, 'e');
    EXPECT_FALSE(mailbox.post_event("overlay-key", long_payload));
    EXPECT_FALSE(mailbox.post_event(long_name, "{}"));
    EXPECT_TRUE(
        mailbox.post_event("overlay-key", std::string(MainThreadMailbox::PAYLOAD_CAPACITY, 'y')));
    EXPECT_EQ(mailbox.drain(*this), 2u);
    ASSERT_EQ(received.size(), 1u) << "nothing cut short reaches a page";
}

TEST_F(MailboxTest, APostingThreadAndADrainingThreadLoseNothingWhileThereIsRoom) {
    constexpr int events = 20000;
    std::atomic<bool> done{false};
    std::thread hook([&] {
        for (int i = 0; i < events; ++i) {
            // A full queue refuses the post, so the same number is tried again until the other
            // thread has made room; nothing is skipped and the order holds.
            while (!mailbox.post_event("k", std::to_string(i))) {
                std::this_thread::yield();
            }
        }
        done = true;
    });
    // Waiting for done alone would not do, since records can still be queued when it is set. The
    // list is touched by this thread only, because deliveries happen inside the drain. Its return
    // value is ignored, as every refused attempt above counts as a drop.
    while (!done || received.size() < static_cast<std::size_t>(events)) {
        (void)mailbox.drain(*this);
    }
    hook.join();
    ASSERT_EQ(received.size(), static_cast<std::size_t>(events));
    // Samples every 997th entry from 0 to 19940; the last entry is checked separately.
    for (int i = 0; i < events; i += 997) {
        EXPECT_EQ(received[static_cast<std::size_t>(i)], "k " + std::to_string(i));
    }
    EXPECT_EQ(received.back(), "k " + std::to_string(events - 1));
}

} // namespace
} // namespace zentrivo
