#pragma once

#include <array>
#include <string>

namespace zentrivo {

// What the user's keyboard layout prints, unshifted, at each of the thirty places of the grid's
// alphabets (UTF-8, one character each, in the order of platform/common/key_places.h). The keys
// keep their place names; only what the pages draw for them follows the layout.
using KeyLabels = std::array<std::string, 30>;

// The layout the user types with at the moment. Called on the main thread each time the overlay
// opens, so an implementation answers from what it already knows rather than asking the system
// at length.
class KeyboardLayout {
public:
    virtual ~KeyboardLayout() = default;
    virtual KeyLabels key_labels() = 0;
};

} // namespace zentrivo
