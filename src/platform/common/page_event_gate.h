#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <string>

namespace zentrivo {

// Holds the events meant for one page while its document is not ready to take them, and hands
// them over in the order they were sent once it is. A page's listeners exist only after its
// document has run its scripts; an event delivered earlier would reach no listener and be lost.
//
// The hold is bounded: a page that never becomes ready must not make the host grow without end.
// When full, the oldest held event gives way, so what the page finally sees is the latest state.
// Not thread-safe: each platform uses it on its main thread.
class PageEventGate {
public:
    static constexpr std::size_t DEFAULT_CAPACITY = 256;
    using Deliver = std::function<void(const std::string& message)>;

    explicit PageEventGate(Deliver deliver, std::size_t capacity = DEFAULT_CAPACITY);

    // Delivers `message` at once when the page is ready; holds it otherwise.
    void send(std::string message);
    // A new document is on its way: what is sent from now on waits for it.
    void close();
    // The document is ready: the held events go out in order, then the gate stays open.
    void open();

    bool is_open() const { return open_; }
    std::size_t held() const { return held_.size(); }
    // How many events gave way to newer ones since the gate was made.
    std::size_t dropped() const { return dropped_; }

private:
    Deliver deliver_;
    std::size_t capacity_;
    std::deque<std::string> held_;
    std::size_t dropped_ = 0;
    bool open_ = false;
};

} // namespace zentrivo
