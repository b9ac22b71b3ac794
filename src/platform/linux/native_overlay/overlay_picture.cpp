#include "platform/linux/native_overlay/overlay_picture.h"

#include <cmath>
#include <string_view>
#include <vector>

namespace zentrivo::linux_desktop {
namespace {

// The characters of a UTF-8 text, each as its own string.
std::vector<std::string> characters_of(std::string_view text) {
    std::vector<std::string> characters;
    for (std::size_t at = 0; at < text.size();) {
        const auto lead = static_cast<unsigned char>(text[at]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        characters.emplace_back(text.substr(at, length));
        at += length;
    }
    return characters;
}

template <std::size_t N>
Result<std::array<std::string, N>> labels_of(const nlohmann::json& message, const char* key) {
    const auto found = message.find(key);
    if (found == message.end() || !found->is_string()) {
        return failure(std::string("the overlay picture has no ") + key);
    }
    const std::vector<std::string> characters = characters_of(found->get<std::string>());
    if (characters.size() != N) {
        return failure(std::string("the overlay picture needs ") + std::to_string(N) + " " + key);
    }
    std::array<std::string, N> labels;
    std::copy(characters.begin(), characters.end(), labels.begin());
    return labels;
}

Result<PictureColor> color_of(const nlohmann::json& message, const char* key) {
    const auto found = message.find(key);
    const std::string text =
        found != message.end() && found->is_string() ? found->get<std::string>() : "";
    const auto hex = [&](std::size_t at) {
        return std::stoi(text.substr(at, 2), nullptr, 16) / 255.0;
    };
    if (text.size() != 7 || text[0] != '#' ||
        text.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos) {
        return failure(std::string("the overlay picture's ") + key + " is not a #RRGGBB colour");
    }
    return PictureColor{hex(1), hex(3), hex(5)};
}

Result<double> number_of(const nlohmann::json& message, const char* key, double low, double high) {
    const auto found = message.find(key);
    if (found == message.end() || !found->is_number() || !std::isfinite(found->get<double>()) ||
        found->get<double>() < low || found->get<double>() > high) {
        return failure(std::string("the overlay picture's ") + key + " is out of range");
    }
    return found->get<double>();
}

// The index of the chosen key in `labels`, nullopt for none (null), or a failure for a key that
// is not one of them.
template <std::size_t N>
Result<std::optional<int>> choice_of(const nlohmann::json& message, const char* key,
                                     const std::array<std::string, N>& labels) {
    const auto found = message.find(key);
    if (found == message.end() || found->is_null()) {
        return std::optional<int>();
    }
    if (found->is_string()) {
        for (std::size_t index = 0; index < N; ++index) {
            if (labels[index] == found->get<std::string>()) {
                return std::optional<int>(static_cast<int>(index));
            }
        }
    }
    return failure(std::string("the overlay picture's ") + key + " is not one of its keys");
}

} // namespace

bool OverlayPicture::same_look(const OverlayPicture& other) const {
    return columns == other.columns && rows == other.rows && column_labels == other.column_labels &&
           row_labels == other.row_labels && grid_opacity == other.grid_opacity &&
           grid_line_color == other.grid_line_color && text_color == other.text_color &&
           text_size == other.text_size;
}

Result<OverlayPicture> overlay_picture_from_json(const nlohmann::json& message) {
    if (!message.is_object()) {
        return failure("the overlay picture is not an object");
    }
    OverlayPicture picture;
    auto columns = labels_of<PICTURE_COLUMNS>(message, "columns");
    auto rows = labels_of<PICTURE_ROWS>(message, "rows");
    auto column_labels = message.contains("column_labels")
                             ? labels_of<PICTURE_COLUMNS>(message, "column_labels")
                             : columns;
    auto row_labels =
        message.contains("row_labels") ? labels_of<PICTURE_ROWS>(message, "row_labels") : rows;
    const Result<double> level = number_of(message, "level", 1, 3);
    const Result<double> opacity = number_of(message, "grid_opacity", 0, 1);
    const Result<double> text_size = number_of(message, "text_size", 1, 200);
    const Result<PictureColor> line_color = color_of(message, "grid_line_color");
    const Result<PictureColor> text_color = color_of(message, "text_color");
    for (const Status& status : {columns.status(), rows.status(), column_labels.status(),
                                 row_labels.status(), level.status(), opacity.status(),
                                 text_size.status(), line_color.status(), text_color.status()}) {
        if (!status) {
            return status;
        }
    }
    picture.columns = std::move(columns).value();
    picture.rows = std::move(rows).value();
    picture.column_labels = std::move(column_labels).value();
    picture.row_labels = std::move(row_labels).value();
    picture.level = static_cast<int>(*level);
    picture.grid_opacity = *opacity;
    picture.text_size = *text_size;
    picture.grid_line_color = *line_color;
    picture.text_color = *text_color;
    const auto free_cursor = message.find("free_cursor");
    picture.free_cursor =
        free_cursor != message.end() && free_cursor->is_boolean() && free_cursor->get<bool>();
    const Result<std::optional<int>> column = choice_of(message, "region", picture.columns);
    const Result<std::optional<int>> row = choice_of(message, "target", picture.rows);
    if (!column || !row) {
        return !column ? column.status() : row.status();
    }
    picture.column = *column;
    picture.row = *row;
    // A level names what has been chosen: the column from the second level on, the row at the
    // third. A picture that contradicts itself would draw a selection the page does not have.
    if (picture.level != *level || picture.column.has_value() != (picture.level >= 2) ||
        picture.row.has_value() != (picture.level == 3)) {
        return failure("the overlay picture's level does not match its chosen keys");
    }
    return picture;
}

bool relabel(OverlayPicture& picture, const nlohmann::json& key_labels) {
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

OverlayPicture first_level_of(OverlayPicture picture) {
    picture.level = 1;
    picture.column.reset();
    picture.row.reset();
    picture.free_cursor = false;
    return picture;
}

} // namespace zentrivo::linux_desktop
