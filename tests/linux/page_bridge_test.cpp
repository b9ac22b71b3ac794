/*
 * Checks the scripts handed to the web page: the bridge script with its label, notice and texts,
 * and the script that delivers a program event as JSON.
 */
#include <gtest/gtest.h>

#include "platform/linux/page_bridge.h"

namespace zentrivo::linux_desktop {
namespace {

TEST(PageBridgeScript, CarriesLabelNoticeAndWebKitsTransport) {
    const std::string script = bridge_script("settings", "Only \"X11\" </script> apps\n");
    EXPECT_NE(script.find(R"(("settings", "Only \"X11\" </script> apps\n",)"), std::string::npos)
        << script;
    EXPECT_NE(script.find("messageHandlers"), std::string::npos) << script;
    EXPECT_NE(bridge_script("overlay", "").find(R"(("overlay", "",)"), std::string::npos);
    EXPECT_NE(script.find(R"("launch_at_sign_in":"Launch at sign-in")"), std::string::npos)
        << script;
    EXPECT_EQ(script.find("Windows"), std::string::npos) << script;
}

TEST(PageBridgeScript, EventsReachThePageWithTheirMembersInTheProgramsOrder) {
    // The spaces are gone from the result, so the payload is parsed and written anew. The member
    // order must survive that: sorted by name, "activation_shortcut" would come before "enabled".
    // A payload that does not parse gives an error instead of a script.
    const Result<std::string> script =
        event_dispatch_script("config-updated", R"({"enabled": true, "activation_shortcut": "K"})");
    ASSERT_TRUE(script.ok());
    EXPECT_NE(script->find(R"({"enabled":true,"activation_shortcut":"K"})"), std::string::npos)
        << *script;
    EXPECT_FALSE(event_dispatch_script("config-updated", "{broken").ok());
}

} // namespace
} // namespace zentrivo::linux_desktop
