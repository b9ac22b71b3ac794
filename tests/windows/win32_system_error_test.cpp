/*
 * Checks the wording of system error codes: the trimmed text followed by the number, and a fixed
 * phrase when the system has no text.
 */
#include "platform/windows/win32_system_error.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace zentrivo::windows {
namespace {

TEST(SystemError, DescribesCodesInOsErrorForm) {
    const std::string message = trimmed_system_message(ERROR_FILE_NOT_FOUND);
    ASSERT_FALSE(message.empty());
    EXPECT_NE(message.back(), '\n');
    EXPECT_EQ(os_error_description(ERROR_FILE_NOT_FOUND), message + " (os error 2)");
    // The untrimmed message is what the system gave, line break and all.
    EXPECT_EQ(system_message(ERROR_FILE_NOT_FOUND).rfind(message, 0), 0u);
}

TEST(SystemError, CodeWithoutMessageStillNamesTheCode) {
    EXPECT_EQ(system_message(0x2FFFFFFF), "");
    // 0x2FFFFFFF is 805306367 in decimal, the form the description uses.
    EXPECT_EQ(os_error_description(0x2FFFFFFF), "Unknown system error (os error 805306367)");
}

TEST(SystemError, LastErrorOfTheCallingThread) {
    SetLastError(ERROR_ACCESS_DENIED);
    EXPECT_EQ(last_os_error_description(), os_error_description(ERROR_ACCESS_DENIED));
}

} // namespace
} // namespace zentrivo::windows
