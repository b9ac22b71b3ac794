#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "platform/clock.h"

namespace zentrivo {

// What the starter of the hook thread learns from it.
enum class HandshakeReport { installed, refused, none };

namespace detail {
struct HandshakeShared {
    std::mutex mutex;
    std::condition_variable changed;
    std::optional<bool> installed;
    bool sender_gone = false;
};
} // namespace detail

// The hook thread's end of a channel that carries one report. The report is sent at most once;
// dropping the sender without a report tells the receiver at once that none will come.
class HandshakeSender {
public:
    explicit HandshakeSender(std::shared_ptr<detail::HandshakeShared> shared)
        : shared_(std::move(shared)) {}
    HandshakeSender(HandshakeSender&& other) noexcept = default;
    HandshakeSender& operator=(HandshakeSender&& other) noexcept;
    HandshakeSender(const HandshakeSender&) = delete;
    HandshakeSender& operator=(const HandshakeSender&) = delete;
    ~HandshakeSender();

    // Never blocks. A report after the first, or to a receiver that gave up, is dropped.
    void send(bool installed) noexcept;

private:
    void drop() noexcept;
    std::shared_ptr<detail::HandshakeShared> shared_;
};

// The starter's end.
class HandshakeReceiver {
public:
    explicit HandshakeReceiver(std::shared_ptr<detail::HandshakeShared> shared)
        : shared_(std::move(shared)) {}

    // Waits through `clock` (so a virtual clock can time out without sleeping) until the report
    // arrives, the sender is dropped without one, or `timeout` passes.
    HandshakeReport receive(Clock& clock, Milliseconds timeout);

private:
    std::shared_ptr<detail::HandshakeShared> shared_;
};

std::pair<HandshakeSender, HandshakeReceiver> make_handshake_channel();

} // namespace zentrivo
