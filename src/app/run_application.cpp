/*
 * Runs one copy of the program from the single-instance check to its exit status. The host owns
 * the event loop and calls back into the callbacks built here, which forward to the setup,
 * command, shortcut and run-event handlers. These callbacks capture copies of a handle made from
 * the same context, so the handlers work on shared state.
 */
#include "app/run_application.h"

#include <iostream>

#include "app/commands/command_handler.h"
#include "app/hook_requests.h"
#include "app/overlay_activation.h"
#include "app/run_events.h"
#include "app/second_instance.h"
#include "app/setup.h"
#include "app/window_definitions.h"

namespace zentrivo {
namespace {

HostCallbacks application_callbacks(AppHandle app) {
    HostCallbacks callbacks;
    callbacks.on_second_instance = [app] { on_second_instance(app); };
    callbacks.on_shortcut = [app](const std::string& shortcut, ShortcutState state) {
        on_activation_shortcut(app, shortcut, state);
    };
    callbacks.setup = [app] { return setup_application(app); };
    callbacks.on_command = [app](std::string_view command, const nlohmann::json& args,
                                 std::string_view window) {
        return handle_command(app, command, args, window);
    };
    callbacks.on_run_event = [app](RunEvent event) { on_run_event(app, event); };
    return callbacks;
}

} // namespace

int run_application(ApplicationHost& host, Platform platform) {
    // The context lives in this frame and so stays alive until the host's event loop has returned.
    AppContext context(platform);
    return run_application(host, context);
}

int run_application(ApplicationHost& host, AppContext& context) {
    // Checked before anything else exists, so that a second copy ends without a window, a tray
    // icon or a hook of its own.
    if (host.hand_over_to_running_copy(APP_IDENTIFIER)) {
        return 0;
    }
    // Must come before the host runs: the setup callback starts the keyboard hook from inside that
    // call.
    connect_hook_requests(AppHandle(context));
    const Result<int> status =
        host.run(embedded_shell_config(), application_callbacks(AppHandle(context)));
    // A failed run ends with 1; otherwise the host's own status is passed on unchanged.
    if (!status) {
        std::cerr << build_failure_message(status.error()) << std::endl;
        return 1;
    }
    return *status;
}

std::string build_failure_message(std::string_view error) {
    return "failed to build Zentrivo: " + std::string(error);
}

} // namespace zentrivo
