#pragma once

#include <map>
#include <pango/pango.h>
#include <string>
#include <tuple>

#include "platform/linux/glib_handles.h"
#include "platform/linux/native_overlay/cairo_handles.h"
#include "platform/linux/native_overlay/overlay_picture.h"

namespace zentrivo::linux_desktop {

// How the overlay draws a label: the grid's own labels (outlined by four 1-pixel shadows at 90 %
// black and a 3-pixel black glow), the labels of a muted cell (at 16 %, outline only), and the
// mini grid's labels (a shadow 1 pixel down, 2 pixels blurred).
enum class LabelStyle { cell, muted_cell, mini_cell };

// One label drawn with its shadows. Lengths are in the picture's units (CSS pixels); the
// surface holds `scale` device pixels for each of them.
struct LabelImage {
    CairoSurfacePtr surface;
    double width = 0;
    double height = 0;
    // Where the text's pen starts (its left end, on its baseline), from the image's corner.
    double origin_x = 0;
    double origin_y = 0;
    // How far the text advances the pen: what a line of labels is laid out with.
    double advance = 0;
};

// The ascent and descent of the labels' face at one size, whole pixels each, as a browser lays
// out a line box of line height 1 with them.
struct LineMetrics {
    double ascent = 0;
    double descent = 0;
};

// Every label of the overlay is drawn once per text, size, colour and style, then only copied:
// drawing 600 outlined and glowing labels afresh for each picture would cost far more than a
// frame. The images are dropped when the look changes.
class CairoLabelImages {
public:
    CairoLabelImages();

    // The image lives where `target` does (in the X server for a window's surface), so that
    // copying it there sends no pixels.
    const LabelImage& image(LabelStyle style, const std::string& text, double size,
                            PictureColor color, int scale, cairo_surface_t* target);
    LineMetrics line_metrics(double size);
    // Forgets every image; the next picture draws the labels it needs again.
    void clear();

private:
    LabelImage draw(LabelStyle style, const std::string& text, double size, PictureColor color,
                    int scale, cairo_surface_t* target);
    FontDescriptionPtr font(double size) const;

    GObjectPtr<PangoContext> context_;
    GObjectPtr<PangoLayout> layout_;
    std::map<std::tuple<LabelStyle, std::string, double, double, double, double, int>, LabelImage>
        images_;
    std::map<double, LineMetrics> metrics_;
};

} // namespace zentrivo::linux_desktop
