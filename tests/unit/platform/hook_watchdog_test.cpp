#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win32_model/hook_watchdog.h"

namespace zentrivo {
namespace {

using std::chrono::milliseconds;

enum class Seen { hook_call, raw_key, installed_on_resume };

struct Step {
    int at_ms;
    Seen seen;
};

// Every `every_ms` from `from_ms` up to `to_ms`: a hook call and, `lag_ms` later, its raw report
// (a live hook); or raw reports only (keys the hook was not called for).
void add_keys(std::vector<Step>& steps, int from_ms, int to_ms, int every_ms, bool hook_calls,
              int lag_ms = 1) {
    for (int at = from_ms; at <= to_ms; at += every_ms) {
        if (hook_calls) {
            steps.push_back({at, Seen::hook_call});
        }
        steps.push_back({at + (hook_calls ? lag_ms : 0), Seen::raw_key});
    }
}

struct Renewal {
    int at_ms;
    int silent_for_ms;
    bool operator==(const Renewal&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Renewal& renewal) {
    return out << "{at " << renewal.at_ms << ", silent " << renewal.silent_for_ms << "}";
}

// Runs the watchdog over the steps as the hook thread does: a timer asks `check` whenever
// `next_check` says (here: every millisecond), and each verdict is followed by an installation
// that succeeds or fails as `installs_succeed` says, in turn (success when the list runs out).
std::vector<Renewal> run(std::vector<Step> steps, int until_ms,
                         std::vector<bool> installs_succeed = {}) {
    std::stable_sort(steps.begin(), steps.end(),
                     [](const Step& a, const Step& b) { return a.at_ms < b.at_ms; });
    HookWatchdog watchdog;
    watchdog.installed(milliseconds(0), false);
    std::vector<Renewal> renewals;
    std::size_t next = 0;
    for (int now = 0; now <= until_ms; ++now) {
        for (; next < steps.size() && steps[next].at_ms == now; ++next) {
            switch (steps[next].seen) {
            case Seen::hook_call:
                watchdog.hook_called(milliseconds(now));
                break;
            case Seen::raw_key:
                watchdog.raw_key_reported(milliseconds(now));
                break;
            case Seen::installed_on_resume:
                watchdog.installed(milliseconds(now), false);
                break;
            }
        }
        if (const auto silent = watchdog.check(milliseconds(now))) {
            renewals.push_back({now, static_cast<int>(silent->count())});
            const std::size_t attempt = renewals.size() - 1;
            if (attempt < installs_succeed.size() && !installs_succeed[attempt]) {
                watchdog.install_failed(milliseconds(now));
            } else {
                watchdog.installed(milliseconds(now), true);
            }
        }
    }
    return renewals;
}

TEST(HookWatchdog, DecidesFromHookCallsAndRawReports) {
    struct Case {
        std::string name;
        std::vector<Step> steps;
        int until_ms;
        std::vector<bool> installs_succeed;
        std::vector<Renewal> expected;
    };
    std::vector<Case> cases;
    {
        Case alive{"alive: every raw report follows its hook call", {}, 20000, {}, {}};
        add_keys(alive.steps, 100, 19000, 100, true);
        cases.push_back(alive);
    }
    {
        Case idle{"idle: no key at all", {}, 60000, {}, {}};
        cases.push_back(idle);
    }
    {
        // The hook answered last at 900; the next key, at 3000, is seen by Raw Input alone.
        Case dead{"dead: raw reports with no hook call", {}, 6000, {}, {{3500, 2600}}};
        add_keys(dead.steps, 100, 900, 100, true);
        add_keys(dead.steps, 3000, 3000, 100, false);
        // The new hook answers from the next key on.
        add_keys(dead.steps, 3600, 5000, 100, true);
        cases.push_back(dead);
    }
    {
        Case missing{"raw input missing: hook calls only, then nothing", {}, 30000, {}, {}};
        for (int at = 100; at <= 2000; at += 100) {
            missing.steps.push_back({at, Seen::hook_call});
        }
        cases.push_back(missing);
    }
    {
        // Keys only Raw Input sees for a long time (some window the hook cannot see by design):
        // one harmless re-installation, never a loop.
        Case blind{"blind: raw reports only, for a minute", {}, 61000, {}, {{1500, 1500}}};
        add_keys(blind.steps, 1000, 60000, 100, false);
        cases.push_back(blind);
    }
    {
        // ... but once the new hook has answered, a later silence counts again.
        Case twice{"dead twice: the new hook answered in between",
                   {},
                   12000,
                   {},
                   {{1500, 1500}, {9500, 6500}}};
        add_keys(twice.steps, 1000, 1000, 100, false);
        add_keys(twice.steps, 2000, 3000, 100, true);
        add_keys(twice.steps, 9000, 9000, 100, false);
        cases.push_back(twice);
    }
    {
        // Installing again fails: the keys that follow ask once more only after a pause.
        Case failing{
            "re-install failing, then working", {}, 30000, {false}, {{1500, 1500}, {11500, 11500}}};
        add_keys(failing.steps, 1000, 20000, 100, false);
        cases.push_back(failing);
    }
    {
        Case failing_idle{"re-install failing, then no key", {}, 60000, {false}, {{1500, 1500}}};
        add_keys(failing_idle.steps, 1000, 1000, 100, false);
        cases.push_back(failing_idle);
    }
    {
        // A hook thread held up for two seconds: its calls come in a batch, then their reports.
        Case stall{"stall: calls in a batch before their reports", {}, 6000, {}, {}};
        for (int key = 0; key < 5; ++key) {
            stall.steps.push_back({2000, Seen::hook_call});
        }
        for (int key = 0; key < 5; ++key) {
            stall.steps.push_back({2001 + key, Seen::raw_key});
        }
        cases.push_back(stall);
    }
    {
        Case early{"a raw report just before its hook call", {}, 3000, {}, {}};
        early.steps = {{1000, Seen::raw_key}, {1002, Seen::hook_call}};
        cases.push_back(early);
    }
    {
        // Consumed keys may have no raw report; their calls do not excuse a later silence for
        // longer than the window.
        Case consumed{"consumed keys' credit ages out", {}, 5000, {}, {{2100, 1100}}};
        for (int at = 100; at <= 1000; at += 100) {
            consumed.steps.push_back({at, Seen::hook_call});
        }
        add_keys(consumed.steps, 1200, 1600, 100, false);
        cases.push_back(consumed);
    }
    {
        // A re-installation on resume is no evidence of a silence: one that follows still counts.
        Case resumed{"silence after an installation on resume", {}, 5000, {}, {{2500, 1500}}};
        resumed.steps = {{1000, Seen::installed_on_resume}};
        add_keys(resumed.steps, 2000, 2000, 100, false);
        cases.push_back(resumed);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run(c.steps, c.until_ms, c.installs_succeed), c.expected);
    }
}

TEST(HookWatchdog, NextCheckIsWhenTheWindowEnds) {
    HookWatchdog watchdog;
    watchdog.installed(milliseconds(0), false);
    EXPECT_EQ(watchdog.next_check(), std::nullopt);
    watchdog.raw_key_reported(milliseconds(700));
    EXPECT_EQ(watchdog.next_check(), milliseconds(700) + HOOK_SILENCE_WINDOW);
    EXPECT_EQ(watchdog.check(milliseconds(1199)), std::nullopt);
    EXPECT_EQ(watchdog.check(milliseconds(1200)), milliseconds(1200));
    watchdog.hook_called(milliseconds(1201));
    EXPECT_EQ(watchdog.next_check(), std::nullopt);
}

} // namespace
} // namespace zentrivo
