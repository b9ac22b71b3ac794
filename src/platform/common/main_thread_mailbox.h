#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/main_thread_request.h"

namespace zentrivo {

// What other threads (the keyboard hook above all) hand to the main thread without allocating
// or waiting: page events and requests, in fixed-size records of a bounded queue. Posting never
// blocks and takes no lock the main thread holds; the first record after a drain asks for one
// wake-up of the main thread, so a burst of keys costs one wake-up.
//
// When the main thread falls this far behind, an event is dropped and counted rather than making
// the queue grow; a request is refused and the caller hands it over another way, since a lost
// hide would leave the overlay on the screen.
class MainThreadMailbox {
public:
    static constexpr std::size_t CAPACITY = 256;
    // "overlay-control" and the longest `overlay-key` payload fit with room to spare.
    static constexpr std::size_t EVENT_NAME_CAPACITY = 32;
    static constexpr std::size_t PAYLOAD_CAPACITY = 128;

    // Asks the main thread to call `drain` soon. Called from a posting thread; must neither
    // allocate nor block.
    using Wake = void (*)(void* context) noexcept;

    // What the main thread does with each drained record.
    class Receiver {
    public:
        virtual void deliver_event(std::string_view event, std::string_view payload_json) = 0;
        virtual void run_request(const MainThreadRequest& request) = 0;

    protected:
        ~Receiver() = default;
    };

    MainThreadMailbox(Wake wake, void* wake_context);
    MainThreadMailbox(const MainThreadMailbox&) = delete;
    MainThreadMailbox& operator=(const MainThreadMailbox&) = delete;

    // Any thread. False when the event was dropped: the queue is full or the texts do not fit.
    bool post_event(std::string_view event, std::string_view payload_json) noexcept;
    // Any thread. False when the queue is full; the request was not taken.
    bool post_request(const MainThreadRequest& request) noexcept;

    // Main thread: hands every record posted so far to `receiver`, in posting order. Answers how
    // many events were dropped since the previous drain.
    std::uint64_t drain(Receiver& receiver);

    std::uint64_t dropped_events() const noexcept { return dropped_.load(); }

private:
    enum class Kind : std::uint8_t { event, request };
    struct Record {
        Kind kind = Kind::event;
        std::uint8_t event_size = 0;
        std::uint8_t payload_size = 0;
        std::array<char, EVENT_NAME_CAPACITY> event{};
        std::array<char, PAYLOAD_CAPACITY> payload{};
        MainThreadRequest request;
    };
    // One cell of the bounded queue: its sequence number says whether it is free for the next
    // producer or filled for the consumer.
    struct Cell {
        std::atomic<std::size_t> sequence{0};
        Record record;
    };

    template <class Fill> bool push(Fill fill) noexcept;
    void ask_for_wake() noexcept;

    Wake wake_;
    void* wake_context_;
    std::unique_ptr<std::array<Cell, CAPACITY>> cells_;
    std::atomic<std::size_t> enqueue_position_{0};
    std::size_t dequeue_position_ = 0;
    std::atomic<bool> wake_pending_{false};
    std::atomic<std::uint64_t> dropped_{0};
    std::uint64_t dropped_reported_ = 0;
};

} // namespace zentrivo
