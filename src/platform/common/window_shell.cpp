#include "platform/window_shell.h"

namespace zentrivo {

void WindowShell::drain_mailbox(MainThreadMailbox& mailbox) {
    require_main_thread("drain_mailbox");
    class ToShell final : public MainThreadMailbox::Receiver {
    public:
        ToShell(WindowShell& shell, MainThreadMailbox& mailbox)
            : shell_(shell), mailbox_(mailbox) {}
        void deliver_event(std::string_view event, std::string_view payload_json) override {
            shell_.deliver_posted_event(event, payload_json);
        }
        void run_request(HookRequest request) override {
            shell_.run_posted_request(mailbox_, request);
        }

    private:
        WindowShell& shell_;
        MainThreadMailbox& mailbox_;
    };
    ToShell receiver(*this, mailbox);
    if (const std::uint64_t dropped = mailbox.drain(receiver); dropped != 0) {
        report_dropped_events(dropped);
    }
}

void WindowShell::deliver_posted_event(std::string_view event, std::string_view payload_json) {
    (void)emit(event, payload_json);
}

void WindowShell::run_posted_request(MainThreadMailbox& mailbox, HookRequest request) {
    mailbox.run(request);
}

} // namespace zentrivo
