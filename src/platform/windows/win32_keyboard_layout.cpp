#include "platform/windows/win32_keyboard_layout.h"

#include <optional>
#include <string>

#include "platform/common/key_places.h"
#include "platform/windows/win32_text_encoding.h"

namespace zentrivo::windows {
namespace {

// Tells ToUnicodeEx to leave the keyboard state alone (Windows 10 1607 and later): without it,
// translating a dead key would eat the accent the user has just typed elsewhere.
constexpr UINT LEAVE_KEYBOARD_STATE = 0x4;

bool printable(std::wstring_view text) {
    if (text.empty()) {
        return false;
    }
    const wchar_t first = text.front();
    return first > 0x20 && first != 0x7F && !(first >= 0x80 && first <= 0xA0);
}

// The first character of what the key types, a surrogate pair kept whole.
std::wstring first_character(const wchar_t* typed, int count) {
    if (count >= 2 && typed[0] >= 0xD800 && typed[0] <= 0xDBFF) {
        return std::wstring(typed, 2);
    }
    return std::wstring(typed, 1);
}

std::optional<std::string> label_at(std::uint8_t scan_code, HKL layout) {
    const UINT virtual_key = MapVirtualKeyExW(scan_code, MAPVK_VSC_TO_VK_EX, layout);
    if (virtual_key == 0) {
        return std::nullopt;
    }
    // No key held: the unshifted character, whatever the user holds right now.
    const BYTE no_keys_held[256] = {};
    wchar_t typed[8] = {};
    const int count =
        ToUnicodeEx(virtual_key, scan_code, no_keys_held, typed, 8, LEAVE_KEYBOARD_STATE, layout);
    // A dead key answers -1 with its accent as the character.
    if (count == 0 || count < -1) {
        return std::nullopt;
    }
    std::wstring character = first_character(typed, count < 0 ? 1 : count);
    if (!printable(character)) {
        return std::nullopt;
    }
    CharUpperBuffW(character.data(), static_cast<DWORD>(character.size()));
    return to_utf8(character);
}

} // namespace

KeyLabels key_labels_of_layout(HKL layout) {
    KeyLabels labels = us_key_labels();
    const auto places = alphabet_key_places();
    for (std::size_t index = 0; index < places.size(); ++index) {
        if (std::optional<std::string> label = label_at(places[index].scan_code, layout)) {
            labels[index] = std::move(*label);
        }
    }
    return labels;
}

KeyLabels Win32KeyboardLayout::key_labels() {
    HWND foreground = GetForegroundWindow();
    const DWORD thread = foreground != nullptr ? GetWindowThreadProcessId(foreground, nullptr) : 0;
    const HKL layout = GetKeyboardLayout(thread);
    if (layout != last_layout_ || last_layout_ == nullptr) {
        last_labels_ = key_labels_of_layout(layout);
        last_layout_ = layout;
    }
    return last_labels_;
}

} // namespace zentrivo::windows
