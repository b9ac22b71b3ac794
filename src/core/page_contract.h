#pragma once
// The one declaration of what the pages and the host say to each other: every command with its
// arguments, every event with its payload, and the names both sides must spell alike. The command
// table (app/commands), the argument structs the command bodies take (command_arguments/), the
// event names, the `overlay-key` payload and the pages' typed `invoke` and `listen`
// (ui/scripts/generate-declarations.mjs reads this file as text) are all made from it, so a
// command or an event cannot change on one side and be forgotten on the other.
//
// Argument kinds, as the page sends them in the argument object:
//   int32      a JSON integer from -2147483648 to 2147483647
//   character  a JSON string holding exactly one Unicode character
//   text       a JSON string
//   boolean    true or false
//   config     the settings record (config/config_fields.h)
// The page limit column narrows what the pages may send, for their types only; the host reads
// every argument by its kind alone and leaves the values to the command body:
//   any()           every value of the kind
//   one_of(a, ...)  exactly these values
//   mouse_action()  one of the names of ZENTRIVO_MOUSE_ACTIONS

#include <string_view>

// Commands in the order of the table. Columns: name (exact, case-sensitive), success answer (null,
// config or key_labels), the labels of the windows whose pages call it ("" for a command no page
// calls but the table still serves), and the macro listing its arguments in the order they are
// read.
#define ZENTRIVO_PAGE_COMMANDS(COMMAND)                                                            \
    COMMAND(get_config, config, "settings overlay", ZENTRIVO_NO_ARGUMENTS)                         \
    COMMAND(save_config, null, "settings", ZENTRIVO_SAVE_CONFIG_ARGUMENTS)                         \
    COMMAND(set_shortcut_recording, null, "settings", ZENTRIVO_SHORTCUT_RECORDING_ARGUMENTS)       \
    COMMAND(show_overlay, null, "settings", ZENTRIVO_NO_ARGUMENTS)                                 \
    COMMAND(hide_overlay, null, "", ZENTRIVO_NO_ARGUMENTS)                                         \
    COMMAND(cancel_overlay, null, "", ZENTRIVO_NO_ARGUMENTS)                                       \
    COMMAND(enter_free_cursor, null, "", ZENTRIVO_NO_ARGUMENTS)                                    \
    COMMAND(switch_overlay_monitor, null, "overlay", ZENTRIVO_MONITOR_SWITCH_ARGUMENTS)            \
    COMMAND(preview_grid_selection, null, "overlay", ZENTRIVO_GRID_SELECTION_ARGUMENTS)            \
    COMMAND(perform_mouse_action, null, "overlay", ZENTRIVO_MOUSE_ACTION_ARGUMENTS)                \
    COMMAND(perform_free_mouse_action, null, "overlay", ZENTRIVO_MOUSE_ACTION_ARGUMENTS)           \
    COMMAND(move_pointer_relative, null, "overlay", ZENTRIVO_RELATIVE_MOVE_ARGUMENTS)              \
    COMMAND(scroll_mouse, null, "", ZENTRIVO_WHEEL_ARGUMENTS)                                      \
    COMMAND(scroll_free, null, "overlay", ZENTRIVO_WHEEL_ARGUMENTS)                                \
    COMMAND(get_key_labels, key_labels, "settings", ZENTRIVO_NO_ARGUMENTS)

// The argument lists named above. Columns: name (the key in the argument object), kind, page
// limit.
#define ZENTRIVO_NO_ARGUMENTS(ARGUMENT)
#define ZENTRIVO_SAVE_CONFIG_ARGUMENTS(ARGUMENT) ARGUMENT(config, config, any())
#define ZENTRIVO_SHORTCUT_RECORDING_ARGUMENTS(ARGUMENT) ARGUMENT(recording, boolean, any())
#define ZENTRIVO_MONITOR_SWITCH_ARGUMENTS(ARGUMENT) ARGUMENT(direction, int32, one_of(-1, 1))
#define ZENTRIVO_GRID_SELECTION_ARGUMENTS(ARGUMENT)                                                \
    ARGUMENT(first, character, any())                                                              \
    ARGUMENT(second, character, any())                                                             \
    ARGUMENT(third, character, any())
#define ZENTRIVO_MOUSE_ACTION_ARGUMENTS(ARGUMENT) ARGUMENT(action, text, mouse_action())
#define ZENTRIVO_RELATIVE_MOVE_ARGUMENTS(ARGUMENT)                                                 \
    ARGUMENT(dx, int32, any())                                                                     \
    ARGUMENT(dy, int32, any())
#define ZENTRIVO_WHEEL_ARGUMENTS(ARGUMENT)                                                         \
    ARGUMENT(vertical, int32, any())                                                               \
    ARGUMENT(horizontal, int32, any())

// Events, each broadcast to every page. Columns: the suffix of its C++ constant (EVENT_...), the
// name, the payload: config (the saved record), overlay_key (ZENTRIVO_OVERLAY_KEY_MEMBERS),
// overlay_control (a name of ZENTRIVO_OVERLAY_CONTROLS), key_labels (below) or none (null).
#define ZENTRIVO_PAGE_EVENTS(EVENT)                                                                \
    EVENT(CONFIG_UPDATED, "config-updated", config)                                                \
    EVENT(OVERLAY_KEY, "overlay-key", overlay_key)                                                 \
    EVENT(OVERLAY_CONTROL, "overlay-control", overlay_control)                                     \
    EVENT(KEY_LABELS, "key-labels", key_labels)                                                    \
    EVENT(OVERLAY_RESET, "overlay-reset", none)                                                    \
    EVENT(ENTER_FREE_CURSOR, "enter-free-cursor", none)

// The members of the `overlay-key` payload, in the order they are sent. Columns: name, kind
// (key_name: a name of the overlay keys below; boolean).
#define ZENTRIVO_OVERLAY_KEY_MEMBERS(MEMBER)                                                       \
    MEMBER(key, key_name)                                                                          \
    MEMBER(down, boolean)                                                                          \
    MEMBER(ctrl, boolean)                                                                          \
    MEMBER(alt, boolean)                                                                           \
    MEMBER(shift, boolean)

// key_labels: what the user's keyboard layout prints, unshifted, on each of the thirty keys of
// the grid's alphabets. An object whose members are the keys' names (the characters of
// TARGET_KEYS, in that order), each holding its label, one character. The keys keep their names
// whatever the layout, so matching never changes; only what the pages draw does. `key-labels` is
// sent as the overlay opens, before `overlay-reset`, whenever the labels differ from the ones
// sent last (the pages start with the names themselves, a US layout's labels).

// The payloads of `overlay-control`. Columns: the suffix of its C++ constant, the text.
#define ZENTRIVO_OVERLAY_CONTROLS(CONTROL) CONTROL(BACK, "back")

// The keys the overlay captures, named by code whatever the keyboard layout would type: every
// capital letter (OVERLAY_LETTER_KEYS), then these. Columns: the virtual-key constant of
// hook/virtual_keys.h, the name.
#define ZENTRIVO_OVERLAY_NAMED_KEYS(KEY)                                                           \
    KEY(space, " ")                                                                                \
    KEY(arrow_left, "ArrowLeft")                                                                   \
    KEY(arrow_right, "ArrowRight")                                                                 \
    KEY(backspace, "Backspace")                                                                    \
    KEY(oem_semicolon, ";")                                                                        \
    KEY(oem_comma, ",")                                                                            \
    KEY(oem_period, ".")                                                                           \
    KEY(oem_slash, "/")

// The actions a grid selection or a free cursor key asks for. Columns: the enumerator of
// pointer/mouse_actions.h, the name the pages send.
#define ZENTRIVO_MOUSE_ACTIONS(ACTION)                                                             \
    ACTION(Left, "left")                                                                           \
    ACTION(Right, "right")                                                                         \
    ACTION(Double, "double")                                                                       \
    ACTION(Move, "move")                                                                           \
    ACTION(Down, "down")                                                                           \
    ACTION(Up, "up")

namespace zentrivo {

inline constexpr std::string_view OVERLAY_LETTER_KEYS = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// The activation shortcut the keyboard hook recognises itself (a lone tap of Left Shift), the
// default of the settings and what the settings page records for that tap.
inline constexpr std::string_view LEFT_SHIFT_SHORTCUT = "LeftShift";

#define ZENTRIVO_DECLARE_EVENT_NAME(constant, name, payload)                                       \
    inline constexpr std::string_view EVENT_##constant = name;
ZENTRIVO_PAGE_EVENTS(ZENTRIVO_DECLARE_EVENT_NAME)
#undef ZENTRIVO_DECLARE_EVENT_NAME

// Each control's payload as the JSON text the host sends.
#define ZENTRIVO_DECLARE_OVERLAY_CONTROL(constant, text)                                           \
    inline constexpr std::string_view OVERLAY_CONTROL_##constant##_JSON = "\"" text "\"";
ZENTRIVO_OVERLAY_CONTROLS(ZENTRIVO_DECLARE_OVERLAY_CONTROL)
#undef ZENTRIVO_DECLARE_OVERLAY_CONTROL

} // namespace zentrivo
