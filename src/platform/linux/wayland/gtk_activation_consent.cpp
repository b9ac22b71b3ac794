/*
 * Shows a yes or no question and returns at once; the answer arrives later through the callback,
 * from GTK's main loop. The callback is moved to the heap to outlive the call, and the response
 * handler takes it back, closes the dialog and runs it.
 */
#include "platform/linux/wayland/gtk_activation_consent.h"

#include <gtk/gtk.h>
#include <memory>

namespace zentrivo::linux_desktop {
namespace {

using Answer = std::function<void(bool)>;

void on_response(GtkDialog* dialog, gint response, gpointer data) {
    // Takes ownership, so the callback is freed when this handler returns.
    const std::unique_ptr<Answer> answer(static_cast<Answer*>(data));
    // Closed before the answer runs, so the dialog is gone during whatever the callback does.
    // Closing the window counts as no, since just the yes response gives true.
    gtk_widget_destroy(GTK_WIDGET(dialog));
    (*answer)(response == GTK_RESPONSE_YES);
}

} // namespace

void ask_activation_consent(const std::string& what, std::function<void(bool)> on_answer) {
    GtkWidget* dialog =
        gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE,
                               "%s", "Open Zentrivo with a tap of Left Shift?");
    // Passed as an argument to "%s", so a percent sign in the text is shown as it is.
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", what.c_str());
    gtk_dialog_add_buttons(GTK_DIALOG(dialog), "_Not now", GTK_RESPONSE_NO, "_Set it up",
                           GTK_RESPONSE_YES, nullptr);
    // Enter answers yes: the question comes once, from the user's own start of the program.
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_YES);
    gtk_window_set_title(GTK_WINDOW(dialog), std::string(ACTIVATION_CONSENT_TITLE).c_str());
    g_signal_connect(dialog, "response", G_CALLBACK(on_response), new Answer(std::move(on_answer)));
    gtk_widget_show_all(dialog);
    gtk_window_present(GTK_WINDOW(dialog));
}

} // namespace zentrivo::linux_desktop
