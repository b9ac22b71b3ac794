// Cost of the key processing per key event, on streams shaped like real use, and a check that
// no event allocates. The program's actions are replaced by a sink that discards emissions.

#include <benchmark/benchmark.h>

#include <cctype>
#include <cstdint>
#include <string_view>
#include <vector>

#include "allocation_counter.h"
#include "core/app_state.h"
#include "hook/hook_state.h"
#include "hook/key_event_processing.h"
#include "hook/virtual_keys.h"

namespace {

using namespace zentrivo;
namespace vk = virtual_key;

struct StreamEvent {
    KeyMessage message;
    std::uint32_t key;
    std::int64_t at_ms;
};

// Discards emissions. Showing and cancelling only move the flag, as the program's show and
// cancel would, so the stream switches between typing and selecting as in real use.
class DiscardingActions final : public HookActions {
public:
    explicit DiscardingActions(AppState& flags) : flags_(flags) {}
    void emit_overlay_key(std::string_view payload_json) noexcept override {
        benchmark::DoNotOptimize(payload_json.data());
        ++emitted;
    }
    void send_back() noexcept override {}
    void cancel_overlay() noexcept override { flags_.overlay_active.store(false); }
    void activate_overlay() noexcept override { flags_.overlay_active.store(true); }
    void emergency_switched_off() noexcept override { flags_.overlay_active.store(false); }

    // Shows that the stream really reaches the overlay's capture.
    std::uint64_t emitted = 0;

private:
    AppState& flags_;
};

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
    stream.select('F', 'R', 'U', vk::left_ctrl);
    stream.type("Please review it by Friday");
    stream.key(vk::backspace, 3);
    stream.select('J', 'N', '.', vk::left_shift);
    return stream.take();
}

void run_stream(benchmark::State& benchmark_state, const std::vector<StreamEvent>& stream) {
    AppState flags;
    flags.hook_activation = true;
    DiscardingActions actions(flags);
    HookState hook_state;
    const std::int64_t period = stream.back().at_ms + 1000;
    std::int64_t offset = 0;
    std::size_t next = 0;

    const std::uint64_t allocations_before = allocations_so_far();
    for (auto _ : benchmark_state) {
        const StreamEvent& event = stream[next];
        benchmark::DoNotOptimize(keyboard_event_proc(hook_state, {flags, actions}, event.message,
                                                     event.key,
                                                     Milliseconds(event.at_ms + offset)));
        if (++next == stream.size()) {
            next = 0;
            offset += period;
        }
    }
    const std::uint64_t allocated = allocations_so_far() - allocations_before;

    benchmark_state.SetItemsProcessed(benchmark_state.iterations());
    benchmark_state.counters["allocations_per_event"] =
        static_cast<double>(allocated) / static_cast<double>(benchmark_state.iterations());
    benchmark_state.counters["emissions_per_event"] =
        static_cast<double>(actions.emitted) / static_cast<double>(benchmark_state.iterations());
    if (allocated != 0) {
        benchmark_state.SkipWithError("the key processing allocated on the heap");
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

// One event per iteration, so the reported time is the time per key event; the median over
// repetitions is the figure to read.
BENCHMARK(typing_with_overlay_hidden)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(selecting_with_overlay_shown)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(mixed_typing_and_selecting)->Repetitions(9)->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
