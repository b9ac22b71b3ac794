#include "platform/common/main_thread_mailbox.h"

#include <algorithm>

namespace zentrivo {

MainThreadMailbox::MainThreadMailbox() : cells_(std::make_unique<std::array<Cell, CAPACITY>>()) {
    for (std::size_t i = 0; i < CAPACITY; ++i) {
        (*cells_)[i].sequence.store(i, std::memory_order_relaxed);
    }
}

void MainThreadMailbox::set_wake_up(Wake wake, void* wake_context) noexcept {
    // The context is published before the function that reads it.
    wake_context_.store(wake_context, std::memory_order_relaxed);
    wake_.store(wake, std::memory_order_release);
}

// A bounded multi-producer queue: a producer claims a position by a compare-exchange and
// publishes its record through the cell's sequence number, so producers never wait for each
// other or for the main thread.
template <class Fill> bool MainThreadMailbox::push(Fill fill) noexcept {
    std::size_t position = enqueue_position_.load(std::memory_order_relaxed);
    for (;;) {
        Cell& cell = (*cells_)[position % CAPACITY];
        const std::size_t sequence = cell.sequence.load(std::memory_order_acquire);
        const auto difference =
            static_cast<std::ptrdiff_t>(sequence) - static_cast<std::ptrdiff_t>(position);
        if (difference == 0) {
            if (enqueue_position_.compare_exchange_weak(position, position + 1,
                                                        std::memory_order_relaxed)) {
                fill(cell.record);
                cell.sequence.store(position + 1, std::memory_order_release);
                ask_for_wake();
                return true;
            }
        } else if (difference < 0) {
            return false;
        } else {
            position = enqueue_position_.load(std::memory_order_relaxed);
        }
    }
}

void MainThreadMailbox::ask_for_wake() noexcept {
    // Only the record that finds no wake-up pending asks for one; the drain clears the flag
    // before it looks at the queue, so a record that comes later asks again.
    if (!wake_pending_.exchange(true)) {
        if (const Wake wake = wake_.load(std::memory_order_acquire)) {
            wake(wake_context_.load(std::memory_order_relaxed));
        }
    }
}

bool MainThreadMailbox::post_event(std::string_view event, std::string_view payload_json) noexcept {
    if (event.size() > EVENT_NAME_CAPACITY || payload_json.size() > PAYLOAD_CAPACITY ||
        overflowing_.load()) {
        dropped_.fetch_add(1);
        return false;
    }
    const bool posted = push([&](Record& record) {
        record.kind = Kind::event;
        record.event_size = static_cast<std::uint8_t>(event.size());
        record.payload_size = static_cast<std::uint8_t>(payload_json.size());
        std::copy(event.begin(), event.end(), record.event.begin());
        std::copy(payload_json.begin(), payload_json.end(), record.payload.begin());
    });
    if (!posted) {
        dropped_.fetch_add(1);
    }
    return posted;
}

void MainThreadMailbox::post_request(HookRequest request) noexcept {
    // Behind a waiting request, a later one waits too, so requests keep their order.
    if (!overflowing_.load() && push([&](Record& record) {
            record.kind = Kind::request;
            record.request = request;
        })) {
        return;
    }
    overflow(request);
}

void MainThreadMailbox::overflow(HookRequest request) noexcept {
    {
        std::lock_guard lock(overflow_mutex_);
        overflow_.push_back(request);
        overflowing_.store(true);
    }
    ask_for_wake();
}

std::uint64_t MainThreadMailbox::drain(Receiver& receiver) {
    wake_pending_.store(false);
    for (;;) {
        Cell& cell = (*cells_)[dequeue_position_ % CAPACITY];
        if (cell.sequence.load(std::memory_order_acquire) != dequeue_position_ + 1) {
            break;
        }
        // Copied out first, so the cell is free again before the receiver runs (it may post).
        const Record record = cell.record;
        cell.sequence.store(dequeue_position_ + CAPACITY, std::memory_order_release);
        ++dequeue_position_;
        if (record.kind == Kind::event) {
            receiver.deliver_event({record.event.data(), record.event_size},
                                   {record.payload.data(), record.payload_size});
        } else {
            receiver.run_request(record.request);
        }
    }
    drain_overflow(receiver);
    const std::uint64_t dropped = dropped_.load();
    const std::uint64_t newly_dropped = dropped - dropped_reported_;
    dropped_reported_ = dropped;
    return newly_dropped;
}

// Every record in the queue was posted before the first waiting request, so the waiting ones
// come after the queue's.
void MainThreadMailbox::drain_overflow(Receiver& receiver) {
    if (!overflowing_.load()) {
        return;
    }
    std::vector<HookRequest> waiting;
    {
        std::lock_guard lock(overflow_mutex_);
        waiting.swap(overflow_);
        overflowing_.store(false);
    }
    for (const HookRequest request : waiting) {
        receiver.run_request(request);
    }
}

void MainThreadMailbox::run(HookRequest request) const {
    if (request_handler_) {
        request_handler_(request);
    }
}

} // namespace zentrivo
