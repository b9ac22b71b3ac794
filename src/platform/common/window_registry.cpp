/*
 * Words the two label failures in one place, each ending up with the label it was given.
 */
#include "platform/common/window_registry.h"

namespace zentrivo {

Status window_not_found(std::string_view label) {
    return failure("window not found: " + std::string(label));
}

Status window_already_exists(std::string_view label) {
    return failure("a window labelled " + std::string(label) + " already exists");
}

} // namespace zentrivo
