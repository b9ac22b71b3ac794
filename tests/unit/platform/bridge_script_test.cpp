/*
 * Checks the text that `bridge_script` builds: a shared script body followed by a call whose
 * arguments are the window's label, a notice, the transport and, when given, an object of
 * wordings. The tests compare text and run no JavaScript.
 */
#include "platform/common/bridge_script.h"

#include <gtest/gtest.h>

namespace zentrivo {
namespace {

// tests/pages/bridge.test.mjs runs the script put together in this same form in a JavaScript
// engine, over both platforms' transports.
TEST(BridgeScript, CallsTheSharedBodyWithLabelNoticeAndTransport) {
    const std::string script = bridge_script("() => null", "overlay", "");
    const std::string call = "(\"overlay\", \"\",\n() => null);\n";
    // Guards the subtraction below: with a shorter script the unsigned difference would wrap and
    // `substr` would throw.
    ASSERT_GT(script.size(), call.size());
    EXPECT_EQ(script.substr(script.size() - call.size()), call) << script;
    EXPECT_NE(script.find("__ZENTRIVO_HOST__"), std::string::npos);
}

TEST(BridgeScript, WordingFollowsTheTransportAsOneJsonObject) {
    const std::string script = bridge_script("() => null", "settings", "",
                                             {{"launch_at_sign_in", "Launch at \"sign-in\"\n"}});
    // The quotes and the line break inside the wording must arrive escaped.
    const std::string call = "(\"settings\", \"\",\n() => null, {\"launch_at_sign_in\":\"Launch at "
                             "\\\"sign-in\\\"\\n\"});\n";
    ASSERT_GT(script.size(), call.size());
    EXPECT_EQ(script.substr(script.size() - call.size()), call) << script;
}

TEST(BridgeScript, LabelAndNoticeCannotBreakOutOfTheirStrings) {
    struct Case {
        const char* label;
        const char* notice;
        const char* arguments;
    };
    // `arguments` is the exact escaped text, opening parenthesis and commas included. A quote in
    // the label becomes \", so it cannot end the string early, while `</script>` passes unchanged.
    const Case cases[] = {
        {"settings", "Only \"X11\" </script> apps\n",
         R"(("settings", "Only \"X11\" </script> apps\n",)"},
        {"x\"); alert(1); (\"", "", R"(("x\"); alert(1); (\"", "",)"},
        {"back\\slash", "tab\there", R"(("back\\slash", "tab\there",)"},
    };
    for (const Case& c : cases) {
        const std::string script = bridge_script("() => null", c.label, c.notice);
        EXPECT_NE(script.find(c.arguments), std::string::npos) << c.label << "\n" << script;
    }
}

} // namespace
} // namespace zentrivo
