#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>

namespace zentrivo {

// The set of virtual-key codes held at this moment, which tells a fresh press from an
// auto-repeat. It never allocates: Windows codes (0 to 255) live in a bit set, and the rare larger
// code a backend might hand over lives in a small fixed array.
//
// When that array is full, a further large code is not remembered: each of its presses counts as
// fresh and its release changes nothing. Reporting an auto-repeat as a fresh press is the harmless
// direction; the other one would swallow a real press. No large code is a key the overlay uses.
class HeldKeys {
public:
    static constexpr std::size_t large_code_capacity = 8;

    // Adds the code; true when it was not held before (a fresh press).
    bool insert(std::uint32_t code) noexcept;
    void erase(std::uint32_t code) noexcept;
    bool contains(std::uint32_t code) const noexcept;

private:
    static constexpr std::uint32_t small_code_limit = 256;

    std::bitset<small_code_limit> small_codes_;
    std::array<std::uint32_t, large_code_capacity> large_codes_{};
    std::size_t large_count_ = 0;
};

} // namespace zentrivo
