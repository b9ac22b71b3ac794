#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "platform/clock.h"
#include "platform/keyboard_hook.h"
#include "platform/status.h"
#include "platform/threads.h"

namespace zentrivo {

inline constexpr std::string_view HOOK_THREAD_NAME = "zentrivo-keyboard-hook";
// How long the starter waits for the hook thread's report.
inline constexpr Milliseconds HOOK_START_TIMEOUT{2000};

inline constexpr std::string_view HOOK_THREAD_START_FAILED =
    "Unable to start keyboard hook thread: ";

// Builds, on the hook thread, the handler that the installed hook feeds. The handler lives as
// long as the thread.
using KeyHandlerFactory = std::function<std::unique_ptr<KeyEventHandler>()>;

// What starting the hook thread uses: the thread launcher, the clock the starter waits on, and
// the platform's hook, which the new thread installs and pumps.
struct HookThreadServices {
    ThreadLauncher& threads;
    Clock& clock;
    KeyboardHookBackend& keyboard;
};

// Starts the detached hook thread, which installs the platform's hook with a handler from
// `make_handler`, reports, and then pumps messages for the rest of the process. Waits up to
// `HOOK_START_TIMEOUT` for the report. After a timeout the thread is left running; a report that
// comes later is lost.
Status launch_keyboard_hook_thread(const HookThreadServices& services,
                                   KeyHandlerFactory make_handler);

} // namespace zentrivo
