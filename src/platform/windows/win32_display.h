#pragma once

#include <optional>
#include <vector>

#include <windows.h>

#include "platform/geometry.h"

namespace zentrivo::windows {

// Makes the process per-monitor DPI aware (version 2 where the system has it, else the older
// per-monitor awareness, else system awareness), so every coordinate is a physical pixel. Must run
// before the first window exists. The calls are looked up at run time: older systems and Wine
// lack some of them.
void become_per_monitor_dpi_aware();

// Dots per inch of a window or monitor; 96 where the system cannot say.
UINT dpi_of_window(HWND window);
UINT dpi_of_monitor(HMONITOR monitor);
UINT system_dpi();

// Logical pixels (96 per inch) to physical ones at `dpi`.
int scale_to_dpi(std::uint32_t logical, UINT dpi);

// The client-area size plus the frame that `style` and `ex_style` add at `dpi`.
SIZE outer_size_for(SIZE inner, DWORD style, DWORD ex_style, UINT dpi);

Monitor describe_monitor(HMONITOR monitor);
std::vector<Monitor> all_monitors();

} // namespace zentrivo::windows
