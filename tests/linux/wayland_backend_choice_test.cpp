/*
 * Checks how a session's environment and the Wayland globals its compositor offers become a choice
 * of desktop backend with the texts that explain it. A table drives choose_desktop_backend, and
 * each row states the backend, the notice and the missing-protocol text together, so a wrong
 * reason fails even when the backend is right. The second test hands a missing-protocol text of
 * the same form to no_fallback_text, which adds why X11 cannot take over. The inputs are plain
 * values written here, and the texts are compared word for word, so a change of wording must be
 * made here too.
 */
#include <gtest/gtest.h>

#include "platform/linux/wayland/desktop_backend_choice.h"

namespace zentrivo::linux_desktop {
namespace {

using Globals = std::optional<std::vector<std::string>>;

const SessionEnvironment WAYLAND_WITH_XWAYLAND{":0", "wayland-0", "wayland"};
const SessionEnvironment WAYLAND_WITHOUT_XWAYLAND{std::nullopt, "wayland-0", "wayland"};

TEST(WaylandBackendChoice, TheRegistryDecidesAndEveryFallbackSaysWhy) {
    struct Case {
        const char* name;
        SessionEnvironment session;
        // No list at all means that no compositor was heard, which differs from a list that lacks
        // a protocol: the first leaves the missing text empty, the second fills it.
        Globals globals;
        DesktopBackend backend;
        std::optional<std::string> notice;
        std::optional<std::string> missing;
    };
    // Opens the notice of each row that falls back for want of a protocol. The reasons below carry
    // no full stop, so that they serve both alone, as the missing text, and inside the notice,
    // before ", so Wayland applications...".
    const std::string xwayland = "Zentrivo works through Xwayland: the overlay, its keys and the "
                                 "pointer reach X11 applications.";
    // Names both pointer protocols because either one is enough: the wlroots row has the first,
    // the KDE row the second, and both get the Wayland backend.
    const std::string no_pointer = "This compositor offers no zwlr_virtual_pointer_manager_v1 or "
                                   "org_kde_kwin_fake_input, which Zentrivo needs to move the "
                                   "pointer";
    const std::string no_layer_shell = "This compositor offers no zwlr_layer_shell_v1, which "
                                       "Zentrivo needs to show the overlay above windows";
    const Case cases[] = {
        {"an X11 session",
         {":0", std::nullopt, "x11"},
         std::nullopt,
         DesktopBackend::x11,
         std::nullopt,
         std::nullopt},
        {"a Wayland session whose compositor does not answer", WAYLAND_WITH_XWAYLAND, std::nullopt,
         DesktopBackend::x11, wayland_session_notice(WAYLAND_WITH_XWAYLAND), std::nullopt},
        {"wlroots (sway, Hyprland, river)", WAYLAND_WITH_XWAYLAND,
         Globals{{"wl_compositor", "zwlr_layer_shell_v1", "zwlr_virtual_pointer_manager_v1"}},
         DesktopBackend::wayland, std::nullopt, std::nullopt},
        {"KDE Plasma: KWin's fake input moves the pointer", WAYLAND_WITH_XWAYLAND,
         Globals{{"wl_compositor", "zwlr_layer_shell_v1", "org_kde_kwin_fake_input"}},
         DesktopBackend::wayland, std::nullopt, std::nullopt},
        {"KDE Plasma without the layer shell", WAYLAND_WITH_XWAYLAND,
         Globals{{"org_kde_kwin_fake_input"}}, DesktopBackend::x11,
         xwayland + " " + no_layer_shell + ", so Wayland applications do not react to it.",
         no_layer_shell},
        {"no virtual pointer", WAYLAND_WITH_XWAYLAND, Globals{{"zwlr_layer_shell_v1"}},
         DesktopBackend::x11,
         xwayland + " " + no_pointer + ", so Wayland applications do not react to it.", no_pointer},
        {"no layer shell", WAYLAND_WITH_XWAYLAND, Globals{{"zwlr_virtual_pointer_manager_v1"}},
         DesktopBackend::x11,
         xwayland + " " + no_layer_shell + ", so Wayland applications do not react to it.",
         no_layer_shell},
        {"GNOME: neither", WAYLAND_WITH_XWAYLAND, Globals{{"wl_compositor", "xdg_wm_base"}},
         DesktopBackend::x11,
         xwayland + " This desktop lets no program show an overlay over Wayland applications or "
                    "move the pointer over them, so they do not react to Zentrivo.",
         "This compositor offers no zwlr_layer_shell_v1 and no zwlr_virtual_pointer_manager_v1 or "
         "org_kde_kwin_fake_input, which Zentrivo needs to show the overlay above windows and to "
         "move the pointer"},
    };
    for (const Case& c : cases) {
        const BackendChoice choice = choose_desktop_backend(c.session, c.globals);
        // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the row's
        // name tells which one failed.
        EXPECT_EQ(choice.backend, c.backend) << c.name;
        EXPECT_EQ(choice.notice, c.notice) << c.name;
        EXPECT_EQ(choice.missing_protocols, c.missing) << c.name;
    }
}

TEST(WaylandBackendChoice, WithoutXwaylandTheFailureNamesTheProtocolAndTheFallback) {
    const std::string missing = "This compositor offers no zwlr_layer_shell_v1, which Zentrivo "
                                "needs to show the overlay above windows";
    // With no X display name in the session, the text blames the unset variable.
    EXPECT_EQ(no_fallback_text(missing, WAYLAND_WITHOUT_XWAYLAND),
              missing +
                  "; without it Zentrivo runs on X11 through Xwayland, and this session has no X "
                  "display (DISPLAY is not set).");
    // With ":0" in the session the name is there, so the text quotes it and says that it cannot be
    // opened.
    EXPECT_EQ(no_fallback_text(missing, WAYLAND_WITH_XWAYLAND),
              missing + "; without it Zentrivo runs on X11 through Xwayland, and the X display "
                        "\":0\" cannot be opened.");
}

} // namespace
} // namespace zentrivo::linux_desktop
