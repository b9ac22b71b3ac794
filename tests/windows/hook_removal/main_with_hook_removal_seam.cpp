// A test build of the Windows program: the same services and core as the shipped program, with a
// seam in front of the keyboard hook through which a test removes the hook behind the program's
// back, as Windows does to a hook that missed its time limit. It is built beside the tests only;
// the shipped program has no such seam (`check_no_seam.py` holds the two executables against each
// other).

#include <windows.h>

#include "app/run_application.h"
#include "hook_removal_seam.h"
#include "platform/windows/win32_program_services.h"

namespace zentrivo::windows::testing {
namespace {

// Stands in front of the program's hook backend, on the hook thread: installs it, then makes a
// window whose messages the backend's own loop dispatches, so the seam acts on the hook thread
// as Windows would.
class HookRemovalSeam final : public KeyboardHookBackend {
public:
    explicit HookRemovalSeam(Win32KeyboardHookBackend& backend) : backend_(backend) {}

    Status install(KeyEventHandler& handler) override {
        Status installed = backend_.install(handler);
        if (installed) {
            create_window();
        }
        return installed;
    }
    std::string start_timed_out_text() const override { return backend_.start_timed_out_text(); }
    void pump_messages() override { backend_.pump_messages(); }
    void capture_changed(bool capturing) noexcept override { backend_.capture_changed(capturing); }

private:
    void create_window() {
        WNDCLASSEXW window_class{};
        window_class.cbSize = sizeof window_class;
        window_class.lpfnWndProc = &procedure;
        window_class.hInstance = GetModuleHandleW(nullptr);
        window_class.lpszClassName = HOOK_REMOVAL_SEAM_CLASS;
        RegisterClassExW(&window_class);
        window_ = CreateWindowExW(0, HOOK_REMOVAL_SEAM_CLASS, L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                  nullptr, window_class.hInstance, nullptr);
        SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }

    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
        auto* self = reinterpret_cast<HookRemovalSeam*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (self != nullptr && message == SEAM_REMOVE_HOOK) {
            // The backend keeps the handle, as it does when Windows drops the hook.
            return UnhookWindowsHookEx(self->backend_.hook_handle());
        }
        if (self != nullptr && message == SEAM_READ_RENEWALS) {
            return self->backend_.renewals();
        }
        return DefWindowProcW(window, message, wparam, lparam);
    }

    Win32KeyboardHookBackend& backend_;
    HWND window_ = nullptr;
};

} // namespace
} // namespace zentrivo::windows::testing

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    try {
        zentrivo::windows::Win32ProgramServices services;
        zentrivo::windows::testing::HookRemovalSeam seam(services.keyboard());
        return zentrivo::run_application(services.host(), services.platform(seam));
    } catch (const std::exception& error) {
        MessageBoxA(nullptr, error.what(), "Zentrivo test build", MB_OK | MB_ICONERROR);
        return 1;
    }
}
