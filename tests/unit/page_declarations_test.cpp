// The pages' settings defaults, `Config` type and grid alphabets are generated from the program's
// declarations by ui/scripts/generate-declarations.mjs, which reads the C++ headers as text. This
// checks what it read against what the compiler made of the same headers.
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "config/config.h"
#include "config/config_writer.h"
#include "overlay/grid_geometry.h"

namespace zentrivo {
namespace {

TEST(PageDeclarations, AreTheProgramsOwnDefaultsAndAlphabets) {
    std::ifstream file(ZENTRIVO_PAGE_DECLARATIONS_JSON);
    ASSERT_TRUE(file) << "missing " << ZENTRIVO_PAGE_DECLARATIONS_JSON;
    const nlohmann::ordered_json generated = nlohmann::ordered_json::parse(file);
    // Ordered comparison: the page's record also keeps the fields in the file's order.
    EXPECT_EQ(generated.at("default_config"), config_to_json(default_config()));
    EXPECT_EQ(generated.at("region_keys"), REGION_KEYS);
    EXPECT_EQ(generated.at("target_keys"), TARGET_KEYS);
}

} // namespace
} // namespace zentrivo
