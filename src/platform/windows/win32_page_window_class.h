#pragma once

#include "platform/status.h"
#include "platform/window_definition.h"
#include "platform/windows/win32_unique_handle.h"

namespace zentrivo::windows {

// The native side of a page window: its window class, the styles a definition asks for, and
// the creation of the HWND at its size and place.

// Registers the page window class with this procedure, once per process.
void register_page_window_class(WNDPROC procedure);

// A hidden window of the definition's style, inner size (scaled to the primary monitor's DPI)
// and place; its background transparent when the definition says so.
Result<UniqueWindow> create_page_window(const WindowDefinition& definition);

// The overlay is the window that stays on top of everything and never takes the focus. Covering a
// whole monitor, it is the kind of window Explorer may take for a full-screen application.
bool is_overlay(const WindowDefinition& definition);

} // namespace zentrivo::windows
