#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/shortcut_service.h"
#include "platform/status.h"
#include "platform/window_definition.h"

namespace zentrivo {

// One file of the page bundle as served to a page.
struct PageAsset {
    std::string content;
    std::string mime_type;
};

// What the shell must know before any of the program's own code runs.
struct ShellConfig {
    std::string product_name;
    std::string version;
    std::string identifier;
    std::vector<WindowDefinition> windows;
    // Answers a page's request for a bundle path ("/index.html", "/assets/...").
    std::function<PageAsset(std::string_view path)> serve_page_asset;
    // 32 x 32 RGBA, for every window that sets no icon of its own.
    std::span<const std::uint8_t> default_window_icon_rgba;
};

// The answer to one page call of a known command: a JSON value, or an error text. Objects keep
// their members in the order the command wrote them (the settings record in its field order).
struct CommandReply {
    bool ok = true;
    nlohmann::ordered_json value;
    static CommandReply success(nlohmann::ordered_json value = nullptr) {
        return {true, std::move(value)};
    }
    static CommandReply error(std::string text) { return {false, std::move(text)}; }
};

enum class RunEvent { exit_requested, exit, other };

struct HostCallbacks {
    // Another copy of the program started and handed over to this one.
    std::function<void()> on_second_instance;
    // The registered combination fired.
    std::function<void(const std::string& shortcut, ShortcutState state)> on_shortcut;
    // Runs once the windows exist; an error stops the process.
    std::function<Status()> setup;
    // A page called a command; nullopt means the name is not a command and the shell refuses the
    // call with its own text.
    std::function<std::optional<CommandReply>(std::string_view command, const nlohmann::json& args,
                                              std::string_view window)>
        on_command;
    std::function<void(RunEvent event)> on_run_event;
};

// The shell's application: single instance, window creation, the event loop.
class ApplicationHost {
public:
    virtual ~ApplicationHost() = default;
    // True when another copy with this identifier is running; it has been handed this copy's
    // arguments and working directory, and this copy must end with status 0 at once.
    virtual bool hand_over_to_running_copy(std::string_view identifier) = 0;
    // Builds the application (an error means nothing was built), creates the windows, calls
    // `setup`, then runs the event loop until an exit request. Answers the exit status; a setup
    // error is reported by the shell and ends the process with a failure status.
    virtual Result<int> run(const ShellConfig& config, HostCallbacks callbacks) = 0;
};

} // namespace zentrivo
