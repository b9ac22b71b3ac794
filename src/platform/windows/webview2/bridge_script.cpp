#include "platform/windows/webview2/bridge_script.h"

#include <cstdint>
#include <span>

#include "platform/common/bridge_script.h"
#include "platform/windows/win32_text_encoding.h"

namespace zentrivo {
// platform/windows/webview2/bridge_transport.js, compiled in by the build.
extern const std::span<const std::uint8_t> WEBVIEW2_BRIDGE_TRANSPORT;
} // namespace zentrivo

namespace zentrivo::windows::webview2 {

std::wstring bridge_script(std::string_view window_label) {
    const std::string_view transport(
        reinterpret_cast<const char*>(WEBVIEW2_BRIDGE_TRANSPORT.data()),
        WEBVIEW2_BRIDGE_TRANSPORT.size());
    // The Windows program has no notice for the user.
    return to_utf16(zentrivo::bridge_script(transport, window_label, ""));
}

} // namespace zentrivo::windows::webview2
