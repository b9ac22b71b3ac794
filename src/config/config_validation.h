#pragma once

#include "config/config.h"
#include "platform/status.h"

namespace zentrivo {

// The value rules a record must meet to be saved. Fails with the message of the first broken
// rule, in the order of the check ranks of ZENTRIVO_CONFIG_FIELDS.
Status validate_config(const Config& config);

} // namespace zentrivo
