#pragma once

#include "platform/status.h"

namespace zentrivo {

// Starting the program when the current user signs in. Each platform keeps its own kind of entry
// (a Run value on Windows, an autostart desktop file on Linux) and words its failures itself, so
// the texts name what the user can look at. Both calls are idempotent. Main thread only.
class SignInLauncher {
public:
    virtual ~SignInLauncher() = default;
    // Makes the running program start at sign-in, rewriting the entry so that it names the
    // program's present location.
    virtual Status enable() = 0;
    // Makes sure nothing of the program starts at sign-in; an absent entry is success.
    virtual Status disable() = 0;
};

} // namespace zentrivo
