/*
 * Adds or removes one Shift entry in the text of a kwinrc, working on strings alone and touching
 * no file. The text is split into lines, find_places locates the section and the entry in them,
 * and joined puts the edited lines back together. The lines are views into the caller's text until
 * they are copied for output. When the entry is already there or Shift has another value, the text
 * is handed back unchanged.
 */
#include "platform/linux/wayland/kwin_modifier_shortcut.h"

#include <vector>

namespace zentrivo::linux_desktop {
namespace {

constexpr std::string_view SECTION = "[ModifierOnlyShortcuts]";
constexpr std::string_view KEY = "Shift";

std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return text;
}

// Two lines come out as two entries with or without a final newline. joined ends each line with
// one, so an edited text gains a final newline it lacked.
std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// Where the Shift entry of the section stands: its line, the section's header line, and the
// line after the section's last entry.
struct Places {
    std::optional<std::size_t> header;
    std::optional<std::size_t> entry;
    std::size_t section_end = 0;
};

// For the lines `[ModifierOnlyShortcuts]`, `Meta=x`, a blank one and `[Windows]` this gives header
// 0, no entry and section_end 2, so a new entry lands before the blank line. If the section holds
// Shift twice, the last one counts.
Places find_places(const std::vector<std::string_view>& lines) {
    Places places;
    bool inside = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = trim(lines[i]);
        if (!line.empty() && line.front() == '[') {
            inside = line == SECTION && !places.header;
            if (inside) {
                places.header = i;
                places.section_end = i + 1;
            }
            continue;
        }
        if (!inside) {
            continue;
        }
        if (!line.empty()) {
            places.section_end = i + 1;
        }
        const std::size_t equals = line.find('=');
        if (equals != std::string_view::npos && trim(line.substr(0, equals)) == KEY) {
            places.entry = i;
        }
    }
    return places;
}

// Needs a line containing '=', which find_places guarantees for an entry; only the first '='
// splits, so the value may contain more.
std::string_view value_of(std::string_view line) {
    return trim(line.substr(line.find('=') + 1));
}

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += '\n';
    }
    return text;
}

} // namespace

std::string kwin_shift_entry(std::string_view service) {
    return std::string(service) + "," + std::string(KWIN_ACTIVATION_PATH) + "," +
           std::string(KWIN_ACTIVATION_INTERFACE) + "," + std::string(KWIN_ACTIVATION_METHOD);
}

KwinrcEdit kwinrc_with_shift_entry(std::string_view kwinrc, std::string_view entry) {
    const std::vector<std::string_view> lines = lines_of(kwinrc);
    const Places places = find_places(lines);
    const std::string new_line = std::string(KEY) + "=" + std::string(entry);
    std::vector<std::string> out(lines.begin(), lines.end());
    if (places.entry) {
        const std::string_view value = value_of(lines[*places.entry]);
        if (value == entry) {
            return {KwinrcOutcome::already_there, std::string(kwinrc)};
        }
        // An empty `Shift=` counts as free and is overwritten below; any other value belongs to
        // the user.
        if (!value.empty()) {
            return {KwinrcOutcome::taken, std::string(kwinrc)};
        }
        out[*places.entry] = new_line;
    } else if (places.header) {
        out.insert(out.begin() + static_cast<std::ptrdiff_t>(places.section_end), new_line);
    } else {
        // A blank line sets the new section apart, unless the text is empty or already ends with
        // one.
        if (!out.empty() && !trim(out.back()).empty()) {
            out.emplace_back();
        }
        out.emplace_back(SECTION);
        out.push_back(new_line);
    }
    return {KwinrcOutcome::added, joined(out)};
}

std::optional<std::string> kwinrc_without_shift_entry(std::string_view kwinrc,
                                                      std::string_view entry) {
    const std::vector<std::string_view> lines = lines_of(kwinrc);
    const Places places = find_places(lines);
    if (!places.entry || value_of(lines[*places.entry]) != entry) {
        return std::nullopt;
    }
    std::vector<std::string> out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i != *places.entry) {
            out.emplace_back(lines[i]);
        }
    }
    // The section header stays even when this was its only entry.
    return joined(out);
}

} // namespace zentrivo::linux_desktop
