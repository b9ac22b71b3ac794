#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/application_host.h"
#include "platform/sim/sim_platform.h"

namespace zentrivo::sim {

// The window shell's application on the sim platform: the single-instance service, the creation of
// the windows, the setup call and the end of the process. Its event loop is whoever feeds it input
// (the JSON-lines driver): the loop is handed in and runs once the setup has run.
//
// Ending: an exit request, or the last window gone, delivers the exit-requested and exit run
// events and ends the program. The world outlives it, so it can still be inspected afterwards.
class SimApplicationHost final : public ApplicationHost {
public:
    // Called once the setup has run, with its outcome; on success it serves input until the
    // program ends or the input does.
    using EventLoop = std::function<void(const Status& setup)>;

    SimApplicationHost(SimPlatform& sim, EventLoop event_loop);
    ~SimApplicationHost() override;
    SimApplicationHost(const SimApplicationHost&) = delete;
    SimApplicationHost& operator=(const SimApplicationHost&) = delete;

    bool hand_over_to_running_copy(std::string_view identifier) override;
    Result<int> run(const ShellConfig& config, HostCallbacks callbacks) override;

    bool started() const { return phase_ != Phase::idle; }
    // Between a successful setup and the end of the program.
    bool running() const { return phase_ == Phase::running; }
    bool ended() const { return phase_ == Phase::ended; }
    std::optional<int> exit_status() const { return exit_status_; }
    // Why the last `run` could not build the application.
    const std::optional<std::string>& build_error() const { return build_error_; }
    const HostCallbacks& callbacks() const { return callbacks_; }

    // Runs the work posted to the main thread; then, if the program asked to exit or its last
    // window is gone, delivers the exit run events and ends it. Called after every input.
    void settle();
    // Something outside the program (the system ending the session) ends the process: the exit
    // run events are delivered and the program ends with status 0.
    void end_from_outside();

private:
    enum class Phase { idle, setting_up, running, ended };

    static Status check_buildable(const ShellConfig& config);
    Status create_windows(const ShellConfig& config);
    void deliver_second_instance();
    void end_with_exit_events(int status);
    void end(int status);
    void release_single_instance();

    SimPlatform& sim_;
    EventLoop event_loop_;
    HostCallbacks callbacks_;
    Phase phase_ = Phase::idle;
    std::optional<int> exit_status_;
    std::optional<std::string> build_error_;
    std::optional<std::string> claimed_identifier_;
};

} // namespace zentrivo::sim
