/*
 * Builds the simulated world and its services as one object and hands them out as a `Platform`.
 * The services share state through `world`, so member order matters: what a constructor refers to
 * is declared before it.
 */
#pragma once

#include <filesystem>

#include "platform/platform.h"
#include "platform/sim/sim_input.h"
#include "platform/sim/sim_services.h"
#include "platform/sim/sim_window_shell.h"
#include "platform/sim/sim_world.h"

namespace zentrivo::sim {

// The whole in-memory platform: one world and every service over it.
struct SimPlatform {
    explicit SimPlatform(std::filesystem::path appdata)
        : world(std::move(appdata)), shell(world, mailbox), shortcuts(world), tray(world),
          keyboard(world), clock(world, keyboard), mouse(world), run_key(world), sign_in(run_key),
          files(world), threads(world), layout(world) {}
    // Members refer to their siblings, so a copy's services would still work on the original's
    // world.
    SimPlatform(const SimPlatform&) = delete;
    SimPlatform& operator=(const SimPlatform&) = delete;

    Platform services() {
        return Platform{shell, shortcuts, tray,   clock, mouse,   keyboard, sign_in,
                        files, threads,   images, shell, mailbox, layout};
    }

    // Made before the shell, which wakes the main thread for it.
    MainThreadMailbox mailbox;
    // Declared before the services that refer to it, and therefore destroyed after them.
    SimWorld world;
    SimWindowShell shell;
    SimShortcuts shortcuts;
    SimTray tray;
    SimKeyboardHook keyboard;
    SimClock clock;
    SimMouse mouse;
    SimRunKey run_key;
    RunKeyLauncher sign_in;
    SimFileSystem files;
    SimThreads threads;
    SimImageDecoder images;
    SimKeyboardLayout layout;
};

} // namespace zentrivo::sim
