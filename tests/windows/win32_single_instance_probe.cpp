// A minimal program built on the Win32 application host, for the cross-process single-instance
// test: the first copy runs until a second copy hands over to it, then ends with status 42; the
// second copy ends with status 0 at once.
//
// "--unresponsive IDENTIFIER" instead owns the single-instance window of IDENTIFIER and never
// reads its messages, as a hung copy (or one too old to know the quit request) would: the
// installer's tests show that the uninstaller still ends it.

#include <cstring>
#include <string>

#include "platform/windows/win32_application_host.h"
#include "platform/windows/win32_text_encoding.h"

namespace {

int run_unresponsive(const char* identifier) {
    zentrivo::windows::MessageWindow window;
    SetWindowTextW(window.handle(), zentrivo::windows::to_utf16(identifier).c_str());
    Sleep(INFINITE);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    using namespace zentrivo::windows;
    if (argc == 3 && std::strcmp(argv[1], "--unresponsive") == 0) {
        return run_unresponsive(argv[2]);
    }
    MessageWindow main_window;
    zentrivo::MainThreadMailbox mailbox;
    Win32WindowShell shell(main_window, mailbox);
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
