#pragma once

namespace zentrivo::linux_desktop {

// Keeps GDK from opening OpenGL, for this process and the WebKit processes it starts (they take
// over its environment). GDK on X11 opens OpenGL at start only to choose its visuals; without a
// GPU that loads Mesa's software renderer and LLVM, about 20 MB in each of the two processes.
// Nothing here draws with OpenGL: the overlay paints with cairo and WebKit draws in software.
// Called before GTK is initialised; a user's own GDK_DEBUG flags are kept.
void keep_gdk_off_opengl();

} // namespace zentrivo::linux_desktop
