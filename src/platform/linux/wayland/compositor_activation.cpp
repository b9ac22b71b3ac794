/*
 * Sets up and follows activation through sway or KWin, whichever start finds in the environment.
 * New settings, a connection, a sway reload and the user's answer all lead to sync, which compares
 * what is wanted with the compositor's config and adds or removes bindings or the kwinrc entry.
 * sync also brings up the consent question, and its answer runs sync again, so nothing is added
 * before a yes. sway's events become presses and releases in on_sway_event, while KWin's call
 * reports both at once. sway_bound_ lives only in memory, but record_ is kept in a file because
 * kwinrc outlives the program.
 */
#include "platform/linux/wayland/compositor_activation.h"

#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "platform/linux/wayland/gtk_activation_consent.h"
#include "platform/linux/wayland/kwin_modifier_shortcut.h"
#include "platform/linux/xdg_file_system.h"
#include "platform/posix/posix_files.h"

namespace zentrivo::linux_desktop {
namespace {

// Text of the consent question. It tells the user what is changed and how to undo it, so a change
// to the set-up below has to be carried over into it.
constexpr std::string_view SWAY_WHAT =
    "Zentrivo would add key and mouse bindings to sway for this session, through sway's IPC: a "
    "lone Left Shift tap then opens it, and Shift with a click, a drag or the wheel does not "
    "(sway still hands those to the application). Nothing is written to sway's config. Turning "
    "activation off in Zentrivo's settings removes them; so does \"swaymsg reload\".";
constexpr std::string_view KWIN_WHAT =
    "Zentrivo would add one entry to KWin's settings (kwinrc, [ModifierOnlyShortcuts] Shift) and "
    "ask KWin to read them again: a lone Shift tap then calls Zentrivo, and Shift with a key, a "
    "click or the wheel does not. Turning activation off in Zentrivo's settings removes the "
    "entry; so does deleting that line from ~/.config/kwinrc.";

bool desktop_is_kde() {
    const char* desktop = std::getenv("XDG_CURRENT_DESKTOP");
    // The variable can hold a colon-separated list of names, so KDE is searched for within it, not
    // compared with the whole.
    return desktop != nullptr && std::string_view(desktop).find("KDE") != std::string_view::npos;
}

} // namespace

CompositorActivation::CompositorActivation(std::string service, ActivationHandlers handlers)
    : service_(std::move(service)), handlers_(std::move(handlers)) {}

void CompositorActivation::activation_applied(bool enabled,
                                              std::optional<std::string> combination) {
    enabled_ = enabled;
    combination_ = std::move(combination);
    // Before start the values are only kept, and the first sync reads them.
    if (started_) {
        sync();
    }
}

void CompositorActivation::start(bool devices_observed) {
    started_ = true;
    devices_observed_ = devices_observed;
    // Read before the first sync, which needs the earlier answer. Without a config home the record
    // keeps its defaults and the path stays empty, which store_record takes as nowhere to write.
    if (const Result<std::filesystem::path> config = xdg_config_home()) {
        record_path_ = *config / service_ / DESKTOP_ACTIVATION_FILE_NAME;
        record_ = read_desktop_activation_record(record_path_);
    }
    // sway is tried first: an absolute path in SWAYSOCK wins even when the desktop variable names
    // KDE.
    if (const char* sway_socket = std::getenv("SWAYSOCK");
        sway_socket != nullptr && sway_socket[0] == '/') {
        compositor_ = Compositor::sway;
        sway_ = std::make_unique<SwayIpcClient>(
            sway_socket, [this] { on_sway_connected(); },
            [this](const SwayIpcMessage& event) { on_sway_event(event); });
        // The first sync for sway comes from on_sway_connected, since its config can be asked for
        // only over a live connection; KWin's works from a file and runs right away.
        sway_->start();
    } else if (desktop_is_kde()) {
        compositor_ = Compositor::kwin;
        kwin_ = std::make_unique<KwinDbusActivation>(service_, [this] {
            // KWin calls on the release of a Shift pressed alone.
            handlers_.shift_pressed();
            handlers_.shift_released();
        });
        kwin_->start();
        sync();
    }
}

void CompositorActivation::stop() {
    if (!sway_ || !sway_->connected() || sway_bound_.empty()) {
        return;
    }
    std::string commands;
    for (const SwayBinding& bound : sway_bound_) {
        commands += bound.unbind_command() + "\n";
    }
    sway_bound_.clear();
    // Written at once: a few hundred bytes fit in the socket's buffer.
    sway_->send(SWAY_IPC_RUN_COMMAND, commands);
}

bool CompositorActivation::setup_wanted() const {
    // A yes alone is not enough: turning activation off makes this false, and the next sync then
    // takes away what was added.
    return record_.answer == DesktopActivationRecord::Answer::granted && enabled_;
}

void CompositorActivation::store_record() {
    if (record_path_.empty()) {
        return;
    }
    if (Status written = write_desktop_activation_record(record_path_, record_); !written) {
        std::fprintf(stderr, "Zentrivo: cannot write %s: %s\n", record_path_.c_str(),
                     written.error().c_str());
    }
}

void CompositorActivation::sync() {
    if (compositor_ == Compositor::sway && sway_ && sway_->connected()) {
        // The config is fetched for each sync, so clashes are judged by what sway holds at that
        // time. The work goes on in the callback, after sync has returned.
        sway_->send(SWAY_IPC_GET_CONFIG, "", [this](const std::string& payload) {
            sway_sync_with_config(config_of_answer(payload).value_or(""));
        });
    } else if (compositor_ == Compositor::kwin) {
        kwin_sync();
    }
}

// The one question: asked when the user has never answered it, activation is on and the
// program does not read the keyboards itself; never when the user's own binding holds the keys.
void CompositorActivation::offer_setup(bool user_binding_in_the_way) {
    if (asking_ || record_.answer != DesktopActivationRecord::Answer::unasked || !enabled_ ||
        devices_observed_) {
        return;
    }
    if (user_binding_in_the_way) {
        // Said once, though every sync can come through here. The record stays unasked, so the
        // question can still be put after the user's binding has gone.
        if (!told_user_binding_) {
            told_user_binding_ = true;
            std::fprintf(stderr, "%s\n",
                         compositor_ == Compositor::sway
                             ? "Zentrivo leaves sway's bindings alone: sway's config already "
                               "binds the release of Left Shift."
                             : "Zentrivo leaves KWin's settings alone: kwinrc already has a "
                               "modifier-only shortcut for Shift.");
        }
        return;
    }
    // Stays true until the answer comes, so a sync in between does not open a second question.
    asking_ = true;
    ask_activation_consent(std::string(compositor_ == Compositor::sway ? SWAY_WHAT : KWIN_WHAT),
                           [this](bool yes) { answer(yes); });
}

void CompositorActivation::answer(bool yes) {
    asking_ = false;
    record_.answer =
        yes ? DesktopActivationRecord::Answer::granted : DesktopActivationRecord::Answer::declined;
    // A no is stored as well, which keeps the question from coming back at the next start.
    store_record();
    sync();
}

void CompositorActivation::on_sway_connected() {
    // Bindings made at run time are gone after a reload or a restart of sway.
    sway_bound_.clear();
    // A release may have been missed while the connection was down; a leftover true would make the
    // next press first close a Shift that is no longer held.
    shift_down_ = false;
    // Binding events carry the key presses, workspace events the notice of a reload.
    sway_->send(SWAY_IPC_SUBSCRIBE, R"(["binding","workspace"])");
    if (started_) {
        sync();
    }
}

void CompositorActivation::on_sway_event(const SwayIpcMessage& event) {
    if (event.type == SWAY_IPC_WORKSPACE_EVENT) {
        // The false turns exceptions off: malformed JSON gives a discarded value, which is no
        // object and is passed over.
        const nlohmann::json change = nlohmann::json::parse(event.payload, nullptr, false);
        if (change.is_object() && change.value("change", std::string()) == "reload") {
            // The reload has already dropped the bindings, so they are forgotten without an unbind
            // and sync adds them again if they are still wanted.
            sway_bound_.clear();
            sync();
        }
        return;
    }
    if (event.type != SWAY_IPC_BINDING_EVENT) {
        return;
    }
    const std::optional<std::string> command = binding_event_command(event.payload);
    switch (command ? sway_activation_signal(*command) : SwayActivationSignal::none) {
    // The events press, press, release reach the handlers as pressed, pointer_with_shift,
    // released, pressed, released: the first Shift is marked as used, the second is a plain tap.
    case SwayActivationSignal::shift_pressed:
        // A press whose release never came (Shift with a key): that Shift was no tap.
        if (shift_down_) {
            handlers_.pointer_with_shift();
            handlers_.shift_released();
        }
        shift_down_ = true;
        handlers_.shift_pressed();
        break;
    case SwayActivationSignal::shift_released:
        // Without the press binding (a line the user added by hand), the release is the tap.
        if (!shift_down_) {
            handlers_.shift_pressed();
        }
        shift_down_ = false;
        handlers_.shift_released();
        break;
    case SwayActivationSignal::pointer_with_shift:
        handlers_.pointer_with_shift();
        break;
    case SwayActivationSignal::shortcut:
        handlers_.shortcut();
        break;
    case SwayActivationSignal::none:
        break;
    }
}

std::vector<SwayBinding> CompositorActivation::sway_wanted_bindings() const {
    if (!setup_wanted()) {
        return {};
    }
    // A combination replaces the tap altogether: when no sway binding can be made from it, nothing
    // is bound, and the tap does not step in.
    if (combination_) {
        if (std::optional<SwayBinding> binding = sway_shortcut_binding(*combination_)) {
            return {*binding};
        }
        return {};
    }
    return sway_tap_bindings();
}

void CompositorActivation::sway_sync_with_config(const std::string& config_text) {
    const std::vector<SwayBinding> tap = sway_tap_bindings();
    const std::vector<SwayBinding> taken = sway_bindings_taken_by(config_text, tap);
    bool release_taken = false;
    for (const SwayBinding& binding : taken) {
        // The release binding is expected in second place, so the order in sway_tap_bindings
        // matters here.
        release_taken = release_taken || binding.keys == tap[1].keys;
    }
    offer_setup(release_taken);

    std::vector<SwayBinding> wanted = sway_wanted_bindings();
    const std::vector<SwayBinding> wanted_taken = sway_bindings_taken_by(config_text, wanted);
    std::string commands;
    // What was bound before is unbound first, in the same batch as the new bindings, so a change
    // from the tap to a combination leaves nothing behind. With activation off the wanted list is
    // empty and only the unbinds are sent.
    for (const SwayBinding& bound : sway_bound_) {
        commands += bound.unbind_command() + "\n";
    }
    sway_bound_.clear();
    // Without its release a tap would not be reported, so the whole tap set is given up, not just
    // the binding that clashes.
    if (!combination_ && release_taken && !wanted.empty()) {
        std::fprintf(stderr,
                     "Zentrivo leaves sway's bindings alone: sway's config already binds the "
                     "release of Left Shift.\n");
        wanted.clear();
    }
    // Here a clash costs only the binding concerned: with four wanted and one taken, three are
    // bound.
    for (const SwayBinding& binding : wanted) {
        bool clash = false;
        for (const SwayBinding& other : wanted_taken) {
            clash = clash || other.keys == binding.keys;
        }
        if (clash) {
            std::fprintf(stderr, "Zentrivo leaves the user's sway binding of %s alone.\n",
                         binding.keys.c_str());
            continue;
        }
        commands += binding.bind_command() + "\n";
        sway_bound_.push_back(binding);
    }
    if (!commands.empty()) {
        sway_run(commands);
    }
    if (!sway_bound_.empty()) {
        std::fprintf(stderr,
                     "Zentrivo added %zu binding%s to sway for this session (turning activation "
                     "off removes %s).\n",
                     sway_bound_.size(), sway_bound_.size() == 1 ? "" : "s",
                     sway_bound_.size() == 1 ? "it" : "them");
    }
}

void CompositorActivation::sway_run(const std::string& commands) {
    // One answer covers the whole batch, so a single payload can hold several errors.
    sway_->send(SWAY_IPC_RUN_COMMAND, commands, [](const std::string& payload) {
        for (const std::string& error : failed_command_errors(payload)) {
            std::fprintf(stderr, "Zentrivo: sway refused a binding: %s\n", error.c_str());
        }
    });
}

std::filesystem::path CompositorActivation::kwinrc_path() const {
    const Result<std::filesystem::path> config = xdg_config_home();
    // An empty path stands for a missing config home and makes kwin_sync return before it asks or
    // changes anything.
    return config ? *config / "kwinrc" : std::filesystem::path();
}

void CompositorActivation::kwin_sync() {
    const std::filesystem::path path = kwinrc_path();
    if (path.empty()) {
        return;
    }
    const std::string entry = kwin_shift_entry(service_);
    const Result<std::string> read = posix::read_whole_file(path);
    const std::string kwinrc = read ? *read : std::string();
    // Only computed here, not written: the outcome is needed for the question even when no entry
    // is wanted yet.
    const KwinrcEdit edit = kwinrc_with_shift_entry(kwinrc, entry);
    offer_setup(edit.outcome == KwinrcOutcome::taken);

    // The entry can stand only for a lone Shift, so choosing a combination removes one written
    // earlier.
    const bool wanted = setup_wanted() && !combination_;
    std::optional<std::string> new_text;
    // A set kwinrc_shift means that the program wrote the entry itself. While it is set and still
    // wanted, neither branch runs, so repeated syncs do not rewrite the file.
    if (wanted && !record_.kwinrc_shift) {
        if (edit.outcome == KwinrcOutcome::taken) {
            std::fprintf(stderr, "Zentrivo leaves KWin's Shift shortcut of the user alone.\n");
        } else if (edit.outcome == KwinrcOutcome::added) {
            new_text = edit.text;
            record_.kwinrc_shift = entry;
        }
    } else if (!wanted && record_.kwinrc_shift) {
        // The recorded text is passed, not the one built above, so that the search is for what was
        // written at the time.
        new_text = kwinrc_without_shift_entry(kwinrc, *record_.kwinrc_shift);
        record_.kwinrc_shift.reset();
        if (!new_text) {
            // The user changed or removed the entry since: it is theirs now.
            store_record();
        }
    }
    if (!new_text) {
        return;
    }
    if (Status written = posix::write_file_atomically(path, *new_text); !written) {
        std::fprintf(stderr, "Zentrivo: cannot write %s: %s\n", path.c_str(),
                     written.error().c_str());
        // Takes back the change made to record_ above, because kwinrc was not changed and the
        // record file still holds the earlier state.
        record_ = read_desktop_activation_record(record_path_);
        return;
    }
    // Stored after kwinrc, so a failed write leaves the record file as it was.
    store_record();
    std::fprintf(stderr, "Zentrivo %s the Shift entry of kwinrc's [ModifierOnlyShortcuts].\n",
                 record_.kwinrc_shift ? "wrote" : "removed");
    // Comes last, as KWin has to find the new text when it reads the file again.
    kwin_->reconfigure_kwin();
}

} // namespace zentrivo::linux_desktop
