#pragma once
// A fresh sim platform over its own temporary application-data folder, for the settings tests.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/app_handle.h"
#include "config/config.h"
#include "config/config_writer.h"
#include "platform/sim/sim_platform.h"

namespace zentrivo {

// Shows a record as its JSON in test failures instead of raw bytes.
inline void PrintTo(const Config& config, std::ostream* out) {
    const Result<std::string> text = config_json_text(config);
    *out << (text ? *text : text.error());
}

} // namespace zentrivo

namespace zentrivo::testing {

inline std::filesystem::path make_temp_folder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zentrivo-config-XXXXXX");
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::abort();
    }
    return pattern;
}

class SimApp {
public:
    SimApp() : folder_(make_temp_folder()), sim(folder_), context(sim.services()), app(context) {}
    ~SimApp() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    SimApp(const SimApp&) = delete;
    SimApp& operator=(const SimApp&) = delete;

    std::filesystem::path settings_file() const {
        return folder_ / "app.zentrivo.desktop" / "config.json";
    }
    void put_settings_file(const std::string& content) const {
        std::filesystem::create_directories(settings_file().parent_path());
        std::ofstream(settings_file(), std::ios::binary) << content;
    }
    // "<missing>" when there is no file.
    std::string settings_file_content() const {
        std::ifstream in(settings_file(), std::ios::binary);
        if (!in) {
            return "<missing>";
        }
        std::ostringstream content;
        content << in.rdbuf();
        return content.str();
    }

private:
    std::filesystem::path folder_;

public:
    sim::SimPlatform sim;
    AppContext context;
    AppHandle app;
};

} // namespace zentrivo::testing
