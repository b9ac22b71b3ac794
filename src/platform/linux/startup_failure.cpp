/*
 * Prints a startup error and shows it in a GTK dialog without running a main loop itself: the call
 * returns once the dialog is presented, and the response handler later destroys it and quits the
 * caller's loop. GTK has to be initialised before.
 */
#include "platform/linux/startup_failure.h"

#include <cstdio>
#include <gtk/gtk.h>
#include <string>

namespace zentrivo::linux_desktop {
namespace {

void on_response(GtkDialog* dialog, gint, gpointer) {
    gtk_widget_destroy(GTK_WIDGET(dialog));
    gtk_main_quit();
}

} // namespace

void report_startup_failure(std::string_view error) {
    // A string_view need not end in a NUL, which %s needs.
    const std::string text(error);
    std::fprintf(stderr, "Zentrivo could not start: %s\n", text.c_str());
    std::fflush(stderr);
    GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR,
                                               GTK_BUTTONS_CLOSE, "Zentrivo could not start");
    // Passed as an argument, not as the format, so a percent sign in the error stays text.
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", text.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), "Zentrivo");
    gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
    gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
    // The close button and the window's own close both answer with a response.
    g_signal_connect(dialog, "response", G_CALLBACK(&on_response), nullptr);
    gtk_widget_show_all(dialog);
    gtk_window_present(GTK_WINDOW(dialog));
}

} // namespace zentrivo::linux_desktop
