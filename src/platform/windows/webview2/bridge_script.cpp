#include "platform/windows/webview2/bridge_script.h"

#include <nlohmann/json.hpp>

#include "platform/windows/text_encoding.h"

namespace zentrivo::windows::webview2 {
namespace {

constexpr std::string_view script_body = R"JS(
(() => {
  const webview = window.chrome && window.chrome.webview;
  if (!webview || Object.prototype.hasOwnProperty.call(window, '__ZENTRIVO_HOST__')) {
    return;
  }
  const pending = new Map();
  const listeners = new Map();
  let nextId = 1;
  webview.addEventListener('message', (message) => {
    const data = message.data;
    if (!data || typeof data !== 'object') {
      return;
    }
    if (data.kind === 'reply') {
      const call = pending.get(data.id);
      if (!call) {
        return;
      }
      pending.delete(data.id);
      if (data.ok) {
        call.resolve(data.value);
      } else {
        call.reject(data.error);
      }
    } else if (data.kind === 'event') {
      const handlers = listeners.get(data.event);
      if (!handlers) {
        return;
      }
      for (const handler of [...handlers]) {
        try {
          handler({ event: data.event, payload: data.payload });
        } catch (error) {
          console.error(error);
        }
      }
    }
  });
  const host = Object.freeze({
    label: LABEL,
    invoke(command, args) {
      return new Promise((resolve, reject) => {
        const id = nextId++;
        pending.set(id, { resolve, reject });
        webview.postMessage({
          kind: 'invoke',
          id,
          command: String(command),
          args: args === undefined ? {} : args,
        });
      });
    },
    listen(event, handler) {
      const name = String(event);
      if (!listeners.has(name)) {
        listeners.set(name, new Set());
      }
      listeners.get(name).add(handler);
      return Promise.resolve(() => listeners.get(name).delete(handler));
    },
  });
  Object.defineProperty(window, '__ZENTRIVO_HOST__', {
    value: host,
    writable: false,
    configurable: false,
    enumerable: false,
  });
})();
)JS";

} // namespace

std::wstring bridge_script(std::string_view window_label) {
    std::string script(script_body);
    // The label goes in as a JSON string literal, so no label can break out of the script.
    const std::string label_literal = nlohmann::json(std::string(window_label)).dump();
    script.replace(script.find("LABEL"), 5, label_literal);
    return to_utf16(script);
}

} // namespace zentrivo::windows::webview2
