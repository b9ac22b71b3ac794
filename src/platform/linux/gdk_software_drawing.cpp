/*
 * Adds `gl-disable` to GDK_DEBUG, after a comma if the variable already holds flags, and changes
 * nothing if its text already contains that flag.
 */
#include "platform/linux/gdk_software_drawing.h"

#include <glib.h>
#include <string>

namespace zentrivo::linux_desktop {

void keep_gdk_off_opengl() {
    constexpr const char* flag = "gl-disable";
    const char* current = g_getenv("GDK_DEBUG");
    std::string flags = current != nullptr ? current : "";
    if (flags.find(flag) != std::string::npos) {
        return;
    }
    flags += flags.empty() ? flag : std::string(",") + flag;
    g_setenv("GDK_DEBUG", flags.c_str(), TRUE);
}

} // namespace zentrivo::linux_desktop
