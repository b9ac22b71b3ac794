#include "hook/activation_shortcut.h"

namespace zentrivo {
namespace {

constexpr std::string_view HOOK_SHORTCUT = "LeftShift";

char ascii_lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

bool is_hook_shortcut(std::string_view text) {
    if (text.size() != HOOK_SHORTCUT.size()) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (ascii_lower(text[i]) != ascii_lower(HOOK_SHORTCUT[i])) {
            return false;
        }
    }
    return true;
}

} // namespace zentrivo
