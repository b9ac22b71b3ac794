#pragma once

#include "platform/application_host.h"
#include "platform/status.h"

namespace zentrivo {

// The answer of a command whose operation answers a status: null, or the operation's error text.
inline CommandReply reply_from(const Status& status) {
    return status ? CommandReply::success() : CommandReply::error(status.error());
}

} // namespace zentrivo
