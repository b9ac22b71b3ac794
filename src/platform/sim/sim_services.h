#pragma once

#include <functional>

#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/image.h"
#include "platform/keyboard_layout.h"
#include "platform/shortcut_service.h"
#include "platform/sim/sim_input.h"
#include "platform/sim/sim_world.h"
#include "platform/threads.h"
#include "platform/tray_service.h"
#include "platform/win32_model/run_key_launcher.h"

namespace zentrivo::sim {

// Virtual time: a sleep is recorded as a wait and moves the clock; nothing really sleeps.
class SimClock final : public Clock {
public:
    SimClock(SimWorld& world, SimKeyboardHook& hook) : world_(world), hook_(hook) {}
    Milliseconds now() override;
    void sleep(Milliseconds duration) override;
    // Waits (in real time) only for real threads of the sim to answer; a timeout happens in
    // virtual time as soon as the answer can no longer come.
    bool wait_until_ready(std::condition_variable& condition, std::unique_lock<std::mutex>& lock,
                          Milliseconds timeout, const std::function<bool()>& ready) override;

private:
    SimWorld& world_;
    SimKeyboardHook& hook_;
};

class SimThreads final : public ThreadLauncher {
public:
    explicit SimThreads(SimWorld& world) : world_(world) {}
    Status start_detached(const std::string& name, std::function<void()> body) override;

private:
    SimWorld& world_;
};

// The Run key as a map of values, with the executable's path fixed to one that has spaces.
class SimRunKey final : public RunKey {
public:
    static constexpr const char* executable = "C:\\Program Files\\Zentrivo\\zentrivo.exe";

    explicit SimRunKey(SimWorld& world) : world_(world) {}
    RegistryError open_for_set_value() override;
    RegistryError set_string_value(std::string_view name, std::string_view data) override;
    RegistryError delete_value(std::string_view name) override;
    void close() override;
    Result<std::string> executable_path() override;

private:
    SimWorld& world_;
};

// Real files under the sim's application-data folder, with injectable failures.
class SimFileSystem final : public FileSystem {
public:
    explicit SimFileSystem(SimWorld& world) : world_(world) {}
    Result<std::filesystem::path> roaming_app_data() override;
    Result<std::string> read_file(const std::filesystem::path& path) override;
    Status create_directories(const std::filesystem::path& path) override;
    Status write_file_atomically(const std::filesystem::path& path,
                                 const std::string& content) override;

private:
    SimWorld& world_;
};

class SimShortcuts final : public ShortcutService {
public:
    explicit SimShortcuts(SimWorld& world) : world_(world) {}
    Status unregister_all() override;
    Status register_shortcut(std::string_view text) override;

private:
    SimWorld& world_;
};

class SimTray final : public TrayService {
public:
    explicit SimTray(SimWorld& world) : world_(world) {}
    Status create_tray(TrayDefinition definition) override;
    // The user picks an item; false when there is no tray.
    bool pick(const std::string& id);

private:
    SimWorld& world_;
};

// The layout the world's `key_labels` describes.
class SimKeyboardLayout final : public KeyboardLayout {
public:
    explicit SimKeyboardLayout(SimWorld& world) : world_(world) {}
    KeyLabels key_labels() override;

private:
    SimWorld& world_;
};

class SimImageDecoder final : public ImageDecoder {
public:
    Result<Image> decode_png(std::span<const std::uint8_t> png) override;
};

} // namespace zentrivo::sim
