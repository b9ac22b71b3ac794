/*
 * Carries one yes or no between two threads. Both ends own the state jointly, so either may go
 * first. Sending, or dropping the sender, changes it under the mutex and wakes the receiver.
 */
#include "hook/handshake_channel.h"

namespace zentrivo {

HandshakeSender& HandshakeSender::operator=(HandshakeSender&& other) noexcept {
    if (this != &other) {
        drop();
        shared_ = std::move(other.shared_);
    }
    return *this;
}

HandshakeSender::~HandshakeSender() {
    drop();
}

void HandshakeSender::send(bool installed) noexcept {
    if (!shared_) {
        return;
    }
    std::lock_guard lock(shared_->mutex);
    // Tests for presence, not value: after send(false), a later send(true) changes nothing.
    if (!shared_->installed) {
        shared_->installed = installed;
    }
    shared_->changed.notify_all();
}

void HandshakeSender::drop() noexcept {
    if (!shared_) {
        return;
    }
    {
        std::lock_guard lock(shared_->mutex);
        shared_->sender_gone = true;
        shared_->changed.notify_all();
    }
    // Comes after the lock's block, since this may destroy the mutex along with the state.
    shared_.reset();
}

HandshakeReport HandshakeReceiver::receive(Clock& clock, Milliseconds timeout) {
    detail::HandshakeShared& shared = *shared_;
    std::unique_lock lock(shared.mutex);
    clock.wait_until_ready(shared.changed, lock, timeout,
                           [&shared] { return shared.installed || shared.sender_gone; });
    // A report counts even if the sender is already gone.
    if (!shared.installed) {
        return HandshakeReport::none;
    }
    return *shared.installed ? HandshakeReport::installed : HandshakeReport::refused;
}

std::pair<HandshakeSender, HandshakeReceiver> make_handshake_channel() {
    auto shared = std::make_shared<detail::HandshakeShared>();
    return {HandshakeSender(shared), HandshakeReceiver(shared)};
}

} // namespace zentrivo
