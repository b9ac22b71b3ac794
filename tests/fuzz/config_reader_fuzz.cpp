// Any bytes as a settings file: reading never crashes, and every record that reads is written
// and read back unchanged (the written text is itself a fixpoint). The same bytes as the JSON
// argument of `save_config` go through the argument reader's rules.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include <nlohmann/json.hpp>

#include "config/config_reader.h"
#include "config/config_validation.h"
#include "config/config_writer.h"

namespace {

[[noreturn]] void fail(const char* what, std::string_view input) {
    std::fprintf(stderr, "%s for input of %zu bytes\n", what, input.size());
    std::abort();
}

void check_round_trip(const zentrivo::Config& config, std::string_view input) {
    const zentrivo::Result<std::string> written = zentrivo::config_file_text(config);
    if (!written) {
        fail("a record that was read could not be written", input);
    }
    const std::optional<zentrivo::Config> reread = zentrivo::parse_config_file_text(*written);
    if (!reread || !(*reread == config)) {
        fail("the written record did not read back the same", input);
    }
    if (zentrivo::config_file_text(*reread).value() != *written) {
        fail("writing the record again gave other text", input);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    if (const std::optional<zentrivo::Config> config = zentrivo::parse_config_file_text(text)) {
        // Every value that can be read has a JSON form, valid or not; the records that pass the
        // checks are the ones a save would store.
        (void)zentrivo::validate_config(*config);
        check_round_trip(*config, text);
    }

    const nlohmann::json argument = nlohmann::json::parse(text, nullptr, false);
    if (!argument.is_discarded()) {
        const zentrivo::Result<zentrivo::Config> config = zentrivo::config_from_json(argument);
        if (config) {
            check_round_trip(*config, text);
        } else if (config.error().empty()) {
            fail("a refused argument carries no reason", text);
        }
    }
    return 0;
}
