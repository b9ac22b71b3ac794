// Cost of the keyboard hook per event, on streams shaped like real use, through the real path:
// the hook's handler and the program's hook actions against the sim's window shell, whose main
// thread is served between events. The streams hold key events and the mouse buttons and wheel
// turns the hook observes beside them. Exits non-zero when an event allocated on the heap, since
// the hook thread must never allocate.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "allocation_counter.h"
#include "app/app_handle.h"
#include "app/app_hook_actions.h"
#include "app/hook_requests.h"
#include "app/window_definitions.h"
#include "hook/hook_key_handler.h"
#include "hook/virtual_keys.h"
#include "platform/sim/sim_platform.h"

namespace {

using namespace zentrivo;
namespace vk = virtual_key;

struct StreamEvent {
    KeyMessage message;
    std::uint32_t key;
    std::int64_t at_ms;
    // A mouse event instead of a key: the hook observes it and decides nothing.
    std::optional<MouseMessage> mouse = std::nullopt;
};

// Events that allocated, over every benchmark of the run.
std::uint64_t allocating_events = 0;

class StreamBuilder {
public:
    void key(std::uint32_t code, int repeats = 0) {
        add(KeyMessage::press, code, 30);
        for (int i = 0; i < repeats; ++i) {
            add(KeyMessage::press, code, 33);
        }
        add(KeyMessage::release, code, 60);
    }
    void type(std::string_view text) {
        for (const char c : text) {
            const bool capital = std::isupper(static_cast<unsigned char>(c)) != 0;
            if (capital) {
                add(KeyMessage::press, vk::left_shift, 40);
            }
            key(code_of(c));
            if (capital) {
                add(KeyMessage::release, vk::left_shift, 20);
            }
        }
    }
    // A Left Shift tap opens the overlay; three grid keys, the last with a modifier, then Esc.
    void select(std::uint32_t region, std::uint32_t target, std::uint32_t precision,
                std::uint32_t modifier) {
        add(KeyMessage::press, vk::left_shift, 300);
        add(KeyMessage::release, vk::left_shift, 90);
        key(region);
        key(target);
        add(KeyMessage::press, modifier, 80);
        key(precision);
        add(KeyMessage::release, modifier, 40);
        key(vk::escape);
    }
    // Shift held over a click, as when extending a selection; it must not open the overlay.
    void shift_click() {
        add(KeyMessage::press, vk::left_shift, 200);
        add_mouse(MouseMessage::button_press, 70);
        add_mouse(MouseMessage::button_release, 60);
        add(KeyMessage::release, vk::left_shift, 50);
    }
    void scroll(int notches) {
        for (int i = 0; i < notches; ++i) {
            add_mouse(MouseMessage::wheel_turn, 25);
        }
    }
    std::vector<StreamEvent> take() { return std::move(events_); }

private:
    static std::uint32_t code_of(char c) {
        switch (c) {
        case ' ':
            return vk::space;
        case '.':
            return vk::oem_period;
        case ',':
            return vk::oem_comma;
        default:
            return static_cast<std::uint32_t>(std::toupper(static_cast<unsigned char>(c)));
        }
    }
    void add(KeyMessage message, std::uint32_t key, std::int64_t after_ms) {
        now_ += after_ms;
        events_.push_back({message, key, now_});
    }
    void add_mouse(MouseMessage message, std::int64_t after_ms) {
        now_ += after_ms;
        events_.push_back({KeyMessage::other, 0, now_, message});
    }

    std::vector<StreamEvent> events_;
    std::int64_t now_ = 0;
};

std::vector<StreamEvent> typing_stream() {
    StreamBuilder stream;
    stream.type("The quick brown fox jumps over the lazy dog, twice. Then Alice wrote 42 lines");
    stream.key(vk::backspace, 6);
    stream.type("Lines of notes.");
    return stream.take();
}

std::vector<StreamEvent> selection_stream() {
    StreamBuilder stream;
    stream.select('D', 'K', 'J', vk::left_ctrl);
    stream.select(vk::oem_semicolon, vk::oem_slash, 'Q', vk::right_shift);
    stream.select('A', vk::space, 'Z', vk::left_alt);
    return stream.take();
}

std::vector<StreamEvent> mixed_stream() {
    StreamBuilder stream;
    stream.type("Dear team, the report is attached.");
    stream.scroll(6);
    stream.shift_click();
    stream.select('F', 'R', 'U', vk::left_ctrl);
    stream.type("Please review it by Friday");
    stream.key(vk::backspace, 3);
    stream.select('J', 'N', '.', vk::left_shift);
    return stream.take();
}

// The program as the hook thread sees it: the sim platform with the overlay and settings
// windows, the application context, the program's hook actions and the hook's key handler.
class ProgramUnderHook {
public:
    ProgramUnderHook()
        : appdata_(std::filesystem::temp_directory_path() / "zentrivo-hook-bench"), sim_(appdata_),
          context_(sim_.services()), app_(context_), actions_(app_),
          handler_(app_.state(), sim_.clock, actions_) {
        app_.state().hook_activation = true;
        connect_hook_requests(app_);
        (void)sim_.shell.create_window(settings_window_definition());
        (void)sim_.shell.create_window(overlay_window_definition());
        serve_main_thread();
    }
    ~ProgramUnderHook() { std::filesystem::remove_all(appdata_); }

    void set_time(std::int64_t at_ms) {
        std::lock_guard lock(sim_.world.mutex);
        sim_.world.now_ms = at_ms;
    }
    KeyDecision event(const StreamEvent& event) {
        if (event.mouse) {
            handler_.on_mouse_event(*event.mouse);
            return KeyDecision::pass;
        }
        return handler_.on_key_event(event.message, event.key);
    }
    bool capturing() const { return app_.state().overlay_active.load(); }
    // The main thread's turn: the shows, hides and page events the hook posted.
    void serve_main_thread() {
        sim_.world.run_main_tasks();
        for (const auto& line : sim_.world.take_effect_lines()) {
            if (line.contains("emit") && line["emit"] == "overlay-key") {
                ++emitted;
            }
        }
    }
    std::uint64_t dropped_events() const { return sim_.mailbox.dropped_events(); }

    // Shows that the stream really reaches the overlay's capture and the page.
    std::uint64_t emitted = 0;

private:
    std::filesystem::path appdata_;
    sim::SimPlatform sim_;
    AppContext context_;
    AppHandle app_;
    AppHookActions actions_;
    HookKeyHandler handler_;
};

double percentile(std::vector<double> values, double fraction) {
    if (values.empty()) {
        return 0;
    }
    const auto index = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1));
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(index),
                     values.end());
    return values[index];
}

void run_stream(benchmark::State& benchmark_state, const std::vector<StreamEvent>& stream) {
    ProgramUnderHook program;
    const std::int64_t period = stream.back().at_ms + 1000;
    std::int64_t offset = 0;
    std::size_t next = 0;
    std::vector<double> key_ns;
    key_ns.reserve(1 << 20);
    std::uint64_t allocating = 0;
    std::uint64_t allocating_captured = 0;

    for (auto _ : benchmark_state) {
        const StreamEvent& event = stream[next];
        program.set_time(event.at_ms + offset);
        const bool captured = program.capturing();

        const std::uint64_t allocations_before = allocations_so_far();
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(program.event(event));
        const auto stop = std::chrono::steady_clock::now();
        const std::uint64_t allocated = allocations_so_far() - allocations_before;

        const double elapsed = std::chrono::duration<double>(stop - start).count();
        benchmark_state.SetIterationTime(elapsed);
        if (key_ns.size() < key_ns.capacity()) {
            key_ns.push_back(elapsed * 1e9);
        }
        if (allocated != 0) {
            ++allocating;
            allocating_captured += captured ? 1 : 0;
        }
        program.serve_main_thread();
        if (++next == stream.size()) {
            next = 0;
            offset += period;
        }
    }

    allocating_events += allocating;
    const auto iterations = static_cast<double>(benchmark_state.iterations());
    benchmark_state.SetItemsProcessed(benchmark_state.iterations());
    benchmark_state.counters["median_ns"] = percentile(key_ns, 0.5);
    benchmark_state.counters["p95_ns"] = percentile(key_ns, 0.95);
    benchmark_state.counters["allocating_events"] = static_cast<double>(allocating);
    benchmark_state.counters["emissions_per_event"] =
        static_cast<double>(program.emitted) / iterations;
    benchmark_state.counters["dropped_events"] = static_cast<double>(program.dropped_events());
    if (allocating != 0) {
        benchmark_state.SkipWithError(
            (std::to_string(allocating) + " events allocated on the heap, " +
             std::to_string(allocating_captured) + " of them captured by the overlay")
                .c_str());
    }
}

void typing_with_overlay_hidden(benchmark::State& state) {
    run_stream(state, typing_stream());
}
void selecting_with_overlay_shown(benchmark::State& state) {
    run_stream(state, selection_stream());
}
void mixed_typing_and_selecting(benchmark::State& state) {
    run_stream(state, mixed_stream());
}

// One event per iteration, timed around the handler alone (the main thread's turn between events
// is not counted), so the reported time is the time per event. `median_ns` and `p95_ns` are taken
// over the single events of a run.
BENCHMARK(typing_with_overlay_hidden)->UseManualTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(selecting_with_overlay_shown)
    ->UseManualTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(mixed_typing_and_selecting)->UseManualTime()->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (allocating_events != 0) {
        std::fprintf(stderr, "%llu events allocated on the heap on the hook thread\n",
                     static_cast<unsigned long long>(allocating_events));
        return 1;
    }
    return 0;
}
