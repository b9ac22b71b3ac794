#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "platform/hook_request.h"

namespace zentrivo {

// What other threads (the keyboard hook above all) hand to the main thread without allocating
// or waiting: page events and requests, in fixed-size records of a bounded queue. Posting never
// blocks and takes no lock the main thread holds; the first record after a drain asks for one
// wake-up of the main thread, so a burst of keys costs one wake-up.
//
// One mailbox serves the whole program. The window shell supplies the wake-up and drains the
// mailbox on the main thread when woken; the program says what each request does.
//
// When the main thread falls this far behind, an event is dropped and counted rather than making
// the queue grow. A request is never lost, since a lost hide would leave the overlay on the
// screen: it waits in an overflow list, the one place a post may allocate, and events are dropped
// until the main thread has taken that list, so that nothing overtakes a waiting request.
class MainThreadMailbox {
public:
    static constexpr std::size_t CAPACITY = 256;
    // "overlay-control" and the longest `overlay-key` payload fit with room to spare.
    static constexpr std::size_t EVENT_NAME_CAPACITY = 32;
    static constexpr std::size_t PAYLOAD_CAPACITY = 128;

    // Asks the main thread to call `drain` soon. Called from a posting thread; must neither
    // allocate nor block.
    using Wake = void (*)(void* context) noexcept;
    using RequestHandler = std::function<void(HookRequest)>;

    // What the main thread does with each drained record.
    class Receiver {
    public:
        virtual void deliver_event(std::string_view event, std::string_view payload_json) = 0;
        virtual void run_request(HookRequest request) = 0;

    protected:
        ~Receiver() = default;
    };

    MainThreadMailbox();
    MainThreadMailbox(const MainThreadMailbox&) = delete;
    MainThreadMailbox& operator=(const MainThreadMailbox&) = delete;

    // Main thread, once, by the window shell and before any other thread posts. Records posted
    // earlier wait for the first drain.
    void set_wake_up(Wake wake, void* wake_context) noexcept;
    // Main thread, before any other thread posts: what `run` does with a request.
    void set_request_handler(RequestHandler handler) { request_handler_ = std::move(handler); }

    // Any thread. False when the event was dropped: the queue is full, a request waits in the
    // overflow list, or the texts do not fit.
    bool post_event(std::string_view event, std::string_view payload_json) noexcept;
    // Any thread. Never lost; allocates only when the queue is full.
    void post_request(HookRequest request) noexcept;

    // Main thread: hands every record posted so far to `receiver`, in posting order. Answers how
    // many events were dropped since the previous drain.
    std::uint64_t drain(Receiver& receiver);
    // Main thread: the program's action for the request; nothing while no handler is set.
    void run(HookRequest request) const;

    std::uint64_t dropped_events() const noexcept { return dropped_.load(); }

private:
    enum class Kind : std::uint8_t { event, request };
    struct Record {
        Kind kind = Kind::event;
        HookRequest request = HookRequest::show_overlay;
        std::uint8_t event_size = 0;
        std::uint8_t payload_size = 0;
        std::array<char, EVENT_NAME_CAPACITY> event{};
        std::array<char, PAYLOAD_CAPACITY> payload{};
    };
    // One cell of the bounded queue: its sequence number says whether it is free for the next
    // producer or filled for the consumer.
    struct Cell {
        std::atomic<std::size_t> sequence{0};
        Record record;
    };

    template <class Fill> bool push(Fill fill) noexcept;
    void ask_for_wake() noexcept;
    void overflow(HookRequest request) noexcept;
    void drain_overflow(Receiver& receiver);

    std::atomic<Wake> wake_{nullptr};
    std::atomic<void*> wake_context_{nullptr};
    RequestHandler request_handler_;
    std::unique_ptr<std::array<Cell, CAPACITY>> cells_;
    std::atomic<std::size_t> enqueue_position_{0};
    std::size_t dequeue_position_ = 0;
    std::atomic<bool> wake_pending_{false};
    std::atomic<std::uint64_t> dropped_{0};
    std::uint64_t dropped_reported_ = 0;
    // Requests that found the queue full, in posting order; guarded by the mutex, which the main
    // thread takes only while `overflowing_` is set.
    std::atomic<bool> overflowing_{false};
    std::mutex overflow_mutex_;
    std::vector<HookRequest> overflow_;
};

} // namespace zentrivo
