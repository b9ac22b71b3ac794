#pragma once

#include <array>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "platform/status.h"

namespace zentrivo::linux_desktop {

inline constexpr int PICTURE_COLUMNS = 10;
inline constexpr int PICTURE_ROWS = 30;

// A colour as the settings write it ("#RRGGBB"), in the 0..1 range cairo takes.
struct PictureColor {
    double red = 1;
    double green = 1;
    double blue = 1;
    bool operator==(const PictureColor&) const = default;
};

// What the overlay page shows, as it hands it over: the level, the chosen column and row, free
// cursor mode (which shows nothing) and the settings the grid is drawn with. The page is the
// only keeper of this state; the program only draws it. The keys come with the picture, one per
// column and one per row, in the page's alphabets, and with them what to draw for each: the
// user's keyboard layout's labels (the keys' own names when the page sends none). The mini grid
// shows the row labels.
struct OverlayPicture {
    std::array<std::string, PICTURE_COLUMNS> columns;
    std::array<std::string, PICTURE_ROWS> rows;
    std::array<std::string, PICTURE_COLUMNS> column_labels;
    std::array<std::string, PICTURE_ROWS> row_labels;
    int level = 1;
    std::optional<int> column;
    std::optional<int> row;
    bool free_cursor = false;
    double grid_opacity = 0.55;
    PictureColor grid_line_color;
    PictureColor text_color;
    double text_size = 14;

    bool operator==(const OverlayPicture&) const = default;
    bool same_look(const OverlayPicture& other) const;
};

// The picture the page sent, or why it cannot be drawn.
Result<OverlayPicture> overlay_picture_from_json(const nlohmann::json& message);

// The picture with the labels of a `key-labels` payload (each key's label by its name); a key
// the payload does not name keeps its label. Answers whether any label changed.
bool relabel(OverlayPicture& picture, const nlohmann::json& key_labels);

// The same picture at the first level with nothing chosen and the grid shown: what every
// opening of the overlay starts with.
OverlayPicture first_level_of(OverlayPicture picture);

} // namespace zentrivo::linux_desktop
