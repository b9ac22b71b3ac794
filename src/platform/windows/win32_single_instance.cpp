#include "platform/windows/win32_single_instance.h"

#include <string>

#include "platform/windows/win32_text_encoding.h"

namespace zentrivo::windows {
namespace {

// Mutex names may not contain a backslash after the namespace prefix.
std::wstring mutex_name(std::string_view identifier) {
    std::wstring name = to_utf16(identifier);
    for (wchar_t& character : name) {
        if (character == L'\\') {
            character = L'_';
        }
    }
    return L"Local\\" + name;
}

std::wstring handover_payload() {
    std::wstring directory(GetCurrentDirectoryW(0, nullptr), L'\0');
    directory.resize(GetCurrentDirectoryW(static_cast<DWORD>(directory.size()), directory.data()));
    return directory + L'\0' + GetCommandLineW();
}

// The running copy takes its mutex before it titles its window, so a copy started in that
// instant may find the mutex but not yet the window: it looks again for a few seconds.
HWND find_running_window(const std::wstring& title) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        HWND window =
            FindWindowExW(HWND_MESSAGE, nullptr, MessageWindow::CLASS_NAME, title.c_str());
        if (window != nullptr) {
            return window;
        }
        Sleep(50);
    }
    return nullptr;
}

} // namespace

SingleInstance::SingleInstance(MessageWindow& window) : window_(window) {
    window_.on(WM_COPYDATA, [this](WPARAM, LPARAM data) {
        return on_copy_data(*reinterpret_cast<const COPYDATASTRUCT*>(data));
    });
}

bool SingleInstance::hand_over_to_running_copy(std::string_view identifier) {
    mutex_.reset(CreateMutexW(nullptr, FALSE, mutex_name(identifier).c_str()));
    const bool another_copy_runs = mutex_ && GetLastError() == ERROR_ALREADY_EXISTS;
    const std::wstring title = to_utf16(identifier);
    if (!another_copy_runs) {
        // Without a mutex (the system refused it) this copy cannot know; it runs on its own.
        SetWindowTextW(window_.handle(), title.c_str());
        return false;
    }
    mutex_.reset();
    HWND running = find_running_window(title);
    if (running != nullptr) {
        const std::wstring payload = handover_payload();
        COPYDATASTRUCT data{HANDOVER_TAG, static_cast<DWORD>(payload.size() * sizeof(wchar_t)),
                            const_cast<wchar_t*>(payload.data())};
        DWORD_PTR answer = 0;
        SendMessageTimeoutW(running, WM_COPYDATA, reinterpret_cast<WPARAM>(window_.handle()),
                            reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG | SMTO_BLOCK, 5000,
                            &answer);
    }
    // A running copy that cannot be reached is still running: this copy ends all the same.
    return true;
}

std::optional<LRESULT> SingleInstance::on_copy_data(const COPYDATASTRUCT& data) {
    // Any program on the desktop can send WM_COPYDATA. Only the handover is answered, and its
    // content (arguments, directory) is not used: all it does is bring the settings forward.
    if (data.dwData != HANDOVER_TAG) {
        return std::nullopt;
    }
    if (handler_) {
        // Answer the sender at once; the callback runs after the message returns.
        window_.post(handler_);
    }
    return TRUE;
}

} // namespace zentrivo::windows
