#include "environment_preconditions.h"

#include <array>
#include <cstdint>
#include <cwchar>

#include <objbase.h>

namespace standin {
namespace {

using zentrivo::windows::webview2::ICoreWebView2EnvironmentOptions;

std::string utf8(const wchar_t* text) {
    if (text == nullptr) {
        return "(null)";
    }
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<std::size_t>(size > 0 ? size - 1 : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, result.data(), size, nullptr, nullptr);
    return result;
}

// The interfaces later runtimes ask the options object for. A program that implements only the
// first must refuse each the COM way: E_NOINTERFACE with the out pointer set to null.
constexpr std::array<IID, 7> NEWER_OPTIONS_INTERFACES{{
    {0xff85c98a, 0x1ba7, 0x4a6b, {0x90, 0xc8, 0x2b, 0x75, 0x2c, 0x89, 0xe9, 0xe2}},
    {0x4a5c436e, 0xa9e3, 0x4a2e, {0x89, 0xc3, 0x91, 0x0d, 0x35, 0x13, 0xf5, 0xcc}},
    {0xac52d13f, 0x0d38, 0x475a, {0x9d, 0xca, 0x87, 0x65, 0x80, 0xd6, 0x79, 0x3e}},
    {0x0ae35d64, 0xc47f, 0x4464, {0x81, 0x4e, 0x25, 0x9c, 0x34, 0x5d, 0x15, 0x01}},
    {0x57d29cc3, 0xc84f, 0x42a0, {0xb0, 0xe2, 0xef, 0xfb, 0xd5, 0xe1, 0x79, 0xde}},
    {0xc48d539f, 0xe39f, 0x441c, {0xae, 0x68, 0x1f, 0x66, 0xe5, 0x70, 0xbd, 0xc5}},
    {0x7c7ecf51, 0xe918, 0x5caf, {0x85, 0x3c, 0xe9, 0xa2, 0xbc, 0xc2, 0x77, 0x75}},
}};

struct Version {
    unsigned long parts[4]{};
};

std::optional<Version> parse_version(const wchar_t* text) {
    Version version;
    wchar_t rest = 0;
    if (text == nullptr ||
        swscanf(text, L"%lu.%lu.%lu.%lu%lc", &version.parts[0], &version.parts[1],
                &version.parts[2], &version.parts[3], &rest) != 4) {
        return std::nullopt;
    }
    return version;
}

bool newer(const Version& a, const Version& b) {
    for (int i = 0; i < 4; ++i) {
        if (a.parts[i] != b.parts[i]) {
            return a.parts[i] > b.parts[i];
        }
    }
    return false;
}

// The target version the options answer; nullopt when they answer none.
std::optional<std::wstring> target_version(ICoreWebView2EnvironmentOptions* options) {
    LPWSTR text = nullptr;
    const HRESULT result = options->get_TargetCompatibleBrowserVersion(&text);
    std::optional<std::wstring> target;
    if (SUCCEEDED(result) && text != nullptr) {
        target = text;
    }
    CoTaskMemFree(text);
    return target;
}

bool in_single_threaded_apartment(const EnvironmentCall&, std::string& detail) {
    APTTYPE type{};
    APTTYPEQUALIFIER qualifier{};
    const HRESULT result = CoGetApartmentType(&type, &qualifier);
    if (FAILED(result)) {
        detail = "no apartment";
        return false;
    }
    detail = "apartment type " + std::to_string(static_cast<int>(type));
    return type == APTTYPE_STA || type == APTTYPE_MAINSTA;
}

bool absolute_data_folder(const EnvironmentCall& call, std::string& detail) {
    // No folder at all asks for the runtime's default one beside the executable.
    const wchar_t* folder = call.user_data_folder;
    if (folder == nullptr) {
        return true;
    }
    detail = "data=" + utf8(folder);
    const bool drive =
        iswalpha(folder[0]) && folder[1] == L':' && (folder[2] == L'\\' || folder[2] == L'/');
    const bool share = folder[0] == L'\\' && folder[1] == L'\\';
    return drive || share;
}

bool options_given(const EnvironmentCall& call, std::string&) {
    return call.options != nullptr;
}

bool options_answer_a_target_version(const EnvironmentCall& call, std::string& detail) {
    const std::optional<std::wstring> target = target_version(call.options);
    detail = "target=" + (target ? utf8(target->c_str()) : std::string("(null)"));
    return target && parse_version(target->c_str());
}

bool target_not_newer_than_runtime(const EnvironmentCall& call, std::string& detail) {
    const std::optional<Version> target = parse_version(target_version(call.options)->c_str());
    const std::optional<Version> runtime = parse_version(call.runtime_version.c_str());
    detail = "runtime=" + utf8(call.runtime_version.c_str());
    return runtime && !newer(*target, *runtime);
}

bool newer_options_refused_cleanly(const EnvironmentCall& call, std::string& detail) {
    for (std::size_t index = 0; index < NEWER_OPTIONS_INTERFACES.size(); ++index) {
        // A value the program must overwrite: a refusal hands back null.
        void* answer = reinterpret_cast<void*>(static_cast<std::uintptr_t>(0x5a5a5a50));
        const HRESULT result =
            call.options->QueryInterface(NEWER_OPTIONS_INTERFACES[index], &answer);
        if (result == E_NOINTERFACE && answer == nullptr) {
            continue;
        }
        detail = "Options" + std::to_string(index + 2) + " answered " +
                 std::to_string(static_cast<unsigned long>(result)) +
                 (answer == nullptr ? " with null" : " with a pointer");
        if (SUCCEEDED(result) && answer != nullptr) {
            static_cast<IUnknown*>(answer)->Release();
        }
        return false;
    }
    return true;
}

struct Precondition {
    const char* name;
    HRESULT refusal;
    bool (*holds)(const EnvironmentCall& call, std::string& detail);
};

// In the order the runtime checks them; the later rows read the options the earlier ones vouch
// for. Microsoft documents the codes of the first five; the last is the stand-in's own, since a
// real runtime would go on to call an interface the object only claims to have.
constexpr Precondition PRECONDITIONS[] = {
    {"the calling thread is in a single-threaded apartment", RPC_E_CHANGED_MODE,
     in_single_threaded_apartment},
    {"the user data folder is absolute", E_INVALIDARG, absolute_data_folder},
    {"environment options are given", E_INVALIDARG, options_given},
    {"the options answer a target version", E_INVALIDARG, options_answer_a_target_version},
    {"the target version is not newer than the runtime", HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND),
     target_not_newer_than_runtime},
    {"the options refuse the newer options interfaces", E_NOINTERFACE,
     newer_options_refused_cleanly},
};

} // namespace

std::optional<Refusal> broken_precondition(const EnvironmentCall& call) {
    for (const Precondition& precondition : PRECONDITIONS) {
        std::string detail;
        if (!precondition.holds(call, detail)) {
            return Refusal{precondition.refusal,
                           std::string(precondition.name) + (detail.empty() ? "" : ": " + detail)};
        }
    }
    return std::nullopt;
}

} // namespace standin
