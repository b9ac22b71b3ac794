/*
 * Builds the diagnostic lines for a hook that was installed again and for an attempt that was
 * refused, each as one complete string ending in a newline, which the caller has to write out.
 */
#include "platform/win32_model/hook_renewal.h"

#include "platform/win32_model/win32_hook_texts.h"

namespace zentrivo {
namespace {

const char* cause_of(HookRenewalReason reason) {
    switch (reason) {
    case HookRenewalReason::silent:
        return "Windows had stopped calling it";
    case HookRenewalReason::resumed:
        return "the system resumed from sleep";
    case HookRenewalReason::unlocked:
        return "the session was unlocked";
    }
    // Reached only by a value that is none of the enumerators; an empty text can still be made
    // into a std::string, which a null pointer cannot.
    return "";
}

} // namespace

std::string hook_renewal_line(HookRenewalReason reason, Milliseconds silent_for, unsigned count) {
    return "Zentrivo: keyboard hook installed again (" + std::string(cause_of(reason)) +
           "); it last answered " + std::to_string(silent_for.count()) +
           " ms before; re-installations: " + std::to_string(count) + "\n";
}

std::string hook_renewal_failed_line(HookRenewalReason reason, Milliseconds silent_for,
                                     unsigned count) {
    return "Zentrivo: " + std::string(WIN32_HOOK_INSTALL_FAILED) + " again (" + cause_of(reason) +
           "); it last answered " + std::to_string(silent_for.count()) +
           " ms before; re-installations: " + std::to_string(count) + "\n";
}

} // namespace zentrivo
