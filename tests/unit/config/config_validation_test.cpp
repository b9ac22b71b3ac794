/*
 * Runs a table of edits against the settings validator. Every row starts from a new default
 * record, changes it through a callback and names the message that must come back, or an empty
 * text when the record must still pass. Most rows sit on a bound or just past it, and the last
 * ones break several rules at once to fix which message wins. Messages are compared as whole
 * texts, so rewording one in the validator also means changing it here.
 */
#include "config/config_validation.h"

#include <functional>
#include <limits>

#include <gtest/gtest.h>

namespace zentrivo {
namespace {

// One row: `change` edits a default record in place, and `name` labels a failure. A std::function
// is used because some rows capture a local value, which a plain function pointer could not hold.
struct Case {
    const char* name;
    std::function<void(Config&)> change;
    // Empty: the record passes.
    const char* message;
};

// The constants stand in the order of the rules, and the row names below count by it: EMPTY is
// rule 1, TEXT_SIZE rule 3, COLORS rule 8.
constexpr const char* EMPTY = "Activation shortcut cannot be empty";
constexpr const char* OPACITY = "Grid opacity must be between 0.1 and 1.0";
constexpr const char* TEXT_SIZE = "Text size must be between 8 and 28";
constexpr const char* PREVIEW = "Target preview must be between 0 and 500 ms";
constexpr const char* BASE_SPEED = "Base speed must be between 1 and 30";
constexpr const char* ACCELERATION = "Acceleration must be between 0.05 and 1.0";
constexpr const char* SCROLL = "Scroll speed must be between 30 and 1200";
// Both colour fields share this message, so it does not tell which of them was refused.
constexpr const char* COLORS = "Colors must use #RRGGBB format";

TEST(SettingsValidation, ReportsTheFirstBrokenRuleOnly) {
    // NaN compares false with both bounds, so a check written as "below the minimum or above the
    // maximum" would let it through. The NaN rows demand a refusal.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"defaults", [](Config&) {}, ""},
        {"three spaces", [](Config& c) { c.activation_shortcut = "   "; }, EMPTY},
        {"empty shortcut", [](Config& c) { c.activation_shortcut = ""; }, EMPTY},
        {"Unicode white space only",
         [](Config& c) { c.activation_shortcut = "\xE3\x80\x80\xC2\xA0\t\xE2\x80\xA8"; }, EMPTY},
        {"empty shortcut while disabled",
         [](Config& c) {
             // The shortcut rule holds even when the program is switched off, and a lone line
             // break counts as blank.
             c.enabled = false;
             c.activation_shortcut = "\n";
         },
         EMPTY},
        {"space before a combination", [](Config& c) { c.activation_shortcut = " Ctrl+Alt+K"; },
         ""},
        {"zero-width space is not white space",
         [](Config& c) { c.activation_shortcut = "\xE2\x80\x8B"; }, ""},
        {"opacity 0.1", [](Config& c) { c.grid_opacity = 0.1; }, ""},
        {"opacity 1.0", [](Config& c) { c.grid_opacity = 1.0; }, ""},
        {"opacity 0.09", [](Config& c) { c.grid_opacity = 0.09; }, OPACITY},
        {"opacity 1.01", [](Config& c) { c.grid_opacity = 1.01; }, OPACITY},
        {"opacity NaN", [&](Config& c) { c.grid_opacity = nan; }, OPACITY},
        {"text size 8", [](Config& c) { c.text_size = 8; }, ""},
        {"text size 28", [](Config& c) { c.text_size = 28; }, ""},
        {"text size 7", [](Config& c) { c.text_size = 7; }, TEXT_SIZE},
        {"text size 29", [](Config& c) { c.text_size = 29; }, TEXT_SIZE},
        {"preview 500", [](Config& c) { c.target_preview_ms = 500; }, ""},
        {"preview 501", [](Config& c) { c.target_preview_ms = 501; }, PREVIEW},
        {"base speed 1", [](Config& c) { c.base_speed = 1; }, ""},
        {"base speed 30", [](Config& c) { c.base_speed = 30; }, ""},
        {"base speed 0.5", [](Config& c) { c.base_speed = 0.5; }, BASE_SPEED},
        {"base speed 30.000001", [](Config& c) { c.base_speed = 30.000001; }, BASE_SPEED},
        {"base speed infinite",
         [](Config& c) { c.base_speed = std::numeric_limits<double>::infinity(); }, BASE_SPEED},
        {"acceleration 0.05", [](Config& c) { c.acceleration = 0.05; }, ""},
        {"acceleration 1.0", [](Config& c) { c.acceleration = 1.0; }, ""},
        {"acceleration 0.04", [](Config& c) { c.acceleration = 0.04; }, ACCELERATION},
        {"acceleration NaN", [&](Config& c) { c.acceleration = nan; }, ACCELERATION},
        {"scroll 30", [](Config& c) { c.scroll_speed = 30; }, ""},
        {"scroll 1200", [](Config& c) { c.scroll_speed = 1200; }, ""},
        {"scroll 29", [](Config& c) { c.scroll_speed = 29; }, SCROLL},
        {"scroll 1201", [](Config& c) { c.scroll_speed = 1201; }, SCROLL},
        {"scroll -30", [](Config& c) { c.scroll_speed = -30; }, SCROLL},
        {"colours in capitals", [](Config& c) { c.grid_line_color = "#ABCDEF"; }, ""},
        {"colours in small letters", [](Config& c) { c.text_color = "#0a1b2c"; }, ""},
        {"three-digit colour", [](Config& c) { c.grid_line_color = "#fff"; }, COLORS},
        {"colour without #", [](Config& c) { c.grid_line_color = "ffffff0"; }, COLORS},
        {"non-hexadecimal digit", [](Config& c) { c.grid_line_color = "#fffffg"; }, COLORS},
        {"eight characters", [](Config& c) { c.grid_line_color = "#ffffff0"; }, COLORS},
        {"bad text colour only", [](Config& c) { c.text_color = "#12345"; }, COLORS},
        {"non-ASCII digit of seven bytes",
         [](Config& c) {
             // The literal is split because a hex escape swallows every hex digit after it, so
             // "\x91fff" would be a single escape. One "#", three bytes and three letters make
             // seven bytes, the length of #RRGGBB, so a length check alone would accept it.
             c.text_color = "#\xEF\xBC\x91"
                            "fff";
         },
         COLORS},
        {"rules 3 and 8",
         [](Config& c) {
             // 2 is below 8 and "white" is no #RRGGBB value, yet only rule 3 may be reported.
             c.text_size = 2;
             c.grid_line_color = "white";
         },
         TEXT_SIZE},
        {"rules 1, 2 and 7",
         [](Config& c) {
             // The fields are broken in the reverse order of the rules, so the result must come
             // from the validator's order and not from the order of the edits.
             c.scroll_speed = 0;
             c.grid_opacity = 0;
             c.activation_shortcut = " ";
         },
         EMPTY},
        {"rules 6 and 7",
         [](Config& c) {
             c.scroll_speed = 0;
             c.acceleration = 2;
         },
         ACCELERATION},
        {"rules 4 and 5",
         [](Config& c) {
             // 0 breaks the base speed's minimum of 1 and 1000 the preview's maximum of 500. The
             // preview is rule 4, so it is reported first.
             c.base_speed = 0;
             c.target_preview_ms = 1000;
         },
         PREVIEW},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new record for each row keeps one row's edits from breaking a rule in the next.
        Config config = default_config();
        c.change(config);
        const Status valid = validate_config(config);
        if (std::string(c.message).empty()) {
            EXPECT_TRUE(valid.ok()) << valid.error();
        } else {
            // ASSERT ends the whole test here, so the error is not read from a status that holds
            // none. The rows after a wrongly accepted one then do not run.
            ASSERT_FALSE(valid.ok());
            EXPECT_EQ(valid.error(), c.message);
        }
    }
}

} // namespace
} // namespace zentrivo
