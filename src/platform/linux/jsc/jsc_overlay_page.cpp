/*
 * Runs the overlay's script in a JscHostContext and carries messages between it and the program.
 * `start` builds a context, installs the command and picture channels, evaluates the bridge and
 * then the script, and keeps the object its start function returns in `inputs_`, which is what
 * `running` tests. Exceptions come from the host and reported errors from on_reported_fault; both
 * end in `fault`, which logs them and may schedule on_recover to run `start` again from the main
 * loop. The callbacks hold a raw `this`, so the page must outlive its host.
 */
#include "platform/linux/jsc/jsc_overlay_page.h"

#include <cstdint>
#include <cstdio>
#include <span>

#include "core/page_contract.h"
#include "platform/common/bridge_script.h"
#include "platform/linux/page_bridge.h"

namespace zentrivo {
extern const std::span<const std::uint8_t> JSC_BRIDGE_TRANSPORT;
} // namespace zentrivo

namespace zentrivo::linux_desktop {
namespace {

// Each row of the command table adds one `|| name == "cancel_overlay"` after the leading `false`,
// so the assertion holds as soon as one row matches and the build stops if the command is renamed
// or dropped.
#define ZENTRIVO_IS_CANCEL_OVERLAY(name, answer, pages, arguments)                                 \
    || std::string_view(#name) == CANCEL_OVERLAY_COMMAND
static_assert(false ZENTRIVO_PAGE_COMMANDS(ZENTRIVO_IS_CANCEL_OVERLAY),
              "the command table has no cancel_overlay");
#undef ZENTRIVO_IS_CANCEL_OVERLAY

// platform/linux/jsc/jsc_bridge_transport.js, compiled in by the build.
std::string_view jsc_transport() {
    // The length comes from the span, so the embedded bytes need no terminating null.
    return {reinterpret_cast<const char*>(JSC_BRIDGE_TRANSPORT.data()),
            JSC_BRIDGE_TRANSPORT.size()};
}

// Where the scripts say they come from, in the messages and stacks of their faults.
constexpr const char* BRIDGE_URI = "zentrivo://app/bridge.js";
constexpr const char* OVERLAY_SCRIPT_URI = "zentrivo://app/overlay-script.js";
constexpr const char* EVENT_URI = "zentrivo://app/event.js";

// A message that is no command call gets a refusal, since the transport waits for a reply.
std::string refused_message_reply() {
    return serialise_page_message(nlohmann::ordered_json{
        {"kind", BridgeTransportNames::REPLY_KIND},
        {"ok", false},
        {"error", "A command message needs a command name and an argument object"}});
}

// An error's message and stack, or the text of whatever else was thrown.
std::pair<std::string, std::string> error_parts(JSCValue* error) {
    const auto text = [](JSCValue* value) {
        GCharPtr printed(value != nullptr ? jsc_value_to_string(value) : nullptr);
        return std::string(printed ? printed.get() : "");
    };
    // An object with a `message` gives both parts; a thrown string "x" gives {"x", ""}, and a null
    // pointer gives two empty texts.
    if (error != nullptr && jsc_value_is_object(error) &&
        jsc_value_object_has_property(error, "message")) {
        GObjectPtr<JSCValue> message(jsc_value_object_get_property(error, "message"));
        GObjectPtr<JSCValue> stack(jsc_value_object_get_property(error, "stack"));
        // A missing stack would otherwise be printed as the word "undefined".
        return {text(message.get()),
                jsc_value_is_undefined(stack.get()) ? std::string() : text(stack.get())};
    }
    return {text(error), ""};
}

} // namespace

JscOverlayPage::JscOverlayPage(GtkWidget* frame_widget, std::string script, std::string label,
                               JscOverlayServices services)
    : frame_widget_(frame_widget), script_(std::move(script)), label_(std::move(label)),
      services_(std::move(services)) {
    // The script can send commands and pictures while `start` runs, so `services_` and `label_`
    // have to be set before this.
    start();
}

JscOverlayPage::~JscOverlayPage() {
    // The pending restart goes first because it points at this page. `inputs_` is a value of the
    // host's context and goes before it, and the host goes while the members its callbacks use
    // still exist.
    recovery_.reset();
    inputs_.reset();
    host_.reset();
}

void JscOverlayPage::start() {
    // While this is set, `fault` only logs. Every way out of `start` must clear it, or later
    // faults would never lead to a restart.
    starting_ = true;
    inputs_.reset();
    // Replacing `host_` destroys the old context, so `start` must not run inside a call from the
    // old script; on_recover reaches it from the main loop instead.
    host_ = std::make_unique<JscHostContext>(
        frame_widget_,
        [this](const std::string& message, const std::string& stack) { fault(message, stack); });
    JSCContext* context = host_->context();
    GObjectPtr<JSCValue> commands(jsc_value_new_object(context, nullptr, nullptr));
    // This function returns a string, so the script has the reply to a command as soon as
    // postMessage returns.
    GObjectPtr<JSCValue> post_command(
        jsc_value_new_function(context, "postMessage", G_CALLBACK(&JscOverlayPage::on_command),
                               this, nullptr, G_TYPE_STRING, 1, G_TYPE_STRING));
    jsc_value_object_set_property(commands.get(), "postMessage", post_command.get());
    host_->set_global(BridgeTransportNames::COMMAND_CHANNEL, commands.get());
    GObjectPtr<JSCValue> pictures(jsc_value_new_object(context, nullptr, nullptr));
    GObjectPtr<JSCValue> post_picture(
        jsc_value_new_function(context, "postMessage", G_CALLBACK(&JscOverlayPage::on_picture),
                               this, nullptr, G_TYPE_NONE, 1, G_TYPE_STRING));
    jsc_value_object_set_property(pictures.get(), "postMessage", post_picture.get());
    host_->set_global(BridgeTransportNames::PICTURE_CHANNEL, pictures.get());

    const std::string bridge = zentrivo::bridge_script(jsc_transport(), label_, "");
    // The bridge has to be in place before the script that runs over it, and a failed bridge skips
    // the script. `evaluate` has already reported the exception; `inputs_` stays null, so
    // `running` is false.
    if (host_->evaluate(bridge, BRIDGE_URI) == nullptr ||
        host_->evaluate(script_, OVERLAY_SCRIPT_URI) == nullptr) {
        starting_ = false;
        return;
    }
    GObjectPtr<JSCValue> overlay(jsc_context_get_value(context, OVERLAY_SCRIPT_GLOBAL));
    GObjectPtr<JSCValue> report(
        jsc_value_new_function(context, "fault", G_CALLBACK(&JscOverlayPage::on_reported_fault),
                               this, nullptr, G_TYPE_NONE, 1, JSC_TYPE_VALUE));
    GObjectPtr<JSCValue> inputs;
    if (jsc_value_is_object(overlay.get()) &&
        jsc_value_object_has_property(overlay.get(), OVERLAY_SCRIPT_START)) {
        inputs.reset(jsc_value_object_invoke_method(overlay.get(), OVERLAY_SCRIPT_START,
                                                    JSC_TYPE_VALUE, report.get(), G_TYPE_NONE));
    }
    // The start function was invoked directly rather than through `evaluate`, so its exception has
    // to be collected here.
    if (!host_->check()) {
        starting_ = false;
        return;
    }
    // Reached when the global or its start function is missing, and also when the function
    // returned something other than an object.
    if (inputs == nullptr || !jsc_value_is_object(inputs.get())) {
        starting_ = false;
        fault(std::string("The overlay's script defines no ") + OVERLAY_SCRIPT_GLOBAL + "." +
                  OVERLAY_SCRIPT_START,
              "");
        return;
    }
    inputs_ = std::move(inputs);
    starting_ = false;
    started_once_ = true;
    // A fresh context knows nothing of earlier events, so the last key labels are sent again. This
    // needs `inputs_` set, as deliver_event drops events while the script is not running.
    if (key_labels_) {
        if (const Result<std::string> labels =
                event_dispatch_script(EVENT_KEY_LABELS, *key_labels_);
            labels) {
            deliver_event(*labels);
        }
    }
    // A set_visible call made while `start` was still running only recorded the flag; the script
    // is told now.
    if (visible_) {
        set_visible(true);
    }
}

void JscOverlayPage::fault(const std::string& message, const std::string& stack) {
    std::fprintf(stderr, "Zentrivo: the overlay's script failed: %s%s%s\n", message.c_str(),
                 stack.empty() ? "" : "\n", stack.c_str());
    // Several faults within one call lead to a single restart, since `recovery_` holds an id until
    // on_recover runs.
    if (starting_ || !started_once_ || recovery_.id() != 0) {
        return;
    }
    // An idle source waits until the faulty call has returned. High priority puts it ahead of the
    // script's own timers, which run at default priority.
    recovery_ =
        SourceId(g_idle_add_full(G_PRIORITY_HIGH, &JscOverlayPage::on_recover, this, nullptr));
}

gboolean JscOverlayPage::on_recover(gpointer self) {
    auto* page = static_cast<JscOverlayPage*>(self);
    // GLib drops the source when this returns; forgetting it also lets the next fault schedule a
    // restart.
    page->recovery_.forget();
    // Cleared before `start`, so the new script begins hidden, in step with the overlay that is
    // closed below.
    page->visible_ = false;
    page->start();
    if (page->services_.close_overlay) {
        page->services_.close_overlay();
    }
    return G_SOURCE_REMOVE;
}

void JscOverlayPage::deliver_event(std::string_view dispatch_script) {
    if (running()) {
        (void)host_->evaluate(dispatch_script, EVENT_URI);
    }
}

void JscOverlayPage::expect_event(std::string_view event, std::string_view payload_json) {
    if (event == EVENT_KEY_LABELS) {
        key_labels_ = std::string(payload_json);
    }
}

void JscOverlayPage::set_visible(bool visible) {
    // Recorded even when the script is not running, so that `start` can pass it on.
    visible_ = visible;
    if (!running()) {
        return;
    }
    GObjectPtr<JSCValue> result(
        jsc_value_object_invoke_method(inputs_.get(), OVERLAY_SCRIPT_SET_VISIBLE, G_TYPE_BOOLEAN,
                                       visible ? TRUE : FALSE, G_TYPE_NONE));
    host_->check();
}

void JscOverlayPage::run_script(std::string_view script) {
    // Needs only a context, unlike deliver_event, so it also works after the overlay's script
    // failed to start.
    if (host_) {
        (void)host_->evaluate(script, EVENT_URI);
    }
}

char* JscOverlayPage::on_command(const char* message, gpointer self) {
    auto* page = static_cast<JscOverlayPage*>(self);
    // A null message is handled as empty text. When no answer comes back, the refusal is sent in
    // its place, so the script still gets a reply it can parse.
    const std::optional<nlohmann::ordered_json> answer = answer_page_message(
        message != nullptr ? message : "", page->label_, page->services_.commands);
    const std::string reply = answer ? serialise_page_message(*answer) : refused_message_reply();
    // JavaScriptCore takes the returned text over.
    return g_strdup(reply.c_str());
}

void JscOverlayPage::on_picture(const char* picture, gpointer self) {
    auto* page = static_cast<JscOverlayPage*>(self);
    if (page->services_.show_picture && picture != nullptr) {
        page->services_.show_picture(picture);
    }
}

void JscOverlayPage::on_reported_fault(JSCValue* error, gpointer self) {
    const auto [message, stack] = error_parts(error);
    static_cast<JscOverlayPage*>(self)->fault(message, stack);
}

} // namespace zentrivo::linux_desktop
