/*
 * Applies synthetic mouse records to the simulated world, and passes key and mouse events from the
 * driver's thread to the thread that pumps the hook. The hand-over is a one-slot handshake under
 * `mutex_`: `hand_over` fills `pending_`, `pump_messages` runs the handler and fills `decision_`,
 * and `changed_` wakes either side. `install` comes first, since events are refused while there is
 * no handler. A watchdog fed with virtual time notices a dropped hook, and `watch_until` renews
 * it.
 */
#include "platform/sim/sim_input.h"

#include "platform/win32_model/win32_hook_texts.h"

#include <algorithm>
#include <cmath>

namespace zentrivo::sim {

Status SimMouse::submit(const SendInputMouseEvent& input) noexcept {
    if (const auto code = world_.failing("send_input")) {
        return send_input_failure(system_message(*code), *code);
    }
    using namespace send_input_flags;
    std::lock_guard lock(world_.mutex);
    world_.record(
        {{"input",
          {{"flags", input.flags}, {"dx", input.dx}, {"dy", input.dy}, {"data", input.data}}}});
    if ((input.flags & move) != 0) {
        if ((input.flags & absolute) != 0) {
            const VirtualDesktop desktop = world_.virtual_desktop();
            // 65535 denotes the last column, hence width - 1: on a desktop with left 0 and width
            // 1920, dx 65535 lands on 1919 and dx 32768 on 959.51, rounded to 960. Adding `left`
            // lets a desktop start at a negative coordinate.
            world_.pointer.x =
                desktop.left + std::round(input.dx * double(desktop.width - 1) / 65535.0);
            world_.pointer.y =
                desktop.top + std::round(input.dy * double(desktop.height - 1) / 65535.0);
        } else {
            world_.pointer.x += input.dx;
            world_.pointer.y += input.dy;
        }
    }
    if ((input.flags & left_down) != 0) {
        world_.left_button_down = true;
    }
    if ((input.flags & left_up) != 0) {
        world_.left_button_down = false;
    }
    return success();
}

VirtualDesktop SimMouse::virtual_desktop() noexcept {
    return world_.virtual_desktop();
}

Status SimKeyboardHook::install(KeyEventHandler& handler) {
    if (world_.failing("hook_install")) {
        return failure(std::string(WIN32_HOOK_INSTALL_FAILED));
    }
    // Copied out so that the world's mutex is free again before the thread parks; parking with it
    // held would block everyone who needs the world.
    bool silent = false;
    {
        std::lock_guard lock(world_.mutex);
        silent = world_.hook_silent;
    }
    if (silent) {
        // Models a hook thread that neither reports nor ends.
        std::unique_lock lock(mutex_);
        parked_ = true;
        changed_.notify_all();
        // The predicate is never true, so wake-ups do not end the wait. Waiting releases `mutex_`,
        // which lets `parked` still answer.
        changed_.wait(lock, [] { return false; });
    }
    {
        std::lock_guard lock(world_.mutex);
        world_.hook_removed = false;
        // Set up before `handler_` is published, because a non-null handler is what lets the
        // driver's thread start using the watchdog.
        watchdog_.installed(Milliseconds(world_.now_ms), false);
    }
    std::lock_guard lock(mutex_);
    handler_ = &handler;
    return success();
}

std::string SimKeyboardHook::start_timed_out_text() const {
    return std::string(WIN32_HOOK_START_TIMED_OUT);
}

void SimKeyboardHook::pump_messages() {
    std::unique_lock lock(mutex_);
    pumping_ = true;
    changed_.notify_all();
    for (;;) {
        changed_.wait(lock, [this] { return pending_.has_value(); });
        const PendingEvent event = *pending_;
        // Emptied before the handler runs, so the next round waits for a new event instead of
        // repeating this one.
        pending_.reset();
        KeyEventHandler* handler = handler_;
        // The handler runs unlocked, so `installed` and `parked` can answer meanwhile.
        lock.unlock();
        KeyDecision decision = KeyDecision::pass;
        if (const auto* key = std::get_if<PendingKey>(&event)) {
            decision = handler->on_key_event(key->message, key->virtual_key);
        } else if (const auto* mouse = std::get_if<MouseMessage>(&event)) {
            handler->on_mouse_event(*mouse);
        } else {
            reported_.release_all(*handler);
        }
        lock.lock();
        decision_ = decision;
        changed_.notify_all();
    }
}

void SimKeyboardHook::capture_changed(bool) noexcept {}

bool SimKeyboardHook::installed() {
    std::lock_guard lock(mutex_);
    return handler_ != nullptr;
}

bool SimKeyboardHook::parked() {
    std::lock_guard lock(mutex_);
    return parked_;
}

std::optional<KeyDecision> SimKeyboardHook::deliver(KeyMessage message, std::uint32_t virtual_key) {
    bool removed = false;
    Milliseconds now{0};
    {
        std::lock_guard lock(world_.mutex);
        removed = world_.hook_removed;
        now = Milliseconds(world_.now_ms);
    }
    if (removed) {
        // Windows no longer calls the hook; the key goes to the application, and Raw Input, which
        // no time-out removes, reports it.
        if (!installed()) {
            return std::nullopt;
        }
        watchdog_.raw_key_reported(now);
        return KeyDecision::pass;
    }
    // Both reports carry the same time while the hook works; the removed branch makes only the
    // second, and that difference is what the watchdog has to go on.
    watchdog_.hook_called(now);
    watchdog_.raw_key_reported(now);
    reported_.note(message, virtual_key);
    return hand_over(PendingKey{message, virtual_key});
}

void SimKeyboardHook::watch_until(std::int64_t until_ms) {
    if (!installed()) {
        return;
    }
    for (;;) {
        const std::optional<Milliseconds> due = watchdog_.next_check();
        if (!due || due->count() > until_ms) {
            return;
        }
        Milliseconds now{0};
        {
            std::lock_guard lock(world_.mutex);
            // The clock moves to the due time, not to `until_ms`: with a check due at 300 and a
            // limit of 500, the renewal happens at 300. The maximum keeps an overdue check from
            // turning time back.
            world_.now_ms = std::max(world_.now_ms, static_cast<std::int64_t>(due->count()));
            now = Milliseconds(world_.now_ms);
        }
        if (!watchdog_.check(now)) {
            return;
        }
        renew(now);
    }
}

void SimKeyboardHook::renew(Milliseconds now) {
    const Milliseconds silent_for = watchdog_.silent_for(now);
    // Done before the world's mutex is taken, since this waits for the handler, which may itself
    // need the world.
    static_cast<void>(hand_over(LostHook{}));
    const bool refused = world_.failing("hook_install").has_value();
    std::lock_guard lock(world_.mutex);
    if (refused) {
        watchdog_.install_failed(now);
        world_.hook_removed = true;
        // A run of refused renewals records one failure; a successful one arms the message again.
        if (!failure_shown_) {
            failure_shown_ = true;
            world_.record({{"tray_failure", std::string(WIN32_HOOK_INSTALL_FAILED)}});
        }
        return;
    }
    watchdog_.installed(now, true);
    world_.hook_removed = false;
    failure_shown_ = false;
    ++renewals_;
    world_.record(
        {{"hook_installed_again", {{"silent_ms", silent_for.count()}, {"count", renewals_}}}});
}

bool SimKeyboardHook::deliver_mouse(MouseMessage message) {
    return hand_over(message).has_value();
}

std::optional<KeyDecision> SimKeyboardHook::hand_over(PendingEvent event) {
    std::unique_lock lock(mutex_);
    // The hook thread may still be between reporting and entering its message loop.
    if (handler_ != nullptr) {
        changed_.wait(lock, [this] { return pumping_; });
    }
    if (handler_ == nullptr || !pumping_) {
        return std::nullopt;
    }
    // Cleared before the event is posted, or the wait below would return at once with the previous
    // event's decision. There is one slot, so callers must not overlap.
    decision_.reset();
    pending_ = event;
    changed_.notify_all();
    changed_.wait(lock, [this] { return decision_.has_value(); });
    return decision_;
}

} // namespace zentrivo::sim
