#include "platform/common/main_thread_mailbox.h"

#include <algorithm>

namespace zentrivo {

MainThreadMailbox::MainThreadMailbox(Wake wake, void* wake_context)
    : wake_(wake), wake_context_(wake_context),
      cells_(std::make_unique<std::array<Cell, CAPACITY>>()) {
    for (std::size_t i = 0; i < CAPACITY; ++i) {
        (*cells_)[i].sequence.store(i, std::memory_order_relaxed);
    }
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
        wake_(wake_context_);
    }
}

bool MainThreadMailbox::post_event(std::string_view event, std::string_view payload_json) noexcept {
    if (event.size() > EVENT_NAME_CAPACITY || payload_json.size() > PAYLOAD_CAPACITY) {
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

bool MainThreadMailbox::post_request(const MainThreadRequest& request) noexcept {
    return push([&](Record& record) {
        record.kind = Kind::request;
        record.request = request;
    });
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
    const std::uint64_t dropped = dropped_.load();
    const std::uint64_t newly_dropped = dropped - dropped_reported_;
    dropped_reported_ = dropped;
    return newly_dropped;
}

} // namespace zentrivo
