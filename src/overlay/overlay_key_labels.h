#pragma once

#include <nlohmann/json.hpp>

#include "platform/keyboard_layout.h"
#include "platform/status.h"
#include "platform/window_shell.h"

namespace zentrivo {

// The labels a US layout prints: the keys' own names, which is what the pages draw until they
// are told otherwise.
KeyLabels place_name_labels();

// The `key-labels` payload: each key's name with its label, in the order of the target alphabet.
nlohmann::ordered_json key_labels_json(const KeyLabels& labels);

// What the opening overlay asks of the keyboard layout: the layout itself, and the labels the
// pages were last told (main thread only, like every opening).
struct KeyLabelServices {
    KeyboardLayout& layout;
    KeyLabels& labels_sent;
};

// Tells the pages the current layout's labels if they differ from the ones sent last. A failed
// emission leaves `labels_sent` as it was, so the next opening tries again.
Status announce_key_labels(WindowShell& shell, const KeyLabelServices& labels);

} // namespace zentrivo
