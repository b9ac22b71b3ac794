/*
 * Checks how the page's JSON messages become the picture the native overlay draws, and how that
 * picture is kept in step with the page. The parser tests change one member of a valid message at
 * a time and look at what is refused, corrected or accepted. The state tests feed parsed pictures
 * and program events in turn, because an event's outcome is shown before the page has answered it.
 * Until that answer comes, a picture from the page may be out of date and must not undo what is
 * shown.
 */
#include <gtest/gtest.h>

#include "platform/linux/native_overlay/overlay_picture.h"
#include "platform/linux/native_overlay/overlay_picture_state.h"

namespace zentrivo::linux_desktop {
namespace {

// Builds a complete, valid message with ten column keys and thirty row keys. The region and the
// target are JSON values rather than strings so that a test can pass null for nothing chosen.
nlohmann::json page_picture(int level, nlohmann::json region, nlohmann::json target,
                            bool free_cursor = false) {
    return {{"columns", "ASDFGHJKL;"}, {"rows", "QWERTYUIOPASDFGHJKL;ZXCVBNM,./"},
            {"level", level},          {"region", region},
            {"target", target},        {"free_cursor", free_cursor},
            {"grid_opacity", 0.55},    {"grid_line_color", "#ffffff"},
            {"text_color", "#00ff80"}, {"text_size", 14}};
}

// A refused message fails the test but still yields an empty picture, so the caller can go on
// without reading the value of a failed result.
OverlayPicture parsed(const nlohmann::json& message) {
    const Result<OverlayPicture> picture = overlay_picture_from_json(message);
    EXPECT_TRUE(picture.ok()) << picture.error();
    return picture.ok() ? *picture : OverlayPicture{};
}

// Chosen keys become zero-based positions: ";" is the tenth column, so 9, and "/" the thirtieth
// row, so 29. Colour parts are scaled to 0 to 1, which makes the 80 in "#00ff80" 128 / 255.
TEST(OverlayPicture, ReadsWhatThePageShows) {
    const OverlayPicture picture = parsed(page_picture(3, ";", "/"));
    EXPECT_EQ(picture.level, 3);
    EXPECT_EQ(picture.region, 9);
    EXPECT_EQ(picture.target, 29);
    EXPECT_EQ(picture.columns[9], ";");
    EXPECT_EQ(picture.rows[29], "/");
    EXPECT_EQ(picture.text_color, (PictureColor{0, 1, 128 / 255.0}));
    EXPECT_FALSE(picture.free_cursor);
    EXPECT_FALSE(parsed(page_picture(1, nullptr, nullptr)).region.has_value());
}

TEST(OverlayPicture, RefusesWhatItCannotDraw) {
    struct Case {
        const char* what;
        nlohmann::json message;
    };
    // Starts from a valid second-level picture and replaces one member, so a refusal can be put
    // down to that member.
    auto with = [](const char* key, nlohmann::json value) {
        nlohmann::json message = page_picture(2, "G", nullptr);
        message[key] = std::move(value);
        return message;
    };
    // Q is a row key but not a column key, hence no region. A region is needed at level 2, while a
    // target is too early there. The text size of -14 is refused here, although 0 is drawn at the
    // smallest size in the next test.
    const Case cases[] = {
        {"not an object", nlohmann::json::array()},
        {"level 4", with("level", 4)},
        {"a level of one and a half", with("level", 1.5)},
        {"a region key outside the columns", with("region", "Q")},
        {"a level without its chosen column", with("region", nullptr)},
        {"a chosen row before the third level", with("target", "A")},
        {"nine columns", with("columns", "ASDFGHJKL")},
        {"no text size", with("text_size", nullptr)},
        {"a text size of fourteen and a half", with("text_size", 14.5)},
        {"a negative text size", with("text_size", -14)},
        {"an opacity as text", with("grid_opacity", "0.5")},
        {"a colour that is no text", with("text_color", 16777215)},
        {"no line colour", with("grid_line_color", nullptr)},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(overlay_picture_from_json(c.message).ok()) << c.what;
    }
}

// A settings file edited by hand is loaded as it stands, so the page can send settings its save
// checks would refuse. The overlay draws them at the nearest value the checks accept, and a
// colour they refuse in the setting's default colour, rather than going blank.
TEST(OverlayPicture, DrawsSettingsOutsideTheirChecksAtTheNearestAcceptedValue) {
    // A case uses one of the two expected values, depending on its key; the other is a filler.
    struct Case {
        const char* key;
        nlohmann::json sent;
        double drawn_number;
        PictureColor drawn_color;
    };
    const PictureColor white{1, 1, 1};
    // The accepted ranges are 8 to 28 for the text size and 0.1 to 1 for the opacity. 4294967295
    // must count as large: narrowed to a signed 32-bit int it would be -1 and end up at the wrong
    // limit. Short colours such as "#fff" are refused and drawn in the default white, while
    // capital hex digits are accepted.
    const Case cases[] = {
        {"text_size", 100, 28, {}},
        {"text_size", 0, 8, {}},
        {"text_size", 4294967295u, 28, {}},
        {"text_size", 8, 8, {}},
        {"grid_opacity", 1.5, 1, {}},
        {"grid_opacity", 0, 0.1, {}},
        {"grid_opacity", -3, 0.1, {}},
        {"grid_opacity", 0.1, 0.1, {}},
        {"text_color", "white", 0, white},
        {"grid_line_color", "#fff", 0, white},
        {"text_color", "#00FF80", 0, {0, 1, 128 / 255.0}},
    };
    for (const Case& c : cases) {
        nlohmann::json message = page_picture(2, "G", nullptr);
        message[c.key] = c.sent;
        const OverlayPicture picture = parsed(message);
        const std::string what = std::string(c.key) + " " + c.sent.dump();
        // Wrapped in a string_view because == on two char pointers would compare addresses, not
        // text.
        if (std::string_view(c.key) == "text_size") {
            EXPECT_EQ(picture.text_size, c.drawn_number) << what;
        } else if (std::string_view(c.key) == "grid_opacity") {
            EXPECT_DOUBLE_EQ(picture.grid_opacity, c.drawn_number) << what;
        } else {
            const PictureColor drawn = std::string_view(c.key) == "text_color"
                                           ? picture.text_color
                                           : picture.grid_line_color;
            EXPECT_EQ(drawn, c.drawn_color) << what;
        }
    }
}

TEST(OverlayPictureState, FollowsThePageAndIsAtTheFirstLevelWhileHidden) {
    OverlayPictureState state;
    state.expect_event("overlay-reset");
    EXPECT_FALSE(state.current().has_value()) << "nothing to show before the page's picture";
    state.take_page_picture(parsed(page_picture(2, "G", nullptr)));
    EXPECT_EQ(state.current()->level, 2);
    // Hiding returns the kept picture to the first level and drops the chosen column, so the next
    // opening does not start with an old choice.
    state.hidden();
    EXPECT_EQ(state.current()->level, 1);
    EXPECT_FALSE(state.current()->region.has_value());
}

TEST(OverlayPictureState, ShowsAnExpectedEventsOutcomeBeforeThePageAnswers) {
    OverlayPictureState state;
    state.take_page_picture(parsed(page_picture(3, "G", "A")));
    state.expect_event("overlay-reset");
    state.expect_event("enter-free-cursor");
    EXPECT_TRUE(state.current()->free_cursor);
    // The page's answer to the reset arrives after the program sent free cursor mode: it is out
    // of date, only its look counts.
    nlohmann::json reset_answer = page_picture(1, nullptr, nullptr);
    // The size differs from the 14 shown so far, so taking this picture returns true even though
    // its level and mode are ignored.
    reset_answer["text_size"] = 22;
    EXPECT_TRUE(state.take_page_picture(parsed(reset_answer)));
    EXPECT_TRUE(state.current()->free_cursor);
    EXPECT_EQ(state.current()->text_size, 22);
    // A picture in free cursor mode is the awaited answer, even though it still has G and A
    // chosen.
    state.take_page_picture(parsed(page_picture(3, "G", "A", true)));
    // From the answer on, the page's pictures count again.
    state.take_page_picture(parsed(page_picture(2, "D", nullptr)));
    EXPECT_EQ(state.current()->level, 2);
    EXPECT_FALSE(state.current()->free_cursor);
}

TEST(OverlayPictureState, AStaleLevelAfterAResetIsNotShown) {
    OverlayPictureState state;
    state.take_page_picture(parsed(page_picture(2, "G", nullptr)));
    state.expect_event("overlay-reset");
    // This picture was sent before the page saw the reset. Its look is the same as the one shown,
    // so nothing changes and the result is false.
    EXPECT_FALSE(state.take_page_picture(parsed(page_picture(3, "G", "A"))));
    EXPECT_EQ(state.current()->level, 1);
    // The first-level picture answers the reset; after it, the page's choice of H, column position
    // 5, is followed again.
    state.take_page_picture(parsed(page_picture(1, nullptr, nullptr)));
    state.take_page_picture(parsed(page_picture(2, "H", nullptr)));
    EXPECT_EQ(state.current()->region, 5);
    state.expect_event("config-updated");
    EXPECT_EQ(state.current()->level, 2) << "other events change nothing by themselves";
}

TEST(OverlayPicture, DrawsTheLayoutsLabelsForThePlaceNamedKeys) {
    EXPECT_EQ(parsed(page_picture(1, nullptr, nullptr)).row_labels[0], "Q")
        << "without labels the keys' names are drawn";
    nlohmann::json french = page_picture(3, "G", "A");
    french["column_labels"] = "QSDFGHJKLM";
    french["row_labels"] = "AZERTYUIOPQSDFGHJKLMWXCVBN,;:!";
    const OverlayPicture picture = parsed(french);
    // "A" shows the difference for rows: by name it is row 10, while among the French labels it
    // stands at 0.
    EXPECT_EQ(picture.region, 4) << "the chosen keys are still matched by name";
    EXPECT_EQ(picture.target, 10);
    EXPECT_EQ(picture.column_labels[9], "M");
    EXPECT_EQ(picture.row_labels[29], "!");
    // Six labels cannot cover thirty rows, and the whole message is refused rather than partly
    // labelled.
    french["row_labels"] = "AZERTY";
    EXPECT_FALSE(overlay_picture_from_json(french).ok()) << "six row labels";
}

TEST(OverlayPictureState, TheLabelsEventRelabelsTheOpeningItPrecedes) {
    OverlayPictureState state;
    state.take_page_picture(parsed(page_picture(2, "G", nullptr)));
    state.hidden();
    const std::string german = R"({"Y":"Z","Z":"Y",";":"\u00d6","/":"-"})";
    EXPECT_TRUE(state.expect_event("key-labels", german));
    state.expect_event("overlay-reset");
    const OverlayPicture& shown = *state.current();
    EXPECT_EQ(shown.level, 1);
    EXPECT_EQ(shown.row_labels[5], "Z");
    EXPECT_EQ(shown.row_labels[20], "Y");
    EXPECT_EQ(shown.row_labels[19], "\u00d6");
    // One map serves both axes: ";" is the last column and also row 19, and both get the new
    // label.
    EXPECT_EQ(shown.column_labels[9], "\u00d6");
    EXPECT_EQ(shown.row_labels[29], "-");
    EXPECT_EQ(shown.rows[29], "/") << "the names stay";
    EXPECT_FALSE(state.expect_event("key-labels", german)) << "nothing new";
}

} // namespace
} // namespace zentrivo::linux_desktop
