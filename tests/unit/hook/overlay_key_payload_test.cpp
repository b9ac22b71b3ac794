/*
 * Pins down the key names and the JSON text that make up an overlay key payload, comparing both
 * with fixed tables.
 */
#include <gtest/gtest.h>

#include <string>

#include "hook/overlay_key_payload.h"

namespace zentrivo {
namespace {

TEST(OverlayKeyName, FollowsTheKeyTableByCodeAlone) {
    // An empty optional marks a code without a name: Left and Right arrow have one, Up (0x26) and
    // Down (0x28) do not. The last two codes are 0x41 plus higher bits, so a lookup that cut the
    // code to a byte or a word would wrongly answer "A".
    const std::pair<std::uint32_t, std::optional<std::string_view>> cases[] = {
        {0x41, "A"},          {0x51, "Q"},         {0x5A, "Z"},   {0x20, " "}, {0x25, "ArrowLeft"},
        {0x27, "ArrowRight"}, {0x08, "Backspace"}, {0xBA, ";"},   {0xBC, ","}, {0xBE, "."},
        {0xBF, "/"},          {0x40, {}},          {0x5B, {}},    {0x26, {}},  {0x28, {}},
        {0x30, {}},           {0x0D, {}},          {0x1B, {}},    {0xA0, {}},  {0xBB, {}},
        {0xBD, {}},           {0x141, {}},         {0x10041, {}},
    };
    for (const auto& [code, name] : cases) {
        SCOPED_TRACE(code);
        EXPECT_EQ(overlay_key_name(code), name);
    }
}

TEST(OverlayKeyJson, WritesCompactJsonWithMembersInOrder) {
    struct Case {
        OverlayKeyPayload payload;
        std::string json;
    };
    // The flags stand in the order down, ctrl, alt, shift, so the first row is Q going down with
    // Shift held.
    const Case cases[] = {
        {{"Q", true, false, false, true},
         R"({"key":"Q","down":true,"ctrl":false,"alt":false,"shift":true})"},
        {{" ", false, true, true, false},
         R"({"key":" ","down":false,"ctrl":true,"alt":true,"shift":false})"},
        {{"ArrowRight", false, false, false, false},
         R"({"key":"ArrowRight","down":false,"ctrl":false,"alt":false,"shift":false})"},
        {{"/", true, true, true, true},
         R"({"key":"/","down":true,"ctrl":true,"alt":true,"shift":true})"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OverlayKeyJson(c.payload).text(), c.json);
    }
}

} // namespace
} // namespace zentrivo
