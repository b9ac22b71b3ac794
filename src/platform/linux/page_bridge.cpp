#include "platform/linux/page_bridge.h"

#include <nlohmann/json.hpp>

namespace zentrivo::linux_desktop {
namespace {

// Refusals reach the page as the error text itself, whatever form WebKit gives them.
constexpr std::string_view bridge_body = R"JS(
  const channel = window.webkit.messageHandlers.zentrivo;
  const listeners = new Map();
  const textOf = (reason) =>
    reason instanceof Error ? reason.message : typeof reason === "string" ? reason : String(reason);
  const host = Object.freeze({
    label,
    notice,
    invoke(command, args) {
      try {
        return channel
          .postMessage({ command: String(command), args: args === undefined ? {} : args })
          .catch((reason) => Promise.reject(textOf(reason)));
      } catch (error) {
        return Promise.reject(textOf(error));
      }
    },
    listen(event, handler) {
      const name = String(event);
      if (!listeners.has(name)) listeners.set(name, new Set());
      listeners.get(name).add(handler);
      return () => listeners.get(name).delete(handler);
    },
  });
  const dispatch = (event, payload) => {
    const handlers = listeners.get(event);
    if (!handlers) return;
    for (const handler of [...handlers]) {
      try {
        handler({ event, payload });
      } catch (error) {
        console.error(error);
      }
    }
  };
  Object.defineProperty(window, "__ZENTRIVO_HOST__", { value: host });
  Object.defineProperty(window, "__ZENTRIVO_DISPATCH__", { value: dispatch });
})();
)JS";

} // namespace

std::string bridge_script(std::string_view label, std::string_view notice) {
    return "(() => {\n  \"use strict\";\n  const label = " + nlohmann::json(label).dump() +
           ";\n  const notice = " + nlohmann::json(notice).dump() + ";" + std::string(bridge_body);
}

Result<std::string> event_dispatch_script(std::string_view event, std::string_view payload_json) {
    // Parsed keeping the member order: the page gets the payload as the program wrote it.
    const nlohmann::ordered_json payload =
        nlohmann::ordered_json::parse(payload_json, nullptr, false);
    if (payload.is_discarded()) {
        return failure("The payload of the event \"" + std::string(event) + "\" is not JSON");
    }
    return "window.__ZENTRIVO_DISPATCH__ && window.__ZENTRIVO_DISPATCH__(" +
           nlohmann::json(event).dump() + ", " +
           payload.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + ");";
}

} // namespace zentrivo::linux_desktop
