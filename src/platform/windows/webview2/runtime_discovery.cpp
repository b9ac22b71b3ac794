/*
 * Finds the WebView2 runtimes on this machine and puts them in the order to try them.
 * find_runtimes first takes the folder named by the environment variable, then reads two registry
 * records per channel and registry root. Each candidate goes through Search::consider, which
 * checks its DLL and version and either adds it to the found list or writes a line saying why not.
 * Search::finish then sorts the installed runtimes behind the fixed folder. Failures of single
 * lookups do not stop the search.
 */
#include "platform/windows/webview2/runtime_discovery.h"

#include <algorithm>
#include <system_error>

#include <knownfolders.h>
#include <shlobj.h>

#include "platform/windows/win32_executable_path.h"
#include "platform/windows/win32_text_encoding.h"
#include "platform/windows/win32_unique_handle.h"

namespace zentrivo::windows::webview2 {
namespace {

// One registry root the updater writes to. view is added to the access rights when a key is
// opened, and name is the root's spelling in the lines of not_found.
struct RegistryPlace {
    HKEY root;
    REGSAM view;
    const char* name;
    // Where the installer puts the runtime when it records only its version.
    KNOWNFOLDERID standard_base;
};

// Returns nullopt for a missing key, a missing value or a type other than text; an empty value
// comes back as an empty string. REG_EXPAND_SZ is returned as stored, with its variables not
// expanded.
std::optional<std::wstring> read_registry_text(const RegistryPlace& place, std::wstring_view path,
                                               const wchar_t* value_name) {
    UniqueRegistryKey key;
    if (RegOpenKeyExW(place.root, std::wstring(path).c_str(), 0, KEY_QUERY_VALUE | place.view,
                      key.receive()) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    DWORD type = 0;
    DWORD size = 0;
    if (RegQueryValueExW(key.get(), value_name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ)) {
        return std::nullopt;
    }
    // size is in bytes, and the extra character guarantees a zero at the end. The text "1.2"
    // stored with its terminator takes 8 bytes and gets 5 characters; without it, 6 bytes and 4
    // characters. The trim below brings both to 3.
    std::wstring text(size / sizeof(wchar_t) + 1, L'\0');
    // The second query takes the buffer's capacity in bytes. A value that has outgrown it in the
    // meantime makes the call fail, and the result is nullopt.
    size = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    if (RegQueryValueExW(key.get(), value_name, nullptr, &type,
                         reinterpret_cast<BYTE*>(text.data()), &size) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    // The stored text may or may not end in its terminator.
    text.resize(wcsnlen(text.c_str(), text.size()));
    return text;
}

// The path copies the text, so the buffer can be freed at once. SHGetKnownFolderPath asks for the
// buffer to be freed whether or not it succeeds, hence the free outside the condition.
std::optional<std::filesystem::path> known_folder(const KNOWNFOLDERID& id) {
    wchar_t* folder = nullptr;
    std::optional<std::filesystem::path> path;
    if (SUCCEEDED(SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &folder))) {
        path = folder;
    }
    CoTaskMemFree(folder);
    return path;
}

// The version a runtime folder holds: its own name (installed runtimes live in a folder named
// after their version), else the version resource of its DLL (fixed-version folders).
std::optional<RuntimeVersion> version_of(const std::filesystem::path& folder) {
    // A folder named 131.0.2903.70 is answered from its name alone, without opening the DLL.
    if (auto named = parse_runtime_version(folder.filename().native())) {
        return named;
    }
    const std::wstring dll = embedded_browser_dll(folder).native();
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(dll.c_str(), &ignored);
    if (size == 0) {
        return std::nullopt;
    }
    std::vector<BYTE> data(size);
    VS_FIXEDFILEINFO* info = nullptr;
    UINT length = 0;
    // info points into data and must not be used after it. The length check makes sure that a
    // whole VS_FIXEDFILEINFO is there before its fields are read.
    if (!GetFileVersionInfoW(dll.c_str(), 0, size, data.data()) ||
        !VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&info), &length) ||
        info == nullptr || length < sizeof *info) {
        return std::nullopt;
    }
    // Each 32-bit half packs two 16-bit numbers: MS 0x00830000 gives 131 and 0, LS 0x0B570046
    // gives 2903 and 70, together 131.0.2903.70.
    return RuntimeVersion{{HIWORD(info->dwFileVersionMS), LOWORD(info->dwFileVersionMS),
                           HIWORD(info->dwFileVersionLS), LOWORD(info->dwFileVersionLS)}};
}

// Tells an unset variable (nullopt) from one set to nothing (empty string). The first call returns
// the length with the terminator, the second the length without it: for "1" that is 2 and then 1,
// so the resize drops the terminator.
std::optional<std::wstring> environment_text(std::wstring_view name) {
    const std::wstring variable(name);
    const DWORD length = GetEnvironmentVariableW(variable.c_str(), nullptr, 0);
    if (length == 0) {
        return std::nullopt;
    }
    std::wstring text(length, L'\0');
    text.resize(GetEnvironmentVariableW(variable.c_str(), text.data(), length));
    return text;
}

// The channels' indices in the order to try them.
std::vector<std::size_t> channel_order() {
    std::vector<std::size_t> order;
    for (std::size_t index = 0; index < RUNTIME_CHANNELS.size(); ++index) {
        order.push_back(index);
    }
    // An unset variable compares unequal, so only the exact text "1" turns 0, 1, 2, 3 into 3, 2,
    // 1, 0.
    if (environment_text(CHANNEL_PREFERENCE_VARIABLE) == L"1") {
        std::reverse(order.begin(), order.end());
    }
    return order;
}

// Collects candidates in the order they are offered. The first entry for a folder wins, so the
// fixed folder must be offered before the registry's, or it could be listed as an installed
// runtime.
class Search {
public:
    // Adds the runtime in `folder`, or notes why it cannot be used.
    void consider(const std::filesystem::path& folder, RuntimeKind kind, std::size_t channel,
                  const std::string& source) {
        // Passed to the filesystem calls so that they report failure through their result instead
        // of throwing; an unreadable path then counts as a missing DLL.
        std::error_code error;
        const std::string where = source + " names " + to_utf8(folder.native());
        if (!std::filesystem::is_regular_file(embedded_browser_dll(folder), error)) {
            result_.not_found.push_back(where + ", which has no EBWebView\\x64\\"
                                                "EmbeddedBrowserWebView.dll");
            return;
        }
        const std::optional<RuntimeVersion> version = version_of(folder);
        if (!version) {
            result_.not_found.push_back(where + ", whose version cannot be read");
            return;
        }
        if (version->is_zero()) {
            result_.not_found.push_back(where + ", an uninstalled runtime (version 0.0.0.0)");
            return;
        }
        // ClientState and Clients often lead to the same folder. equivalent compares the folders
        // themselves, not their spelling, and a repeat is dropped without a line in not_found.
        const bool seen = std::any_of(
            result_.found.begin(), result_.found.end(), [&](const RuntimeInstallation& other) {
                return std::filesystem::equivalent(other.folder, folder, error);
            });
        if (!seen) {
            result_.found.push_back({folder, *version, kind, channel});
        }
    }

    void note(std::string line) { result_.not_found.push_back(std::move(line)); }

    // Call it last and once, since it moves the result out. fixed_count is the number of entries
    // at the front that the sort must not touch.
    RuntimeSearch finish(std::size_t fixed_count, const std::vector<std::size_t>& order) {
        // The folder the variable names stays in front; the installed ones follow channel by
        // channel, as the loader takes the first channel it finds, and newest first within one.
        const auto rank = [&](std::size_t channel) {
            // A channel's position in order, so the reversed preference works here too: with 3, 2,
            // 1, 0, channel 3 has rank 0 and sorts first. The order holds each channel index, so
            // the search finds a match.
            return std::find(order.begin(), order.end(), channel) - order.begin();
        };
        // Stable, so equal versions of one channel keep the order they were offered in: the
        // per-machine install before the per-user one.
        std::stable_sort(result_.found.begin() + static_cast<std::ptrdiff_t>(fixed_count),
                         result_.found.end(), [&](const auto& a, const auto& b) {
                             if (a.channel != b.channel) {
                                 return rank(a.channel) < rank(b.channel);
                             }
                             return a.version > b.version;
                         });
        return std::move(result_);
    }

    std::size_t found_count() const { return result_.found.size(); }

private:
    RuntimeSearch result_;
};

// An unset and an empty variable both mean that no fixed folder is wanted, and leave no line in
// not_found.
void consider_fixed_folder(Search& search) {
    const std::optional<std::wstring> named = environment_text(FIXED_RUNTIME_VARIABLE);
    if (!named || named->empty()) {
        return;
    }
    std::filesystem::path folder(*named);
    // As the official loader does: a relative folder belongs to the application, wherever it was
    // started from.
    if (folder.is_relative()) {
        // With the program in C:\App, the value .\runtime becomes C:\App\runtime; lexically_normal
        // removes the dot without touching the disk.
        folder = (std::filesystem::path(running_executable_path()).parent_path() / folder)
                     .lexically_normal();
    }
    // The 0 only fills the field: finish leaves this entry out of the sort, so its channel is not
    // compared.
    search.consider(folder, RUNTIME_FIXED_FOLDER, 0, to_utf8(FIXED_RUNTIME_VARIABLE));
}

// Looks at both records of one channel under one root. They are independent: the folder under
// ClientState is considered even if Clients has no version, and the other way round.
void consider_registry(Search& search, const RegistryPlace& place, std::size_t channel_index) {
    const RuntimeChannel& channel = RUNTIME_CHANNELS[channel_index];
    // A preview channel is rarely installed: only what is recorded and unusable is worth a line of
    // the text that says where the program looked.
    const bool note_absence = channel_index == 0;
    const std::wstring client_state_key = runtime_client_state_key(channel);
    const std::string state_key = std::string(place.name) + "\\" + to_utf8(client_state_key);
    if (auto folder = read_registry_text(place, client_state_key, L"EBWebView")) {
        search.consider(*folder, RUNTIME_INSTALLED, channel_index, state_key + " EBWebView");
    } else if (note_absence) {
        search.note(state_key + " has no EBWebView value");
    }
    const std::wstring clients_key_path = runtime_clients_key(channel);
    const std::string clients_key = std::string(place.name) + "\\" + to_utf8(clients_key_path);
    const std::optional<std::wstring> version_text =
        read_registry_text(place, clients_key_path, L"pv");
    if (!version_text) {
        if (note_absence) {
            search.note(clients_key + " has no pv value");
        }
        return;
    }
    // The text is parsed before it becomes part of a path, so only four dotted numbers, without
    // separators or "..", can reach the folder name below.
    const std::optional<RuntimeVersion> version = parse_runtime_version(*version_text);
    if (!version || version->is_zero()) {
        search.note(clients_key + " pv is " + to_utf8(*version_text) +
                    (version ? ", an uninstalled runtime" : ", not a version"));
        return;
    }
    if (const auto base = known_folder(place.standard_base)) {
        // For the stable channel per machine this gives, for example, C:\Program Files
        // (x86)\Microsoft\EdgeWebView\Application\131.0.2903.70. The stored text is used, not the
        // parsed numbers, because the folder bears that spelling.
        search.consider(*base / channel.folder / *version_text, RUNTIME_INSTALLED, channel_index,
                        clients_key + " pv");
    }
}

} // namespace

std::wstring RuntimeVersion::text() const {
    return std::to_wstring(parts[0]) + L"." + std::to_wstring(parts[1]) + L"." +
           std::to_wstring(parts[2]) + L"." + std::to_wstring(parts[3]);
}

// Cuts one part off the front in each round. "1.2.3" fails in the third round, where no dot is
// left; in "1.2.3.4.5" the last part takes the rest, "4.5", and fails on the dot.
std::optional<RuntimeVersion> parse_runtime_version(std::wstring_view text) {
    RuntimeVersion version;
    for (std::size_t part = 0; part < version.parts.size(); ++part) {
        const bool last = part + 1 == version.parts.size();
        const std::size_t end = last ? text.size() : text.find(L'.');
        if (end == std::wstring_view::npos) {
            return std::nullopt;
        }
        const std::wstring_view digits = text.substr(0, end);
        // Nine digits at most, so a part always fits.
        if (digits.empty() || digits.size() > 9 ||
            !std::all_of(digits.begin(), digits.end(),
                         [](wchar_t c) { return c >= L'0' && c <= L'9'; })) {
            return std::nullopt;
        }
        for (const wchar_t digit : digits) {
            version.parts[part] =
                version.parts[part] * 10 + static_cast<unsigned long>(digit - L'0');
        }
        // Steps over the dot as well, except in the last part, which has none behind it.
        text.remove_prefix(last ? end : end + 1);
    }
    return version;
}

// Only joins the path; whether the DLL exists is checked in Search::consider.
std::filesystem::path embedded_browser_dll(const std::filesystem::path& runtime_folder) {
    return runtime_folder / L"EBWebView" / L"x64" / L"EmbeddedBrowserWebView.dll";
}

// Relative to a root key. The 32-bit view is chosen by the access flag at opening, so the path has
// no WOW6432Node in it.
std::wstring runtime_client_state_key(const RuntimeChannel& channel) {
    return L"SOFTWARE\\Microsoft\\EdgeUpdate\\ClientState\\" + std::wstring(channel.product_code);
}

std::wstring runtime_clients_key(const RuntimeChannel& channel) {
    return L"SOFTWARE\\Microsoft\\EdgeUpdate\\Clients\\" + std::wstring(channel.product_code);
}

// Looks at all channels even after a hit, so a caller can go on to the next runtime if one fails
// to start.
RuntimeSearch find_runtimes() {
    Search search;
    consider_fixed_folder(search);
    // Taken before the registry is read: it is 1 if the fixed folder was accepted and 0 otherwise,
    // and finish keeps that many entries in front.
    const std::size_t fixed_count = search.found_count();
    const RegistryPlace places[] = {
        {HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY, "HKEY_LOCAL_MACHINE", FOLDERID_ProgramFilesX86},
        {HKEY_CURRENT_USER, 0, "HKEY_CURRENT_USER", FOLDERID_LocalAppData},
    };
    const std::vector<std::size_t> order = channel_order();
    for (const std::size_t channel : order) {
        for (const RegistryPlace& place : places) {
            consider_registry(search, place, channel);
        }
    }
    return search.finish(fixed_count, order);
}

} // namespace zentrivo::windows::webview2
