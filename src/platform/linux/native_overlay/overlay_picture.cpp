/*
 * Turns the page's JSON message into an OverlayPicture and holds the operations that compare or
 * change one afterwards. The list ZENTRIVO_OVERLAY_PICTURE_MEMBERS drives the reading and the look
 * operations: it is expanded with macros that pick, by each member's kind, a reader or a mark
 * telling look from choice. Members are read in list order and the first failure ends the reading,
 * so labels and chosen keys rely on their keys having been read before them.
 */
#include "platform/linux/native_overlay/overlay_picture.h"

#include <cmath>
#include <string_view>
#include <vector>

#include "config/json_value_reader.h"

namespace zentrivo::linux_desktop {
namespace {

using Json = nlohmann::json;

// The characters of a UTF-8 text, each as its own string.
std::vector<std::string> characters_of(std::string_view text) {
    std::vector<std::string> characters;
    for (std::size_t at = 0; at < text.size();) {
        const auto lead = static_cast<unsigned char>(text[at]);
        // The lead byte alone gives the length: 0xC3 (as in "é") is below 0xE0, so two bytes are
        // taken. Continuation bytes are not checked, and substr shortens a sequence cut off at the
        // end of the text.
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        characters.emplace_back(text.substr(at, length));
        at += length;
    }
    return characters;
}

Status missing(const char* name) {
    return failure(std::string("the overlay picture has no ") + name);
}

// keys: exactly one character for each of the N keys.
template <std::size_t N>
Status read_keys(const Json& message, const char* name, std::array<std::string, N>& keys) {
    const auto found = message.find(name);
    if (found == message.end() || !found->is_string()) {
        return missing(name);
    }
    const std::vector<std::string> characters = characters_of(found->get<std::string>());
    // Counts characters, not bytes, so a key outside ASCII still counts as one. The copy below
    // relies on this check: with more than N characters it would write past the array.
    if (characters.size() != N) {
        return failure(std::string("the overlay picture needs ") + std::to_string(N) + " " + name);
    }
    std::copy(characters.begin(), characters.end(), keys.begin());
    return success();
}

// labels: the keys' own names unless the page sends the layout's.
template <std::size_t N>
Status read_labels(const Json& message, const char* name, std::array<std::string, N>& labels,
                   const std::array<std::string, N>& keys) {
    // Only an absent member falls back to the keys. One that is present but is no string, or has
    // the wrong number of characters, fails in read_keys.
    if (!message.contains(name)) {
        labels = keys;
        return success();
    }
    return read_keys(message, name, labels);
}

// Accepts 1 to `last`, both included, and leaves `level` untouched on failure. A true result of
// read_json_value means the value could not be read.
Status read_level(const Json& message, const char* name, int& level, int last) {
    const auto found = message.find(name);
    std::int32_t value = 0;
    if (found == message.end() || read_json_value(*found, value) || value < 1 || value > last) {
        return failure(std::string("the overlay picture's ") + name + " is out of range");
    }
    level = value;
    return success();
}

// chosen: the index of the chosen key among `keys`, none for null.
template <std::size_t N>
Status read_chosen(const Json& message, const char* name, std::optional<int>& chosen,
                   const std::array<std::string, N>& keys) {
    const auto found = message.find(name);
    // An absent member counts as nothing chosen, just like null; a string that matches no key is
    // an error. Were a key listed twice, its first index would be taken.
    if (found == message.end() || found->is_null()) {
        chosen.reset();
        return success();
    }
    if (found->is_string()) {
        for (std::size_t index = 0; index < N; ++index) {
            if (keys[index] == found->get<std::string>()) {
                chosen = static_cast<int>(index);
                return success();
            }
        }
    }
    return failure(std::string("the overlay picture's ") + name + " is not one of its keys");
}

// Cannot fail: an absent or non-boolean member reads as false. It returns a Status only so that
// the member macro can treat it like the other readers.
Status read_flag(const Json& message, const char* name, bool& flag) {
    const auto found = message.find(name);
    flag = found != message.end() && found->is_boolean() && found->get<bool>();
    return success();
}

// Needs text of the form "#RRGGBB", since std::stoi throws where it finds no hex digit;
// read_setting passes only a text its rule accepted or the default. "#FF8000" gives 1.0, 128 / 255
// (about 0.502) and 0.
PictureColor color_of(const std::string& text) {
    const auto hex = [&](std::size_t at) {
        return std::stoi(text.substr(at, 2), nullptr, 16) / 255.0;
    };
    return {hex(1), hex(3), hex(5)};
}

// setting: read as the settings record reads the field; a number outside the field's check is
// the nearest it accepts, a colour it refuses is the field's default.
template <class Stored, class Drawn>
Status read_setting(const Json& message, const char* name, Drawn& drawn, config_rules::Between rule,
                    const Stored&) {
    const auto found = message.find(name);
    Stored value{};
    // `Stored` comes from the type of the default passed in, whose value is not used here.
    // Infinity and NaN are refused before the rule looks for the nearest value, as neither has a
    // meaningful one.
    if (found == message.end() || read_json_value(*found, value) ||
        !std::isfinite(static_cast<double>(value))) {
        return failure(std::string("the overlay picture's ") + name + " is not a setting's value");
    }
    drawn = static_cast<Drawn>(rule.nearest(static_cast<double>(value)));
    return success();
}

// Chosen over the template for colours by the HexColor rule. A value that cannot be read as a
// string is an error, while a string the rule refuses is replaced by the default.
Status read_setting(const Json& message, const char* name, PictureColor& drawn,
                    config_rules::HexColor rule, const std::string& default_value) {
    const auto found = message.find(name);
    std::string value;
    if (found == message.end() || read_json_value(*found, value)) {
        return failure(std::string("the overlay picture's ") + name + " is not a setting's value");
    }
    drawn = color_of(rule(value) ? value : default_value);
    return success();
}

// The reading of each kind of member, by the kind's name.
#define ZENTRIVO_READ_PICTURE_keys(name, count) read_keys(message, #name, picture.name)
// Here the second argument is the name of the picture's member that holds the keys, so that member
// has to stand earlier in the list; otherwise the labels would be copied from empty strings.
#define ZENTRIVO_READ_PICTURE_labels(name, keys)                                                   \
    read_labels(message, #name, picture.name, picture.keys)
#define ZENTRIVO_READ_PICTURE_level(name, last) read_level(message, #name, picture.name, last)
#define ZENTRIVO_READ_PICTURE_chosen(name, keys)                                                   \
    read_chosen(message, #name, picture.name, picture.keys)
#define ZENTRIVO_READ_PICTURE_flag(name, unused) read_flag(message, #name, picture.name)
#define ZENTRIVO_READ_PICTURE_setting(name, unused)                                                \
    read_setting(message, #name, picture.name, setting_rules::name, defaults.name)

// Whether a kind of member is part of how the keys are drawn, rather than of what is chosen.
#define ZENTRIVO_PICTURE_LOOK_keys true
// Labels count as look, so a change of labels alone makes same_look answer false.
#define ZENTRIVO_PICTURE_LOOK_labels true
#define ZENTRIVO_PICTURE_LOOK_level false
#define ZENTRIVO_PICTURE_LOOK_chosen false
#define ZENTRIVO_PICTURE_LOOK_flag false
#define ZENTRIVO_PICTURE_LOOK_setting true

} // namespace

// Expands to one comparison per member. For kinds marked false the bracket is true whatever the
// values, so two pictures that differ only in level, chosen keys or flags have the same look.
bool OverlayPicture::same_look(const OverlayPicture& other) const {
    bool same = true;
#define ZENTRIVO_COMPARE_PICTURE_LOOK(name, kind, bound)                                           \
    same = same && (!ZENTRIVO_PICTURE_LOOK_##kind || name == other.name);
    ZENTRIVO_OVERLAY_PICTURE_MEMBERS(ZENTRIVO_COMPARE_PICTURE_LOOK)
#undef ZENTRIVO_COMPARE_PICTURE_LOOK
    return same;
}

// Covers the same kinds as same_look, so afterwards same_look(other) holds unless a number among
// the settings is NaN, which the reader refuses.
void OverlayPicture::take_look_of(const OverlayPicture& other) {
#define ZENTRIVO_TAKE_PICTURE_LOOK(name, kind, bound)                                              \
    if constexpr (ZENTRIVO_PICTURE_LOOK_##kind) {                                                  \
        name = other.name;                                                                         \
    }
    ZENTRIVO_OVERLAY_PICTURE_MEMBERS(ZENTRIVO_TAKE_PICTURE_LOOK)
#undef ZENTRIVO_TAKE_PICTURE_LOOK
}

Result<OverlayPicture> overlay_picture_from_json(const Json& message) {
    if (!message.is_object()) {
        return failure("the overlay picture is not an object");
    }
    // Supplies the default of each setting: its type for the numbers, its value for a refused
    // colour.
    const Config defaults;
    OverlayPicture picture;
// Each member becomes one read followed by a return on failure, so the error names the first
// member that could not be read and no half-filled picture gets out.
#define ZENTRIVO_READ_PICTURE_MEMBER(name, kind, bound)                                            \
    if (Status read = ZENTRIVO_READ_PICTURE_##kind(name, bound); !read) {                          \
        return read;                                                                               \
    }
    ZENTRIVO_OVERLAY_PICTURE_MEMBERS(ZENTRIVO_READ_PICTURE_MEMBER)
#undef ZENTRIVO_READ_PICTURE_MEMBER
    // A level names what has been chosen: the column from the second level on, the row at the
    // third. A picture that contradicts itself would draw a selection the page does not have.
    if (picture.region.has_value() != (picture.level >= 2) ||
        picture.target.has_value() != (picture.level == 3)) {
        // Level 1 needs neither key, level 2 a region only, level 3 both. A message at level 3
        // with a region but no target, for example, ends here.
        return failure("the overlay picture's level does not match its chosen keys");
    }
    return picture;
}

// Looks labels up by key, not by position. Entries that are not strings are skipped, and a label
// equal to the present one does not count as a change, so sending the same labels twice answers
// false the second time.
bool relabel(OverlayPicture& picture, const Json& key_labels) {
    if (!key_labels.is_object()) {
        return false;
    }
    bool changed = false;
    const auto take = [&](const std::string& key, std::string& label) {
        const auto found = key_labels.find(key);
        if (found != key_labels.end() && found->is_string() && found->get<std::string>() != label) {
            label = found->get<std::string>();
            changed = true;
        }
    };
    for (std::size_t index = 0; index < picture.columns.size(); ++index) {
        take(picture.columns[index], picture.column_labels[index]);
    }
    for (std::size_t index = 0; index < picture.rows.size(); ++index) {
        take(picture.rows[index], picture.row_labels[index]);
    }
    return changed;
}

// Works on its own copy, so the caller's picture stays as it was. Level and chosen keys are reset
// together, which keeps the match that overlay_picture_from_json checks; the look is kept.
OverlayPicture first_level_of(OverlayPicture picture) {
    picture.level = 1;
    picture.region.reset();
    picture.target.reset();
    picture.free_cursor = false;
    return picture;
}

} // namespace zentrivo::linux_desktop
