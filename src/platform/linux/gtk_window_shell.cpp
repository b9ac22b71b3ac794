/*
 * Carries out window, monitor, pointer and event requests for page windows known by label. Window
 * calls first look the label up, then branch where it matters between GNOME Shell's overlay, a
 * Wayland layer surface, a parked popup, a plain popup and an ordinary window. The Wayland or
 * GNOME backend has to be set before the windows are created, since creation already wires up keys
 * and placement for it. Work that must not run inside the current call, such as delivering an
 * event or dropping a destroyed window, is posted to the main thread.
 */
#include "platform/linux/gtk_window_shell.h"

#include "platform/linux/x11_api.h"

#include <algorithm>
#include <cstdio>

#include "core/page_contract.h"
#include "platform/linux/gdk_images.h"
#include "platform/linux/gtk_popup_position.h"
#include "platform/linux/page_bridge.h"
#include "platform/linux/wayland/gdk_key_naming.h"
#include "platform/linux/wayland/gtk_layer_overlay.h"
#include "platform/linux/x11_monitors.h"

namespace zentrivo::linux_desktop {
namespace {

// Valid only while GDK runs on an X display, so callers rule out the Wayland and GNOME sessions
// first.
Display* gdk_xdisplay() {
    return gdk_x11_display_get_xdisplay(gdk_display_get_default());
}

// Expects exactly 32 x 32 pixels of four bytes, 4096 in all; with any other length, an empty span
// included, the default icon is left as it was.
void set_default_icon(std::span<const std::uint8_t> rgba) {
    constexpr int side = 32;
    if (rgba.size() != side * side * 4) {
        return;
    }
    Image icon{side, side, {rgba.begin(), rgba.end()}};
    const GObjectPtr<GdkPixbuf> pixbuf = image_to_pixbuf(icon);
    gtk_window_set_default_icon(pixbuf.get());
}

} // namespace

GtkWindowShell::GtkWindowShell(MainThreadMailbox& mailbox)
    : WindowShell(mailbox), wake_([this] { drain_mailbox(); }) {}

// Only wakes the GLib source; the mailbox is drained by the callback that the constructor gave to
// it.
void GtkWindowShell::wake_main_thread() noexcept {
    wake_.wake();
}

void GtkWindowShell::use_wayland(WaylandDesktopConnection& connection, OverlayKeySink overlay_keys,
                                 GdkKeyboardLayout& layout) {
    wayland_ = &connection;
    overlay_keys_ = std::move(overlay_keys);
    wayland_layout_ = &layout;
    // Created here and nowhere else: the layer overlay branches and wayland_monitors use the
    // placement without testing it, so they depend on this call. It gets the same key handler that
    // watch_layer_keys connects to the page windows.
    wayland_placement_ =
        std::make_unique<WaylandOverlayPlacement>(connection, &GtkWindowShell::on_layer_key, this);
}

// GNOME Shell is asked first, because a GNOME session may have no placement object. Callers make
// sure that one of the two backends is set.
Result<std::vector<Monitor>> GtkWindowShell::wayland_monitors() {
    if (gnome_ != nullptr) {
        return gnome_->monitors();
    }
    return wayland_placement_->monitors();
}

void GtkWindowShell::watch_layer_keys(PageWindow& page) {
    GtkWidget* window = GTK_WIDGET(page.window());
    // GDK delivers only the kinds of event in a window's mask. Without the releases, a key would
    // stay in layer_keys_down_ after the user let it go.
    gtk_widget_add_events(window, GDK_KEY_PRESS_MASK | GDK_KEY_RELEASE_MASK);
    g_signal_connect(window, "key-press-event", G_CALLBACK(&GtkWindowShell::on_layer_key), this);
    g_signal_connect(window, "key-release-event", G_CALLBACK(&GtkWindowShell::on_layer_key), this);
}

// The overlay's keys are handed to the hook thread, which decides them as it decides the keys of
// the X11 hook; nothing of them is handled here, so the window's own key handling never runs.
gboolean GtkWindowShell::on_layer_key(GtkWidget*, GdkEvent* event, gpointer self) {
    auto* shell = static_cast<GtkWindowShell*>(self);
    const GdkEventKey& key = event->key;
    // The group is noted before the key is looked at, so the layout follows even when the key
    // itself is dropped below.
    if (shell->wayland_layout_ != nullptr) {
        shell->wayland_layout_->note_group(key.group);
    }
    const std::uint32_t virtual_key = gdk_key_virtual_key(key);
    // A key with no virtual key, or one that comes while no sink is set, is swallowed: TRUE ends
    // GTK's handling and the hook thread hears nothing of it.
    if (virtual_key == 0 || !shell->overlay_keys_) {
        return TRUE;
    }
    const bool pressed = key.type == GDK_KEY_PRESS;
    // The set holds a key once however often its press repeats, so a key held through ten repeats
    // still gets a single release from release_layer_keys.
    if (pressed) {
        shell->layer_keys_down_.insert(virtual_key);
    } else {
        shell->layer_keys_down_.erase(virtual_key);
    }
    shell->overlay_keys_(pressed ? KeyMessage::press : KeyMessage::release, virtual_key);
    return TRUE;
}

// Sends one release for each key still held and then empties the set, so a second hide in a row
// sends none. The sink needs no test here: a key enters the set only after on_layer_key has found
// the sink callable.
void GtkWindowShell::release_layer_keys() {
    for (std::uint32_t virtual_key : layer_keys_down_) {
        overlay_keys_(KeyMessage::release, virtual_key);
    }
    layer_keys_down_.clear();
}

// Null outside a GNOME session, for an unknown label and for a window the desktop does not show
// itself, so callers can use the answer as the test for their GNOME branch.
PageWindow* GtkWindowShell::gnome_overlay(std::string_view label) {
    PageWindow* window = gnome_ != nullptr ? find(label) : nullptr;
    return window != nullptr && window->shown_by_desktop() ? window : nullptr;
}

// The overlay's picture is painted for its monitor, in that monitor's logical pixels at its scale,
// and each new one goes to the shell at once, so that a showing only shows it.
Status GtkWindowShell::place_gnome_overlay(PageWindow& window, Point position) {
    const Result<Monitor> monitor = gnome_->place_overlay(position);
    if (!monitor) {
        return monitor.status();
    }
    // The scale is cut to a whole number of at least 1. A monitor of 3840 x 2160 pixels at scale 2
    // is painted as 1920 x 1080 logical pixels at scale 2.
    const int monitor_scale = std::max(1, static_cast<int>(monitor->scale_factor));
    window.canvas()->paint_for_sink(
        {static_cast<int>(monitor->size.width) / monitor_scale,
         static_cast<int>(monitor->size.height) / monitor_scale, monitor_scale},
        [this](cairo_surface_t* picture) { gnome_->picture_painted(picture); });
    return success();
}

// Windows go first, while the whole shell still exists. Left to the members' own destruction,
// close_handlers_ would be gone before windows_, and on_window_destroyed, which erases from it,
// could be called by a dying window.
GtkWindowShell::~GtkWindowShell() {
    windows_.clear();
}

// The handlers, page contexts and asset source are stored before the first window is created,
// because do_create_window refuses to work without contexts_ and reads the overlay's script
// through the asset source. The first window that fails ends the start with its error; the windows
// created before it remain.
Status GtkWindowShell::start(const ShellConfig& config, CommandHandler on_command,
                             std::function<void(int)> on_exit) {
    on_command_ = std::move(on_command);
    on_exit_ = std::move(on_exit);
    contexts_ = std::make_unique<WebKitPageContexts>(config.serve_page_asset);
    serve_page_asset_ = config.serve_page_asset;
    set_default_icon(config.default_window_icon_rgba);
    for (const WindowDefinition& definition : config.windows) {
        if (Status created = create_window(definition); !created) {
            return created;
        }
    }
    return success();
}

// A window already destroyed but not yet removed from the registry counts as missing, so no caller
// gets hold of one in the time between on_window_destroyed and its posted removal.
PageWindow* GtkWindowShell::find(std::string_view label) {
    const std::unique_ptr<PageWindow>* found = windows_.find(label);
    return found == nullptr || !(*found)->alive() ? nullptr : found->get();
}

Result<PageWindow*> GtkWindowShell::require(std::string_view label) {
    if (PageWindow* window = find(label)) {
        return window;
    }
    return window_not_found(label);
}

// Monitor 0 gives the one factor used for windows on any monitor. It is at least 1, also without a
// display or a monitor, so callers can divide by it.
int GtkWindowShell::scale() const {
    GdkDisplay* display = gdk_display_get_default();
    GdkMonitor* monitor = display != nullptr ? gdk_display_get_monitor(display, 0) : nullptr;
    return monitor != nullptr ? std::max(1, gdk_monitor_get_scale_factor(monitor)) : 1;
}

GtkWindow* GtkWindowShell::native_window(std::string_view label) {
    require_main_thread("native_window");
    PageWindow* window = find(label);
    return window != nullptr ? window->window() : nullptr;
}

bool GtkWindowShell::do_has_window(std::string_view label) {
    return find(label) != nullptr;
}

// Creates the window, registers it, connects it to the session's backend and only then shows it. A
// live window of the same label is an error, and whatever can be refused about the overlay's
// script is refused before the window object exists.
Status GtkWindowShell::do_create_window(const WindowDefinition& definition) {
    if (find(definition.label) != nullptr) {
        return window_already_exists(definition.label);
    }
    if (contexts_ == nullptr) {
        return failure("the window shell has not started");
    }
    // A destroyed window of that label whose removal is still to come makes way for the new one.
    (void)windows_.remove(definition.label);
    // The overlay's page runs in JavaScriptCore: its script comes from the bundle (which answers
    // a path it lacks with its index page, so the kind of the answer is checked).
    std::string overlay_script;
    if (definition.paints_natively) {
        PageAsset script = serve_page_asset_ ? serve_page_asset_(OVERLAY_SCRIPT_PATH) : PageAsset{};
        // An index page served as text/html has content but no "javascript" in its type, so it
        // fails here instead of being run as a script.
        if (script.content.empty() || script.mime_type.find("javascript") == std::string::npos) {
            return failure("the page bundle has no overlay script " +
                           std::string(OVERLAY_SCRIPT_PATH));
        }
        overlay_script = std::move(script.content);
    }
    auto window = std::make_unique<PageWindow>(definition, *contexts_, page_notice_, *this,
                                               std::move(overlay_script));
    // Ownership moves to the registry on the next line; the object stays where it is, so this
    // pointer remains good for the steps below.
    PageWindow* page = window.get();
    (void)windows_.add(definition.label, std::move(window));
    if (wayland_ != nullptr && is_layer_overlay(page->window())) {
        watch_layer_keys(*page);
    }
    // Placed at the origin at once, which gives the canvas a size and a sink before the first
    // show.
    if (gnome_ != nullptr && page->shown_by_desktop()) {
        if (Status placed = place_gnome_overlay(*page, {0, 0}); !placed) {
            return placed;
        }
    }
    if (definition.visible) {
        page->show();
        windows_.set_visible(definition.label, true);
        // Focus is asked for only when the window is shown, wants it and may have it; a window
        // created hidden skips this whatever its flags say.
        if (definition.focused && definition.focusable) {
            page->request_focus();
        }
    }
    return success();
}

// Each kind of window needs its preparation before it appears: the layer overlay its output and
// keyboard, GNOME's overlay a fresh picture.
Status GtkWindowShell::do_show(std::string_view label) {
    const Result<PageWindow*> window = require(label);
    if (!window) {
        return window.status();
    }
    // The page is shown and painted before the shell is asked to show the overlay, so that the
    // picture which comes up is a current one.
    if (gnome_overlay(label) != nullptr) {
        (*window)->show();
        windows_.set_visible(label, true);
        (*window)->canvas()->paint_now();
        return gnome_->show_overlay();
    }
    GtkWindow* gtk_window = (*window)->window();
    // The placement and the keyboard are settled before the surface is shown, so the overlay opens
    // on its output already able to take keys.
    if (is_layer_overlay(gtk_window)) {
        wayland_placement_->showing(label, **window);
        set_layer_keyboard(gtk_window, true);
    }
    (*window)->show();
    windows_.set_visible(label, true);
    return success();
}

Status GtkWindowShell::do_hide(std::string_view label) {
    const Result<PageWindow*> window = require(label);
    if (!window) {
        return window.status();
    }
    if (gnome_overlay(label) != nullptr) {
        (*window)->hide();
        windows_.set_visible(label, false);
        return gnome_->hide_overlay();
    }
    GtkWindow* gtk_window = (*window)->window();
    (*window)->hide();
    // The reverse of do_show: once the window is hidden it gives the keyboard back, the placement
    // is told, and last the keys still held are reported as released.
    if (is_layer_overlay(gtk_window)) {
        set_layer_keyboard(gtk_window, false);
        wayland_placement_->hidden(label, **window);
        release_layer_keys();
    }
    windows_.set_visible(label, false);
    return success();
}

Status GtkWindowShell::do_unminimize(std::string_view label) {
    const Result<PageWindow*> window = require(label);
    if (!window) {
        return window.status();
    }
    gtk_window_deiconify((*window)->window());
    return success();
}

Status GtkWindowShell::do_set_focus(std::string_view label) {
    const Result<PageWindow*> window = require(label);
    if (!window) {
        return window.status();
    }
    (*window)->request_focus();
    // A focus request counts as showing the window, so do_is_visible answers true afterwards.
    windows_.set_visible(label, true);
    return success();
}

Status GtkWindowShell::do_set_icon(std::string_view label, const Image& icon) {
    const Result<PageWindow*> window = require(label);
    if (!window) {
        return window.status();
    }
    const GObjectPtr<GdkPixbuf> pixbuf = image_to_pixbuf(icon);
    // A null picture must not reach gtk_window_set_icon, which would take it as a wish to drop the
    // window's own icon.
    if (pixbuf == nullptr) {
        return failure("the window icon is not a picture");
    }
    gtk_window_set_icon((*window)->window(), pixbuf.get());
    return success();
}

// Answers from the registry's record, which showing, hiding, focusing and destruction keep up to
// date, and not from GTK: a parked popup stays mapped while it is hidden.
Result<bool> GtkWindowShell::do_is_visible(std::string_view label) {
    return windows_.is_visible(label);
}

Status GtkWindowShell::do_set_focusable(std::string_view label, bool focusable) {
    const Result<PageWindow*> window = require(label);
    if (!window) {
        return window.status();
    }
    // The first setting tells the window manager whether the window takes focus at all, the second
    // whether it should get focus when it is mapped.
    gtk_window_set_accept_focus((*window)->window(), focusable);
    gtk_window_set_focus_on_map((*window)->window(), focusable);
    return success();
}

Status GtkWindowShell::do_set_ignore_cursor_events(std::string_view label, bool ignore) {
    const Result<PageWindow*> window = require(label);
    if (!window) {
        return window.status();
    }
    (*window)->set_click_through(ignore);
    return success();
}

Status GtkWindowShell::do_raise_topmost_without_activation(std::string_view label) {
    const Result<PageWindow*> window = require(label);
    if (!window) {
        return window.status();
    }
    GtkWindow* gtk_window = (*window)->window();
    // For managed windows this is a request to the window manager. Neither it nor the raise below
    // asks for the keyboard focus.
    gtk_window_set_keep_above(gtk_window, TRUE);
    // A popup window has no window manager to keep it on top: it is raised at every show.
    if (GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(gtk_window))) {
        gdk_window_raise(native);
    }
    return success();
}

Status GtkWindowShell::do_disable_transitions(std::string_view label) {
    // X windows have no show or hide animation of their own to switch off.
    return require(label).status();
}

// Picks the source that knows where this kind of window is. The overlays on GNOME and on a layer
// surface cover a monitor, so their position is that monitor's corner.
Result<Point> GtkWindowShell::do_outer_position(std::string_view label) {
    const Result<PageWindow*> window = require(label);
    if (!window) {
        return window.status();
    }
    if (gnome_overlay(label) != nullptr) {
        const Result<Monitor> monitor = gnome_->overlay_monitor();
        if (!monitor) {
            return monitor.status();
        }
        return monitor->position;
    }
    GtkWindow* gtk_window = (*window)->window();
    if (is_layer_overlay(gtk_window)) {
        const Result<Monitor> monitor = wayland_placement_->covered(label);
        if (!monitor) {
            return monitor.status();
        }
        return monitor->position;
    }
    // Tested before the plain popup case: the X position of a parked window lies off the screen,
    // while callers want the place where it shows or will show.
    if (GtkParkedPopup* parked = (*window)->parked_popup()) {
        return parked->placed(scale());
    }
    if (is_popup(gtk_window)) {
        // Before the popup is realized there is no X window to ask, and the position GTK remembers
        // is used below.
        if (const std::optional<Point> position = popup_position(gtk_window, scale())) {
            return *position;
        }
    }
    int x = 0, y = 0;
    gtk_window_get_position(gtk_window, &x, &y);
    return Point{x * scale(), y * scale()};
}

Result<Size> GtkWindowShell::do_inner_size(std::string_view label) {
    const Result<PageWindow*> window = require(label);
    if (!window) {
        return window.status();
    }
    // As with the position, an overlay that covers a monitor has that monitor's size, already in
    // physical pixels and so not scaled again.
    if (gnome_overlay(label) != nullptr) {
        const Result<Monitor> monitor = gnome_->overlay_monitor();
        if (!monitor) {
            return monitor.status();
        }
        return monitor->size;
    }
    if (is_layer_overlay((*window)->window())) {
        const Result<Monitor> monitor = wayland_placement_->covered(label);
        if (!monitor) {
            return monitor.status();
        }
        return monitor->size;
    }
    int width = 0, height = 0;
    gtk_window_get_size((*window)->window(), &width, &height);
    // GTK answers in logical pixels: 400 x 300 at scale 2 is reported as 800 x 600.
    return Size{static_cast<std::uint32_t>(width * scale()),
                static_cast<std::uint32_t>(height * scale())};
}

// Branches in the same order as do_outer_position, so a position is set through the same mechanism
// that later reports it.
Status GtkWindowShell::do_set_position(std::string_view label, Point position) {
    const Result<PageWindow*> window = require(label);
    if (!window) {
        return window.status();
    }
    // For the overlays the position chooses a monitor to cover; they are not put at that exact
    // pixel.
    if (gnome_overlay(label) != nullptr) {
        return place_gnome_overlay(**window, position);
    }
    GtkWindow* gtk_window = (*window)->window();
    if (is_layer_overlay(gtk_window)) {
        return wayland_placement_->put(label, **window, position);
    }
    if (GtkParkedPopup* parked = (*window)->parked_popup()) {
        parked->place(position, scale());
        return success();
    }
    if (is_popup(gtk_window)) {
        move_popup(gtk_window, position, scale());
        return success();
    }
    gtk_window_move(gtk_window, position.x / scale(), position.y / scale());
    return success();
}

Status GtkWindowShell::do_set_size(std::string_view label, Size size) {
    const Result<PageWindow*> window = require(label);
    if (!window) {
        return window.status();
    }
    // A layer surface anchored to every edge, and GNOME's overlay, always have their monitor's
    // size.
    if (is_layer_overlay((*window)->window()) || gnome_overlay(label) != nullptr) {
        return success();
    }
    const auto logical = [this](std::uint32_t pixels) {
        // The cap comes before the cast, so a huge unsigned size cannot turn negative, and the
        // lower bound comes after the division. At scale 2, 4000000000 is capped to 32767 and
        // becomes 16383, while both 0 and 1 divide to 0 and become 1, since GTK accepts only sizes
        // above zero.
        return std::max(1, static_cast<int>(std::min<std::uint32_t>(pixels, 32767)) / scale());
    };
    gtk_window_resize((*window)->window(), logical(size.width), logical(size.height));
    return success();
}

// No window of that label has to exist yet. A new handler replaces the earlier one, and an empty
// one counts as none in on_close_request.
void GtkWindowShell::do_set_close_handler(std::string_view label,
                                          std::function<CloseDecision()> handler) {
    close_handlers_[std::string(label)] = std::move(handler);
}

Result<PointF> GtkWindowShell::do_cursor_position() {
    // Tested before wayland_, because a GNOME session can leave that null and would otherwise be
    // taken for X11.
    if (gnome_ != nullptr) {
        return gnome_->pointer();
    }
    if (wayland_ == nullptr) {
        return query_pointer(gdk_xdisplay());
    }
    // No Wayland client may read the pointer: the compositor's focused output stands for the
    // pointer's monitor.
    return wayland_placement_->pointer_position();
}

Result<std::optional<Monitor>> GtkWindowShell::do_monitor_from_point(PointF point) {
    if (wayland_ != nullptr || gnome_ != nullptr) {
        const Result<std::vector<Monitor>> monitors = wayland_monitors();
        // A failed listing is an error and stays distinct from a successful answer that holds no
        // monitor.
        if (!monitors) {
            return monitors.status();
        }
        return monitor_containing(*monitors, point);
    }
    return monitor_containing(query_monitors(gdk_xdisplay()).monitors, point);
}

Result<std::optional<Monitor>> GtkWindowShell::do_primary_monitor() {
    if (wayland_ != nullptr || gnome_ != nullptr) {
        // Wayland has no primary output; the one at the origin of the layout stands for it.
        const Result<std::vector<Monitor>> monitors = wayland_monitors();
        if (!monitors) {
            return monitors.status();
        }
        for (const Monitor& monitor : *monitors) {
            if (monitor.position == Point{0, 0}) {
                return std::optional<Monitor>(monitor);
            }
        }
        // With outputs at 1920,0 and 3840,0 none lies at the origin, so the first in the list is
        // taken; an empty list gives no monitor and no error.
        return monitors->empty() ? std::nullopt : std::optional<Monitor>(monitors->front());
    }
    return primary_monitor_of(query_monitors(gdk_xdisplay()));
}

Result<std::vector<Monitor>> GtkWindowShell::do_available_monitors() {
    if (wayland_ != nullptr || gnome_ != nullptr) {
        return wayland_monitors();
    }
    return query_monitors(gdk_xdisplay()).monitors;
}

// Works in two steps: every registered window is told at once which event is coming, and the
// script that raises it in the pages runs later from a posted task.
Status GtkWindowShell::do_emit(std::string_view event, std::string_view payload_json) {
    // On GNOME the overlay's page is never on the screen, so WebKit runs none of its frames, and
    // free cursor mode moves the pointer on each of them: its keys would be taken and the
    // pointer stay still. Until the movement runs without the page's frames, the mode is not
    // entered there; the grid that was shown for it stays, and works.
    if (gnome_ != nullptr && event == EVENT_ENTER_FREE_CURSOR) {
        return failure("Free cursor mode is not available on GNOME's Wayland session yet");
    }
    // Built once for all windows, and before any of them is told, so an event that cannot be
    // turned into a script leaves no window waiting for it.
    Result<std::string> script = event_dispatch_script(event, payload_json);
    if (!script) {
        return script.status();
    }
    for (auto& [label, entry] : windows_) {
        entry.window->expect_event(event, payload_json);
    }
    // The task owns the script's text, because the views passed in need not outlive this call. It
    // goes through the windows registered when it runs, which may differ from those told above.
    post_to_main([this, text = std::move(script).value()] {
        for (auto& [label, entry] : windows_) {
            entry.window->deliver_event(text);
        }
    });
    return success();
}

void GtkWindowShell::do_request_exit(int code) {
    // Without a callback, as before start, the request does nothing.
    if (on_exit_) {
        on_exit_(code);
    }
}

std::optional<CommandReply> GtkWindowShell::on_page_command(std::string_view label,
                                                            std::string_view command,
                                                            const nlohmann::json& args) {
    // No handler, no reply: a command that comes before start has stored one gets an empty answer.
    if (!on_command_) {
        return std::nullopt;
    }
    return on_command_(command, args, label);
}

// The answer says whether the window may close. The layer overlay always refuses, a window without
// a handler always agrees, and otherwise the handler decides.
bool GtkWindowShell::on_close_request(std::string_view label) {
    if (PageWindow* window = find(label);
        window != nullptr && wayland_ != nullptr && is_layer_overlay(window->window())) {
        // Nobody can close the overlay but the compositor, which closes a layer surface whose
        // output went away (gtk-layer-shell then asks to close the window). The window stays for
        // the next opening; the program hides it as Esc would, so that it stops taking keys and
        // lets go of those it holds.
        wayland_placement_->closed(label, *window);
        // Posted, so that the hiding does not run inside the close signal of the very window it
        // hides.
        post_to_main([this] { run_posted_request(HookRequest::hide_overlay); });
        return false;
    }
    const auto found = close_handlers_.find(label);
    if (found == close_handlers_.end() || !found->second) {
        return true;
    }
    // Copied: the handler may replace itself.
    const std::function<CloseDecision()> handler = found->second;
    return handler() == CloseDecision::allow;
}

// Cleans up in two stages: the placement, the visible flag and the close handler go now, the
// window object in a posted task. A later window under the same label therefore starts without the
// old handler and has to be given its own.
void GtkWindowShell::on_window_destroyed(std::string_view label) {
    if (wayland_placement_) {
        wayland_placement_->forget(label);
    }
    windows_.set_visible(label, false);
    close_handlers_.erase(std::string(label));
    // The window object is dropped later: this runs inside one of its own signal handlers.
    post_to_main([this, name = std::string(label)] {
        // Looked up again, since the label may have changed hands. If do_create_window has
        // meanwhile replaced the dead window, the entry found is alive, nothing is removed and the
        // program goes on. If the dead window is still there, it is removed and the program is
        // asked to exit with status 0.
        const std::unique_ptr<PageWindow>* found = windows_.find(name);
        // A window re-created under that label in the meantime stays.
        if (found != nullptr && !(*found)->alive() && windows_.remove(name)) {
            request_exit(0);
        }
    });
}

} // namespace zentrivo::linux_desktop
