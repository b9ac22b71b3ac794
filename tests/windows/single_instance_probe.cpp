// A minimal program built on the Win32 application host, for the cross-process single-instance
// test: the first copy runs until a second copy hands over to it, then ends with status 42; the
// second copy ends with status 0 at once.

#include "platform/windows/application_host.h"

int main() {
    using namespace zentrivo::windows;
    MessageWindow main_window;
    Win32WindowShell shell(main_window);
    Win32ShortcutService shortcuts(main_window);
    Win32ApplicationHost host(main_window, shell, shortcuts);
    host.set_failure_reporter([](const std::string&) {});
    if (host.hand_over_to_running_copy("app.zentrivo.desktop.probe")) {
        return 0;
    }
    zentrivo::ShellConfig config;
    config.identifier = "app.zentrivo.desktop.probe";
    zentrivo::HostCallbacks callbacks;
    callbacks.on_second_instance = [&] { shell.request_exit(42); };
    const zentrivo::Result<int> status = host.run(config, callbacks);
    return status.ok() ? status.value() : 1;
}
