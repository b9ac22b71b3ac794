#pragma once

#include <functional>
#include <memory>
#include <string>
#include <webkit2/webkit2.h>

namespace zentrivo::linux_desktop {

// Runs scripts in a page and counts those the page has not finished yet.
//
// A page handles an event in the script that delivers it, and a command the handler invokes is
// sent before the script's completion comes back on the same connection. So once no script is
// left in flight, every command the delivered events caused has reached the host.
class WebKitScriptsInFlight {
public:
    // `on_caught_up` runs on the main thread whenever the last script in flight has finished.
    explicit WebKitScriptsInFlight(std::function<void()> on_caught_up);
    WebKitScriptsInFlight(const WebKitScriptsInFlight&) = delete;
    WebKitScriptsInFlight& operator=(const WebKitScriptsInFlight&) = delete;
    ~WebKitScriptsInFlight();

    void evaluate(WebKitWebView* view, const std::string& script);
    int count() const;
    // Stops waiting for the scripts in flight: a page whose web process hangs or died may never
    // answer them, and nothing should wait for them again.
    void give_up();

private:
    struct State;
    struct Pending;
    static void on_finished(GObject* view, GAsyncResult* result, gpointer pending);

    // Shared with the completions still to come, which may outlive this object.
    std::shared_ptr<State> state_;
};

} // namespace zentrivo::linux_desktop
