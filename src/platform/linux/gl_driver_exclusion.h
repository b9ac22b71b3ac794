#pragma once

#include <string>
#include <vector>

namespace zentrivo::linux_desktop {

// The program's own process draws with cairo and shared memory only: WebKit runs without
// hardware acceleration and GTK's GL is never used. Yet GDK probes GLX when it opens an X
// display, and WebKit's side in this process opens EGL, and either loads Mesa's driver with
// LLVM (about 20 MB resident). The web process needs its EGL display and keeps Mesa.
//
// `GlDriverExclusion` keeps the drivers out of this process only: it sets, for the time of
// GTK's start, the variables that turn GDK's GL off and give libglvnd an empty list of EGL
// vendors, pins that empty list in libglvnd, and then takes the variables away again, so that
// the WebKit processes started later find the environment as the user left it. A variable the
// user had already set is left alone, and then so is its effect.
class GlDriverExclusion {
public:
    // Before GTK opens its display.
    GlDriverExclusion();
    // After GTK opened its display and before any web view: pins the vendor list, restores the
    // environment.
    void end();
    ~GlDriverExclusion();

    GlDriverExclusion(const GlDriverExclusion&) = delete;
    GlDriverExclusion& operator=(const GlDriverExclusion&) = delete;

private:
    void set_if_unset(const char* name, const char* value);

    std::vector<std::string> set_;
    bool ended_ = false;
};

} // namespace zentrivo::linux_desktop
