#pragma once

#include <cairo.h>

#include "platform/linux/native_overlay/cairo_label_images.h"
#include "platform/linux/native_overlay/overlay_picture.h"

namespace zentrivo::linux_desktop {

// The size of the surface a picture is painted on: the window's size in the picture's units
// (CSS pixels, GTK's logical pixels) and the device pixels for each of them.
struct PictureArea {
    int width = 0;
    int height = 0;
    int scale = 1;
    bool operator==(const PictureArea&) const = default;
};

// Paints `picture` the way the overlay page's style sheet draws the same state: 10 columns by
// 30 rows filling the area, each cell with a right and a bottom border and its two labels; at
// the second level the chosen column in full colour and the others muted; at the third only the
// precision cell with its mini grid. Free cursor mode paints nothing. The surface behind `cr`
// must be clear.
void paint_overlay_picture(cairo_t* cr, const OverlayPicture& picture, PictureArea area,
                           CairoLabelImages& labels);

// Where line `index` of `count` equal tracks over `extent` pixels falls, on whole pixels as a
// browser snaps the edges of a grid's cells.
int track_edge(int index, int count, double extent);

} // namespace zentrivo::linux_desktop
