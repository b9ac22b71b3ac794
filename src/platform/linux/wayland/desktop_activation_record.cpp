/*
 * Converts the user's answer and the written kwinrc entry to and from a small JSON object on disk.
 * Reading starts from a default record and fills in what it recognises, while writing leaves out
 * whatever is unset, so a default record becomes an empty object and reads back as the default.
 */
#include "platform/linux/wayland/desktop_activation_record.h"

#include <nlohmann/json.hpp>

#include "platform/posix/posix_files.h"

namespace zentrivo::linux_desktop {
namespace {

constexpr const char* GRANTED = "granted";
constexpr const char* DECLINED = "declined";

} // namespace

DesktopActivationRecord read_desktop_activation_record(const std::filesystem::path& path) {
    DesktopActivationRecord record;
    const Result<std::string> text = posix::read_whole_file(path);
    if (!text) {
        return record;
    }
    // With exceptions turned off, malformed text yields a discarded value, which is not an object
    // and so takes the same exit as a JSON array or number.
    const nlohmann::json json = nlohmann::json::parse(*text, nullptr, false);
    if (!json.is_object()) {
        return record;
    }
    const std::string answer = json.value("answer", std::string());
    // A missing answer reads as an empty string, and that or an unknown word counts as unasked.
    record.answer = answer == GRANTED    ? DesktopActivationRecord::Answer::granted
                    : answer == DECLINED ? DesktopActivationRecord::Answer::declined
                                         : DesktopActivationRecord::Answer::unasked;
    if (const auto kwinrc = json.find("kwinrc_shift");
        kwinrc != json.end() && kwinrc->is_string()) {
        record.kwinrc_shift = kwinrc->get<std::string>();
    }
    return record;
}

std::string desktop_activation_record_text(const DesktopActivationRecord& record) {
    nlohmann::json json = nlohmann::json::object();
    // Unasked is stored as the absence of the key, which is how the reader recognises it.
    if (record.answer != DesktopActivationRecord::Answer::unasked) {
        json["answer"] =
            record.answer == DesktopActivationRecord::Answer::granted ? GRANTED : DECLINED;
    }
    if (record.kwinrc_shift) {
        json["kwinrc_shift"] = *record.kwinrc_shift;
    }
    return json.dump(2) + "\n";
}

Status write_desktop_activation_record(const std::filesystem::path& path,
                                       const DesktopActivationRecord& record) {
    // The folder must exist before the file can be written in it; its failure is returned and no
    // write is tried.
    if (Status folder = posix::create_directories(path.parent_path()); !folder) {
        return folder;
    }
    return posix::write_file_atomically(path, desktop_activation_record_text(record));
}

} // namespace zentrivo::linux_desktop
