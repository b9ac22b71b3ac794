#pragma once
// The one declaration of every settings field. The record, its defaults, the file reader and
// writer, the JSON form of events and commands and the order of the save checks are all generated
// from this list, so a field cannot be added to one of them and forgotten in another.
//
// Columns: C++ type, name (also the JSON member name), default, check rank, check, check message.
// Fields appear in the order of the file. The check rank is the position of the field's check
// among all checks made when a record is saved (0: the field has no check); two fields of the same
// rank are checked in the order of this list. The check column names a value rule of
// config/config_validation.cpp and is ignored everywhere else.

#include <cstdint>
#include <string>

#include "core/page_contract.h"

#define ZENTRIVO_CONFIG_FIELDS(FIELD)                                                              \
    FIELD(bool, enabled, true, 0, no_rule(), "")                                                   \
    FIELD(std::string, activation_shortcut, std::string(LEFT_SHIFT_SHORTCUT), 1, not_blank(),      \
          "Activation shortcut cannot be empty")                                                   \
    FIELD(double, grid_opacity, 0.55, 2, between(0.1, 1.0),                                        \
          "Grid opacity must be between 0.1 and 1.0")                                              \
    FIELD(std::string, grid_line_color, "#ffffff", 8, hex_color(),                                 \
          "Colors must use #RRGGBB format")                                                        \
    FIELD(std::string, text_color, "#ffffff", 8, hex_color(), "Colors must use #RRGGBB format")    \
    FIELD(std::uint32_t, text_size, 14, 3, between(8, 28), "Text size must be between 8 and 28")   \
    FIELD(std::uint32_t, target_preview_ms, 0, 4, between(0, 500),                                 \
          "Target preview must be between 0 and 500 ms")                                           \
    FIELD(double, base_speed, 7.0, 5, between(1, 30), "Base speed must be between 1 and 30")       \
    FIELD(double, acceleration, 0.18, 6, between(0.05, 1.0),                                       \
          "Acceleration must be between 0.05 and 1.0")                                             \
    FIELD(std::int32_t, scroll_speed, 120, 7, between(30, 1200),                                   \
          "Scroll speed must be between 30 and 1200")                                              \
    FIELD(bool, continuous_mode, false, 0, no_rule(), "")                                          \
    FIELD(bool, follow_pointer_monitor, true, 0, no_rule(), "")                                    \
    FIELD(bool, launch_at_startup, true, 0, no_rule(), "")
