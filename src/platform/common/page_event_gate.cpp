#include "platform/common/page_event_gate.h"

#include <utility>

namespace zentrivo {

PageEventGate::PageEventGate(Deliver deliver, std::size_t capacity)
    : deliver_(std::move(deliver)), capacity_(capacity == 0 ? 1 : capacity) {}

void PageEventGate::send(std::string message) {
    if (open_) {
        deliver_(message);
        return;
    }
    if (held_.size() == capacity_) {
        held_.pop_front();
        ++dropped_;
    }
    held_.push_back(std::move(message));
}

void PageEventGate::close() {
    open_ = false;
}

void PageEventGate::open() {
    // A delivery may send further events; they join the end of the hold and keep their order.
    while (!held_.empty()) {
        std::string next = std::move(held_.front());
        held_.pop_front();
        deliver_(next);
    }
    open_ = true;
}

} // namespace zentrivo
