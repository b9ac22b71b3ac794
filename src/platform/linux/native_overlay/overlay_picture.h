#pragma once

#include <array>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "config/config.h"
#include "config/config_rules.h"
#include "core/overlay_picture_contract.h"
#include "overlay/grid_geometry.h"
#include "platform/status.h"

namespace zentrivo::linux_desktop {

// A colour as the settings write it ("#RRGGBB"), in the 0..1 range cairo takes.
struct PictureColor {
    double red = 1;
    double green = 1;
    double blue = 1;
    bool operator==(const PictureColor&) const = default;
};

// How the picture holds a setting: as the settings record does, a colour as cairo takes it.
template <class Rule, class Stored> struct PictureSetting { using type = Stored; };
template <class Stored> struct PictureSetting<config_rules::HexColor, Stored> {
    using type = PictureColor;
};

// The record of each kind of ZENTRIVO_OVERLAY_PICTURE_MEMBERS: the keys and their labels as one
// text per key, a chosen key as its index among its member's keys.
#define ZENTRIVO_PICTURE_MEMBER_keys(name, count) std::array<std::string, count> name;
#define ZENTRIVO_PICTURE_MEMBER_labels(name, keys) decltype(keys) name;
#define ZENTRIVO_PICTURE_MEMBER_level(name, last) int name = 1;
#define ZENTRIVO_PICTURE_MEMBER_chosen(name, keys) std::optional<int> name;
#define ZENTRIVO_PICTURE_MEMBER_flag(name, unused) bool name = false;
#define ZENTRIVO_PICTURE_MEMBER_setting(name, unused)                                              \
    PictureSetting<std::remove_cvref_t<decltype(setting_rules::name)>,                             \
                   decltype(Config::name)>::type name{};

// What the overlay page shows, as it hands it over (core/overlay_picture_contract.h): the keys of
// the columns and rows with what to draw on them, the level with the chosen column (`region`) and
// row (`target`), free cursor mode (which shows nothing) and the settings the grid is drawn with.
// The page is the only keeper of this state; the program only draws it. The mini grid shows the
// row labels.
struct OverlayPicture {
#define ZENTRIVO_DECLARE_PICTURE_MEMBER(name, kind, bound)                                         \
    ZENTRIVO_PICTURE_MEMBER_##kind(name, bound)
    ZENTRIVO_OVERLAY_PICTURE_MEMBERS(ZENTRIVO_DECLARE_PICTURE_MEMBER)
#undef ZENTRIVO_DECLARE_PICTURE_MEMBER

    bool operator==(const OverlayPicture&) const = default;
    // Whether the two draw their keys alike: the same keys, labels and settings.
    bool same_look(const OverlayPicture& other) const;
    // Takes the keys, labels and settings of `other`, keeping its own level and choices.
    void take_look_of(const OverlayPicture& other);
};

inline constexpr int PICTURE_COLUMNS = static_cast<int>(GRID_COLUMNS);
inline constexpr int PICTURE_ROWS = static_cast<int>(GRID_ROWS);

// The picture the page sent, or why it cannot be drawn. A setting outside its save check (a
// settings file edited by hand is loaded as it stands) is drawn as the nearest value the check
// accepts, a colour the check refuses as the setting's default: the page draws the grid with
// such values too, and the overlay must not go blank for them.
Result<OverlayPicture> overlay_picture_from_json(const nlohmann::json& message);

// The picture with the labels of a `key-labels` payload (each key's label by its name); a key
// the payload does not name keeps its label. Answers whether any label changed.
bool relabel(OverlayPicture& picture, const nlohmann::json& key_labels);

// The same picture at the first level with nothing chosen and the grid shown: what every
// opening of the overlay starts with.
OverlayPicture first_level_of(OverlayPicture picture);

} // namespace zentrivo::linux_desktop
