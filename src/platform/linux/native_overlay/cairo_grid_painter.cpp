/*
 * Draws one state of the overlay with cairo, lines first and labels over them.
 * paint_overlay_picture wraps a short-lived GridPainter, which picks the drawing by level: the
 * whole grid, or at level 3 one framed cell with a mini grid inside. Rectangles are gathered on
 * the context's current path, then a colour is set and the path filled, so a group of lines is
 * blended in one go. Label images come from the caller's CairoLabelImages cache and are placed by
 * pen position and baseline. Lengths are in logical pixels, and area_.scale turns them into device
 * pixels where edges must be snapped.
 */
#include "platform/linux/native_overlay/cairo_grid_painter.h"

#include <algorithm>
#include <cmath>

#include "core/overlay_look.h"
#include "overlay/grid_geometry.h"

namespace zentrivo::linux_desktop {
namespace {

using namespace overlay_look;

// The mini grid: the precision cell's sub-cells, read like the keys themselves.
constexpr int MINI_COLUMNS = static_cast<int>(SUB_COLUMNS);
constexpr int MINI_ROWS = static_cast<int>(SUB_ROWS);

// Holds edges rather than sizes, in logical pixels, so neighbouring cells can share the very same
// edge value.
struct Box {
    double left;
    double top;
    double right;
    double bottom;
};

// Snaps a length to the device pixel grid, so every label image is copied pixel for pixel.
double snapped(double value, int scale) {
    // At scale 2, 10.3 becomes round(20.6) / 2 = 10.5, which is device pixel 21.
    return std::round(value * scale) / scale;
}

// The components go to cairo unchanged, so they must already lie between 0 and 1, unlike the 0 to
// 255 channels of the overload below.
void set_color(cairo_t* cr, PictureColor color, double alpha) {
    cairo_set_source_rgba(cr, color.red, color.green, color.blue, alpha);
}

void set_color(cairo_t* cr, Rgba color) {
    cairo_set_source_rgba(cr, color.red / 255.0, color.green / 255.0, color.blue / 255.0,
                          color.alpha / 255.0);
}

// Only adds to the current path; the caller fills it. Cairo accepts negative sizes and would
// extend the rectangle the other way, so a cell too small for its lines adds nothing here.
void fill_rectangle(cairo_t* cr, double x, double y, double width, double height) {
    if (width > 0 && height > 0) {
        cairo_rectangle(cr, x, y, width, height);
    }
}

// The pen position and baseline are snapped before the image's origin is taken off, so the text's
// starting point, not the padded image's corner, decides the rounding.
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
    // For a box from 0 to 36, size 14, ascent 13 and descent 3, the line starts at 11 and the
    // baseline is 11 + (14 - 16) / 2 + 13 = 23. Text taller than its line simply sticks out evenly
    // on both sides.
    const double line_top = box.top + (box.bottom - box.top - size) / 2;
    return line_top + (size - (metrics.ascent + metrics.descent)) / 2 + metrics.ascent;
}

// Lives for one paint call: it keeps references to the picture and the label cache and a borrowed
// pointer to the context's surface, so all of them must outlive it.
class GridPainter {
public:
    GridPainter(cairo_t* cr, const OverlayPicture& picture, PictureArea area,
                CairoLabelImages& labels)
        : cr_(cr), target_(cairo_get_target(cr)), picture_(picture), area_(area), labels_(labels) {}

    void paint() {
        if (picture_.free_cursor) {
            return;
        }
        // The region is a column index and the target a row index. Both are dereferenced
        // unchecked, so a picture at level 3 must carry both, and one at level 2 must carry its
        // region.
        if (picture_.level == 3) {
            paint_precision_cell(*picture_.region, *picture_.target);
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
    // A cell's right edge is computed exactly like the next cell's left edge, so rounding can make
    // cells differ by a pixel but never leaves a gap or an overlap between them.
    Box cell(int column, int row) const {
        return {static_cast<double>(track_edge(column, PICTURE_COLUMNS, area_.width)),
                static_cast<double>(track_edge(row, PICTURE_ROWS, area_.height)),
                static_cast<double>(track_edge(column + 1, PICTURE_COLUMNS, area_.width)),
                static_cast<double>(track_edge(row + 1, PICTURE_ROWS, area_.height))};
    }
    // Outside level 2 a column is neither selected nor muted, so the whole grid is then drawn at
    // full strength.
    bool selected(int column) const { return picture_.level == 2 && picture_.region == column; }
    bool muted(int column) const { return picture_.level == 2 && picture_.region != column; }

    // Borders of one strength are filled as one path, so no pixel is blended twice.
    void paint_borders() {
        const double strong = picture_.grid_opacity;
        const double soft = picture_.grid_opacity * SOFT_LINE_STRENGTH;
        const PictureColor line = picture_.grid_line_color;
        for (const bool is_muted : {false, true}) {
            const double factor = is_muted ? MUTED_STRENGTH : 1;
            for (const bool right : {true, false}) {
                for (int row = 0; row < PICTURE_ROWS; ++row) {
                    for (int column = 0; column < PICTURE_COLUMNS; ++column) {
                        // The selected column is left to paint_selected_column_borders. At level 1
                        // the muted passes find no cells, and at level 2 the unmuted ones find
                        // none; filling an empty path draws nothing.
                        if (selected(column) || muted(column) != is_muted) {
                            continue;
                        }
                        const Box box = cell(column, row);
                        if (right) {
                            // The vertical line stops short of the bottom line, which owns the
                            // corner; otherwise two translucent fills would overlap there and show
                            // a darker or brighter dot.
                            fill_rectangle(cr_, box.right - LINE_WIDTH, box.top, LINE_WIDTH,
                                           box.bottom - box.top - LINE_WIDTH);
                        } else {
                            fill_rectangle(cr_, box.left, box.bottom - LINE_WIDTH,
                                           box.right - box.left, LINE_WIDTH);
                        }
                    }
                }
                set_color(cr_, line, (right ? strong : soft) * factor);
                // Filling also clears the path, so the next group starts empty and does not
                // repaint these lines in its own colour.
                cairo_fill(cr_);
            }
        }
        if (picture_.level == 2) {
            paint_selected_column_borders(*picture_.region, line, soft);
        }
    }

    // The side lines are drawn at full opacity whatever the grid opacity, and the bottom lines are
    // inset at both ends to stay clear of them. The left side line lies inside this column, next
    // to the right border of the column before it, not on top of it.
    void paint_selected_column_borders(int column, PictureColor line, double soft) {
        for (int row = 0; row < PICTURE_ROWS; ++row) {
            const Box box = cell(column, row);
            fill_rectangle(cr_, box.left + LINE_WIDTH, box.bottom - LINE_WIDTH,
                           box.right - box.left - 2 * LINE_WIDTH, LINE_WIDTH);
        }
        set_color(cr_, line, soft);
        cairo_fill(cr_);
        const Box top = cell(column, 0);
        const Box bottom = cell(column, PICTURE_ROWS - 1);
        // One rectangle from the top of the first row to the bottom of the last, so the side line
        // is unbroken across the rows.
        fill_rectangle(cr_, top.left, top.top, LINE_WIDTH, bottom.bottom - top.top);
        fill_rectangle(cr_, top.right - LINE_WIDTH, top.top, LINE_WIDTH, bottom.bottom - top.top);
        set_color(cr_, line, 1);
        cairo_fill(cr_);
    }

    void paint_cell_labels(int column, int row) {
        Box box = cell(column, row);
        // The labels are centred in the box inside the cell's borders.
        box.right -= LINE_WIDTH;
        box.bottom -= LINE_WIDTH;
        // Only the selected column has a left line too, so its labels centre between two lines.
        if (selected(column)) {
            box.left += LINE_WIDTH;
        }
        const double size = picture_.text_size;
        const double gap =
            (picture_.level == 1 ? FIRST_LEVEL_LABEL_GAP : LABEL_GAP).at(area_.width);
        const LabelStyle style = muted(column) ? LabelStyle::muted_cell : LabelStyle::cell;
        // This reference is still used after the next image() call, which may add to the cache, so
        // the cache must be a container whose elements stay in place on insertion.
        const LabelImage& region = labels_.image(style, picture_.column_labels[column], size,
                                                 picture_.text_color, area_.scale, target_);
        const LabelImage& target = labels_.image(style, picture_.row_labels[row], size,
                                                 picture_.text_color, area_.scale, target_);
        // The two labels and their gap are centred as one piece. In a box from 0 to 136 with
        // advances 10 and 12 and a gap of 4, the total is 26, the first label starts at 55 and the
        // second at 55 + 10 + 4 = 69.
        const double total = region.advance + gap + target.advance;
        const double start = box.left + (box.right - box.left - total) / 2;
        const double baseline = centred_baseline(box, size, labels_.line_metrics(size));
        paint_label(cr_, region, start, baseline, area_.scale);
        paint_label(cr_, target, start + region.advance + gap, baseline, area_.scale);
    }

    // The top and bottom lines take the corners and the sides are shortened by a line at each end,
    // so the four pieces do not overlap.
    void paint_precision_cell(int column, int row) {
        const Box box = cell(column, row);
        const PictureColor line = picture_.grid_line_color;
        const double width = box.right - box.left;
        const double height = box.bottom - box.top;
        fill_rectangle(cr_, box.left, box.top, width, LINE_WIDTH);
        fill_rectangle(cr_, box.left, box.bottom - LINE_WIDTH, width, LINE_WIDTH);
        fill_rectangle(cr_, box.left, box.top + LINE_WIDTH, LINE_WIDTH, height - 2 * LINE_WIDTH);
        fill_rectangle(cr_, box.right - LINE_WIDTH, box.top + LINE_WIDTH, LINE_WIDTH,
                       height - 2 * LINE_WIDTH);
        set_color(cr_, line, 1);
        cairo_fill(cr_);
        const Box inner{box.left + LINE_WIDTH, box.top + LINE_WIDTH, box.right - LINE_WIDTH,
                        box.bottom - LINE_WIDTH};
        // The background covers only the inside of the frame, on a fresh path since the frame's
        // fill cleared the last one. It must come before the mini grid, whose lines and labels lie
        // on it.
        cairo_rectangle(cr_, inner.left, inner.top, inner.right - inner.left,
                        inner.bottom - inner.top);
        // The mini grid's backdrop blur has nothing to blur: behind the precision cell the
        // overlay is empty.
        set_color(cr_, MINI_BACKGROUND);
        cairo_fill(cr_);
        paint_mini_grid(inner);
    }

    // The mini grid as the page lays it out. Its ten columns share the precision cell's inner
    // width; its three rows share the inner height but are never lower than a label's line and
    // the row's bottom line, since the page's `1fr` rows grow to their content: on a small
    // output (scale 2) they run past the cell's bottom edge, as in the browser. A browser lays
    // the tracks out in device pixels and snaps each edge to one, so the lines are placed
    // there; the labels are centred in the unsnapped tracks.
    struct MiniTracks {
        // Start and track length are in device pixels and not yet rounded; the two edge functions
        // divide by the scale to return to logical pixels.
        double start;
        double track;
    };
    MiniTracks mini_columns(const Box& inner) const {
        const double scale = area_.scale;
        return {inner.left * scale, (inner.right - inner.left) * scale / MINI_COLUMNS};
    }
    MiniTracks mini_rows(const Box& inner) const {
        const double scale = area_.scale;
        const double shared = (inner.bottom - inner.top) * scale / MINI_ROWS;
        const double least = (MINI_LABEL_SIZE.at(area_.width) + LINE_WIDTH) * scale;
        return {inner.top * scale, std::max(shared, least)};
    }
    // The rounding happens once on the summed position, not on the track length, so errors do not
    // add up: with start 0 and a track of 27.3, edge 3 is round(81.9) = 82 rather than 81.
    double snapped_edge(MiniTracks tracks, int index) const {
        return std::round(tracks.start + index * tracks.track) / area_.scale;
    }
    double exact_edge(MiniTracks tracks, int index) const {
        return (tracks.start + index * tracks.track) / area_.scale;
    }
    // Lines ask for snapped edges and labels for exact ones; mixing them up would blur the lines
    // or shift the labels off their centres.
    Box mini_cell(const Box& inner, int column, int row, bool snapped) const {
        const MiniTracks columns = mini_columns(inner);
        const MiniTracks rows = mini_rows(inner);
        if (snapped) {
            return {snapped_edge(columns, column), snapped_edge(rows, row),
                    snapped_edge(columns, column + 1), snapped_edge(rows, row + 1)};
        }
        return {exact_edge(columns, column), exact_edge(rows, row), exact_edge(columns, column + 1),
                exact_edge(rows, row + 1)};
    }

    void paint_mini_grid(const Box& inner) {
        const PictureColor line = picture_.grid_line_color;
        // As in the large grid, each direction is one path with one strength. The last column and
        // row draw their lines as well, just inside the frame unless the rows have grown past it.
        for (const bool right : {true, false}) {
            for (int row = 0; row < MINI_ROWS; ++row) {
                for (int column = 0; column < MINI_COLUMNS; ++column) {
                    const Box box = mini_cell(inner, column, row, true);
                    if (right) {
                        fill_rectangle(cr_, box.right - LINE_WIDTH, box.top, LINE_WIDTH,
                                       box.bottom - box.top - LINE_WIDTH);
                    } else {
                        fill_rectangle(cr_, box.left, box.bottom - LINE_WIDTH, box.right - box.left,
                                       LINE_WIDTH);
                    }
                }
            }
            set_color(cr_, line, right ? MINI_RIGHT_LINE_STRENGTH : MINI_BOTTOM_LINE_STRENGTH);
            cairo_fill(cr_);
        }
        // The size is the same for the whole mini grid, so the metrics are fetched once, outside
        // the loops.
        const double size = MINI_LABEL_SIZE.at(area_.width);
        const LineMetrics metrics = labels_.line_metrics(size);
        for (int row = 0; row < MINI_ROWS; ++row) {
            for (int column = 0; column < MINI_COLUMNS; ++column) {
                Box box = mini_cell(inner, column, row, false);
                box.right -= LINE_WIDTH;
                box.bottom -= LINE_WIDTH;
                // Sub-cells reuse the row labels in reading order: row 2, column 4 takes label 2 *
                // 10 + 4 = 24. The three rows of ten therefore need at least 30 row labels.
                const LabelImage& label = labels_.image(
                    LabelStyle::mini_cell, picture_.row_labels[row * MINI_COLUMNS + column], size,
                    picture_.text_color, area_.scale, target_);
                const double start = box.left + (box.right - box.left - label.advance) / 2;
                paint_label(cr_, label, start, centred_baseline(box, size, metrics), area_.scale);
            }
        }
    }

    cairo_t* cr_;
    // Borrowed from the context without a reference of its own; handed to the label cache so that
    // new images are made to match it.
    cairo_surface_t* target_;
    const OverlayPicture& picture_;
    PictureArea area_;
    CairoLabelImages& labels_;
};

} // namespace

// Rounds halves up. For 10 tracks over 1366 pixels, edge 1 is floor(136.6 + 0.5) = 137 and edge 2
// is floor(273.2 + 0.5) = 273, so the first cell is 137 wide and the second 136. Index 0 gives 0,
// and index equal to count gives a whole extent unchanged.
int track_edge(int index, int count, double extent) {
    return static_cast<int>(std::floor(index * extent / count + 0.5));
}

void paint_overlay_picture(cairo_t* cr, const OverlayPicture& picture, PictureArea area,
                           CairoLabelImages& labels) {
    cairo_save(cr);
    // Translucent lines and labels must blend with what is already painted, whatever operator the
    // caller left set; the restore gives the caller's operator and source back.
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    GridPainter(cr, picture, area, labels).paint();
    cairo_restore(cr);
}

} // namespace zentrivo::linux_desktop
