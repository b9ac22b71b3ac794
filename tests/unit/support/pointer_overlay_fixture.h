/*
 * Sets up the core on a simulated platform and lets a test watch what it does. A wrapper shell
 * sits between the core and the sim, as both window shell and displays: it forwards operations,
 * logs certain queries and can make them fail. Tests change the world first, then run the core,
 * then take the recorded effects as JSON, as input records or as short text lines. Taking the
 * effects empties the record, so each look covers only what happened since the last one.
 */
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/app_handle.h"
#include "app/hook_requests.h"
#include "app/window_definitions.h"
#include "platform/sim/sim_platform.h"

namespace zentrivo::testing {

// The work area is 40 pixels shorter at the bottom, so a height of 1080 leaves 1040. A height of
// 40 or less is kept whole, because the unsigned subtraction would otherwise give zero or wrap
// round.
inline Monitor monitor_at(std::int32_t x, std::int32_t y, std::uint32_t width,
                          std::uint32_t height) {
    Monitor monitor;
    monitor.position = {x, y};
    monitor.size = {width, height};
    monitor.work_area_position = monitor.position;
    monitor.work_area_size = {width, height > 40 ? height - 40 : height};
    return monitor;
}

// A window shell and displays that pass everything to the sim's, except that the queries the sim
// cannot make fail (pointer, monitors, window rectangle) fail here on demand, and each query is
// logged so a test can see the order in which the core asked.
class QueryFailingShell final : public WindowShell, public Displays {
public:
    // Both arguments may be the same object, as in the fixture below. They are kept by reference
    // and must outlive this shell.
    QueryFailingShell(WindowShell& inner, Displays& inner_displays)
        : inner_(inner), inner_displays_(inner_displays) {}

    // Maps a query's name, as passed to query(), to the error text it answers. An entry keeps
    // failing its query until the test erases it.
    std::map<std::string, std::string> failing_queries;
    // Failed queries are listed too. Nothing here clears the list, so a test that wants only later
    // queries clears it itself.
    std::vector<std::string> queries;

private:
    bool do_has_window(std::string_view label) override { return inner_.has_window(label); }
    Status do_create_window(const WindowDefinition& definition) override {
        return inner_.create_window(definition);
    }
    Status do_show(std::string_view label) override { return inner_.show(label); }
    Status do_hide(std::string_view label) override { return inner_.hide(label); }
    Status do_unminimize(std::string_view label) override { return inner_.unminimize(label); }
    Status do_set_focus(std::string_view label) override { return inner_.set_focus(label); }
    Status do_set_icon(std::string_view label, const Image& icon) override {
        return inner_.set_icon(label, icon);
    }
    // Goes straight to the inner shell: it is not logged, and an entry in failing_queries has no
    // effect on it.
    Result<bool> do_is_visible(std::string_view label) override { return inner_.is_visible(label); }
    Status do_set_focusable(std::string_view label, bool focusable) override {
        return inner_.set_focusable(label, focusable);
    }
    Status do_set_ignore_cursor_events(std::string_view label, bool ignore) override {
        return inner_.set_ignore_cursor_events(label, ignore);
    }
    Status do_raise_topmost_without_activation(std::string_view label) override {
        return inner_.raise_topmost_without_activation(label);
    }
    Status do_disable_transitions(std::string_view label) override {
        return inner_.disable_transitions(label);
    }
    Result<Point> do_outer_position(std::string_view label) override {
        return query("outer_position", [&] { return inner_.outer_position(label); });
    }
    Result<Size> do_inner_size(std::string_view label) override {
        return query("inner_size", [&] { return inner_.inner_size(label); });
    }
    Status do_set_position(std::string_view label, Point position) override {
        return inner_.set_position(label, position);
    }
    Status do_set_size(std::string_view label, Size size) override {
        return inner_.set_size(label, size);
    }
    void do_set_close_handler(std::string_view label,
                              std::function<CloseDecision()> handler) override {
        inner_.set_close_handler(label, std::move(handler));
    }
    Result<PointF> do_cursor_position() override {
        return query("cursor_position", [&] { return inner_displays_.cursor_position(); });
    }
    // A forced failure is an error, which differs from a success that holds no monitor.
    Result<std::optional<Monitor>> do_monitor_from_point(PointF point) override {
        return query("monitor_from_point",
                     [&] { return inner_displays_.monitor_from_point(point); });
    }
    Result<std::optional<Monitor>> do_primary_monitor() override {
        return query("primary_monitor", [&] { return inner_displays_.primary_monitor(); });
    }
    Result<std::vector<Monitor>> do_available_monitors() override {
        return query("available_monitors", [&] { return inner_displays_.available_monitors(); });
    }
    Status do_emit(std::string_view event, std::string_view payload_json) override {
        return inner_.emit(event, payload_json);
    }
    void do_post_to_main(std::function<void()> task) override {
        inner_.post_to_main(std::move(task));
    }
    void do_request_exit(int code) override { inner_.request_exit(code); }
    // The inner shell drains the program's mailbox, so nothing of it passes here.
    void wake_main_thread() noexcept override {}

    // Logs the name before looking for a failure, and runs ask only when there is none, so a
    // failing query never reaches the sim. With failing_queries["inner_size"] = "gone", the caller
    // gets the error "gone" and the log still shows "inner_size". The declared return type lets
    // the error convert to the Result of whichever query is asked.
    template <class Ask> auto query(const std::string& name, Ask ask) -> decltype(ask()) {
        queries.push_back(name);
        if (const auto found = failing_queries.find(name); found != failing_queries.end()) {
            return failure(found->second);
        }
        return ask();
    }

    WindowShell& inner_;
    Displays& inner_displays_;
};

// The core on a fresh sim world with its own settings folder, the overlay window created hidden
// as at start, and every effect of the set-up already taken.
class PointerOverlayTest : public ::testing::Test {
protected:
    // The sim's one shell object serves as both window shell and displays, hence it is passed
    // twice.
    PointerOverlayTest()
        : appdata_(make_temp_dir()), sim_(appdata_), shell_(sim_.shell, sim_.shell),
          context_(platform_with_shell()), app(context_) {
        // As at start: the hook's requests run the program's actions on the main thread.
        connect_hook_requests(app);
        EXPECT_TRUE(sim_.shell.create_window(overlay_window_definition()).ok());
        (void)world().take_effects();
    }
    ~PointerOverlayTest() override { std::filesystem::remove_all(appdata_); }

    sim::SimWorld& world() { return sim_.world; }
    // This and displays() hand out the same wrapper, so a test's own queries are logged and can
    // fail just like the core's.
    QueryFailingShell& shell() { return shell_; }
    Displays& displays() { return shell_; }
    AppState& flags() { return app.state(); }

    // The core is already built when a test calls this, so only a later read of the settings sees
    // the file. The temporary stream closes at the end of its statement, so the file is complete
    // on return.
    void write_settings(const nlohmann::json& members) {
        const auto folder = appdata_ / "app.zentrivo.desktop";
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "config.json") << members.dump(2);
    }

    // primary is an index into monitors, the first by default; std::nullopt stands for no primary
    // monitor.
    void set_monitors(std::vector<Monitor> monitors, std::optional<std::size_t> primary = 0) {
        world().monitors = std::move(monitors);
        world().primary = primary;
    }

    sim::SimWindow& overlay() { return world().windows.at(std::string(OVERLAY_WINDOW_LABEL)); }

    // Empties the record, as do inputs() and summary(), which call it. A test that needs both
    // views of the same effects takes them once and passes them to inputs_of and summary_of.
    std::vector<nlohmann::json> effects() { return world().take_effects(); }

    // Only the mouse input records, in order, as [flags, dx, dy, data].
    static std::vector<std::vector<std::int64_t>>
    inputs_of(const std::vector<nlohmann::json>& effects) {
        // Signed 64-bit numbers hold 32-bit flag words as well as negative movement.
        std::vector<std::vector<std::int64_t>> inputs;
        for (const auto& effect : effects) {
            if (effect.contains("input")) {
                const auto& input = effect["input"];
                inputs.push_back({input["flags"].get<std::int64_t>(),
                                  input["dx"].get<std::int64_t>(), input["dy"].get<std::int64_t>(),
                                  input["data"].get<std::int64_t>()});
            }
        }
        return inputs;
    }
    std::vector<std::vector<std::int64_t>> inputs() { return inputs_of(effects()); }

    // Every effect in a short text form ("input 2", "wait 35", "emit overlay-reset",
    // "overlay show"), so a test states a whole sequence in one line.
    static std::vector<std::string> summary_of(const std::vector<nlohmann::json>& effects) {
        std::vector<std::string> lines;
        for (const auto& effect : effects) {
            // The first key found decides the form. Only the flags of an input survive here, so a
            // test that cares about distance or wheel data needs inputs_of.
            if (effect.contains("input")) {
                lines.push_back("input " + std::to_string(effect["input"]["flags"].get<int>()));
            } else if (effect.contains("wait")) {
                lines.push_back("wait " + std::to_string(effect["wait"].get<int>()));
            } else if (effect.contains("emit")) {
                lines.push_back("emit " + effect["emit"].get<std::string>());
            } else if (effect.contains("window")) {
                lines.push_back(effect["window"].get<std::string>() + " " +
                                effect["op"].get<std::string>());
            } else {
                // An effect of another shape appears as its whole JSON, so there is one line for
                // each effect and none is lost.
                lines.push_back(effect.dump());
            }
        }
        return lines;
    }
    std::vector<std::string> summary() { return summary_of(effects()); }

private:
    static std::filesystem::path make_temp_dir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "zentrivo-pointer-XXXXXX").string();
        // mkdtemp overwrites the X's in place, so the buffer must be writable, and pattern holds
        // the real folder name afterwards.
        const char* made = ::mkdtemp(pattern.data());
        EXPECT_NE(made, nullptr);
        return pattern;
    }
    // Copies the sim's services but puts shell_ in two places, as window shell and as displays.
    // The values go in by position, so their order must match Platform's members.
    Platform platform_with_shell() {
        Platform services = sim_.services();
        return Platform{shell_,           services.shortcuts, services.tray,    services.clock,
                        services.mouse,   services.keyboard,  services.sign_in, services.files,
                        services.threads, services.images,    shell_,           services.mailbox,
                        services.layout};
    }

    // Members are built in this order, and each needs the ones before it: the sim takes the
    // folder, the wrapper the sim's shell, the context both, and app the context. Moving one would
    // use an object before it exists.
    std::filesystem::path appdata_;
    sim::SimPlatform sim_;
    QueryFailingShell shell_;
    AppContext context_;

protected:
    AppHandle app;
};

} // namespace zentrivo::testing
