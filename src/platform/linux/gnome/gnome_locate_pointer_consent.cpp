/*
 * Asks whether Locate Pointer may be used, keeps the answer in a small file, and runs the caller's
 * callback only on a yes. Each request reads the file first: a yes runs the callback at once, a no
 * ends there, and anything else leads to a dialog whose response is handled later. At most one
 * dialog is open and one callback waiting at a time.
 */
#include "platform/linux/gnome/gnome_locate_pointer_consent.h"

#include <cstdio>

#include "core/product_identity.h"

namespace zentrivo::linux_desktop {
namespace {

constexpr const char* ANSWER_FILE = "gnome-locate-pointer";

// Beside the settings file.
std::filesystem::path settings_folder(const std::filesystem::path& config_home) {
    return config_home / std::string(APP_IDENTIFIER);
}
constexpr const char* QUESTION = "Let Zentrivo use GNOME's Locate Pointer for its Left Shift tap?";
constexpr const char* EXPLANATION =
    "On GNOME, Zentrivo learns of a lone tap of Left Shift through the Locate Pointer feature. "
    "While Zentrivo runs with that tap as its shortcut, Locate Pointer's key is Left Shift and "
    "it shows no ripple; your own Locate Pointer settings come back when Zentrivo stops or its "
    "activation is turned off.\n\nIf you say no, choose a key combination in Zentrivo's "
    "settings instead.";

} // namespace

GnomeLocatePointerConsent::~GnomeLocatePointerConsent() {
    // The dialog's handler holds a raw pointer to this object, so an open dialog must not outlive
    // it.
    if (question_ != nullptr) {
        gtk_widget_destroy(question_);
    }
}

// A folder or file that cannot be read counts as no answer, and so does any text but exactly "yes"
// or "no" with its newline.
GnomeLocatePointerConsent::Answer GnomeLocatePointerConsent::stored_answer() {
    const Result<std::filesystem::path> folder = files_.roaming_app_data();
    if (!folder) {
        return Answer::none;
    }
    const Result<std::string> text = files_.read_file(settings_folder(*folder) / ANSWER_FILE);
    if (!text) {
        return Answer::none;
    }
    if (*text == "yes\n") {
        return Answer::yes;
    }
    return *text == "no\n" ? Answer::no : Answer::none;
}

void GnomeLocatePointerConsent::store(Answer answer) {
    const Result<std::filesystem::path> folder = files_.roaming_app_data();
    // Carries the first failure: the folder is created only if its path is known, and the file
    // written only if the folder is there.
    Status stored = folder.status();
    if (folder) {
        stored = files_.create_directories(settings_folder(*folder));
        if (stored) {
            stored = files_.write_file_atomically(settings_folder(*folder) / ANSWER_FILE,
                                                  answer == Answer::yes ? "yes\n" : "no\n");
        }
    }
    if (!stored) {
        // The answer holds for this run; the question comes back at the next start.
        std::fprintf(stderr, "Zentrivo: %s\n", stored.error().c_str());
    }
}

// With a stored yes `granted` runs before this returns, so the caller's state must be ready
// beforehand.
void GnomeLocatePointerConsent::ask(std::function<void()> granted) {
    switch (stored_answer()) {
    case Answer::yes:
        granted();
        return;
    case Answer::no:
        return;
    case Answer::none:
        break;
    }
    // While the question is open, a newer request replaces the waiting callback, so only the
    // latest one runs.
    granted_ = std::move(granted);
    if (question_ != nullptr) {
        return;
    }
    question_ = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_QUESTION,
                                       GTK_BUTTONS_YES_NO, "%s", QUESTION);
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(question_), "%s", EXPLANATION);
    gtk_window_set_title(GTK_WINDOW(question_), "Zentrivo");
    gtk_dialog_set_default_response(GTK_DIALOG(question_), GTK_RESPONSE_YES);
    g_signal_connect(question_, "response", G_CALLBACK(&GnomeLocatePointerConsent::on_response),
                     this);
    // Shows the dialog without waiting; the answer arrives through on_response().
    gtk_widget_show(question_);
}

void GnomeLocatePointerConsent::on_response(GtkDialog*, gint response, gpointer self) {
    auto* consent = static_cast<GnomeLocatePointerConsent*>(self);
    gtk_widget_destroy(consent->question_);
    consent->question_ = nullptr;
    // Moved out and cleared before it runs, so the callback can itself call ask() without its new
    // request being wiped afterwards.
    std::function<void()> granted = std::move(consent->granted_);
    consent->granted_ = nullptr;
    // Any other response, such as closing the window, stores nothing and runs nothing, so the next
    // ask() puts the question again.
    if (response == GTK_RESPONSE_YES) {
        // Stored before the callback runs, so that an ask() made from inside it can already find
        // the yes.
        consent->store(Answer::yes);
        granted();
    } else if (response == GTK_RESPONSE_NO) {
        consent->store(Answer::no);
    }
}

} // namespace zentrivo::linux_desktop
