// zentrivo-activate: hands the Left Shift tap (or the recorded combination) to the running
// Zentrivo, for compositors whose binding can only start a program. It is what `zentrivo
// --activate` does, without loading GTK and WebKit first (130-170 ms on every tap): the same
// single-instance message, and nothing else.
#include <cstdio>
#include <filesystem>

#include "core/product_identity.h"
#include "platform/linux/single_instance_message.h"

int main() {
    using namespace zentrivo::linux_desktop;
    const zentrivo::Result<std::filesystem::path> folder = runtime_folder();
    if (!folder) {
        std::fprintf(stderr, "zentrivo-activate: no private runtime folder (%s)\n",
                     folder.error().c_str());
        return 1;
    }
    std::error_code error;
    const std::string message =
        encode_handover({std::filesystem::current_path(error).string(), {"--activate"}});
    // A tap while Zentrivo is not running does nothing; the binding must not start it.
    if (!send_handover(handover_socket_path(*folder, zentrivo::APP_IDENTIFIER), message,
                       std::chrono::milliseconds(0))) {
        std::fprintf(stderr, "zentrivo-activate: Zentrivo is not running\n");
        return 1;
    }
    return 0;
}
