#include "platform/windows/win32_thread_launcher.h"

#include <memory>

#include <windows.h>

#include "platform/windows/win32_system_error.h"
#include "platform/windows/win32_text_encoding.h"
#include "platform/windows/win32_unique_handle.h"

namespace zentrivo::windows {
namespace {

struct ThreadStart {
    std::wstring name;
    std::function<void()> body;
};

// SetThreadDescription exists from Windows 10 1607 on and is missing in older systems and in
// Wine, so it is looked up at run time; without it the thread simply stays unnamed.
void name_current_thread(const std::wstring& name) {
    using SetThreadDescriptionFunction = HRESULT(WINAPI*)(HANDLE, PCWSTR);
    HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    if (kernel == nullptr) {
        return;
    }
    auto set_description = reinterpret_cast<SetThreadDescriptionFunction>(
        reinterpret_cast<void*>(GetProcAddress(kernel, "SetThreadDescription")));
    if (set_description != nullptr) {
        set_description(GetCurrentThread(), name.c_str());
    }
}

DWORD WINAPI thread_entry(void* parameter) {
    std::unique_ptr<ThreadStart> start(static_cast<ThreadStart*>(parameter));
    name_current_thread(start->name);
    start->body();
    return 0;
}

} // namespace

Status Win32ThreadLauncher::start_detached(const std::string& name, std::function<void()> body) {
    auto start = std::make_unique<ThreadStart>(ThreadStart{to_utf16(name), std::move(body)});
    UniqueKernelHandle thread(CreateThread(nullptr, 0, thread_entry, start.get(), 0, nullptr));
    if (!thread) {
        return failure(last_os_error_description());
    }
    // The thread owns its start record now; closing the handle detaches it.
    start.release();
    return success();
}

} // namespace zentrivo::windows
