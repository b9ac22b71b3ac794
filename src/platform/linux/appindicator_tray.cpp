#include "platform/linux/appindicator_tray.h"

#include <cstdio>
#include <filesystem>
#include <gio/gio.h>

#include "platform/linux/gdk_images.h"
#include "platform/linux/wayland/gtk_layer_overlay.h"
#include "platform/posix/posix_files.h"

// Without a StatusNotifier host the indicator falls back to GTK's status icon, which is an X11
// tray icon: on Wayland there is none, and making one only logs GTK criticals. This indicator
// makes no fallback; the icon still appears should a panel start later.
struct NoFallbackIndicator {
    AppIndicator parent;
};
struct NoFallbackIndicatorClass {
    AppIndicatorClass parent_class;
};
G_DEFINE_TYPE(NoFallbackIndicator, no_fallback_indicator, APP_INDICATOR_TYPE)

static GtkStatusIcon* make_no_status_icon(AppIndicator*) {
    return nullptr;
}
static void remove_no_status_icon(AppIndicator*, GtkStatusIcon*) {}

static void no_fallback_indicator_class_init(NoFallbackIndicatorClass* type) {
    AppIndicatorClass* indicator = APP_INDICATOR_CLASS(type);
    indicator->fallback = &make_no_status_icon;
    indicator->unfallback = &remove_no_status_icon;
}
static void no_fallback_indicator_init(NoFallbackIndicator*) {}

namespace zentrivo::linux_desktop {
namespace {

constexpr const char* ICON_NAME = "zentrivo-tray";

AppIndicator* make_indicator(const std::filesystem::path& icon_folder) {
    constexpr const char* ID = "app.zentrivo.desktop";
    if (gdk_is_wayland()) {
        return APP_INDICATOR(g_object_new(no_fallback_indicator_get_type(), "id", ID, "category",
                                          "ApplicationStatus", "icon-name", ICON_NAME,
                                          "icon-theme-path", icon_folder.c_str(), nullptr));
    }
    return app_indicator_new_with_path(ID, ICON_NAME, APP_INDICATOR_CATEGORY_APPLICATION_STATUS,
                                       icon_folder.c_str());
}

// The indicator names its icon by file, so the decoded picture is written where the panel can
// read it: the user's cache folder, overwritten at every start.
Result<std::filesystem::path> write_icon(const Image& icon) {
    const std::filesystem::path folder =
        std::filesystem::path(g_get_user_cache_dir()) / "app.zentrivo.desktop";
    if (Status created = posix::create_directories(folder); !created) {
        return created;
    }
    const GObjectPtr<GdkPixbuf> pixbuf = image_to_pixbuf(icon);
    gchar* buffer = nullptr;
    gsize size = 0;
    GError* raw_error = nullptr;
    if (pixbuf == nullptr ||
        !gdk_pixbuf_save_to_buffer(pixbuf.get(), &buffer, &size, "png", &raw_error, nullptr)) {
        GErrorPtr error(raw_error);
        return failure(std::string("Unable to encode the tray icon: ") +
                       (error ? error->message : "no picture"));
    }
    GCharPtr owned(buffer);
    const Status written = posix::write_file_atomically(folder / (std::string(ICON_NAME) + ".png"),
                                                        std::string(buffer, size));
    if (!written) {
        return written;
    }
    return folder;
}

// Whether a panel that shows StatusNotifier items runs: it owns the watcher's name on the
// session bus. Asked once at start, with a short timeout so that a stuck bus cannot hold it up.
bool tray_host_running() {
    GError* raw_error = nullptr;
    const GObjectPtr<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw_error));
    GErrorPtr bus_error(raw_error);
    if (bus == nullptr) {
        return false;
    }
    const GVariantPtr reply(g_dbus_connection_call_sync(
        bus.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "NameHasOwner", g_variant_new("(s)", "org.kde.StatusNotifierWatcher"),
        G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 1000, nullptr, &raw_error));
    GErrorPtr call_error(raw_error);
    gboolean owned = FALSE;
    if (reply != nullptr) {
        g_variant_get(reply.get(), "(b)", &owned);
    }
    return owned;
}

} // namespace

AppIndicatorTray::~AppIndicatorTray() {
    if (indicator_ != nullptr) {
        app_indicator_set_status(indicator_.get(), APP_INDICATOR_STATUS_PASSIVE);
    }
}

void AppIndicatorTray::on_activate(GtkMenuItem*, gpointer binding) {
    const auto* item = static_cast<const ItemBinding*>(binding);
    if (item->tray->on_menu_item_) {
        item->tray->on_menu_item_(item->id);
    }
}

GtkWidget* AppIndicatorTray::build_menu(const std::vector<TrayMenuEntry>& entries) {
    GtkWidget* menu = gtk_menu_new();
    for (const TrayMenuEntry& entry : entries) {
        GtkWidget* item = entry.separator ? gtk_separator_menu_item_new()
                                          : gtk_menu_item_new_with_label(entry.text.c_str());
        if (!entry.separator) {
            // The id also names the widget, so a menu read over D-Bus can be matched to it.
            gtk_widget_set_name(item, entry.id.c_str());
            bindings_.push_back(std::make_unique<ItemBinding>(ItemBinding{this, entry.id}));
            g_signal_connect(item, "activate", G_CALLBACK(&AppIndicatorTray::on_activate),
                             bindings_.back().get());
        }
        gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
    }
    gtk_widget_show_all(menu);
    return menu;
}

Status AppIndicatorTray::create_tray(TrayDefinition definition) {
    if (indicator_ != nullptr) {
        return failure("The tray icon exists already");
    }
    const Result<std::filesystem::path> icon_folder = write_icon(definition.icon);
    if (!icon_folder) {
        return icon_folder.status();
    }
    on_menu_item_ = std::move(definition.on_menu_item);
    menu_.reset(GTK_WIDGET(g_object_ref_sink(build_menu(definition.menu))));
    indicator_.reset(make_indicator(*icon_folder));
    if (indicator_ == nullptr) {
        return failure("Unable to create the tray icon");
    }
    app_indicator_set_title(indicator_.get(), definition.tooltip.c_str());
    app_indicator_set_menu(indicator_.get(), GTK_MENU(menu_.get()));
    app_indicator_set_status(indicator_.get(), APP_INDICATOR_STATUS_ACTIVE);
    // Everything else works without a tray; the user only has to learn where its menu went. The
    // icon still appears should a panel start later.
    if (!tray_host_running()) {
        std::fprintf(stderr, "No tray is running on this desktop (no StatusNotifier watcher on "
                             "the session bus), so Zentrivo's tray icon is not shown; start "
                             "Zentrivo again to open its settings.\n");
    }
    return success();
}

} // namespace zentrivo::linux_desktop
