/*
 * Runs the Run-key store and its launcher against the real registry, using a scratch key under
 * HKEY_CURRENT_USER. The fixture creates that key before each of its tests, and the tests write
 * through the store, then read the raw bytes back with plain registry calls, so the store is not
 * checked against itself. A store has to be opened before it can set or delete values. Two tests
 * at the end use the default store: one opens the real key without writing to it, the other asks
 * for the program's own path.
 */
#include "platform/windows/win32_run_key.h"

#include <aclapi.h>
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/windows/win32_executable_path.h"
#include "platform/windows/win32_system_error.h"
#include "platform/windows/win32_text_encoding.h"

namespace zentrivo::windows {
namespace {

constexpr wchar_t test_key_path[] = L"Software\\ZentrivoTests\\Run";

// Asks for the size first, then fetches the data into a buffer of that size. A missing key or
// value gives nullopt, which the tests use to prove a deletion.
std::optional<std::pair<DWORD, std::vector<BYTE>>> read_value(const wchar_t* path,
                                                              const wchar_t* name) {
    DWORD type = 0;
    DWORD size = 0;
    // RRF_NOEXPAND keeps a REG_EXPAND_SZ value as stored, so the type and bytes are those the
    // writer gave.
    if (RegGetValueW(HKEY_CURRENT_USER, path, name, RRF_RT_ANY | RRF_NOEXPAND, &type, nullptr,
                     &size) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    std::vector<BYTE> data(size);
    RegGetValueW(HKEY_CURRENT_USER, path, name, RRF_RT_ANY | RRF_NOEXPAND, &type, data.data(),
                 &size);
    // The second call sets size to the bytes it really stored, which can be fewer than first
    // announced; tests compare the length exactly.
    data.resize(size);
    return std::make_pair(type, data);
}

class RunKeyTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The result is ignored because normally there is no subtree to delete yet.
        RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\ZentrivoTests");
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, test_key_path, 0, nullptr, 0, KEY_ALL_ACCESS,
                                  nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }
    void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\ZentrivoTests"); }

    // A DACL that grants the user reading only: opening for KEY_SET_VALUE must be refused.
    static void forbid_setting_values() {
        HKEY key = nullptr;
        ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, test_key_path, 0, WRITE_DAC, &key), 0);
        EXPLICIT_ACCESSW read_only{};
        BuildExplicitAccessWithNameW(&read_only, const_cast<wchar_t*>(L"CURRENT_USER"), KEY_READ,
                                     SET_ACCESS, NO_INHERITANCE);
        PACL acl = nullptr;
        ASSERT_EQ(SetEntriesInAclW(1, &read_only, nullptr, &acl),
                  static_cast<DWORD>(ERROR_SUCCESS));
        // PROTECTED keeps the parent key's inheritable entries out; otherwise they could still
        // grant the right to set values.
        ASSERT_EQ(SetSecurityInfo(key, SE_REGISTRY_KEY,
                                  DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                  nullptr, nullptr, acl, nullptr),
                  static_cast<DWORD>(ERROR_SUCCESS));
        // SetEntriesInAclW allocates the list for its caller, who must release it with LocalFree.
        LocalFree(acl);
        RegCloseKey(key);
    }

    // Constructed before SetUp creates the key, which works because a missing key shows up when
    // opening, not when constructing.
    Win32RunKey store{HKEY_CURRENT_USER, test_key_path};
};

TEST_F(RunKeyTest, WritesAQuotedPathAsUtf16StringWithItsTerminator) {
    ASSERT_TRUE(store.open_for_set_value().ok());
    const std::string data = "\"C:\\Program Files\\Zentr\xC3\xAFvo\\zentrivo.exe\"";
    ASSERT_TRUE(store.set_string_value("Zentrivo", data).ok());
    store.close();

    const auto value = read_value(test_key_path, L"Zentrivo");
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(value->first, static_cast<DWORD>(REG_SZ));
    const std::wstring expected = to_utf16(data);
    // REG_SZ data counts its terminator: 40 characters plus one, at two bytes each, make 82 bytes.
    // The ï is two bytes in UTF-8 but one UTF-16 unit.
    ASSERT_EQ(value->second.size(), (expected.size() + 1) * sizeof(wchar_t));
    const std::wstring stored(reinterpret_cast<const wchar_t*>(value->second.data()),
                              expected.size() + 1);
    EXPECT_EQ(stored, expected + L'\0');
}

TEST_F(RunKeyTest, DeletesPresentValuesAndReportsAbsentOnesAsCodeTwo) {
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, test_key_path, 0, KEY_SET_VALUE, &key), 0);
    for (const wchar_t* legacy : {L"Tamsoria", L"Ostravel", L"Zentrivo"}) {
        // Four bytes are the letter and its terminator, two bytes each.
        RegSetValueExW(key, legacy, 0, REG_SZ, reinterpret_cast<const BYTE*>(L"x"), 4);
    }
    RegCloseKey(key);

    ASSERT_TRUE(store.open_for_set_value().ok());
    for (const char* name : {"Tamsoria", "Ostravel", "Zentrivo"}) {
        EXPECT_TRUE(store.delete_value(name).ok()) << name;
    }
    // The loop above already deleted this value, so the second attempt meets ERROR_FILE_NOT_FOUND,
    // which is 2.
    const RegistryError absent = store.delete_value("Zentrivo");
    EXPECT_EQ(absent.code, 2u);
    EXPECT_FALSE(absent.message.empty());
    store.close();
    for (const wchar_t* name : {L"Tamsoria", L"Ostravel", L"Zentrivo"}) {
        EXPECT_FALSE(read_value(test_key_path, name).has_value());
    }
}

TEST_F(RunKeyTest, KeyThatForbidsSettingValuesGivesAccessDenied) {
    forbid_setting_values();
    const RegistryError denied = store.open_for_set_value();
    // 5 is ERROR_ACCESS_DENIED.
    EXPECT_EQ(denied.code, 5u);
    EXPECT_FALSE(denied.message.empty());
    // Writing without an open key fails instead of writing somewhere else.
    EXPECT_FALSE(store.set_string_value("Zentrivo", "x").ok());
}

TEST_F(RunKeyTest, TheLauncherWritesTheRunValueAndWordsARefusalWithTheHresult) {
    RunKeyLauncher launcher(store);
    ASSERT_TRUE(launcher.enable().ok());
    const auto value = read_value(test_key_path, L"Zentrivo");
    ASSERT_TRUE(value.has_value());
    const std::wstring quoted = L"\"" + running_executable_path() + L"\"";
    // Building the string from a bare pointer stops at the stored terminator.
    EXPECT_EQ(std::wstring(reinterpret_cast<const wchar_t*>(value->second.data())), quoted);
    ASSERT_TRUE(launcher.disable().ok());
    EXPECT_FALSE(read_value(test_key_path, L"Zentrivo").has_value());

    forbid_setting_values();
    // Both calls run before the loop body, each against the locked key, and must word the refusal
    // alike.
    for (const Status& refused : {launcher.enable(), launcher.disable()}) {
        ASSERT_FALSE(refused.ok());
        // The HRESULT form of a Win32 error puts 0x8007 in the upper half and the code in the
        // lower, so 5 becomes 0x80070005.
        EXPECT_EQ(refused.error(), "Unable to update Windows startup setting: " +
                                       trimmed_system_message(ERROR_ACCESS_DENIED) +
                                       " (0x80070005)");
    }
}

TEST_F(RunKeyTest, MissingKeyIsReportedWithTheSystemCode) {
    Win32RunKey missing{HKEY_CURRENT_USER, L"Software\\ZentrivoTests\\Absent"};
    EXPECT_EQ(missing.open_for_set_value().code, 2u);
}

TEST(RunKey, RealRunKeyOpensForSettingValues) {
    Win32RunKey store;
    EXPECT_TRUE(store.open_for_set_value().ok());
    store.close();
}

TEST(RunKey, ExecutablePathNamesThisProgram) {
    Win32RunKey store;
    const Result<std::string> path = store.executable_path();
    ASSERT_TRUE(path.ok()) << path.error();
    EXPECT_NE(path.value().find("zentrivo_windows_services_tests.exe"), std::string::npos)
        << path.value();
    // An embedded NUL would mean that unused buffer space was returned along with the path.
    EXPECT_EQ(path.value().find('\0'), std::string::npos);
    EXPECT_EQ(GetFileAttributesW(to_utf16(path.value()).c_str()) == INVALID_FILE_ATTRIBUTES, false);
}

} // namespace
} // namespace zentrivo::windows
