/*
 * Turns short texts into finished label images, shadows included, that a painter only has to copy.
 * image() looks a label up by its appearance and calls draw() on a miss. draw() measures the text
 * with Pango, renders its coverage once into an A8 mask, paints the shadows and the text through
 * that mask, and can copy the result to a surface that matches the target. line_metrics() keeps
 * its own cache of rounded font metrics, and clear() empties both. Draws share the one layout_, so
 * each sets font and text before measuring.
 */
#include "platform/linux/native_overlay/cairo_label_images.h"

#include <algorithm>
#include <cmath>
#include <pango/pangocairo.h>
#include <vector>

#include "core/overlay_look.h"

namespace zentrivo::linux_desktop {
namespace {

using overlay_look::Shadow;

// The shadows of each style, as the overlay's style sheet declares them: the first painted
// lowest, the reverse of the order a style sheet lists them in.
struct StyleLook {
    std::vector<Shadow> shadows;
    // Applies to the text alone; the shadows carry their own alpha.
    double text_alpha;
};

// The outline's four shadows, lowest first: (1, 1), (-1, 1), (1, -1), (-1, -1).
std::vector<Shadow> outline_shadows(overlay_look::Outline outline, double strength) {
    std::vector<Shadow> shadows;
    for (const double dy : {outline.offset, -outline.offset}) {
        for (const double dx : {outline.offset, -outline.offset}) {
            // A blur of 0 makes these plain shifted copies of the text's coverage, with no blur
            // pass to pay for.
            shadows.push_back({dx, dy, 0, outline.alpha * strength});
        }
    }
    return shadows;
}

StyleLook look_of(LabelStyle style) {
    using namespace overlay_look;
    switch (style) {
    case LabelStyle::cell: {
        // The glow goes in first and so lies beneath the outline, which stays crisp.
        std::vector<Shadow> shadows{LABEL_GLOW};
        for (const Shadow& shadow : outline_shadows(LABEL_OUTLINE, 1)) {
            shadows.push_back(shadow);
        }
        return {shadows, 1};
    }
    case LabelStyle::muted_cell:
        // A muted label would not show its glow; it keeps the outline, as muted as itself.
        return {outline_shadows(LABEL_OUTLINE, MUTED_STRENGTH), MUTED_STRENGTH};
    case LabelStyle::mini_cell:
        return {{MINI_LABEL_SHADOW}, 1};
    }
    // Reached only by a value outside the enumeration: plain text without shadows.
    return {{}, 1};
}

// Blurs the coverage of an A8 surface with a Gaussian of `sigma` device pixels, in place: two
// passes of one dimension each.
void gaussian_blur(cairo_surface_t* mask, double sigma) {
    // Cairo must finish pending drawing before the pixels are touched directly, and must be told
    // of the change afterwards by the mark_dirty call at the end.
    cairo_surface_flush(mask);
    const int width = cairo_image_surface_get_width(mask);
    const int height = cairo_image_surface_get_height(mask);
    const int stride = cairo_image_surface_get_stride(mask);
    unsigned char* data = cairo_image_surface_get_data(mask);
    // Three deviations hold nearly all of the curve: sigma 2 gives radius 6 and 13 weights. Sigma
    // must be above 0, since the weights divide by it.
    const int radius = static_cast<int>(std::ceil(sigma * 3));
    std::vector<double> kernel(static_cast<std::size_t>(2 * radius + 1));
    double total = 0;
    for (int offset = -radius; offset <= radius; ++offset) {
        const double weight = std::exp(-(offset * offset) / (2 * sigma * sigma));
        kernel[static_cast<std::size_t>(offset + radius)] = weight;
        total += weight;
    }
    // Scaled to a sum of 1, so fully covered areas keep their value instead of growing lighter or
    // darker.
    for (double& weight : kernel) {
        weight /= total;
    }
    // The first pass is kept in doubles, so rounding to bytes happens once, at the end. This
    // buffer is packed by width, while the surface's rows are stride bytes apart.
    std::vector<double> across(static_cast<std::size_t>(width * height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            double sum = 0;
            for (int offset = -radius; offset <= radius; ++offset) {
                const int from = x + offset;
                // Pixels beyond the edge count as empty, so the blur fades out there; draw() pads
                // the image to leave room for that.
                if (from >= 0 && from < width) {
                    sum +=
                        kernel[static_cast<std::size_t>(offset + radius)] * data[y * stride + from];
                }
            }
            across[static_cast<std::size_t>(y * width + x)] = sum;
        }
    }
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            double sum = 0;
            for (int offset = -radius; offset <= radius; ++offset) {
                const int from = y + offset;
                if (from >= 0 && from < height) {
                    sum += kernel[static_cast<std::size_t>(offset + radius)] *
                           across[static_cast<std::size_t>(from * width + x)];
                }
            }
            data[y * stride + x] =
                static_cast<unsigned char>(std::clamp(std::lround(sum), 0L, 255L));
        }
    }
    cairo_surface_mark_dirty(mask);
}

// Takes logical sizes and allocates device pixels, rounded up so nothing is cut: 20.5 wide at
// scale 2 gives 41. The device scale then lets callers keep drawing in logical pixels.
CairoSurfacePtr scaled_surface(cairo_format_t format, double width, double height, int scale) {
    CairoSurfacePtr surface(
        cairo_image_surface_create(format, static_cast<int>(std::ceil(width * scale)),
                                   static_cast<int>(std::ceil(height * scale))));
    cairo_surface_set_device_scale(surface.get(), scale, scale);
    return surface;
}

// Paints the label: each shadow through the text's coverage (blurred where it has a blur), then
// the text itself.
void paint_shadows_and_text(cairo_t* cr, const StyleLook& look, cairo_surface_t* coverage,
                            PictureColor color, double width, double height, int scale) {
    for (const Shadow& shadow : look.shadows) {
        cairo_set_source_rgba(cr, 0, 0, 0, shadow.alpha);
        if (shadow.blur_radius > 0) {
            const CairoSurfacePtr blurred = scaled_surface(CAIRO_FORMAT_A8, width, height, scale);
            {
                // The context lives only in this block, so it is gone before the blur edits the
                // pixels. The shadow's offset is applied in this copy, which is why the blurred
                // mask is placed at 0, 0 below.
                const CairoPtr copy(cairo_create(blurred.get()));
                cairo_set_source_surface(copy.get(), coverage, shadow.dx, shadow.dy);
                cairo_paint(copy.get());
            }
            // As in CSS, the deviation is half the blur radius, here in device pixels: a radius of
            // 4 at scale 2 gives a sigma of 4.
            gaussian_blur(blurred.get(), shadow.blur_radius / 2 * scale);
            cairo_mask_surface(cr, blurred.get(), 0, 0);
        } else {
            cairo_mask_surface(cr, coverage, shadow.dx, shadow.dy);
        }
    }
    cairo_set_source_rgba(cr, color.red, color.green, color.blue, look.text_alpha);
    cairo_mask_surface(cr, coverage, 0, 0);
}

} // namespace

// layout_ is built from context_, so context_ has to be declared before it in the class.
CairoLabelImages::CairoLabelImages()
    : context_(pango_font_map_create_context(pango_cairo_font_map_get_default())),
      layout_(pango_layout_new(context_.get())) {
    // Grey antialiasing with light hinting and whole-pixel advances: how the web engines on
    // this desktop draw the page's text.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
    pango_cairo_context_set_font_options(context_.get(), options);
    cairo_font_options_destroy(options);
}

FontDescriptionPtr CairoLabelImages::font(double size) const {
    // The pages' face: the same list, resolved by fontconfig as the web engines resolve it.
    FontDescriptionPtr description(
        pango_font_description_from_string(std::string(overlay_look::TEXT_FAMILIES).c_str()));
    pango_font_description_set_weight(description.get(),
                                      static_cast<PangoWeight>(overlay_look::LABEL_WEIGHT));
    // An absolute size is in pixels rather than points, so the screen's DPI does not change it;
    // Pango counts in 1024ths, making 14 into 14336.
    pango_font_description_set_absolute_size(description.get(), size * PANGO_SCALE);
    return description;
}

// Cached by the exact size value, so the font is loaded and measured once per size until clear().
LineMetrics CairoLabelImages::line_metrics(double size) {
    if (const auto found = metrics_.find(size); found != metrics_.end()) {
        return found->second;
    }
    const FontDescriptionPtr description = font(size);
    const FontMetricsPtr metrics(
        pango_context_get_metrics(context_.get(), description.get(), nullptr));
    // Rounded one by one, as a browser rounds the primary font's ascent and descent.
    const LineMetrics line{
        std::round(static_cast<double>(pango_font_metrics_get_ascent(metrics.get())) / PANGO_SCALE),
        std::round(static_cast<double>(pango_font_metrics_get_descent(metrics.get())) /
                   PANGO_SCALE)};
    metrics_.emplace(size, line);
    return line;
}

// The key holds what the drawing depends on except the target: the first request decides which
// kind of surface is stored, and later ones get that same image. The returned reference is valid
// until clear().
const LabelImage& CairoLabelImages::image(LabelStyle style, const std::string& text, double size,
                                          PictureColor color, int scale, cairo_surface_t* target) {
    auto key = std::make_tuple(style, text, size, color.red, color.green, color.blue, scale);
    auto found = images_.find(key);
    if (found == images_.end()) {
        found =
            images_.emplace(std::move(key), draw(style, text, size, color, scale, target)).first;
    }
    return found->second;
}

void CairoLabelImages::clear() {
    images_.clear();
    metrics_.clear();
}

LabelImage CairoLabelImages::draw(LabelStyle style, const std::string& text, double size,
                                  PictureColor color, int scale, cairo_surface_t* target) {
    const FontDescriptionPtr description = font(size);
    pango_layout_set_font_description(layout_.get(), description.get());
    pango_layout_set_text(layout_.get(), text.c_str(), static_cast<int>(text.size()));
    PangoRectangle ink{};
    PangoRectangle logical{};
    pango_layout_get_extents(layout_.get(), &ink, &logical);
    const double baseline =
        static_cast<double>(pango_layout_get_baseline(layout_.get())) / PANGO_SCALE;
    const auto units = [](int value) { return static_cast<double>(value) / PANGO_SCALE; };
    // Takes the union of the inked area and the logical box, so glyphs that reach outside their
    // advance are not cut. Rounding outwards gives whole pixels: an ink edge at -1.3 makes left
    // -2.
    const double left = std::floor(std::min(units(ink.x), units(logical.x)));
    const double top = std::floor(std::min(units(ink.y), units(logical.y)));
    const double right =
        std::ceil(std::max(units(ink.x + ink.width), units(logical.x + logical.width)));
    const double bottom =
        std::ceil(std::max(units(ink.y + ink.height), units(logical.y + logical.height)));

    const StyleLook look = look_of(style);
    // Room for the farthest shadow: its offset and three deviations of its blur.
    double pad = 1;
    for (const Shadow& shadow : look.shadows) {
        // An offset of 0 with a blur of 4 needs ceil(1.5 * 4) + 1 = 7, as three deviations of 2
        // make 6; the extra pixel is spare room for antialiasing.
        pad = std::max(pad, std::max(std::abs(shadow.dx), std::abs(shadow.dy)) +
                                std::ceil(1.5 * shadow.blur_radius) + 1);
    }
    const double width = right - left + 2 * pad;
    const double height = bottom - top + 2 * pad;

    // The text's coverage, once; every shadow and the text itself are painted through it.
    const CairoSurfacePtr coverage = scaled_surface(CAIRO_FORMAT_A8, width, height, scale);
    {
        const CairoPtr cr(cairo_create(coverage.get()));
        // Shifts the layout so that its leftmost and topmost extent lands exactly at the padding.
        cairo_move_to(cr.get(), pad - left, pad - top);
        pango_cairo_update_layout(cr.get(), layout_.get());
        pango_cairo_show_layout(cr.get(), layout_.get());
    }

    LabelImage label;
    label.surface = scaled_surface(CAIRO_FORMAT_ARGB32, width, height, scale);
    label.width = width;
    label.height = height;
    // The origin is the point of the image that belongs on the pen position and baseline. With
    // left -2 and a pad of 7 it is 9, so a pen at 100 puts the image's left edge at 91.
    label.origin_x = pad - left;
    label.origin_y = pad - top + baseline;
    // Excludes padding and shadows, so they do not push neighbouring labels apart or off centre.
    label.advance = units(logical.width);
    {
        const CairoPtr cr(cairo_create(label.surface.get()));
        paint_shadows_and_text(cr.get(), look, coverage.get(), color, width, height, scale);
    }
    cairo_surface_flush(label.surface.get());
    if (target != nullptr) {
        // The size is given in logical pixels because a similar surface takes over the target's
        // device scale; scale must therefore match the target's for a pixel-for-pixel copy.
        CairoSurfacePtr moved(cairo_surface_create_similar(target, CAIRO_CONTENT_COLOR_ALPHA,
                                                           static_cast<int>(std::ceil(width)),
                                                           static_cast<int>(std::ceil(height))));
        const CairoPtr cr(cairo_create(moved.get()));
        // Copies colour and alpha as they are instead of blending them.
        cairo_set_operator(cr.get(), CAIRO_OPERATOR_SOURCE);
        cairo_set_source_surface(cr.get(), label.surface.get(), 0, 0);
        cairo_paint(cr.get());
        label.surface = std::move(moved);
    }
    return label;
}

} // namespace zentrivo::linux_desktop
