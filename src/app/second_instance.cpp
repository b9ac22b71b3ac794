#include "app/second_instance.h"

#include "app/settings_window.h"

namespace zentrivo {

void on_second_instance(AppHandle app) {
    // The copy that asked has already ended, so there is no one to tell about a failure.
    (void)open_settings_window(app);
}

} // namespace zentrivo
