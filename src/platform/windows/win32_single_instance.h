#pragma once

#include <functional>
#include <string_view>

#include "platform/windows/win32_message_window.h"
#include "platform/windows/win32_unique_handle.h"

namespace zentrivo::windows {

// One running copy per user session. The first copy owns a named mutex and gives its message
// window the identifier as its title; a later copy finds the mutex taken, sends its command line
// and working directory to that window with WM_COPYDATA and ends.
class SingleInstance {
public:
    explicit SingleInstance(MessageWindow& window);

    // True when another copy runs (it has been told); this copy must end with status 0.
    bool hand_over_to_running_copy(std::string_view identifier);
    // Called on the main thread of the running copy for every copy that hands over.
    void set_handler(std::function<void()> on_second_instance) {
        handler_ = std::move(on_second_instance);
    }

    static constexpr ULONG_PTR HANDOVER_TAG = 0x5A4E5452; // "ZNTR"

private:
    std::optional<LRESULT> on_copy_data(const COPYDATASTRUCT& data);

    MessageWindow& window_;
    UniqueKernelHandle mutex_;
    std::function<void()> handler_;
};

} // namespace zentrivo::windows
