#pragma once
// The one declaration of the overlay's look: the lengths, strengths, colours and shadows that
// the overlay page's style sheet and the Linux program's painter both draw with. The page build
// writes them as CSS custom properties (ui/src/generated/overlay-look.css, `--look-` and the name
// in lower case with hyphens; ui/scripts/generate-declarations.mjs reads this file as text), and
// the painter reads the constants below. The colours and sizes the user picks are settings, not
// look.
//
// Kinds, each with its CSS form:
// - pixels(v): a length in CSS pixels; "vpx".
// - fraction(v): a strength from 0 to 1; "v", and `--look-<name>-percent` as a percentage.
// - weight(v): a font weight; "v".
// - families("a,b"): a font family list; "a, b".
// - viewport_clamp(min, vw, max): vw % of the viewport's width, kept between min and max pixels;
//   "clamp(minpx, vwvw, maxpx)".
// - rgba(r, g, b, a): a colour, each channel from 0 to 255; "#rrggbbaa".
// - shadow(dx, dy, blur, alpha): one black shadow; "dxpx dypx blurpx rgb(0 0 0 / alpha %)".
// - outline(offset, alpha): four unblurred black shadows, offset by `offset` along each diagonal;
//   the four shadows, (-1, -1), (1, -1), (-1, 1), (1, 1) times the offset, and
//   `--look-<name>-muted` with MUTED_STRENGTH of their alpha.

#include <string_view>

#define ZENTRIVO_OVERLAY_LOOK(TOKEN)                                                               \
    /* Every line the grid draws, cells, mini grid and precision cell. */                          \
    TOKEN(LINE_WIDTH, pixels(1))                                                                   \
    /* A cell's bottom line is drawn at this share of the grid opacity, its right line at all */   \
    TOKEN(SOFT_LINE_STRENGTH, fraction(0.82))                                                      \
    /* A muted cell (another column at the second level) keeps this share of everything. */        \
    TOKEN(MUTED_STRENGTH, fraction(0.16))                                                          \
    /* The pages' text face, the labels' too. */                                                   \
    TOKEN(TEXT_FAMILIES, families("Aptos,Segoe UI,sans-serif"))                                    \
    TOKEN(LABEL_WEIGHT, weight(400))                                                               \
    /* The gap between a cell's two labels, and at the first level. */                             \
    TOKEN(LABEL_GAP, viewport_clamp(3, 0.7, 12))                                                   \
    TOKEN(FIRST_LEVEL_LABEL_GAP, viewport_clamp(28, 3, 52))                                        \
    /* A label's outline and glow; a muted label keeps the outline only, at MUTED_STRENGTH. */     \
    TOKEN(LABEL_OUTLINE, outline(1, 0.9))                                                          \
    TOKEN(LABEL_GLOW, shadow(0, 0, 3, 1))                                                          \
    /* The mini grid of the precision cell. */                                                     \
    TOKEN(MINI_BACKGROUND, rgba(0x37, 0x3a, 0x3a, 0x94))                                           \
    TOKEN(MINI_BACKDROP_BLUR, pixels(1))                                                           \
    TOKEN(MINI_RIGHT_LINE_STRENGTH, fraction(0.78))                                                \
    TOKEN(MINI_BOTTOM_LINE_STRENGTH, fraction(0.72))                                               \
    TOKEN(MINI_LABEL_SIZE, viewport_clamp(6, 0.55, 11))                                            \
    TOKEN(MINI_LABEL_SHADOW, shadow(0, 1, 2, 1))

namespace zentrivo::overlay_look {

// A length of `viewport_percent` % of the viewport's width, kept between two pixel lengths.
struct ViewportClamp {
    double minimum;
    double viewport_percent;
    double maximum;

    constexpr double at(double viewport_width) const {
        const double wanted = viewport_percent * (viewport_width / 100);
        return wanted < minimum ? minimum : wanted > maximum ? maximum : wanted;
    }
};

struct Rgba {
    int red;
    int green;
    int blue;
    int alpha;
};

// A black shadow: its offset, its blur radius (a browser blurs with a Gaussian of half the
// radius as its deviation) and its strength.
struct Shadow {
    double dx;
    double dy;
    double blur_radius;
    double alpha;
};

// Four unblurred black shadows, one offset along each diagonal by `offset`.
struct Outline {
    double offset;
    double alpha;
};

constexpr double pixels(double value) {
    return value;
}
constexpr double fraction(double value) {
    return value;
}
constexpr int weight(int value) {
    return value;
}
constexpr std::string_view families(std::string_view list) {
    return list;
}
constexpr ViewportClamp viewport_clamp(double minimum, double viewport_percent, double maximum) {
    return {minimum, viewport_percent, maximum};
}
constexpr Rgba rgba(int red, int green, int blue, int alpha) {
    return {red, green, blue, alpha};
}
constexpr Shadow shadow(double dx, double dy, double blur_radius, double alpha) {
    return {dx, dy, blur_radius, alpha};
}
constexpr Outline outline(double offset, double alpha) {
    return {offset, alpha};
}

#define ZENTRIVO_DEFINE_LOOK_TOKEN(name, value) inline constexpr auto name = value;
ZENTRIVO_OVERLAY_LOOK(ZENTRIVO_DEFINE_LOOK_TOKEN)
#undef ZENTRIVO_DEFINE_LOOK_TOKEN

} // namespace zentrivo::overlay_look
