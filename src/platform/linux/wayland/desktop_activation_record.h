#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/status.h"

namespace zentrivo::linux_desktop {

// What the user answered when the program offered to set up the Left Shift tap in the desktop's
// settings, and what it changed there, so that it can undo exactly that. Kept in a small file
// beside config.json, whose members stay the settings page's.
struct DesktopActivationRecord {
    enum class Answer { unasked, granted, declined };
    Answer answer = Answer::unasked;
    // The kwinrc [ModifierOnlyShortcuts] Shift entry the program wrote, while it stands.
    std::optional<std::string> kwinrc_shift;
};

inline constexpr std::string_view DESKTOP_ACTIVATION_FILE_NAME = "desktop-activation.json";

// A missing file is the unasked record; one that cannot be read as ours is too, so the question
// comes again rather than never.
DesktopActivationRecord read_desktop_activation_record(const std::filesystem::path& path);
std::string desktop_activation_record_text(const DesktopActivationRecord& record);
Status write_desktop_activation_record(const std::filesystem::path& path,
                                       const DesktopActivationRecord& record);

} // namespace zentrivo::linux_desktop
