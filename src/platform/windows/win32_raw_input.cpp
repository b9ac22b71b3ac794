#include "platform/windows/win32_raw_input.h"

#include <algorithm>

namespace zentrivo::windows {
namespace {

constexpr const wchar_t* SINK_CLASS_NAME = L"ZentrivoHookThreadWindow";
// The generic desktop page's mouse, as HID numbers it.
constexpr USHORT USAGE_PAGE_GENERIC = 0x01;
constexpr USHORT USAGE_MOUSE = 0x02;
constexpr USHORT USAGE_KEYBOARD = 0x06;
// The virtual key of a keyboard's fake keys in a raw report.
constexpr USHORT FAKE_KEY = 0xFF;

struct ButtonFlags {
    USHORT down;
    USHORT up;
};
constexpr ButtonFlags BUTTON_FLAGS[] = {
    {RI_MOUSE_LEFT_BUTTON_DOWN, RI_MOUSE_LEFT_BUTTON_UP},
    {RI_MOUSE_RIGHT_BUTTON_DOWN, RI_MOUSE_RIGHT_BUTTON_UP},
    {RI_MOUSE_MIDDLE_BUTTON_DOWN, RI_MOUSE_MIDDLE_BUTTON_UP},
    {RI_MOUSE_BUTTON_4_DOWN, RI_MOUSE_BUTTON_4_UP},
    {RI_MOUSE_BUTTON_5_DOWN, RI_MOUSE_BUTTON_5_UP},
};

bool register_sink_class(WNDPROC procedure) {
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = procedure;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = SINK_CLASS_NAME;
    return RegisterClassExW(&window_class) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

// The reports of a buffered read follow each other at 8-byte boundaries (NEXTRAWINPUTBLOCK, whose
// definition mingw-w64's headers cannot compile).
RAWINPUT* next_report(RAWINPUT* report) {
    const auto end = reinterpret_cast<ULONG_PTR>(report) + report->header.dwSize;
    constexpr ULONG_PTR alignment = 8;
    return reinterpret_cast<RAWINPUT*>((end + alignment - 1) & ~(alignment - 1));
}

} // namespace

RawMouseMessages raw_mouse_messages(unsigned short button_flags) noexcept {
    RawMouseMessages found;
    auto add = [&](MouseMessage message) { found.messages[found.count++] = message; };
    for (const ButtonFlags& button : BUTTON_FLAGS) {
        if ((button_flags & button.down) != 0) {
            add(MouseMessage::button_press);
        }
    }
    for (const ButtonFlags& button : BUTTON_FLAGS) {
        if ((button_flags & button.up) != 0) {
            add(MouseMessage::button_release);
        }
    }
    if ((button_flags & RI_MOUSE_WHEEL) != 0) {
        add(MouseMessage::wheel_turn);
    }
    if ((button_flags & RI_MOUSE_HWHEEL) != 0) {
        add(MouseMessage::wheel_turn);
    }
    return found;
}

bool is_hooked_key_report(const RAWKEYBOARD& keyboard) noexcept {
    return keyboard.VKey != FAKE_KEY && keyboard.MakeCode != KEYBOARD_OVERRUN_MAKE_CODE;
}

RawInputWindow::~RawInputWindow() {
    if (registered_) {
        RAWINPUTDEVICE devices[] = {{USAGE_PAGE_GENERIC, USAGE_MOUSE, RIDEV_REMOVE, nullptr},
                                    {USAGE_PAGE_GENERIC, USAGE_KEYBOARD, RIDEV_REMOVE, nullptr}};
        RegisterRawInputDevices(devices, 2, sizeof devices[0]);
    }
}

bool RawInputWindow::create(RawInputListener& listener) {
    if (!register_sink_class(&procedure)) {
        return false;
    }
    window_.reset(CreateWindowExW(0, SINK_CLASS_NAME, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  GetModuleHandleW(nullptr), nullptr));
    if (!window_) {
        return false;
    }
    listener_ = &listener;
    SetWindowLongPtrW(window_.get(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    return true;
}

bool RawInputWindow::register_devices() {
    RAWINPUTDEVICE devices[] = {
        {USAGE_PAGE_GENERIC, USAGE_MOUSE, RIDEV_INPUTSINK, window_.get()},
        {USAGE_PAGE_GENERIC, USAGE_KEYBOARD, RIDEV_INPUTSINK, window_.get()}};
    registered_ = RegisterRawInputDevices(devices, 2, sizeof devices[0]) != FALSE;
    return registered_;
}

void RawInputWindow::deliver(const RAWINPUT& input) noexcept {
    if (input.header.dwType == RIM_TYPEKEYBOARD) {
        if (is_hooked_key_report(input.data.keyboard)) {
            listener_->raw_key_reported();
        }
        return;
    }
    if (input.header.dwType != RIM_TYPEMOUSE || input.data.mouse.usButtonFlags == 0) {
        return;
    }
    const RawMouseMessages found = raw_mouse_messages(input.data.mouse.usButtonFlags);
    for (std::size_t i = 0; i < found.count; ++i) {
        listener_->raw_mouse_event(found.messages[i]);
    }
}

void RawInputWindow::deliver_queued() noexcept {
    if (!registered_) {
        return;
    }
    // A mouse sends at most a few hundred reports a second, so a handful of reads of a few
    // reports each empties the queue; the bound only keeps a flood from holding up the key.
    constexpr int MOST_READS = 8;
    for (int read = 0; read < MOST_READS; ++read) {
        alignas(RAWINPUT) std::byte buffer[16 * sizeof(RAWINPUT)];
        UINT size = sizeof buffer;
        auto* first = reinterpret_cast<RAWINPUT*>(buffer);
        const UINT count = GetRawInputBuffer(first, &size, sizeof(RAWINPUTHEADER));
        if (count == 0 || count == static_cast<UINT>(-1)) {
            return;
        }
        RAWINPUT* input = first;
        for (UINT i = 0; i < count; ++i) {
            deliver(*input);
            input = next_report(input);
        }
        // Room left for another report means the queue is empty: each read is a call into the
        // system inside the hook procedure, so none is made just to learn that.
        const auto used = static_cast<std::size_t>(reinterpret_cast<std::byte*>(input) - buffer);
        if (sizeof buffer - std::min(used, sizeof buffer) >= sizeof(RAWINPUT)) {
            return;
        }
    }
}

LRESULT CALLBACK RawInputWindow::procedure(HWND window, UINT message, WPARAM wparam,
                                           LPARAM lparam) {
    auto* self = reinterpret_cast<RawInputWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message != WM_INPUT && self != nullptr && self->listener_ != nullptr) {
        if (const std::optional<LRESULT> handled =
                self->listener_->window_message(message, wparam, lparam)) {
            return *handled;
        }
    }
    if (message == WM_INPUT) {
        RAWINPUT input;
        UINT size = sizeof input;
        if (self != nullptr &&
            GetRawInputData(reinterpret_cast<HRAWINPUT>(lparam), RID_INPUT, &input, &size,
                            sizeof(RAWINPUTHEADER)) != static_cast<UINT>(-1)) {
            self->deliver(input);
        }
    }
    // For WM_INPUT this frees the report.
    return DefWindowProcW(window, message, wparam, lparam);
}

} // namespace zentrivo::windows
