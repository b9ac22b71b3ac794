#include "hook/overlay_key_payload.h"

#include <algorithm>

#include "hook/virtual_keys.h"

namespace zentrivo {

namespace {

constexpr std::string_view capital_letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";

} // namespace

std::optional<std::string_view> overlay_key_name(std::uint32_t virtual_key) noexcept {
    namespace vk = virtual_key;
    if (virtual_key >= vk::letter_a && virtual_key <= vk::letter_z) {
        return capital_letters.substr(virtual_key - vk::letter_a, 1);
    }
    switch (virtual_key) {
    case vk::space:
        return " ";
    case vk::arrow_left:
        return "ArrowLeft";
    case vk::arrow_right:
        return "ArrowRight";
    case vk::backspace:
        return "Backspace";
    case vk::oem_semicolon:
        return ";";
    case vk::oem_comma:
        return ",";
    case vk::oem_period:
        return ".";
    case vk::oem_slash:
        return "/";
    default:
        return std::nullopt;
    }
}

OverlayKeyJson::OverlayKeyJson(const OverlayKeyPayload& payload) noexcept {
    // Every key name is plain ASCII without quotes or backslashes, so it needs no escaping.
    append(R"({"key":")");
    append(payload.key);
    append("\"");
    append_member("down", payload.down);
    append_member("ctrl", payload.ctrl);
    append_member("alt", payload.alt);
    append_member("shift", payload.shift);
    append("}");
}

void OverlayKeyJson::append(std::string_view part) noexcept {
    // Key names come from the fixed table above, so nothing is ever cut; the bound only keeps a
    // mistake from writing past the buffer.
    const std::size_t length = std::min(part.size(), buffer_.size() - size_);
    std::copy_n(part.data(), length, buffer_.data() + size_);
    size_ += length;
}

void OverlayKeyJson::append_member(std::string_view name, bool value) noexcept {
    append(",\"");
    append(name);
    append("\":");
    append(value ? "true" : "false");
}

} // namespace zentrivo
