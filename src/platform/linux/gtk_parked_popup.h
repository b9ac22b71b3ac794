#pragma once

#include <functional>
#include <gtk/gtk.h>

#include "platform/geometry.h"
#include "platform/linux/glib_handles.h"

namespace zentrivo::linux_desktop {

// A popup (override-redirect) window that stays mapped while it is hidden, parked off the screen.
//
// Every mapping of a full-screen transparent window makes the X server allocate its backing
// pixmap and a compositor name and set it up again, which took two frames at each opening. A
// window that stays mapped keeps both, so showing it is one move. Parked, the window lies wholly
// at negative coordinates, where no monitor of an X screen reaches: nothing of it is on screen,
// it can take no input, a compositor paints nothing of it, and a compositor that unredirects a
// full-screen game or video does not find it over any monitor.
class GtkParkedPopup {
public:
    // Maps `window` (realized, not shown) at once, parked. `before_coming_out` runs just before
    // the window moves onto the screen.
    GtkParkedPopup(GtkWindow* window, std::function<void()> before_coming_out);
    GtkParkedPopup(const GtkParkedPopup&) = delete;
    GtkParkedPopup& operator=(const GtkParkedPopup&) = delete;

    bool parked() const { return parked_; }
    void park();
    // Moves the window to where it was last placed once the main loop has finished the work at
    // hand: the program completes an opening (the overlay's keys captured) before the window
    // can be seen, so a key typed the moment it shows goes to the overlay, not the application.
    void unpark();
    // Where the window shows (device pixels): at once while shown, at the next unpark while
    // parked.
    void place(Point position, int scale);
    // Where the window shows or will show (device pixels).
    Point placed(int scale) const { return {placed_x_ * scale, placed_y_ * scale}; }

private:
    static gboolean on_come_out(gpointer self);
    void move_to(int x, int y);

    GtkWindow* window_;
    std::function<void()> before_coming_out_;
    bool parked_ = false;
    SourceId coming_out_;
    // GTK's logical pixels.
    int placed_x_ = 0;
    int placed_y_ = 0;
};

} // namespace zentrivo::linux_desktop
