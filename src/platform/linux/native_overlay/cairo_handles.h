/*
 * Gives cairo and Pango objects a unique_ptr each, whose deleter calls the library's matching
 * release function when the owner goes out of scope.
 */
#pragma once

#include <cairo.h>
#include <memory>
#include <pango/pango.h>

namespace zentrivo::linux_desktop {

// Owners for the cairo and Pango objects the overlay's painter keeps beyond one statement.

struct CairoSurfaceDestroy {
    // Drops one reference; a context that still draws on or from the surface keeps it alive.
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
using CairoSurfacePtr = std::unique_ptr<cairo_surface_t, CairoSurfaceDestroy>;

struct CairoDestroy {
    void operator()(cairo_t* context) const { cairo_destroy(context); }
};
using CairoPtr = std::unique_ptr<cairo_t, CairoDestroy>;

struct FontDescriptionFree {
    void operator()(PangoFontDescription* description) const {
        pango_font_description_free(description);
    }
};
using FontDescriptionPtr = std::unique_ptr<PangoFontDescription, FontDescriptionFree>;

// Font metrics are reference counted, so they are unreferenced, not freed.
struct FontMetricsUnref {
    void operator()(PangoFontMetrics* metrics) const { pango_font_metrics_unref(metrics); }
};
using FontMetricsPtr = std::unique_ptr<PangoFontMetrics, FontMetricsUnref>;

} // namespace zentrivo::linux_desktop
