#include "hook/overlay_key_payload.h"

#include <algorithm>

#include "hook/virtual_keys.h"

namespace zentrivo {

std::optional<std::string_view> overlay_key_name(std::uint32_t virtual_key) noexcept {
    namespace vk = virtual_key;
    if (virtual_key >= vk::letter_a && virtual_key <= vk::letter_z) {
        return OVERLAY_LETTER_KEYS.substr(virtual_key - vk::letter_a, 1);
    }
    switch (virtual_key) {
#define ZENTRIVO_OVERLAY_KEY_CASE(virtual_key_name, name)                                          \
    case vk::virtual_key_name:                                                                     \
        return name;
        ZENTRIVO_OVERLAY_NAMED_KEYS(ZENTRIVO_OVERLAY_KEY_CASE)
#undef ZENTRIVO_OVERLAY_KEY_CASE
    default:
        return std::nullopt;
    }
}

OverlayKeyJson::OverlayKeyJson(const OverlayKeyPayload& payload) noexcept {
    append("{");
#define ZENTRIVO_APPEND_OVERLAY_KEY_MEMBER(name, kind) append_member(#name, payload.name);
    ZENTRIVO_OVERLAY_KEY_MEMBERS(ZENTRIVO_APPEND_OVERLAY_KEY_MEMBER)
#undef ZENTRIVO_APPEND_OVERLAY_KEY_MEMBER
    append("}");
}

void OverlayKeyJson::append(std::string_view part) noexcept {
    // Key names come from the fixed list of the page contract, so nothing is ever cut; the bound
    // only keeps a mistake from writing past the buffer.
    const std::size_t length = std::min(part.size(), buffer_.size() - size_);
    std::copy_n(part.data(), length, buffer_.data() + size_);
    size_ += length;
}

void OverlayKeyJson::append_name(std::string_view name) noexcept {
    // Members after the first follow a comma; the buffer holds only "{" before the first.
    append(size_ > 1 ? ",\"" : "\"");
    append(name);
    append("\":");
}

void OverlayKeyJson::append_member(std::string_view name, std::string_view value) noexcept {
    // Every key name is plain ASCII without quotes or backslashes, so it needs no escaping.
    append_name(name);
    append("\"");
    append(value);
    append("\"");
}

void OverlayKeyJson::append_member(std::string_view name, bool value) noexcept {
    append_name(name);
    append(value ? "true" : "false");
}

} // namespace zentrivo
