#pragma once

#include <functional>
#include <gtk/gtk.h>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/common/page_messages.h"
#include "platform/linux/glib_handles.h"
#include "platform/linux/jsc/jsc_host_context.h"

namespace zentrivo::linux_desktop {

// The path of the overlay's script in the page bundle (ui/src/overlay-script.ts, built by
// ui/vite.overlay-script.config.ts), and the names it defines: the global object, its start
// function and the visibility input that start returns.
inline constexpr std::string_view OVERLAY_SCRIPT_PATH = "/overlay-script.js";
inline constexpr const char* OVERLAY_SCRIPT_GLOBAL = "ZentrivoOverlay";
inline constexpr const char* OVERLAY_SCRIPT_START = "startOverlay";
inline constexpr const char* OVERLAY_SCRIPT_SET_VISIBLE = "setVisible";

// The command that closes the overlay and releases a button a drag holds; no page calls it, the
// table serves it to the program.
inline constexpr std::string_view CANCEL_OVERLAY_COMMAND = "cancel_overlay";

// What the overlay's script reaches of the program.
struct JscOverlayServices {
    // Answers the overlay's command calls, as for a page in a web view.
    PageCommandHandler commands;
    // Takes each picture the script shows, as JSON text.
    std::function<void(std::string_view picture_json)> show_picture;
    // After a fault of the script: closes the overlay and releases whatever it holds pressed.
    std::function<void()> close_overlay;
};

// The overlay page's logic without a web view: the overlay's script (the selection's state
// machine, DOM-free) over the common bridge with the JavaScriptCore transport, in a context of
// the program's own on the main thread. It is ready when the constructor returns: no page load
// stands between the start and the first tap.
//
// An exception a call into the script ends with, or a failure its handlers report, is a fault:
// it is logged with its message and stack, and once the call has returned the script starts
// again in a fresh context (told the last key labels again) and the overlay closes, so nothing
// stays pressed and the next tap finds a working overlay. A script that fails to start is
// logged and not started again.
class JscOverlayPage {
public:
    // `frame_widget`: the overlay's window (realized), whose frame clock paces the frames.
    // `script`: the overlay's script; `label`: the window's label, for the bridge and the calls.
    JscOverlayPage(GtkWidget* frame_widget, std::string script, std::string label,
                   JscOverlayServices services);
    JscOverlayPage(const JscOverlayPage&) = delete;
    JscOverlayPage& operator=(const JscOverlayPage&) = delete;
    ~JscOverlayPage();

    // Whether the script runs (false after a failed start).
    bool running() const { return inputs_ != nullptr; }
    // Runs an event's dispatch script (page_bridge's event_dispatch_script).
    void deliver_event(std::string_view dispatch_script);
    // The program is about to send `event`: the key labels are kept for a fresh start.
    void expect_event(std::string_view event, std::string_view payload_json);
    // Whether the overlay is on the screen.
    void set_visible(bool visible);
    // Runs a script in the context; for tests that reach into the script's world.
    void run_script(std::string_view script);

private:
    static char* on_command(const char* message, gpointer self);
    static void on_picture(const char* picture, gpointer self);
    static void on_reported_fault(JSCValue* error, gpointer self);
    static gboolean on_recover(gpointer self);

    void start();
    void fault(const std::string& message, const std::string& stack);

    GtkWidget* frame_widget_;
    std::string script_;
    std::string label_;
    JscOverlayServices services_;
    std::unique_ptr<JscHostContext> host_;
    // What startOverlay returned: the script's inputs.
    GObjectPtr<JSCValue> inputs_;
    bool visible_ = false;
    // Faults while starting are not recovered from by starting again.
    bool starting_ = false;
    bool started_once_ = false;
    std::optional<std::string> key_labels_;
    // The fresh start after a fault, due once the faulty call has returned.
    SourceId recovery_;
};

} // namespace zentrivo::linux_desktop
