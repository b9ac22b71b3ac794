#pragma once

#include <windows.h>

#include "platform/keyboard_layout.h"

namespace zentrivo::windows {

// What layout `layout` prints at each of the thirty places, unshifted and as a keycap shows it
// (letters in capitals). A dead key shows its accent; a place the layout leaves empty, or where
// it types a control character, keeps the US character. The system's dead-key state is left as
// it is, so a pending accent of the application the user types in is not lost.
KeyLabels key_labels_of_layout(HKL layout);

// The layout of the window the user works in: Windows keeps one per thread, and the user may
// switch it for that window alone. Asked afresh at each opening, and worked out again only when
// it differs from the last one.
class Win32KeyboardLayout final : public KeyboardLayout {
public:
    KeyLabels key_labels() override;

private:
    HKL last_layout_ = nullptr;
    KeyLabels last_labels_;
};

} // namespace zentrivo::windows
