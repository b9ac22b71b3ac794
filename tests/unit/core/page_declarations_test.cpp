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
#include "core/overlay_look.h"
#include "core/overlay_picture_contract.h"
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

// The picture's members as the compiler reads them, each bound resolved as the generator resolves
// it: a count of grid_geometry.h, the last level, or the member the keys are taken from.
#define ZENTRIVO_PICTURE_BOUND_keys(bound) Json(bound)
#define ZENTRIVO_PICTURE_BOUND_labels(bound) Json(#bound)
#define ZENTRIVO_PICTURE_BOUND_level(bound) Json(bound)
#define ZENTRIVO_PICTURE_BOUND_chosen(bound) Json(#bound)
#define ZENTRIVO_PICTURE_BOUND_flag(bound) Json(nullptr)
#define ZENTRIVO_PICTURE_BOUND_setting(bound) Json(nullptr)

TEST(PageDeclarations, ThePictureIsTheOneTheLinuxProgramReads) {
    Json members = Json::array();
#define ZENTRIVO_PICTURE_FACT(name, kind, bound)                                                   \
    members.push_back(                                                                             \
        Json{{"name", #name}, {"kind", #kind}, {"bound", ZENTRIVO_PICTURE_BOUND_##kind(bound)}});
    ZENTRIVO_OVERLAY_PICTURE_MEMBERS(ZENTRIVO_PICTURE_FACT)
#undef ZENTRIVO_PICTURE_FACT
    EXPECT_EQ(generated().at("overlay_picture"), members);
    EXPECT_EQ(generated().at("grid_shape"), (Json{{"GRID_COLUMNS", GRID_COLUMNS},
                                                  {"GRID_ROWS", GRID_ROWS},
                                                  {"SUB_COLUMNS", SUB_COLUMNS},
                                                  {"SUB_ROWS", SUB_ROWS}}));
}

// The arguments of each kind of look token, as the generator lists them.
Json look_arguments(double value) {
    return Json::array({value});
}
Json look_arguments(int value) {
    return Json::array({value});
}
Json look_arguments(std::string_view text) {
    return Json::array({std::string(text)});
}
Json look_arguments(overlay_look::ViewportClamp clamp) {
    return Json::array({clamp.minimum, clamp.viewport_percent, clamp.maximum});
}
Json look_arguments(overlay_look::Rgba color) {
    return Json::array({color.red, color.green, color.blue, color.alpha});
}
Json look_arguments(overlay_look::Shadow shadow) {
    return Json::array({shadow.dx, shadow.dy, shadow.blur_radius, shadow.alpha});
}
Json look_arguments(overlay_look::Outline outline) {
    return Json::array({outline.offset, outline.alpha});
}

// The kind of a token, from its declaration's text: "fraction(0.82)" is a fraction.
std::string look_kind(std::string_view declared) {
    return std::string(declared.substr(0, declared.find('(')));
}

// The style sheets' look is the painter's: the generator read every token's value as the
// compiler does (numbers compared as numbers, so 0x94 is 148 on both sides).
TEST(PageDeclarations, TheLookIsTheOneThePainterDrawsWith) {
    Json tokens = Json::array();
#define ZENTRIVO_LOOK_FACT(name, value)                                                            \
    tokens.push_back(Json{{"name", #name},                                                         \
                          {"kind", look_kind(#value)},                                             \
                          {"args", look_arguments(overlay_look::name)}});
    ZENTRIVO_OVERLAY_LOOK(ZENTRIVO_LOOK_FACT)
#undef ZENTRIVO_LOOK_FACT
    const Json& read = generated().at("overlay_look");
    ASSERT_EQ(read.size(), tokens.size());
    for (std::size_t index = 0; index < tokens.size(); ++index) {
        SCOPED_TRACE(tokens[index].at("name").get<std::string>());
        EXPECT_EQ(read[index].at("name"), tokens[index].at("name"));
        EXPECT_EQ(read[index].at("kind"), tokens[index].at("kind"));
        const Json& args = read[index].at("args");
        const Json& compiled = tokens[index].at("args");
        ASSERT_EQ(args.size(), compiled.size());
        for (std::size_t at = 0; at < args.size(); ++at) {
            if (compiled[at].is_string()) {
                EXPECT_EQ(args[at], compiled[at]);
            } else {
                EXPECT_EQ(args[at].get<double>(), compiled[at].get<double>());
            }
        }
    }
}

} // namespace
} // namespace zentrivo
