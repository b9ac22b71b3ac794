#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/page_contract.h"

namespace zentrivo {

namespace overlay_key_member {
using key_name = std::string_view;
using boolean = bool;
} // namespace overlay_key_member

// The payload of `overlay-key`: one captured key with the modifiers held after it was counted.
struct OverlayKeyPayload {
#define ZENTRIVO_OVERLAY_KEY_MEMBER(name, kind) overlay_key_member::kind name{};
    ZENTRIVO_OVERLAY_KEY_MEMBERS(ZENTRIVO_OVERLAY_KEY_MEMBER)
#undef ZENTRIVO_OVERLAY_KEY_MEMBER
};

// The `key` text of a virtual-key code the overlay captures, by code alone whatever the keyboard
// layout would type; none for every other code.
std::optional<std::string_view> overlay_key_name(std::uint32_t virtual_key) noexcept;

// The payload as compact JSON with its members in the order the pages expect, written into a
// buffer of its own so that no key event allocates.
class OverlayKeyJson {
public:
    explicit OverlayKeyJson(const OverlayKeyPayload& payload) noexcept;
    std::string_view text() const noexcept { return {buffer_.data(), size_}; }

private:
    void append(std::string_view part) noexcept;
    void append_name(std::string_view name) noexcept;
    void append_member(std::string_view name, std::string_view value) noexcept;
    void append_member(std::string_view name, bool value) noexcept;

    // The longest payload ("ArrowRight" with every flag false) takes 73 characters.
    std::array<char, 96> buffer_{};
    std::size_t size_ = 0;
};

} // namespace zentrivo
