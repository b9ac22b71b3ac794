// Which system-wide source of mouse buttons and wheel turns costs the pointer least: no source at
// all, Raw Input with RIDEV_INPUTSINK on a message-only window of a hook-like thread, or a
// low-level mouse hook (WH_MOUSE_LL) on that thread. For each it injects pointer motion with
// SendInput, one event per call as a mouse does, and times the calls (a low-level hook is called
// before the motion takes effect, so its cost lands in the caller); then it injects the buttons and
// both wheels and counts what the source saw. A last round keeps the source's thread busy for a
// while, as the hook thread is during a page query, and times motion meanwhile.
//
// Built by scripts/windows/probe-mouse-source.sh and run under Wine; prints one line per source.

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

enum class Source { none, raw_input, low_level_hook };

const char* name_of(Source source) {
    switch (source) {
    case Source::none:
        return "no source";
    case Source::raw_input:
        return "Raw Input (RIDEV_INPUTSINK)";
    case Source::low_level_hook:
        return "WH_MOUSE_LL";
    }
    return "?";
}

std::atomic<int> buttons_and_wheels_seen{0};
std::atomic<DWORD> source_thread_id{0};
std::atomic<bool> source_ready{false};
std::atomic<int> busy_ms_requested{0};

constexpr UINT WM_PROBE_BUSY = WM_APP + 7;

bool is_button_or_wheel(WPARAM message) {
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_XBUTTONDOWN:
    case WM_XBUTTONUP:
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
        return true;
    default:
        return false;
    }
}

LRESULT CALLBACK low_level_mouse(int code, WPARAM message, LPARAM record) {
    if (code >= 0 && is_button_or_wheel(message)) {
        buttons_and_wheels_seen.fetch_add(1);
    }
    return CallNextHookEx(nullptr, code, message, record);
}

void read_raw_input(LPARAM handle) {
    RAWINPUT input;
    UINT size = sizeof input;
    if (GetRawInputData(reinterpret_cast<HRAWINPUT>(handle), RID_INPUT, &input, &size,
                        sizeof(RAWINPUTHEADER)) == UINT(-1)) {
        return;
    }
    if (input.header.dwType == RIM_TYPEMOUSE && input.data.mouse.usButtonFlags != 0) {
        buttons_and_wheels_seen.fetch_add(1);
    }
}

void run_source(Source source) {
    MSG message;
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
    HWND window = CreateWindowExW(0, L"STATIC", L"probe", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  nullptr, nullptr);
    HHOOK hook = nullptr;
    if (source == Source::raw_input) {
        RAWINPUTDEVICE device{0x01, 0x02, RIDEV_INPUTSINK, window};
        if (!RegisterRawInputDevices(&device, 1, sizeof device)) {
            std::printf("RegisterRawInputDevices failed: %lu\n", GetLastError());
        }
    } else if (source == Source::low_level_hook) {
        hook = SetWindowsHookExW(WH_MOUSE_LL, low_level_mouse, GetModuleHandleW(nullptr), 0);
        if (hook == nullptr) {
            std::printf("SetWindowsHookExW failed: %lu\n", GetLastError());
        }
    }
    source_thread_id = GetCurrentThreadId();
    source_ready = true;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (message.message == WM_INPUT) {
            read_raw_input(message.lParam);
        } else if (message.message == WM_PROBE_BUSY) {
            Sleep(static_cast<DWORD>(message.wParam));
        }
    }
    if (source == Source::raw_input) {
        RAWINPUTDEVICE device{0x01, 0x02, RIDEV_REMOVE, nullptr};
        RegisterRawInputDevices(&device, 1, sizeof device);
    }
    if (hook != nullptr) {
        UnhookWindowsHookEx(hook);
    }
    DestroyWindow(window);
}

void send_mouse(DWORD flags, LONG dx = 0, LONG dy = 0, DWORD data = 0) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dx = dx;
    input.mi.dy = dy;
    input.mi.mouseData = data;
    input.mi.dwFlags = flags;
    SendInput(1, &input, sizeof input);
}

double percentile(std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(fraction * double(values.size() - 1))];
}

// Microseconds per SendInput call of one relative motion, at a mouse's 125 Hz report pace
// shortened to 2 ms so the run stays short.
std::vector<double> time_motion(int count) {
    std::vector<double> micros;
    for (int i = 0; i < count; ++i) {
        const auto start = std::chrono::steady_clock::now();
        send_mouse(MOUSEEVENTF_MOVE, (i % 2) != 0 ? 1 : -1, 0);
        const auto stop = std::chrono::steady_clock::now();
        micros.push_back(std::chrono::duration<double, std::micro>(stop - start).count());
        Sleep(2);
    }
    return micros;
}

void probe(Source source) {
    buttons_and_wheels_seen = 0;
    source_ready = false;
    std::thread thread(run_source, source);
    while (!source_ready) {
        Sleep(1);
    }
    Sleep(100);

    const std::vector<double> motion = time_motion(1000);

    const DWORD button_flags[] = {MOUSEEVENTF_LEFTDOWN,   MOUSEEVENTF_LEFTUP,
                                  MOUSEEVENTF_RIGHTDOWN,  MOUSEEVENTF_RIGHTUP,
                                  MOUSEEVENTF_MIDDLEDOWN, MOUSEEVENTF_MIDDLEUP};
    for (DWORD flags : button_flags) {
        send_mouse(flags);
    }
    send_mouse(MOUSEEVENTF_WHEEL, 0, 0, WHEEL_DELTA);
    send_mouse(MOUSEEVENTF_HWHEEL, 0, 0, DWORD(-WHEEL_DELTA));
    const int expected = 8;
    for (int waited = 0; waited < 2000 && buttons_and_wheels_seen < expected; ++waited) {
        Sleep(1);
    }
    const int seen = buttons_and_wheels_seen;

    // The source's thread is busy for 200 ms (as the hook thread is while it waits for the main
    // thread); motion goes on meanwhile.
    PostThreadMessageW(source_thread_id, WM_PROBE_BUSY, 200, 0);
    Sleep(5);
    std::vector<double> busy_motion;
    const auto busy_start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - busy_start < std::chrono::milliseconds(150)) {
        const auto start = std::chrono::steady_clock::now();
        send_mouse(MOUSEEVENTF_MOVE, 1, 0);
        const auto stop = std::chrono::steady_clock::now();
        busy_motion.push_back(std::chrono::duration<double, std::micro>(stop - start).count());
        Sleep(8);
    }

    PostThreadMessageW(source_thread_id, WM_QUIT, 0, 0);
    thread.join();
    std::printf("%-28s motion per event: median %7.1f us, p95 %7.1f us | buttons and wheels "
                "seen: %d of %d | motion while the thread is busy: median %9.1f us, max %9.1f "
                "us\n",
                name_of(source), percentile(motion, 0.5), percentile(motion, 0.95), seen, expected,
                percentile(busy_motion, 0.5), percentile(busy_motion, 1.0));
}

} // namespace

int main() {
    timeBeginPeriod(1);
    for (int round = 0; round < 2; ++round) {
        probe(Source::none);
        probe(Source::raw_input);
        probe(Source::low_level_hook);
    }
    timeEndPeriod(1);
    return 0;
}
