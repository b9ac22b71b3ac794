#pragma once

#include "app/app_handle.h"
#include "platform/hook_request.h"

namespace zentrivo {

// The main thread's half of each request the keyboard hook posts.
void run_hook_request(AppHandle app, HookRequest request);

// Main thread, before the hook starts: the program's mailbox runs each request through
// `run_hook_request`.
void connect_hook_requests(AppHandle app);

} // namespace zentrivo
