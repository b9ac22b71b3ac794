// zentrivo-sim: the real Zentrivo core on the in-memory sim platform, driven by JSON lines on
// standard input. See docs/SIM.md for the protocol.

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>

#include "platform/sim/sim_driver.h"
#include "platform/sim/sim_platform.h"

namespace {

constexpr const char* usage = "usage: zentrivo-sim --appdata DIR\n";

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::cout << usage;
        return 0;
    }
    if (argc != 3 || std::strcmp(argv[1], "--appdata") != 0 || argv[2][0] == '\0') {
        std::cerr << usage;
        return 2;
    }
    zentrivo::sim::SimPlatform sim{std::filesystem::path(argv[2])};
    zentrivo::sim::SimDriver driver(sim, std::cin, std::cout);
    const int status = driver.run();
    std::cout.flush();
    // The keyboard hook thread is detached and waits on the sim's objects for the life of the
    // process, as the real one does; ending without destroying them keeps it from waking on
    // freed memory.
    std::_Exit(status);
}
