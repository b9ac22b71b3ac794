/*
 * Checks the record of held keys through `insert`, which returns true for a fresh press and false
 * for a repeat. Large codes share a limited space, which the second test fills, overflows and then
 * partly frees.
 */
#include <gtest/gtest.h>

#include "hook/held_keys.h"

namespace zentrivo {
namespace {

TEST(HeldKeys, TellsFreshPressesFromRepeatsAcrossTheWholeCodeRange) {
    for (const std::uint32_t code : {0u, 0x41u, 255u, 256u, 0x10000u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(code);
        HeldKeys keys;
        EXPECT_TRUE(keys.insert(code));
        EXPECT_FALSE(keys.insert(code));
        EXPECT_TRUE(keys.contains(code));
        keys.erase(code);
        EXPECT_FALSE(keys.contains(code));
        EXPECT_TRUE(keys.insert(code));
    }
}

TEST(HeldKeys, LargeCodesBeyondCapacityAlwaysCountAsFreshAndLeaveTheOthersIntact) {
    HeldKeys keys;
    for (std::uint32_t i = 0; i < HeldKeys::large_code_capacity; ++i) {
        EXPECT_TRUE(keys.insert(1000 + i));
    }
    EXPECT_TRUE(keys.insert(5000));
    EXPECT_TRUE(keys.insert(5000)) << "a code that did not fit cannot be known as held";
    // Erasing a code that was never stored must not remove another entry, which the next loop
    // confirms.
    keys.erase(5000);
    for (std::uint32_t i = 0; i < HeldKeys::large_code_capacity; ++i) {
        EXPECT_FALSE(keys.insert(1000 + i));
    }
    EXPECT_TRUE(keys.insert(0x41)) << "small codes never compete for the large-code space";

    // Freeing one place lets 5000 be stored, so its second insert is a repeat. The check of 1007
    // needs a capacity of at least 8, or that code was never inserted.
    keys.erase(1003);
    EXPECT_TRUE(keys.insert(5000));
    EXPECT_FALSE(keys.insert(5000));
    EXPECT_FALSE(keys.insert(1007)) << "the entry moved into the gap is still held";
}

} // namespace
} // namespace zentrivo
