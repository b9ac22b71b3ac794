/*
 * Serves monitors, pointer, overlay and keys from what the Shell bridge reports, converting
 * between GNOME's logical coordinates and the program's desktop pixels. Monitor and pointer
 * queries fetch the layout anew, while placing the overlay remembers its output for later
 * showings. Keys reported as pressed are kept in a set, so that hiding the overlay can release
 * those still down. Bridge failures go back to the caller, except for a painted picture, where
 * they are printed.
 */
#include "platform/linux/gnome/gnome_desktop.h"

#include <cstdio>
#include <gdk/gdk.h>

#include "platform/linux/x11_key_mapping.h"

namespace zentrivo::linux_desktop {
namespace {

// The hook's name of a key the shell reports: the thirty alphabet keys by their place, every
// other key by what its unshifted level types, exactly as the X11 hook names them (GNOME's key
// codes are X's, and its key symbols X's).
std::uint32_t virtual_key_of(std::uint32_t keysym, std::uint32_t keycode) {
    // The reported symbol serves only when there is no default display. Otherwise the lookup with
    // no modifiers replaces it, so holding Shift does not change a key's name.
    guint unshifted = keysym;
    if (GdkDisplay* display = gdk_display_get_default()) {
        (void)gdk_keymap_translate_keyboard_state(gdk_keymap_get_for_display(display), keycode,
                                                  GdkModifierType(0), 0, &unshifted, nullptr,
                                                  nullptr, nullptr);
    }
    return keycode_virtual_key(keycode, unshifted);
}

} // namespace

void GnomeDesktop::take_key(std::uint32_t keysym, std::uint32_t keycode, bool pressed) {
    const std::uint32_t virtual_key = virtual_key_of(keysym, keycode);
    // Checked before the set changes: a key is remembered as down only if its press is delivered,
    // so hide_overlay() sends no release for a press the sink never got.
    if (virtual_key == 0 || !keys_) {
        return;
    }
    if (pressed) {
        keys_down_.insert(virtual_key);
    } else {
        keys_down_.erase(virtual_key);
    }
    keys_(pressed ? KeyMessage::press : KeyMessage::release, virtual_key);
}

Result<std::vector<WaylandOutputInfo>> GnomeDesktop::outputs() {
    Result<GnomeLayout> layout = bridge_.layout();
    if (!layout) {
        return layout.status();
    }
    // An empty layout is an error, which is why overlay_monitor() can take front() of a successful
    // list.
    if (layout->monitors.empty()) {
        return failure("asset not found: No monitor available");
    }
    return std::move(layout).value().monitors;
}

Result<std::vector<Monitor>> GnomeDesktop::monitors() {
    const Result<std::vector<WaylandOutputInfo>> found = outputs();
    if (!found) {
        return found.status();
    }
    return desktop_monitors(*found);
}

Result<PointF> GnomeDesktop::pointer() {
    const Result<GnomeLayout> layout = bridge_.layout();
    if (!layout) {
        return layout.status();
    }
    const std::vector<Monitor> desktop = desktop_monitors(layout->monitors);
    for (std::size_t index = 0; index < layout->monitors.size(); ++index) {
        const WaylandOutputInfo& monitor = layout->monitors[index];
        const double dx = layout->pointer_x - monitor.logical_position.x;
        const double dy = layout->pointer_y - monitor.logical_position.y;
        // The right and bottom edges are excluded, so a point on the border of two adjoining
        // monitors belongs to just one.
        if (dx >= 0 && dy >= 0 && dx < monitor.logical_size.width &&
            dy < monitor.logical_size.height) {
            // With a monitor at logical x 1920, desktop x 1920 and scale 2, a pointer at logical x
            // 2020 has dx = 100 and lands on desktop x 1920 + 100 * 2 = 2120.
            return PointF{desktop[index].position.x + dx * monitor.scale,
                          desktop[index].position.y + dy * monitor.scale};
        }
    }
    return failure("asset not found: No monitor available");
}

Result<Monitor> GnomeDesktop::place_overlay(Point desktop_position) {
    const Result<std::vector<WaylandOutputInfo>> found = outputs();
    if (!found) {
        return found.status();
    }
    const std::optional<OutputPoint> target = output_at(*found, desktop_position);
    if (!target) {
        return failure("no monitor holds the point " + std::to_string(desktop_position.x) + ", " +
                       std::to_string(desktop_position.y));
    }
    // The same output in two forms: logical coordinates for the bridge, pixels for callers. They
    // are set only once the point is found, so a failed call leaves the earlier placement in
    // force.
    overlay_output_ = (*found)[target->output];
    overlay_monitor_ = desktop_monitors(*found)[target->output];
    return *overlay_monitor_;
}

Result<Monitor> GnomeDesktop::overlay_monitor() {
    if (overlay_monitor_) {
        return *overlay_monitor_;
    }
    const Result<std::vector<Monitor>> all = monitors();
    if (!all) {
        return all.status();
    }
    return all->front();
}

// The pixels are read straight from memory, so `picture` must be a cairo image surface.
void GnomeDesktop::picture_painted(cairo_surface_t* picture) {
    const Status sent = bridge_.set_picture(
        cairo_image_surface_get_data(picture), cairo_image_surface_get_width(picture),
        cairo_image_surface_get_height(picture), cairo_image_surface_get_stride(picture));
    if (!sent) {
        std::fprintf(stderr, "Zentrivo: %s\n", sent.error().c_str());
    }
}

Status GnomeDesktop::show_overlay() {
    // Before any placement the overlay goes to the monitor holding desktop pixel 0, 0. A
    // successful place_overlay() fills `overlay_output_`, which the call below dereferences.
    if (!overlay_output_) {
        if (const Result<Monitor> placed = place_overlay({0, 0}); !placed) {
            return placed.status();
        }
    }
    return bridge_.show(overlay_output_->logical_position, overlay_output_->logical_size);
}

Status GnomeDesktop::hide_overlay() {
    const Status hidden = bridge_.hide();
    // Runs even when hiding failed, so no key stays down for the sink. The sink must not change
    // `keys_down_` during this loop, for instance through take_key().
    for (std::uint32_t virtual_key : keys_down_) {
        keys_(KeyMessage::release, virtual_key);
    }
    keys_down_.clear();
    return hidden;
}

Result<PointF> GnomeDesktop::logical_point(Point desktop_pixel) {
    const Result<std::vector<WaylandOutputInfo>> found = outputs();
    if (!found) {
        return found.status();
    }
    const std::optional<OutputPoint> target = output_at(*found, desktop_pixel);
    if (!target) {
        return failure("no monitor holds the point " + std::to_string(desktop_pixel.x) + ", " +
                       std::to_string(desktop_pixel.y));
    }
    const WaylandOutputInfo& output = (*found)[target->output];
    // The reverse of pointer(): pixel 201 of a monitor at logical x 1920 with scale 2 gives 1920 +
    // 201 / 2.0 = 2020.5. Dividing as double keeps that half.
    return PointF{output.logical_position.x + target->pixel.x / static_cast<double>(output.scale),
                  output.logical_position.y + target->pixel.y / static_cast<double>(output.scale)};
}

} // namespace zentrivo::linux_desktop
