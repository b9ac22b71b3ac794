#pragma once

#include <cstdint>

namespace zentrivo::virtual_key {

// The Windows virtual-key codes the hook looks at. They are spelled out here rather than taken
// from a system header because the key processing is portable and every platform backend hands
// it Windows codes.
inline constexpr std::uint32_t backspace = 0x08;
inline constexpr std::uint32_t pause = 0x13;
inline constexpr std::uint32_t escape = 0x1B;
inline constexpr std::uint32_t space = 0x20;
inline constexpr std::uint32_t arrow_left = 0x25;
inline constexpr std::uint32_t arrow_right = 0x27;
inline constexpr std::uint32_t letter_a = 0x41;
inline constexpr std::uint32_t letter_z = 0x5A;
inline constexpr std::uint32_t left_shift = 0xA0;
inline constexpr std::uint32_t right_shift = 0xA1;
inline constexpr std::uint32_t left_ctrl = 0xA2;
inline constexpr std::uint32_t right_ctrl = 0xA3;
inline constexpr std::uint32_t left_alt = 0xA4;
inline constexpr std::uint32_t right_alt = 0xA5;
inline constexpr std::uint32_t oem_semicolon = 0xBA;
inline constexpr std::uint32_t oem_comma = 0xBC;
inline constexpr std::uint32_t oem_period = 0xBE;
inline constexpr std::uint32_t oem_slash = 0xBF;

// Left and right Shift, Ctrl and Alt: the only modifier codes the hook tracks and, while the
// overlay captures keys, swallows.
constexpr bool is_sided_modifier(std::uint32_t code) {
    return code >= left_shift && code <= right_alt;
}

} // namespace zentrivo::virtual_key
