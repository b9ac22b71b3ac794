/*
 * Builds the key labels and their JSON, and emits them to the pages only when they differ from the
 * last set sent.
 */
#include "overlay/overlay_key_labels.h"

#include "core/page_contract.h"
#include "overlay/grid_geometry.h"

namespace zentrivo {

KeyLabels place_name_labels() {
    KeyLabels labels;
    for (std::size_t index = 0; index < labels.size(); ++index) {
        // The index is not bounds-checked, so KeyLabels must not have more entries than
        // TARGET_KEYS has characters.
        labels[index] = std::string(1, TARGET_KEYS[index]);
    }
    return labels;
}

nlohmann::ordered_json key_labels_json(const KeyLabels& labels) {
    nlohmann::ordered_json payload = nlohmann::ordered_json::object();
    for (std::size_t index = 0; index < labels.size(); ++index) {
        payload[std::string(1, TARGET_KEYS[index])] = labels[index];
    }
    return payload;
}

Status announce_key_labels(WindowShell& shell, const KeyLabelServices& labels) {
    KeyLabels current = labels.layout.key_labels();
    if (current == labels.labels_sent) {
        return success();
    }
    if (Status sent = shell.emit(EVENT_KEY_LABELS, key_labels_json(current).dump()); !sent) {
        return sent;
    }
    // The const struct holds a reference, so this updates the caller's stored labels, which the
    // next call compares against.
    labels.labels_sent = std::move(current);
    return success();
}

} // namespace zentrivo
