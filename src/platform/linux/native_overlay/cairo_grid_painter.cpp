#include "platform/linux/native_overlay/cairo_grid_painter.h"

#include <algorithm>
#include <cmath>

namespace zentrivo::linux_desktop {
namespace {

// The mini grid: 10 columns by 3 rows of the row labels, on #373a3a at 58 % (alpha 94 hex).
constexpr int MINI_COLUMNS = 10;
constexpr int MINI_ROWS = 3;
constexpr double MINI_BACKGROUND[] = {0x37 / 255.0, 0x3a / 255.0, 0x3a / 255.0, 0x94 / 255.0};
constexpr double MINI_RIGHT_ALPHA = 0.78;
constexpr double MINI_BOTTOM_ALPHA = 0.72;
// Muted cells keep 16 % of their strength; the bottom borders are drawn at 82 % of the grid's
// opacity.
constexpr double MUTED = 0.16;
constexpr double SOFT = 0.82;

struct Box {
    double left;
    double top;
    double right;
    double bottom;
};

double clamp_length(double low, double wanted, double high) {
    return std::clamp(wanted, low, high);
}

// Snaps a length to the device pixel grid, so every label image is copied pixel for pixel.
double snapped(double value, int scale) {
    return std::round(value * scale) / scale;
}

void set_color(cairo_t* cr, PictureColor color, double alpha) {
    cairo_set_source_rgba(cr, color.red, color.green, color.blue, alpha);
}

void fill_rectangle(cairo_t* cr, double x, double y, double width, double height) {
    if (width > 0 && height > 0) {
        cairo_rectangle(cr, x, y, width, height);
    }
}

void paint_label(cairo_t* cr, const LabelImage& image, double pen_x, double baseline, int scale) {
    const double x = snapped(pen_x, scale) - image.origin_x;
    const double y = snapped(baseline, scale) - image.origin_y;
    cairo_set_source_surface(cr, image.surface.get(), x, y);
    cairo_rectangle(cr, x, y, image.width, image.height);
    cairo_fill(cr);
}

// The baseline of a line of height `size` (line height 1) centred in `box`: the line box is
// centred, and the text's ascent and descent are centred in the line box.
double centred_baseline(const Box& box, double size, LineMetrics metrics) {
    const double line_top = box.top + (box.bottom - box.top - size) / 2;
    return line_top + (size - (metrics.ascent + metrics.descent)) / 2 + metrics.ascent;
}

class GridPainter {
public:
    GridPainter(cairo_t* cr, const OverlayPicture& picture, PictureArea area,
                CairoLabelImages& labels)
        : cr_(cr), target_(cairo_get_target(cr)), picture_(picture), area_(area), labels_(labels) {}

    void paint() {
        if (picture_.free_cursor) {
            return;
        }
        if (picture_.level == 3) {
            paint_precision_cell(*picture_.column, *picture_.row);
            return;
        }
        paint_borders();
        for (int row = 0; row < PICTURE_ROWS; ++row) {
            for (int column = 0; column < PICTURE_COLUMNS; ++column) {
                paint_cell_labels(column, row);
            }
        }
    }

private:
    Box cell(int column, int row) const {
        return {static_cast<double>(track_edge(column, PICTURE_COLUMNS, area_.width)),
                static_cast<double>(track_edge(row, PICTURE_ROWS, area_.height)),
                static_cast<double>(track_edge(column + 1, PICTURE_COLUMNS, area_.width)),
                static_cast<double>(track_edge(row + 1, PICTURE_ROWS, area_.height))};
    }
    bool selected(int column) const { return picture_.level == 2 && picture_.column == column; }
    bool muted(int column) const { return picture_.level == 2 && picture_.column != column; }
    double vw() const { return area_.width / 100.0; }

    // Borders of one strength are filled as one path, so no pixel is blended twice.
    void paint_borders() {
        const double strong = picture_.grid_opacity;
        const double soft = picture_.grid_opacity * SOFT;
        const PictureColor line = picture_.grid_line_color;
        for (const bool is_muted : {false, true}) {
            const double factor = is_muted ? MUTED : 1;
            for (const bool right : {true, false}) {
                for (int row = 0; row < PICTURE_ROWS; ++row) {
                    for (int column = 0; column < PICTURE_COLUMNS; ++column) {
                        if (selected(column) || muted(column) != is_muted) {
                            continue;
                        }
                        const Box box = cell(column, row);
                        if (right) {
                            fill_rectangle(cr_, box.right - 1, box.top, 1,
                                           box.bottom - box.top - 1);
                        } else {
                            fill_rectangle(cr_, box.left, box.bottom - 1, box.right - box.left, 1);
                        }
                    }
                }
                set_color(cr_, line, (right ? strong : soft) * factor);
                cairo_fill(cr_);
            }
        }
        if (picture_.level == 2) {
            paint_selected_column_borders(*picture_.column, line, soft);
        }
    }

    void paint_selected_column_borders(int column, PictureColor line, double soft) {
        for (int row = 0; row < PICTURE_ROWS; ++row) {
            const Box box = cell(column, row);
            fill_rectangle(cr_, box.left + 1, box.bottom - 1, box.right - box.left - 2, 1);
        }
        set_color(cr_, line, soft);
        cairo_fill(cr_);
        const Box top = cell(column, 0);
        const Box bottom = cell(column, PICTURE_ROWS - 1);
        fill_rectangle(cr_, top.left, top.top, 1, bottom.bottom - top.top);
        fill_rectangle(cr_, top.right - 1, top.top, 1, bottom.bottom - top.top);
        set_color(cr_, line, 1);
        cairo_fill(cr_);
    }

    void paint_cell_labels(int column, int row) {
        Box box = cell(column, row);
        // The labels are centred in the box inside the cell's borders.
        box.right -= 1;
        box.bottom -= 1;
        if (selected(column)) {
            box.left += 1;
        }
        const double size = picture_.text_size;
        const double gap =
            picture_.level == 1 ? clamp_length(28, 3 * vw(), 52) : clamp_length(3, 0.7 * vw(), 12);
        const LabelStyle style = muted(column) ? LabelStyle::muted_cell : LabelStyle::cell;
        const LabelImage& region = labels_.image(style, picture_.column_labels[column], size,
                                                 picture_.text_color, area_.scale, target_);
        const LabelImage& target = labels_.image(style, picture_.row_labels[row], size,
                                                 picture_.text_color, area_.scale, target_);
        const double total = region.advance + gap + target.advance;
        const double start = box.left + (box.right - box.left - total) / 2;
        const double baseline = centred_baseline(box, size, labels_.line_metrics(size));
        paint_label(cr_, region, start, baseline, area_.scale);
        paint_label(cr_, target, start + region.advance + gap, baseline, area_.scale);
    }

    void paint_precision_cell(int column, int row) {
        const Box box = cell(column, row);
        const PictureColor line = picture_.grid_line_color;
        const double width = box.right - box.left;
        const double height = box.bottom - box.top;
        fill_rectangle(cr_, box.left, box.top, width, 1);
        fill_rectangle(cr_, box.left, box.bottom - 1, width, 1);
        fill_rectangle(cr_, box.left, box.top + 1, 1, height - 2);
        fill_rectangle(cr_, box.right - 1, box.top + 1, 1, height - 2);
        set_color(cr_, line, 1);
        cairo_fill(cr_);
        const Box inner{box.left + 1, box.top + 1, box.right - 1, box.bottom - 1};
        cairo_rectangle(cr_, inner.left, inner.top, inner.right - inner.left,
                        inner.bottom - inner.top);
        cairo_set_source_rgba(cr_, MINI_BACKGROUND[0], MINI_BACKGROUND[1], MINI_BACKGROUND[2],
                              MINI_BACKGROUND[3]);
        cairo_fill(cr_);
        paint_mini_grid(inner);
    }

    Box mini_cell(const Box& inner, int column, int row) const {
        const double width = inner.right - inner.left;
        const double height = inner.bottom - inner.top;
        return {inner.left + track_edge(column, MINI_COLUMNS, width),
                inner.top + track_edge(row, MINI_ROWS, height),
                inner.left + track_edge(column + 1, MINI_COLUMNS, width),
                inner.top + track_edge(row + 1, MINI_ROWS, height)};
    }

    void paint_mini_grid(const Box& inner) {
        const PictureColor line = picture_.grid_line_color;
        for (const bool right : {true, false}) {
            for (int row = 0; row < MINI_ROWS; ++row) {
                for (int column = 0; column < MINI_COLUMNS; ++column) {
                    const Box box = mini_cell(inner, column, row);
                    if (right) {
                        fill_rectangle(cr_, box.right - 1, box.top, 1, box.bottom - box.top - 1);
                    } else {
                        fill_rectangle(cr_, box.left, box.bottom - 1, box.right - box.left, 1);
                    }
                }
            }
            set_color(cr_, line, right ? MINI_RIGHT_ALPHA : MINI_BOTTOM_ALPHA);
            cairo_fill(cr_);
        }
        const double size = clamp_length(6, 0.55 * vw(), 11);
        const LineMetrics metrics = labels_.line_metrics(size);
        for (int row = 0; row < MINI_ROWS; ++row) {
            for (int column = 0; column < MINI_COLUMNS; ++column) {
                Box box = mini_cell(inner, column, row);
                box.right -= 1;
                box.bottom -= 1;
                const LabelImage& label = labels_.image(
                    LabelStyle::mini_cell, picture_.row_labels[row * MINI_COLUMNS + column], size,
                    picture_.text_color, area_.scale, target_);
                const double start = box.left + (box.right - box.left - label.advance) / 2;
                paint_label(cr_, label, start, centred_baseline(box, size, metrics), area_.scale);
            }
        }
    }

    cairo_t* cr_;
    cairo_surface_t* target_;
    const OverlayPicture& picture_;
    PictureArea area_;
    CairoLabelImages& labels_;
};

} // namespace

int track_edge(int index, int count, double extent) {
    return static_cast<int>(std::floor(index * extent / count + 0.5));
}

void paint_overlay_picture(cairo_t* cr, const OverlayPicture& picture, PictureArea area,
                           CairoLabelImages& labels) {
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    GridPainter(cr, picture, area, labels).paint();
    cairo_restore(cr);
}

} // namespace zentrivo::linux_desktop
