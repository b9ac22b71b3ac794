#pragma once

#include <functional>
#include <gtk/gtk.h>

#include "platform/linux/xdg_file_system.h"

namespace zentrivo::linux_desktop {

// The user's yes before Zentrivo takes over GNOME's Locate Pointer, through which the Shell
// extension learns of the lone Left Shift tap: while Zentrivo watches the tap, Locate Pointer's
// key is Left Shift and its ripple is not drawn. The question is asked once; the answer is kept
// in Zentrivo's settings folder, and a question closed without an answer is asked again at the
// next start.
class GnomeLocatePointerConsent {
public:
    explicit GnomeLocatePointerConsent(XdgFileSystem& files) : files_(files) {}
    GnomeLocatePointerConsent(const GnomeLocatePointerConsent&) = delete;
    GnomeLocatePointerConsent& operator=(const GnomeLocatePointerConsent&) = delete;
    ~GnomeLocatePointerConsent();

    // Main thread. `granted` runs now if the user said yes before, or once they say yes to the
    // question shown now; never after a no. A question already shown is not asked twice.
    void ask(std::function<void()> granted);

private:
    enum class Answer { none, yes, no };
    Answer stored_answer();
    void store(Answer answer);
    static void on_response(GtkDialog* dialog, gint response, gpointer self);

    XdgFileSystem& files_;
    std::function<void()> granted_;
    GtkWidget* question_ = nullptr;
};

} // namespace zentrivo::linux_desktop
