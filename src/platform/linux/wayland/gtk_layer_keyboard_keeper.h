#pragma once

#include <functional>
#include <gtk/gtk.h>

#include "platform/linux/glib_handles.h"

namespace zentrivo::linux_desktop {

// An invisible layer surface (1 x 1, transparent, no input region) on the overlay layer that
// holds the keyboard exclusively while it is shown.
//
// The overlay cannot go to another output without leaving the one it is on: its layer surface
// is destroyed and made anew there, and while no surface of ours holds the keyboard the
// compositor gives it back to the application, which receives the keys typed meanwhile. The
// keeper takes the keyboard on the output the overlay is going to before the overlay leaves;
// the keys it receives go where the overlay's go.
class GtkLayerKeyboardKeeper {
public:
    // `on_key` gets the keeper's key presses and releases, as a "key-press-event" handler would.
    using KeyHandler = gboolean (*)(GtkWidget* widget, GdkEvent* event, gpointer data);
    GtkLayerKeyboardKeeper(KeyHandler on_key, gpointer data);
    GtkLayerKeyboardKeeper(const GtkLayerKeyboardKeeper&) = delete;
    GtkLayerKeyboardKeeper& operator=(const GtkLayerKeyboardKeeper&) = delete;
    ~GtkLayerKeyboardKeeper();

    // Shows the keeper on `monitor` (null: the compositor's focused output), moving it there if
    // it is shown elsewhere, and has it ask for the keyboard; `on_holding` runs once it holds
    // the keyboard there.
    void hold(GdkMonitor* monitor, std::function<void()> on_holding);
    // Stops asking for the keyboard while staying shown: the compositor gives it to the topmost
    // surface of that output that asks for it. (Hidden at once, the keeper would send it to the
    // application first, if only for a moment.)
    void yield();
    // Hides it.
    void release();
    bool shown() const;

private:
    static gboolean on_focus_in(GtkWidget* widget, GdkEvent* event, gpointer self);

    GObjectPtr<GtkWidget> window_;
    std::function<void()> on_holding_;
};

} // namespace zentrivo::linux_desktop
