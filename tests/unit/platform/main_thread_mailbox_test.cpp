/*
 * Checks the queue that carries page events and hook requests from a posting thread to the main
 * thread. Posting asks for a wake-up, and `drain` then hands the records in order to a receiver,
 * which the fixture itself plays. Events may be dropped and are counted when there is no room,
 * whereas requests are kept, and nothing posted later may overtake a waiting one.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/common/main_thread_mailbox.h"

namespace zentrivo {
namespace {

// Counts the wake-ups asked for and writes down what the main thread receives, in order.
class MailboxTest : public ::testing::Test, public MainThreadMailbox::Receiver {
protected:
    void deliver_event(std::string_view event, std::string_view payload_json) override {
        received.push_back(std::string(event) + " " + std::string(payload_json));
        if (while_draining) {
            // The exchange empties the member before the call, so the function runs for one event
            // only.
            std::exchange(while_draining, nullptr)();
        }
    }
    // Passes each request on to the program's handler, as a shell does.
    void run_request(HookRequest request) override { mailbox.run(request); }

    void SetUp() override {
        // The lambda captures nothing and gets the fixture as a plain pointer, which must be cast
        // back to the type it was passed as, `MailboxTest*`.
        mailbox.set_wake_up([](void* self) noexcept { ++static_cast<MailboxTest*>(self)->wakes; },
                            this);
        mailbox.set_request_handler([this](HookRequest request) {
            received.push_back("request " + std::to_string(static_cast<int>(request)));
        });
    }

    // Atomic because the wake-up can be asked for on the posting thread.
    std::atomic<int> wakes{0};
    MainThreadMailbox mailbox;
    // Filled during a drain, so only the draining thread touches it and it needs no lock.
    std::vector<std::string> received;
    // Runs once, at the next delivered event: what another thread posts in the middle of a drain.
    std::function<void()> while_draining;
};

TEST_F(MailboxTest, EventsAndRequestsArriveInPostingOrderWithOneWakeUpPerBurst) {
    EXPECT_TRUE(mailbox.post_event("overlay-key", R"({"key":"A"})"));
    mailbox.post_request(HookRequest::send_back);
    EXPECT_TRUE(mailbox.post_event("overlay-control", R"("back")"));
    // Three posts before any drain share a single wake-up.
    EXPECT_EQ(wakes, 1);

    EXPECT_EQ(mailbox.drain(*this), 0u);
    EXPECT_EQ(received, (std::vector<std::string>{R"(overlay-key {"key":"A"})", "request 2",
                                                  R"(overlay-control "back")"}));

    // After a drain the next record asks for a wake-up of its own.
    EXPECT_TRUE(mailbox.post_event("overlay-key", "{}"));
    EXPECT_EQ(wakes, 2);
}

TEST_F(MailboxTest, AFullQueueDropsAndCountsEventsAndKeepsRequestsInOrderBehindIt) {
    // Fills the queue exactly, so the next event is the first without room.
    for (std::size_t i = 0; i < MainThreadMailbox::CAPACITY; ++i) {
        ASSERT_TRUE(mailbox.post_event("overlay-key", std::to_string(i)));
    }
    EXPECT_FALSE(mailbox.post_event("overlay-key", "lost"));
    // A request finds no room either, but it waits outside the queue instead of being dropped.
    mailbox.post_request(HookRequest::hide_overlay);
    EXPECT_FALSE(mailbox.post_event("overlay-key", "behind a waiting request"))
        << "nothing overtakes a request that waits";
    mailbox.post_request(HookRequest::show_overlay);
    EXPECT_EQ(mailbox.dropped_events(), 2u);

    // The drain frees room in the queue before it reaches the waiting requests: an event posted
    // then must not overtake them either.
    while_draining = [this] {
        // Runs while the first event is being delivered, with both requests still waiting; this
        // refusal is the third drop.
        EXPECT_FALSE(mailbox.post_event("overlay-key", "while the requests wait"));
    };
    // Two drops before the drain and one during it. The count starts again afterwards, so the
    // later drain returns 0.
    EXPECT_EQ(mailbox.drain(*this), 3u) << "the drain reports the drops once";
    // The events that fitted, then the two requests.
    ASSERT_EQ(received.size(), MainThreadMailbox::CAPACITY + 2);
    EXPECT_EQ(received.front(), "overlay-key 0");
    EXPECT_EQ(received[MainThreadMailbox::CAPACITY - 1],
              "overlay-key " + std::to_string(MainThreadMailbox::CAPACITY - 1));
    EXPECT_EQ(received[MainThreadMailbox::CAPACITY], "request 1") << "the hide, then the show";
    EXPECT_EQ(received.back(), "request 0");

    // Room again once the main thread has caught up, and the queue is used again.
    received.clear();
    EXPECT_TRUE(mailbox.post_event("overlay-key", "again"));
    mailbox.post_request(HookRequest::send_back);
    EXPECT_EQ(mailbox.drain(*this), 0u);
    EXPECT_EQ(received, (std::vector<std::string>{"overlay-key again", "request 2"}));
}

// Neither the wake-up nor the handler is set when the request is posted; it must be kept until
// both a handler and a drain are there.
TEST_F(MailboxTest, RequestsPostedBeforeTheWakeUpIsSetWaitForTheFirstDrain) {
    MainThreadMailbox early;
    early.post_request(HookRequest::hide_overlay);
    std::vector<HookRequest> ran;
    early.set_request_handler([&](HookRequest request) { ran.push_back(request); });
    // The fixture's own `run_request` passes requests to the fixture's mailbox, so this one needs
    // a receiver that passes them to `early`.
    struct Runner final : MainThreadMailbox::Receiver {
        explicit Runner(MainThreadMailbox& drained) : target(drained) {}
        void deliver_event(std::string_view, std::string_view) override {}
        void run_request(HookRequest request) override { target.run(request); }
        MainThreadMailbox& target;
    } runner(early);
    (void)early.drain(runner);
    EXPECT_EQ(ran, (std::vector<HookRequest>{HookRequest::hide_overlay}));
}

TEST_F(MailboxTest, TextsThatDoNotFitARecordAreDroppedWhole) {
    // One character over the limit in each case; the payload of exactly `PAYLOAD_CAPACITY` below
    // must still fit.
    const std::string long_payload(MainThreadMailbox::PAYLOAD_CAPACITY + 1, 'x');
    const std::string long_name(MainThreadMailbox::EVENT_NAME_CAPACITY + 1, 'e');
    EXPECT_FALSE(mailbox.post_event("overlay-key", long_payload));
    EXPECT_FALSE(mailbox.post_event(long_name, "{}"));
    EXPECT_TRUE(
        mailbox.post_event("overlay-key", std::string(MainThreadMailbox::PAYLOAD_CAPACITY, 'y')));
    // The two refused texts count as drops just as events without room do.
    EXPECT_EQ(mailbox.drain(*this), 2u);
    ASSERT_EQ(received.size(), 1u) << "nothing cut short reaches a page";
}

TEST_F(MailboxTest, APostingThreadAndADrainingThreadLoseNothingWhileThereIsRoom) {
    constexpr int events = 20000;
    std::atomic<bool> done{false};
    std::thread hook([&] {
        for (int i = 0; i < events; ++i) {
            // A full queue refuses the event, so the thread retries the same number until it is
            // taken. Each refusal may count as a drop, which is why the drain's result is ignored
            // below.
            while (!mailbox.post_event("k", std::to_string(i))) {
                std::this_thread::yield();
            }
        }
        done = true;
    });
    // `done` alone is not enough: the last events may still be queued when the posting thread sets
    // it.
    while (!done || received.size() < static_cast<std::size_t>(events)) {
        (void)mailbox.drain(*this);
    }
    hook.join();
    ASSERT_EQ(received.size(), static_cast<std::size_t>(events));
    // Samples every 997th position, from 0 to 19940; the last event is checked separately below.
    for (int i = 0; i < events; i += 997) {
        EXPECT_EQ(received[static_cast<std::size_t>(i)], "k " + std::to_string(i));
    }
    EXPECT_EQ(received.back(), "k " + std::to_string(events - 1));
}

} // namespace
} // namespace zentrivo
