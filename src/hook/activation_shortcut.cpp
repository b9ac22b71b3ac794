/*
 * Matches a shortcut text against the one name the hook handles, byte by byte with ASCII case
 * folded.
 */
#include "hook/activation_shortcut.h"

#include "core/page_contract.h"

namespace zentrivo {
namespace {

char ascii_lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

bool is_hook_shortcut(std::string_view text) {
    // Equal sizes keep the index below inside both strings.
    if (text.size() != LEFT_SHIFT_SHORTCUT.size()) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (ascii_lower(text[i]) != ascii_lower(LEFT_SHIFT_SHORTCUT[i])) {
            return false;
        }
    }
    return true;
}

} // namespace zentrivo
