// The per-frame path of free cursor mode: the overlay page sends one `move_pointer_relative` per
// animation frame, so dispatching it must stay far below a frame's budget and must not touch the
// heap once the page's argument object has been parsed.

#include <cstdint>
#include <filesystem>
#include <memory>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "allocation_counter.h"
#include "app/app_handle.h"
#include "app/commands/command_handler.h"
#include "platform/sim/sim_platform.h"
#include "pointer/free_cursor.h"

namespace zentrivo {
namespace {

// Accepts every event and keeps nothing, so only the core's own work is measured.
class DiscardingSink final : public MouseInputSink {
public:
    Status move_to(Point pixel) noexcept override { return accept(pixel); }
    Status move_by(std::int32_t dx, std::int32_t dy) noexcept override {
        return accept(Point{dx, dy});
    }
    Status press(MouseButton button) noexcept override { return accept(button); }
    Status release(MouseButton button) noexcept override { return accept(button); }
    Status turn_wheel(WheelAxis, std::int32_t amount) noexcept override { return accept(amount); }

private:
    template <class T> static Status accept(T event) {
        benchmark::DoNotOptimize(event);
        return success();
    }
};

// The sim supplies every other service; the relative move must not use any of them.
struct BenchApp {
    BenchApp()
        : folder(std::filesystem::temp_directory_path() / "zentrivo-pointer-bench"), sim(folder),
          context(with_sink(sim.services(), sink)), app(context) {}

    static Platform with_sink(Platform services, MouseInputSink& mouse) {
        return Platform{services.shell,
                        services.shortcuts,
                        services.tray,
                        services.clock,
                        mouse,
                        services.keyboard,
                        services.sign_in,
                        services.files,
                        services.threads,
                        services.images,
                        services.displays,
                        services.mailbox,
                        services.layout};
    }

    std::filesystem::path folder;
    DiscardingSink sink;
    sim::SimPlatform sim;
    AppContext context;
    AppHandle app;
};

// A zero count means something only if the replaced operator new really is the one in use.
bool allocations_are_counted() {
    const std::uint64_t before = allocations_so_far();
    auto probe = std::make_unique<int>(1);
    benchmark::DoNotOptimize(probe);
    return allocations_so_far() != before;
}

void report_allocations(benchmark::State& state, std::uint64_t before) {
    const std::uint64_t made = allocations_so_far() - before;
    if (!allocations_are_counted()) {
        state.SkipWithError("operator new is not the counting one");
        return;
    }
    state.counters["allocs_per_call"] =
        benchmark::Counter(static_cast<double>(made), benchmark::Counter::kAvgIterations);
    if (made != 0) {
        state.SkipWithError("the per-frame path allocated");
    }
}

void BM_MovePointerRelativeCommand(benchmark::State& state) {
    BenchApp bench;
    const nlohmann::json args = nlohmann::json::parse(R"({"dx": 3, "dy": -2})");
    const std::uint64_t before = allocations_so_far();
    for (auto _ : state) {
        auto reply = handle_command(bench.app, "move_pointer_relative", args, "overlay");
        benchmark::DoNotOptimize(reply);
    }
    report_allocations(state, before);
}
BENCHMARK(BM_MovePointerRelativeCommand);

void BM_MovePointerRelativeClampedCommand(benchmark::State& state) {
    BenchApp bench;
    const nlohmann::json args = nlohmann::json::parse(R"({"dy": 900, "dx": -250, "extra": true})");
    const std::uint64_t before = allocations_so_far();
    for (auto _ : state) {
        auto reply = handle_command(bench.app, "move_pointer_relative", args, "overlay");
        benchmark::DoNotOptimize(reply);
    }
    report_allocations(state, before);
}
BENCHMARK(BM_MovePointerRelativeClampedCommand);

void BM_MovePointerRelativeOperation(benchmark::State& state) {
    DiscardingSink sink;
    const std::uint64_t before = allocations_so_far();
    for (auto _ : state) {
        Status moved = move_pointer_relative(sink, 3, -2);
        benchmark::DoNotOptimize(moved);
    }
    report_allocations(state, before);
}
BENCHMARK(BM_MovePointerRelativeOperation);

} // namespace
} // namespace zentrivo

BENCHMARK_MAIN();
