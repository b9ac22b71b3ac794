// A keyboard for the Wayland tests that the compositor takes for hardware: it uploads the real
// "us" keymap (xkbcommon; rules evdev, model pc105) through zwp_virtual_keyboard_v1 and types
// keys at a person's pace, so that compositor bindings such as `bindsym --release Shift_L` fire
// exactly as they would on a real keyboard.
//
//   zentrivo-wl-keyboard [--delay MS] [--hold MS] [STEP...]
//
// A step is a key name (an xkb keysym name such as Shift_L, a, Escape, Left, or an evdev code in
// decimal) tapped once; A+B+C, a chord pressed in order and released in reverse; down:NAME or
// up:NAME, one half of a tap; sleep:MS. The pointer of the same seat beside it, so that keys and
// buttons keep their order: button:CODE clicks the evdev button (held --hold ms),
// button-down:CODE and button-up:CODE are its halves, wheel:N turns the vertical wheel N notches
// (negative: up), move:DX,DY moves the pointer by logical pixels. Consecutive steps are --delay ms
// apart (100 by default), a tap's key is held --hold ms (30 by default). With steps on the command
// line the client types them and ends; without, it prints "ready" and then types each line of
// standard input, answering "done" once the compositor has received the line, or "error <text>" for
// a line it refuses. Whatever is still held when it ends is released first, so that nothing stays
// pressed.
//
// KWin offers no virtual keyboard to clients: there the keys go through its fake input
// (org_kde_kwin_fake_input, version 4), which KWin reads with its own keymap ("us" here too).
#include "fake-input-client-protocol.h"
#include "virtual-keyboard-unstable-v1-client-protocol.h"
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iostream>
#include <optional>
#include <set>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

namespace {

// xkb keycodes are evdev codes shifted by 8, as on every X and Wayland system.
constexpr unsigned xkb_keycode_offset = 8;

struct Globals {
    wl_seat* seat = nullptr;
    zwp_virtual_keyboard_manager_v1* manager = nullptr;
    org_kde_kwin_fake_input* fake_input = nullptr;
    zwlr_virtual_pointer_manager_v1* pointer_manager = nullptr;
};

// Keys came to KWin's fake input with version 4.
constexpr uint32_t fake_input_keys_version = 4;

void on_global(void* data, wl_registry* registry, uint32_t name, const char* interface,
               uint32_t version) {
    auto* globals = static_cast<Globals*>(data);
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && globals->seat == nullptr) {
        globals->seat =
            static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    } else if (std::strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0) {
        globals->manager = static_cast<zwp_virtual_keyboard_manager_v1*>(
            wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
    } else if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0) {
        globals->pointer_manager = static_cast<zwlr_virtual_pointer_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
    } else if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 &&
               version >= fake_input_keys_version) {
        globals->fake_input = static_cast<org_kde_kwin_fake_input*>(wl_registry_bind(
            registry, name, &org_kde_kwin_fake_input_interface, fake_input_keys_version));
    }
}

void on_global_remove(void*, wl_registry*, uint32_t) {}

const wl_registry_listener registry_listener = {on_global, on_global_remove};

uint32_t now_ms() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint32_t>(now.tv_sec * 1000 + now.tv_nsec / 1000000);
}

void sleep_ms(long ms) {
    timespec pause{ms / 1000, (ms % 1000) * 1000000};
    nanosleep(&pause, nullptr);
}

class Keyboard {
public:
    // One of `keyboard` and `fake_input` types; the other is null.
    // The virtual pointer is made at the first pointer step: a seat with a pointer gets a cursor
    // drawn on the outputs, which screenshots of the overlay must not show.
    Keyboard(wl_display* display, zwp_virtual_keyboard_v1* keyboard,
             org_kde_kwin_fake_input* fake_input, zwlr_virtual_pointer_manager_v1* pointer_manager,
             wl_seat* seat, xkb_keymap* keymap)
        : display_(display), keyboard_(keyboard), fake_input_(fake_input),
          pointer_manager_(pointer_manager), seat_(seat), keymap_(keymap),
          state_(xkb_state_new(keymap)) {}
    ~Keyboard() {
        if (pointer_ != nullptr) {
            zwlr_virtual_pointer_v1_destroy(pointer_);
        }
        xkb_state_unref(state_);
    }
    Keyboard(const Keyboard&) = delete;
    Keyboard& operator=(const Keyboard&) = delete;

    // The evdev code of a key name, or nothing when the "us" keymap has no such key.
    std::optional<unsigned> code_of(const std::string& name) const {
        if (!name.empty() && name.find_first_not_of("0123456789") == std::string::npos) {
            return static_cast<unsigned>(std::stoul(name));
        }
        xkb_keysym_t wanted = xkb_keysym_from_name(name.c_str(), XKB_KEYSYM_NO_FLAGS);
        if (wanted == XKB_KEY_NoSymbol) {
            wanted = xkb_keysym_from_name(name.c_str(), XKB_KEYSYM_CASE_INSENSITIVE);
        }
        if (wanted == XKB_KEY_NoSymbol) {
            return std::nullopt;
        }
        // The unshifted symbol first, so that "a" and "1" name their own keys.
        for (xkb_level_index_t level = 0; level < 4; ++level) {
            for (xkb_keycode_t key = xkb_keymap_min_keycode(keymap_);
                 key <= xkb_keymap_max_keycode(keymap_); ++key) {
                const xkb_keysym_t* syms = nullptr;
                const int count = xkb_keymap_key_get_syms_by_level(keymap_, key, 0, level, &syms);
                for (int index = 0; index < count; ++index) {
                    if (syms[index] == wanted) {
                        return key - xkb_keycode_offset;
                    }
                }
            }
        }
        return std::nullopt;
    }

    void press(unsigned code) { send(code, true); }
    void release(unsigned code) { send(code, false); }

    void release_everything() {
        while (!held_.empty()) {
            release(*held_.rbegin());
        }
        while (!held_buttons_.empty()) {
            button(*held_buttons_.begin(), false);
        }
    }

    bool has_pointer() const { return pointer_manager_ != nullptr || fake_input_ != nullptr; }

    void button(unsigned code, bool down) {
        if (down) {
            held_buttons_.insert(code);
        } else {
            held_buttons_.erase(code);
        }
        const uint32_t state =
            down ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED;
        if (fake_input_ != nullptr) {
            org_kde_kwin_fake_input_button(fake_input_, code, state);
        } else {
            zwlr_virtual_pointer_v1_button(pointer(), now_ms(), code, state);
            zwlr_virtual_pointer_v1_frame(pointer());
        }
        wl_display_flush(display_);
    }

    // One notch is 15 units, as a mouse wheel's.
    void wheel(int notches) {
        const wl_fixed_t value = wl_fixed_from_int(15 * notches);
        if (fake_input_ != nullptr) {
            org_kde_kwin_fake_input_axis(fake_input_, WL_POINTER_AXIS_VERTICAL_SCROLL, value);
        } else {
            zwlr_virtual_pointer_v1_axis_source(pointer(), WL_POINTER_AXIS_SOURCE_WHEEL);
            zwlr_virtual_pointer_v1_axis_discrete(pointer(), now_ms(),
                                                  WL_POINTER_AXIS_VERTICAL_SCROLL, value, notches);
            zwlr_virtual_pointer_v1_frame(pointer());
        }
        wl_display_flush(display_);
    }

    void move(double dx, double dy) {
        if (fake_input_ != nullptr) {
            org_kde_kwin_fake_input_pointer_motion(fake_input_, wl_fixed_from_double(dx),
                                                   wl_fixed_from_double(dy));
        } else {
            zwlr_virtual_pointer_v1_motion(pointer(), now_ms(), wl_fixed_from_double(dx),
                                           wl_fixed_from_double(dy));
            zwlr_virtual_pointer_v1_frame(pointer());
        }
        wl_display_flush(display_);
    }

    // Waits until the compositor has handled every request sent so far.
    bool settle() { return wl_display_roundtrip(display_) >= 0; }

private:
    void send(unsigned code, bool down) {
        const uint32_t state =
            down ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED;
        if (down) {
            held_.insert(code);
        } else {
            held_.erase(code);
        }
        if (fake_input_ != nullptr) {
            // KWin keeps the modifier state from its own keymap.
            org_kde_kwin_fake_input_keyboard_key(fake_input_, code, state);
            wl_display_flush(display_);
            return;
        }
        zwp_virtual_keyboard_v1_key(keyboard_, now_ms(), code, state);
        // The modifier state follows from the keymap, as a hardware keyboard's does.
        xkb_state_update_key(state_, code + xkb_keycode_offset, down ? XKB_KEY_DOWN : XKB_KEY_UP);
        zwp_virtual_keyboard_v1_modifiers(
            keyboard_, xkb_state_serialize_mods(state_, XKB_STATE_MODS_DEPRESSED),
            xkb_state_serialize_mods(state_, XKB_STATE_MODS_LATCHED),
            xkb_state_serialize_mods(state_, XKB_STATE_MODS_LOCKED),
            xkb_state_serialize_layout(state_, XKB_STATE_LAYOUT_EFFECTIVE));
        wl_display_flush(display_);
    }

    zwlr_virtual_pointer_v1* pointer() {
        if (pointer_ == nullptr) {
            pointer_ =
                zwlr_virtual_pointer_manager_v1_create_virtual_pointer(pointer_manager_, seat_);
        }
        return pointer_;
    }

    wl_display* display_;
    zwp_virtual_keyboard_v1* keyboard_;
    org_kde_kwin_fake_input* fake_input_;
    zwlr_virtual_pointer_manager_v1* pointer_manager_;
    wl_seat* seat_;
    zwlr_virtual_pointer_v1* pointer_ = nullptr;
    xkb_keymap* keymap_;
    xkb_state* state_;
    std::set<unsigned> held_;
    std::set<unsigned> held_buttons_;
};

struct Pace {
    long delay_ms = 100;
    long hold_ms = 30;
};

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : text) {
        if (c == separator) {
            parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    parts.push_back(part);
    return parts;
}

// Every step checked before the first key goes out, so that a typo types nothing at all.
bool is_number(const std::string& text, bool signed_) {
    const std::size_t start = signed_ && !text.empty() && text[0] == '-' ? 1 : 0;
    return text.size() > start && text.find_first_not_of("0123456789", start) == std::string::npos;
}

// The pointer's steps: "" when `step` is none of them, else an error text or "ok".
std::string check_pointer_step(const Keyboard& keyboard, const std::string& step) {
    const std::size_t colon = step.find(':');
    const std::string kind = step.substr(0, colon);
    if (kind != "button" && kind != "button-down" && kind != "button-up" && kind != "wheel" &&
        kind != "move") {
        return {};
    }
    if (!keyboard.has_pointer()) {
        return "the compositor offers no virtual pointer";
    }
    const std::string value = colon == std::string::npos ? "" : step.substr(colon + 1);
    const std::vector<std::string> parts = split(value, ',');
    const bool good =
        kind == "move" ? parts.size() == 2 && is_number(parts[0], true) && is_number(parts[1], true)
        : kind == "wheel" ? is_number(value, true)
                          : is_number(value, false);
    return good ? "ok" : "bad pointer step \"" + step + "\"";
}

std::string check_steps(const Keyboard& keyboard, const std::vector<std::string>& steps) {
    for (const std::string& step : steps) {
        if (const std::string pointer = check_pointer_step(keyboard, step); !pointer.empty()) {
            if (pointer != "ok") {
                return pointer;
            }
            continue;
        }
        if (step.rfind("sleep:", 0) == 0) {
            if (step.size() == 6 || step.find_first_not_of("0123456789", 6) != std::string::npos) {
                return "bad pause \"" + step + "\"";
            }
            continue;
        }
        std::string keys = step;
        if (step.rfind("down:", 0) == 0) {
            keys = step.substr(5);
        } else if (step.rfind("up:", 0) == 0) {
            keys = step.substr(3);
        }
        for (const std::string& name : split(keys, '+')) {
            if (!keyboard.code_of(name)) {
                return "no key \"" + name + "\" on the us keymap";
            }
        }
    }
    return {};
}

void type_step(Keyboard& keyboard, const std::string& step, const Pace& pace) {
    const std::string value = step.substr(step.find(':') + 1);
    if (step.rfind("button:", 0) == 0) {
        keyboard.button(static_cast<unsigned>(std::stoul(value)), true);
        sleep_ms(pace.hold_ms);
        keyboard.button(static_cast<unsigned>(std::stoul(value)), false);
    } else if (step.rfind("button-down:", 0) == 0) {
        keyboard.button(static_cast<unsigned>(std::stoul(value)), true);
    } else if (step.rfind("button-up:", 0) == 0) {
        keyboard.button(static_cast<unsigned>(std::stoul(value)), false);
    } else if (step.rfind("wheel:", 0) == 0) {
        keyboard.wheel(std::stoi(value));
    } else if (step.rfind("move:", 0) == 0) {
        const std::vector<std::string> parts = split(value, ',');
        keyboard.move(std::stod(parts[0]), std::stod(parts[1]));
    } else if (step.rfind("sleep:", 0) == 0) {
        sleep_ms(std::stol(step.substr(6)));
    } else if (step.rfind("down:", 0) == 0) {
        keyboard.press(*keyboard.code_of(step.substr(5)));
    } else if (step.rfind("up:", 0) == 0) {
        keyboard.release(*keyboard.code_of(step.substr(3)));
    } else {
        const std::vector<std::string> chord = split(step, '+');
        for (const std::string& name : chord) {
            keyboard.press(*keyboard.code_of(name));
            sleep_ms(pace.hold_ms);
        }
        for (auto name = chord.rbegin(); name != chord.rend(); ++name) {
            keyboard.release(*keyboard.code_of(*name));
            if (name + 1 != chord.rend()) {
                sleep_ms(pace.hold_ms);
            }
        }
    }
}

// Types the steps; answers an error text, empty when all went out.
std::string type_steps(Keyboard& keyboard, const std::vector<std::string>& steps,
                       const Pace& pace) {
    std::string error = check_steps(keyboard, steps);
    if (!error.empty()) {
        return error;
    }
    for (std::size_t index = 0; index < steps.size(); ++index) {
        if (index > 0) {
            sleep_ms(pace.delay_ms);
        }
        type_step(keyboard, steps[index], pace);
    }
    return keyboard.settle() ? std::string() : "the compositor connection was lost";
}

xkb_keymap* us_keymap(xkb_context* context) {
    xkb_rule_names names{};
    names.rules = "evdev";
    names.model = "pc105";
    names.layout = "us";
    return xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
}

bool upload_keymap(zwp_virtual_keyboard_v1* keyboard, xkb_keymap* keymap) {
    char* text = xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1);
    if (text == nullptr) {
        return false;
    }
    const std::size_t size = std::strlen(text) + 1;
    const int fd = memfd_create("zentrivo-keymap", MFD_CLOEXEC);
    const bool written = fd >= 0 && write(fd, text, size) == static_cast<ssize_t>(size);
    std::free(text);
    if (written) {
        zwp_virtual_keyboard_v1_keymap(keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd,
                                       static_cast<uint32_t>(size));
    }
    if (fd >= 0) {
        close(fd);
    }
    return written;
}

int fail(const char* text) {
    std::fprintf(stderr, "zentrivo-wl-keyboard: %s\n", text);
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    Pace pace;
    std::vector<std::string> steps;
    for (int index = 1; index < argc; ++index) {
        const std::string argument = argv[index];
        if ((argument == "--delay" || argument == "--hold") && index + 1 < argc) {
            (argument == "--delay" ? pace.delay_ms : pace.hold_ms) = std::atol(argv[++index]);
        } else {
            steps.push_back(argument);
        }
    }
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) {
        return fail("cannot connect to the Wayland compositor (WAYLAND_DISPLAY)");
    }
    Globals globals;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registry_listener, &globals);
    wl_display_roundtrip(display);
    if (globals.seat == nullptr || (globals.manager == nullptr && globals.fake_input == nullptr)) {
        return fail("the compositor offers no zwp_virtual_keyboard_manager_v1 (nor "
                    "org_kde_kwin_fake_input 4) or no seat");
    }
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    xkb_keymap* keymap = context != nullptr ? us_keymap(context) : nullptr;
    if (keymap == nullptr) {
        return fail("xkbcommon cannot compile the us keymap (evdev rules, pc105)");
    }
    zwp_virtual_keyboard_v1* handle = nullptr;
    if (globals.manager != nullptr) {
        handle =
            zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(globals.manager, globals.seat);
        if (!upload_keymap(handle, keymap) || wl_display_roundtrip(display) < 0) {
            return fail("the compositor refused the virtual keyboard or its keymap");
        }
    } else {
        org_kde_kwin_fake_input_authenticate(globals.fake_input, "Zentrivo tests",
                                             "types at a person's pace like a keyboard");
        if (wl_display_roundtrip(display) < 0) {
            return fail("the compositor refused its fake input");
        }
    }
    int status = 0;
    {
        Keyboard keyboard(display, handle, handle != nullptr ? nullptr : globals.fake_input,
                          globals.pointer_manager, globals.seat, keymap);
        if (!steps.empty()) {
            const std::string error = type_steps(keyboard, steps, pace);
            if (!error.empty()) {
                std::fprintf(stderr, "zentrivo-wl-keyboard: %s\n", error.c_str());
                status = 1;
            }
        } else {
            std::printf("ready\n");
            std::fflush(stdout);
            std::string line;
            while (std::getline(std::cin, line)) {
                std::vector<std::string> line_steps;
                for (const std::string& word : split(line, ' ')) {
                    if (!word.empty()) {
                        line_steps.push_back(word);
                    }
                }
                const std::string error = type_steps(keyboard, line_steps, pace);
                std::printf("%s\n", error.empty() ? "done" : ("error " + error).c_str());
                std::fflush(stdout);
            }
        }
        keyboard.release_everything();
        keyboard.settle();
    }
    if (handle != nullptr) {
        zwp_virtual_keyboard_v1_destroy(handle);
    }
    wl_display_roundtrip(display);
    xkb_keymap_unref(keymap);
    xkb_context_unref(context);
    wl_display_disconnect(display);
    return status;
}
