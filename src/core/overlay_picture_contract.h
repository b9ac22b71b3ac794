#pragma once
// The one declaration of the overlay picture: what the overlay page hands a host that paints the
// grid itself (on Linux, `showPicture`), beside the commands and events of page_contract.h. The
// page's `OverlayPicture` type (ui/scripts/generate-declarations.mjs reads this file as text) and
// the Linux program's reader and record (platform/linux/native_overlay/overlay_picture) are both
// made from it.
//
// Columns: name (the member of the JSON object), kind, bound. Members are read in this order, so
// a member's bound is read before it. Kinds:
//   keys      a JSON string of exactly `bound` characters, the keys in the page's alphabet order;
//             `bound` is a constant of overlay/grid_geometry.h
//   labels    optional: a JSON string of one character for each key of the member `bound`, what
//             the user's keyboard layout prints on them (the keys' own names when absent)
//   level     a JSON integer from 1 to `bound`
//   chosen    one key of the member `bound`, or null for none
//   flag      true or false; absent is false
//   setting   the settings field of the same name (config/config_fields.h), as the settings
//             record holds it; the field's check bounds what is drawn (bound: -)

#define ZENTRIVO_OVERLAY_PICTURE_MEMBERS(MEMBER)                                                   \
    MEMBER(columns, keys, GRID_COLUMNS)                                                            \
    MEMBER(rows, keys, GRID_ROWS)                                                                  \
    MEMBER(column_labels, labels, columns)                                                         \
    MEMBER(row_labels, labels, rows)                                                               \
    MEMBER(level, level, 3)                                                                        \
    MEMBER(region, chosen, columns)                                                                \
    MEMBER(target, chosen, rows)                                                                   \
    MEMBER(free_cursor, flag, -)                                                                   \
    MEMBER(grid_opacity, setting, -)                                                               \
    MEMBER(grid_line_color, setting, -)                                                            \
    MEMBER(text_color, setting, -)                                                                 \
    MEMBER(text_size, setting, -)
