/*
 * Builds the table on the first call and returns a reference to that same const map each time, so
 * callers may hold on to it; a key works only if the pages ask for that exact name.
 */
#include "platform/linux/linux_page_wording.h"

namespace zentrivo::linux_desktop {

const std::map<std::string, std::string>& linux_page_wording() {
    static const std::map<std::string, std::string> wording{
        {"launch_at_sign_in", "Launch at sign-in"},
        {"display_coverage", "covers the complete display, including its panels."},
        {"hook_privacy", "The event-driven keyboard hook never stores or logs typed keys."},
        {"product_description", "A Linux keyboard mouse controller: three keys put the pointer "
                                "anywhere on the screen and click there."},
    };
    return wording;
}

} // namespace zentrivo::linux_desktop
