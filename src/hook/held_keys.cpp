/*
 * Splits codes at 256: each smaller one has a bit, the rest sit unordered at the front of an
 * array.
 */
#include "hook/held_keys.h"

#include <algorithm>

namespace zentrivo {

bool HeldKeys::insert(std::uint32_t code) noexcept {
    if (code < small_code_limit) {
        const bool fresh = !small_codes_[code];
        small_codes_[code] = true;
        return fresh;
    }
    // Runs before the capacity test, so a remembered code's repeat is recognised even when the
    // array is full.
    if (contains(code)) {
        return false;
    }
    if (large_count_ < large_codes_.size()) {
        large_codes_[large_count_++] = code;
    }
    return true;
}

void HeldKeys::erase(std::uint32_t code) noexcept {
    if (code < small_code_limit) {
        small_codes_[code] = false;
        return;
    }
    const auto end = large_codes_.begin() + static_cast<std::ptrdiff_t>(large_count_);
    const auto found = std::find(large_codes_.begin(), end, code);
    // With 300, 301, 302 held, erasing 300 leaves 302, 301.
    if (found != end) {
        // Order does not matter, so the last entry fills the gap.
        *found = *(end - 1);
        --large_count_;
    }
}

bool HeldKeys::contains(std::uint32_t code) const noexcept {
    if (code < small_code_limit) {
        return small_codes_[code];
    }
    // Entries past the count may be stale and must not match.
    const auto end = large_codes_.begin() + static_cast<std::ptrdiff_t>(large_count_);
    return std::find(large_codes_.begin(), end, code) != end;
}

} // namespace zentrivo
