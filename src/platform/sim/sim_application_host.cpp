/*
 * Takes one copy of the program through its life in the simulated world: it claims the identifier
 * or hands over to the copy that holds it, checks the configuration, creates the windows, calls
 * the setup and then gives control to the event loop it was handed. The phase only moves forward,
 * and callbacks and posted work are gated on it. Whoever feeds input calls `settle` after each
 * step, which is where an exit request or the loss of the last window takes effect. The world's
 * mutex is held for short looks at shared state and released before callbacks run.
 */
#include "platform/sim/sim_application_host.h"

#include <set>

namespace zentrivo::sim {

SimApplicationHost::SimApplicationHost(SimPlatform& sim, EventLoop event_loop)
    : sim_(sim), event_loop_(std::move(event_loop)) {}

// The entry in `running_copies` captures this object, so it must be gone before the object is.
SimApplicationHost::~SimApplicationHost() {
    release_single_instance();
}

bool SimApplicationHost::hand_over_to_running_copy(std::string_view identifier) {
    std::function<void()> running_copy;
    {
        std::lock_guard lock(sim_.world.mutex);
        const auto found = sim_.world.running_copies.find(identifier);
        if (found == sim_.world.running_copies.end()) {
            // This copy is the first: later copies hand over to it. Like a real service, the
            // running copy learns of them on its main thread, never inside the new copy's call.
            sim_.world.running_copies.emplace(std::string(identifier), [this] {
                sim_.world.post_to_main([this] { deliver_second_instance(); });
            });
            // Set only by the copy that made the claim. A copy that handed over leaves it empty,
            // so its destructor cannot erase the first copy's entry.
            claimed_identifier_ = std::string(identifier);
            return false;
        }
        // Copied out so that the call happens after the lock is released.
        running_copy = found->second;
    }
    running_copy();
    return true;
}

void SimApplicationHost::release_single_instance() {
    // Both `end` and the destructor come here; the reset below turns the second call into a no-op.
    if (!claimed_identifier_) {
        return;
    }
    std::lock_guard lock(sim_.world.mutex);
    sim_.world.running_copies.erase(*claimed_identifier_);
    claimed_identifier_.reset();
}

Status SimApplicationHost::check_buildable(const ShellConfig& config) {
    if (config.identifier.empty()) {
        return failure("the application identifier is empty");
    }
    std::set<std::string> labels;
    for (const WindowDefinition& window : config.windows) {
        if (window.label.empty()) {
            return failure("a window definition has no label");
        }
        if (!labels.insert(window.label).second) {
            return failure("two window definitions share the label " + window.label);
        }
    }
    if (!config.serve_page_asset || config.serve_page_asset("/index.html").content.empty()) {
        return failure("the page bundle has no index.html");
    }
    // 32 x 32 pixels of 4 bytes each, so exactly 4096 bytes.
    if (config.default_window_icon_rgba.size() != std::size_t{32} * 32 * 4) {
        return failure("the default window icon is not 32 x 32 RGBA");
    }
    return success();
}

Status SimApplicationHost::create_windows(const ShellConfig& config) {
    for (const WindowDefinition& window : config.windows) {
        bool left_out = false;
        {
            std::lock_guard lock(sim_.world.mutex);
            left_out = sim_.world.windows_left_out.contains(window.label);
        }
        // A label the world leaves out is skipped without an error, so the program starts with
        // that window absent.
        if (left_out) {
            continue;
        }
        if (Status created = sim_.shell.create_window(window); !created) {
            return created;
        }
    }
    return success();
}

Result<int> SimApplicationHost::run(const ShellConfig& config, HostCallbacks callbacks) {
    if (phase_ != Phase::idle) {
        return failure("this application has already run");
    }
    // A failure here leaves the phase idle, so `started` stays false and the event loop is never
    // entered.
    if (Status buildable = check_buildable(config); !buildable) {
        build_error_ = buildable.error();
        release_single_instance();
        return buildable;
    }
    callbacks_ = std::move(callbacks);
    phase_ = Phase::setting_up;
    Status setup = create_windows(config);
    if (setup && callbacks_.setup) {
        setup = callbacks_.setup();
    }
    if (!setup) {
        // The shell stops the process on a setup error; its event loop serves nothing further and
        // no run event is delivered.
        end(1);
        // The loop is still called once, with the phase already ended, so that it can report the
        // failed setup.
        event_loop_(setup);
        return 1;
    }
    phase_ = Phase::running;
    event_loop_(setup);
    // The loop can also return because its input ran out; no exit status is set then, and the
    // result is 0.
    return exit_status_.value_or(0);
}

void SimApplicationHost::deliver_second_instance() {
    // A notice posted earlier may run during the setup or after the end; it is dropped then.
    if (running() && callbacks_.on_second_instance) {
        callbacks_.on_second_instance();
    }
}

void SimApplicationHost::settle() {
    // Posted work goes first because it may itself ask for the exit or close the last window.
    sim_.world.run_main_tasks();
    if (!running()) {
        return;
    }
    std::optional<int> requested;
    bool no_window_left = false;
    {
        std::lock_guard lock(sim_.world.mutex);
        requested = sim_.world.exit_code;
        no_window_left = sim_.world.windows.empty();
    }
    // A requested code wins over the missing windows: code 3 with no window left ends with 3, not
    // 0.
    if (requested) {
        end_with_exit_events(*requested);
    } else if (no_window_left) {
        end_with_exit_events(0);
    }
}

void SimApplicationHost::end_from_outside() {
    if (running()) {
        end_with_exit_events(0);
    }
}

void SimApplicationHost::end_with_exit_events(int status) {
    if (callbacks_.on_run_event) {
        callbacks_.on_run_event(RunEvent::exit_requested);
        // Work posted by the exit-requested handler runs here, while the phase is still running
        // and before the exit event.
        sim_.world.run_main_tasks();
        callbacks_.on_run_event(RunEvent::exit);
    }
    end(status);
}

void SimApplicationHost::end(int status) {
    phase_ = Phase::ended;
    exit_status_ = status;
    release_single_instance();
}

} // namespace zentrivo::sim
