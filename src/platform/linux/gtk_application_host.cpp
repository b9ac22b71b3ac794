#include "platform/linux/gtk_application_host.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <unistd.h>
#include <vector>

#include "platform/linux/gl_driver_exclusion.h"
#include "platform/linux/startup_failure.h"
#include "platform/linux/x11_session.h"

namespace zentrivo::linux_desktop {

bool GtkApplicationHost::hand_over_to_running_copy(std::string_view identifier) {
    return single_instance_.hand_over_to_running_copy(identifier);
}

Result<int> GtkApplicationHost::run(const ShellConfig& config, HostCallbacks callbacks) {
    // The keyboard hook, the grabs, XTest and XRandR are X11 services: GDK must speak X11 too.
    const SessionEnvironment session = SessionEnvironment::of_this_process();
    const bool wayland = backend_.backend != DesktopBackend::x11;
    gdk_set_allowed_backends(wayland ? "wayland" : "x11");
    GlDriverExclusion gl_drivers_out;
    const bool display_opened = gtk_init_check(nullptr, nullptr);
    gl_drivers_out.end();
    if (!display_opened) {
        if (!wayland && backend_.missing_protocols && session.wayland_display) {
            return report_without_fallback(no_fallback_text(*backend_.missing_protocols, session));
        }
        return failure(wayland ? "Unable to open the Wayland display \"" +
                                     session.wayland_display.value_or("") + "\""
                               : no_x_display_text(session));
    }
    if (wayland) {
        connection_watch_ =
            std::make_unique<GdkWaylandConnectionWatch>([this] { end_on_lost_compositor(); });
    } else {
        // Read now, so that the first opening of the overlay finds the labels ready.
        x11_layout_.follow_gdk_display();
    }
    // In a Wayland session on X11 the program still serves the X11 applications; the user learns
    // at once why the others do not react.
    if (const std::optional<std::string>& notice = backend_.notice) {
        std::fprintf(stderr, "%s\n", notice->c_str());
        shell_.set_page_notice(*notice);
    }
    for (const WindowDefinition& window : config.windows) {
        window_labels_.push_back(window.label);
    }
    callbacks_ = std::move(callbacks);
    shortcuts_.set_handler(callbacks_.on_shortcut);
    wayland_.shortcuts.set_handler(callbacks_.on_shortcut);
    const Status started = shell_.start(
        config,
        [this](std::string_view command, const nlohmann::json& args, std::string_view window) {
            return callbacks_.on_command ? callbacks_.on_command(command, args, window)
                                         : std::nullopt;
        },
        [this](int code) { end_loop(code); });
    if (!started) {
        return started;
    }
    std::vector<SourceId> signal_sources;
    for (int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
        signal_sources.emplace_back(
            g_unix_signal_add(signal_number, &GtkApplicationHost::on_signal, this));
    }
    // The setup runs inside the loop, so that work it posts to the main thread is served.
    g_idle_add_full(G_PRIORITY_HIGH, &GtkApplicationHost::on_loop_ready, this, nullptr);
    gtk_main();
    if (wayland && wayland_.stop_compositor_activation) {
        wayland_.stop_compositor_activation();
    }
    if (setup_failed_) {
        return 1;
    }
    if (callbacks_.on_run_event) {
        callbacks_.on_run_event(RunEvent::exit);
    }
    return exit_code_.value_or(0);
}

Result<int> GtkApplicationHost::report_without_fallback(const std::string& reason) {
    // The compositor cannot host the program, but it can show a dialog saying why.
    gdk_set_allowed_backends("wayland");
    if (!gtk_init_check(nullptr, nullptr)) {
        return failure(reason);
    }
    report_startup_failure(reason);
    gtk_main();
    return 1;
}

gboolean GtkApplicationHost::on_loop_ready(gpointer self) {
    static_cast<GtkApplicationHost*>(self)->run_setup();
    return G_SOURCE_REMOVE;
}

void GtkApplicationHost::run_setup() {
    if (callbacks_.setup) {
        const Status ready = callbacks_.setup();
        if (!ready) {
            setup_failed_ = true;
            // Windows of a program that is about to end must not sit beside the message.
            for (const std::string& label : window_labels_) {
                (void)shell_.hide(label);
            }
            report_startup_failure(ready.error());
            return;
        }
    }
    single_instance_.watch(
        [this](const SingleInstance::Handover& handover) { on_handover(handover); });
    if (backend_.backend == DesktopBackend::wayland && wayland_.start_compositor_activation) {
        wayland_.start_compositor_activation();
    }
}

void GtkApplicationHost::on_handover(const SingleInstance::Handover& handover) {
    const bool activate = std::find(handover.arguments.begin(), handover.arguments.end(),
                                    ACTIVATE_ARGUMENT) != handover.arguments.end();
    if (activate && backend_.backend != DesktopBackend::x11) {
        if (!wayland_.shortcuts.activate() && wayland_.tap_left_shift) {
            wayland_.tap_left_shift();
        }
        return;
    }
    if (callbacks_.on_second_instance) {
        callbacks_.on_second_instance();
    }
}

void GtkApplicationHost::end_on_lost_compositor() {
    std::fprintf(stderr, "Zentrivo lost its connection to the Wayland compositor and ends.\n");
    // The windows went with the connection; a button held by a drag is released through the
    // program's own pointer connection, which may outlive GDK's.
    if (callbacks_.on_run_event) {
        callbacks_.on_run_event(RunEvent::exit);
    }
    std::fflush(nullptr);
    _exit(1);
}

gboolean GtkApplicationHost::on_signal(gpointer self) {
    static_cast<GtkApplicationHost*>(self)->shell_.request_exit(0);
    return G_SOURCE_CONTINUE;
}

void GtkApplicationHost::end_loop(int code) {
    if (exit_code_) {
        return;
    }
    exit_code_ = code;
    if (callbacks_.on_run_event) {
        callbacks_.on_run_event(RunEvent::exit_requested);
    }
    gtk_main_quit();
}

} // namespace zentrivo::linux_desktop
