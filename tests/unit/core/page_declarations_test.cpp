// What the pages share with the program (the settings record, its limits, the grid alphabets and
// the whole page-host contract) is generated from the program's declarations by
// ui/scripts/generate-declarations.mjs, which reads the C++ headers as text. This checks what it
// read against what the compiler made of the same headers.
#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/commands/command_table.h"
#include "config/config.h"
#include "config/config_reader.h"
#include "config/config_validation.h"
#include "config/config_writer.h"
#include "core/page_contract.h"
#include "hook/overlay_key_payload.h"
#include "overlay/grid_geometry.h"
#include "pointer/mouse_actions.h"

namespace zentrivo {
namespace {

using Json = nlohmann::ordered_json;

const Json& generated() {
    static const Json facts = [] {
        std::ifstream file(ZENTRIVO_PAGE_DECLARATIONS_JSON);
        EXPECT_TRUE(file) << "missing " << ZENTRIVO_PAGE_DECLARATIONS_JSON;
        return file ? Json::parse(file) : Json::object();
    }();
    return facts;
}

TEST(PageDeclarations, AreTheProgramsOwnDefaultsAndAlphabets) {
    // Ordered comparison: the page's record also keeps the fields in the file's order.
    EXPECT_EQ(generated().at("default_config"), config_to_json(default_config()));
    EXPECT_EQ(generated().at("region_keys"), REGION_KEYS);
    EXPECT_EQ(generated().at("target_keys"), TARGET_KEYS);
    EXPECT_EQ(generated().at("left_shift_shortcut"), LEFT_SHIFT_SHORTCUT);
}

// Each limit the pages put on a number is exactly where the host's check starts refusing.
TEST(PageDeclarations, SettingsLimitsAreTheBoundsTheHostChecks) {
    const Json& limits = generated().at("settings_limits");
    ASSERT_FALSE(limits.empty());
    for (const auto& [field, bounds] : limits.items()) {
        SCOPED_TRACE(field);
        // A whole-number field steps by one, a fractional one by less than any page's step.
        const bool whole = config_to_json(default_config()).at(field).is_number_integer();
        const double step = whole ? 1 : 0.001;
        const auto validated = [&field, whole](double value) {
            Json record = config_to_json(default_config());
            record[field] = whole ? Json(static_cast<std::int64_t>(value)) : Json(value);
            const Result<Config> config = config_from_json(record);
            return config && validate_config(*config);
        };
        const double min = bounds.at("min").get<double>();
        const double max = bounds.at("max").get<double>();
        EXPECT_TRUE(validated(min));
        EXPECT_TRUE(validated(max));
        EXPECT_FALSE(validated(min - step));
        EXPECT_FALSE(validated(max + step));
    }
}

// The space-separated words of `text`.
Json words(std::string_view text) {
    Json out = Json::array();
    while (!text.empty()) {
        const std::size_t end = std::min(text.find(' '), text.size());
        if (end > 0) {
            out.push_back(std::string(text.substr(0, end)));
        }
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return out;
}

TEST(PageDeclarations, CommandsAreTheTablesCommandsWithTheirArguments) {
    Json compiled = Json::array();
    std::size_t index = 0;
#define ZENTRIVO_ARGUMENT_FACT(name, kind, page_limit)                                             \
    arguments.push_back(Json{{"name", #name}, {"kind", #kind}});
#define ZENTRIVO_COMMAND_FACT(command, result, callers, ARGUMENTS)                                 \
    {                                                                                              \
        Json arguments = Json::array();                                                            \
        ARGUMENTS(ZENTRIVO_ARGUMENT_FACT)                                                          \
        compiled.push_back(Json{{"name", #command},                                                \
                                {"result", #result},                                               \
                                {"callers", words(callers)},                                       \
                                {"arguments", arguments}});                                        \
        EXPECT_EQ(command_table()[index++].name, #command);                                        \
    }
    ZENTRIVO_PAGE_COMMANDS(ZENTRIVO_COMMAND_FACT)
#undef ZENTRIVO_COMMAND_FACT
#undef ZENTRIVO_ARGUMENT_FACT
    EXPECT_EQ(index, command_table().size());
    EXPECT_EQ(generated().at("commands"), compiled);
}

TEST(PageDeclarations, EventsAndTheOverlayKeyPayloadAreTheHostsOwn) {
    Json events = Json::array();
#define ZENTRIVO_EVENT_FACT(constant, name, payload)                                               \
    events.push_back(Json{{"name", EVENT_##constant}, {"payload", #payload}});
    ZENTRIVO_PAGE_EVENTS(ZENTRIVO_EVENT_FACT)
#undef ZENTRIVO_EVENT_FACT
    EXPECT_EQ(generated().at("events"), events);

    // The members in the order the hook writes them.
    const Json sent = Json::parse(OverlayKeyJson(OverlayKeyPayload{.key = "A"}).text());
    std::vector<std::string> members;
    for (const Json& member : generated().at("overlay_key_members")) {
        members.push_back(member.at("name").get<std::string>());
    }
    std::vector<std::string> sent_members;
    for (const auto& [name, value] : sent.items()) {
        sent_members.push_back(name);
    }
    EXPECT_EQ(members, sent_members);
    EXPECT_EQ(generated().at("overlay_controls"), Json::array({"back"}));
    EXPECT_EQ(OVERLAY_CONTROL_BACK_JSON, "\"back\"");
}

TEST(PageDeclarations, KeyNamesAreTheNamesTheHookSends) {
    std::vector<std::string> sent;
    for (std::uint32_t virtual_key = 0; virtual_key < 256; ++virtual_key) {
        if (const auto name = overlay_key_name(virtual_key)) {
            sent.emplace_back(*name);
        }
    }
    std::vector<std::string> declared =
        generated().at("overlay_keys").get<std::vector<std::string>>();
    std::sort(sent.begin(), sent.end());
    std::sort(declared.begin(), declared.end());
    EXPECT_EQ(declared, sent);
}

TEST(PageDeclarations, MouseActionNamesAreTheActionsTheHostKnows) {
    const auto names = generated().at("mouse_actions").get<std::vector<std::string>>();
    ASSERT_EQ(names.size(), 6u);
    for (const std::string& name : names) {
        EXPECT_TRUE(parse_mouse_action(name)) << name;
    }
}

} // namespace
} // namespace zentrivo
