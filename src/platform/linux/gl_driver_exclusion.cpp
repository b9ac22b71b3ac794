#include "platform/linux/gl_driver_exclusion.h"

#include <EGL/egl.h>
#include <cstdlib>

namespace zentrivo::linux_desktop {
namespace {

// GDK's own switch for its GL support (GLX on X11, EGL on Wayland).
constexpr const char* GDK_GL_VARIABLE = "GDK_GL";
// libglvnd reads its EGL vendors from these; either one set by the user is the user's choice.
constexpr const char* EGL_VENDOR_FILES_VARIABLE = "__EGL_VENDOR_LIBRARY_FILENAMES";
constexpr const char* EGL_VENDOR_DIRS_VARIABLE = "__EGL_VENDOR_LIBRARY_DIRS";

} // namespace

GlDriverExclusion::GlDriverExclusion() {
    set_if_unset(GDK_GL_VARIABLE, "disable");
    if (std::getenv(EGL_VENDOR_DIRS_VARIABLE) == nullptr) {
        // An empty list of vendor files: libglvnd loads no EGL driver in this process.
        set_if_unset(EGL_VENDOR_FILES_VARIABLE, "");
    }
}

void GlDriverExclusion::end() {
    if (ended_) {
        return;
    }
    ended_ = true;
    // libglvnd reads the vendor list once, on its first call; make that call while the empty
    // list is in place, so that WebKit's later EGL calls in this process find no driver.
    (void)eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    for (const std::string& name : set_) {
        unsetenv(name.c_str());
    }
}

GlDriverExclusion::~GlDriverExclusion() {
    end();
}

void GlDriverExclusion::set_if_unset(const char* name, const char* value) {
    if (std::getenv(name) == nullptr && setenv(name, value, 0) == 0) {
        set_.emplace_back(name);
    }
}

} // namespace zentrivo::linux_desktop
