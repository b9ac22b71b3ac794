/*
 * Implements the clock, threads, Run key, files, shortcuts, tray, keyboard layout and image
 * decoding of the simulated platform. Most calls that can fail first ask the world for an injected
 * failure and return its text before changing anything. Otherwise they take the world's mutex,
 * update its state and, where a script should see it, record an effect line. File contents go to
 * the real disk and PNG data through libpng; neither is kept in the world.
 */
#include "platform/sim/sim_services.h"

#include <chrono>
#include <png.h>
#include <thread>

#include "platform/common/shortcut_text.h"
#include "platform/posix/posix_files.h"

namespace zentrivo::sim {

Milliseconds SimClock::now() {
    std::lock_guard lock(world_.mutex);
    return Milliseconds(world_.now_ms);
}

void SimClock::sleep(Milliseconds duration) {
    std::lock_guard lock(world_.mutex);
    world_.record({{"wait", duration.count()}});
    world_.now_ms += duration.count();
}

// The caller holds `lock`, as `ready` reads the state it guards. The world's mutex is taken inside
// it, so no code may take the two in the opposite order.
bool SimClock::wait_until_ready(std::condition_variable& condition,
                                std::unique_lock<std::mutex>& lock, Milliseconds timeout,
                                const std::function<bool()>& ready) {
    // A real thread that neither answers nor parks within this bound is treated as silent, so a
    // broken sim never hangs its driver.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // `ready` is tested before giving up, so an answer that has already arrived wins over a parked
    // hook.
    while (!ready()) {
        if (hook_.parked() || std::chrono::steady_clock::now() >= give_up) {
            std::lock_guard world_lock(world_.mutex);
            // A timeout costs its full length in virtual time however little real time passed: at
            // 200 with a timeout of 5000 the clock ends at 5200.
            world_.now_ms += timeout.count();
            return false;
        }
        // Short waits are needed because parking signals the hook's own condition variable, not
        // this one.
        condition.wait_for(lock, std::chrono::milliseconds(1));
    }
    return true;
}

Status SimThreads::start_detached(const std::string&, std::function<void()> body) {
    if (const auto code = world_.failing("hook_thread_start")) {
        return failure(system_error_text(*code));
    }
    // Nothing joins the thread, so whatever `body` refers to must live as long as the thread runs.
    std::thread(std::move(body)).detach();
    return success();
}

RegistryError SimRunKey::open_for_set_value() {
    if (const auto code = world_.failing("run_key_open")) {
        return {*code, system_message(*code)};
    }
    return {};
}

RegistryError SimRunKey::set_string_value(std::string_view name, std::string_view data) {
    if (const auto code = world_.failing("run_key_set")) {
        return {*code, system_message(*code)};
    }
    std::lock_guard lock(world_.mutex);
    world_.run_values[std::string(name)] = std::string(data);
    world_.record({{"registry", "set"}, {"name", name}, {"data", data}});
    return {};
}

RegistryError SimRunKey::delete_value(std::string_view name) {
    if (const auto code = world_.failing("run_key_delete")) {
        return {*code, system_message(*code)};
    }
    std::lock_guard lock(world_.mutex);
    const auto found = world_.run_values.find(std::string(name));
    if (found == world_.run_values.end()) {
        // Deleting a value that does not exist answers code 2 and records nothing.
        return {2, system_message(2)};
    }
    // Recorded before the erase, which would invalidate `found` and the data read through it.
    world_.record({{"registry", "delete"}, {"name", name}, {"data", found->second}});
    world_.run_values.erase(found);
    return {};
}

void SimRunKey::close() {}

Result<std::string> SimRunKey::executable_path() {
    if (const auto code = world_.failing("exe_path")) {
        return failure(system_error_text(*code));
    }
    return std::string(executable);
}

Result<std::filesystem::path> SimFileSystem::roaming_app_data() {
    if (const auto code = world_.failing("known_folder")) {
        return failure(system_error_text(*code));
    }
    return world_.appdata;
}

// Unlike the other file operations this one has no injected failure; errors come from the real
// file.
Result<std::string> SimFileSystem::read_file(const std::filesystem::path& path) {
    return posix::read_whole_file(path);
}

Status SimFileSystem::create_directories(const std::filesystem::path& path) {
    if (const auto code = world_.failing("create_config_dir")) {
        return failure(system_error_text(*code));
    }
    return posix::create_directories(path);
}

Status SimFileSystem::write_file_atomically(const std::filesystem::path& path,
                                            const std::string& content) {
    if (const auto code = world_.failing("write_config")) {
        return failure(system_error_text(*code));
    }
    return posix::write_file_atomically(path, content);
}

Status SimShortcuts::unregister_all() {
    if (const auto code = world_.failing("unregister_shortcuts")) {
        return failure(system_error_text(*code));
    }
    std::lock_guard lock(world_.mutex);
    world_.registered_shortcuts.clear();
    world_.record({{"shortcut_service", "unregister_all"}});
    return success();
}

Status SimShortcuts::register_shortcut(std::string_view text) {
    // Text that does not parse is refused first, so it reports the parser's reason even when a
    // registration failure is injected.
    const Result<ShortcutCombination> parsed = parse_shortcut_text(text);
    if (!parsed) {
        return failure(parsed.error());
    }
    if (const auto code = world_.failing("register_shortcut")) {
        return failure(system_error_text(*code));
    }
    std::lock_guard lock(world_.mutex);
    for (const std::string& taken : world_.shortcuts_taken) {
        // Compared as plain text, not as parsed combinations, so a script must list a taken
        // shortcut in the very spelling the program registers.
        if (taken == text) {
            return failure(system_error_text(1409));
        }
    }
    world_.registered_shortcuts.emplace_back(text);
    world_.record({{"shortcut_service", "register"}, {"text", text}});
    return success();
}

Status SimTray::create_tray(TrayDefinition definition) {
    if (const auto code = world_.failing("tray_create")) {
        return failure(system_error_text(*code));
    }
    SimTrayState tray;
    tray.tooltip = definition.tooltip;
    for (const TrayMenuEntry& entry : definition.menu) {
        // Separators are left out, since a user cannot pick them.
        if (!entry.separator) {
            tray.items.emplace_back(entry.id, entry.text);
        }
    }
    tray.on_menu_item = std::move(definition.on_menu_item);
    std::lock_guard lock(world_.mutex);
    // Replaces an earlier tray together with its menu handler.
    world_.tray = std::move(tray);
    return success();
}

bool SimTray::pick(const std::string& id) {
    // The handler is copied under the mutex and called after its release, so it can use the world
    // and even replace the tray while running. The result tells only whether a tray exists; `id`
    // is not compared with the items.
    std::function<void(const std::string&)> handler;
    {
        std::lock_guard lock(world_.mutex);
        if (!world_.tray) {
            return false;
        }
        handler = world_.tray->on_menu_item;
    }
    if (handler) {
        handler(id);
    }
    return true;
}

KeyLabels SimKeyboardLayout::key_labels() {
    std::lock_guard lock(world_.mutex);
    return world_.key_labels;
}

Result<Image> SimImageDecoder::decode_png(std::span<const std::uint8_t> png) {
    png_image reader{};
    reader.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&reader, png.data(), png.size()) == 0) {
        return failure(std::string("PNG decoding failed: ") + reader.message);
    }
    // The output format has to be set before PNG_IMAGE_SIZE is used, because the size depends on
    // it: a 2 by 3 image in RGBA needs 2 * 3 * 4 = 24 bytes. The zero row stride below means rows
    // without padding.
    reader.format = PNG_FORMAT_RGBA;
    Image image;
    image.width = reader.width;
    image.height = reader.height;
    image.rgba.resize(PNG_IMAGE_SIZE(reader));
    if (png_image_finish_read(&reader, nullptr, image.rgba.data(), 0, nullptr) == 0) {
        // Copied before the reader is released, so the failure text does not depend on it
        // afterwards.
        const std::string message = reader.message;
        png_image_free(&reader);
        return failure("PNG decoding failed: " + message);
    }
    return image;
}

} // namespace zentrivo::sim
