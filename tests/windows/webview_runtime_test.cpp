#include "platform/windows/webview2/webview_runtime.h"

#include <atomic>
#include <functional>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

#include "platform/windows/com_apartment.h"
#include "platform/windows/webview2/com_callback.h"
#include "platform/windows/webview2/environment_options.h"
#include "platform/windows/win32_executable_path.h"
#include "platform/windows/win32_system_error.h"
#include "platform/windows/win32_text_encoding.h"
#include "platform/windows/win32_window_shell.h"
#include "standin_runtime.h"
#include "test_window.h"

namespace zentrivo::windows::webview2 {
namespace {

using testing::line_of;
using testing::lines_starting;
using testing::pump_for;
using testing::pump_until;
using testing::standin_record;
using testing::StandInInstallation;
using testing::unload_standin;

// Expected texts are built with the system's own description of the code, so the comparisons do
// not depend on the language of Windows.
std::string reason_text(HRESULT result) {
    return os_error_description(static_cast<std::uint32_t>(result));
}

TEST(RuntimeVersion, ReadsFourNumbersAndOrdersThem) {
    EXPECT_EQ(parse_runtime_version(L"131.0.2903.70")->text(), L"131.0.2903.70");
    // These cover no text, too few and too many numbers, an empty part, a trailing dot, letters, a
    // leading space and a ten-digit number.
    for (const wchar_t* bad : {L"", L"131", L"131.0.2903", L"131.0.2903.70.1", L"131..2903.70",
                               L"131.0.2903.70.", L"a.b.c.d", L" 1.2.3.4", L"1234567890.0.0.0"}) {
        EXPECT_FALSE(parse_runtime_version(bad)) << to_utf8(bad);
    }
    // All zeros is well-formed and must parse; is_zero is what tells it apart from a usable
    // version.
    EXPECT_TRUE(parse_runtime_version(L"0.0.0.0")->is_zero());
    // The order is numeric, part by part. Compared as text, 99 would come after 131, and 9 after
    // 70 in the next line.
    EXPECT_LT(*parse_runtime_version(L"99.0.9999.99"), *parse_runtime_version(L"131.0.2903.70"));
    EXPECT_LT(*parse_runtime_version(L"131.0.2903.9"), *parse_runtime_version(L"131.0.2903.70"));
}

// What one start of the runtime gave: the stand-in's record of the call, or the text shown.
struct StartOutcome {
    std::string call;
    // Set only by the failure callback, so an empty optional means that no failure was reported.
    std::optional<std::string> unavailable;
    std::optional<RuntimeInstallation> runtime;
    std::vector<std::string> record;
    // Counts both callbacks together, which lets a test see that a start is answered once.
    int answers = 0;
};

class RuntimeDiscoveryTest : public ::testing::Test {
protected:
    // One start, as one process of the program makes it: the runtime it loaded is unloaded
    // afterwards, so that the next start finds the runtime afresh.
    StartOutcome start() {
        // The callbacks write into this object by reference, so it is declared outside the block
        // that holds the runtime and outlives it.
        StartOutcome outcome;
        {
            WebViewRuntime runtime;
            runtime.create_environment(
                installation.root() / L"data",
                [&](ICoreWebView2Environment*) { ++outcome.answers; },
                [&](const std::string& reason) {
                    ++outcome.answers;
                    outcome.unavailable = reason;
                });
            // An EXPECT is used because an ASSERT cannot return from a function that has a result;
            // a start without an answer still goes on to be recorded and unloaded.
            EXPECT_TRUE(pump_until([&] { return outcome.answers > 0; }));
            // A second answer would come from the message loop.
            pump_for(std::chrono::milliseconds(50));
            // Read inside the block, while the runtime object still exists.
            outcome.runtime = runtime.started_runtime();
        }
        outcome.record = standin_record();
        const auto calls =
            lines_starting(outcome.record, "CreateWebViewEnvironmentWithOptionsInternal");
        if (!calls.empty()) {
            // A start that was tried again leaves two creation calls; the last one is the attempt
            // that settled the outcome.
            outcome.call = calls.back();
        }
        unload_standin();
        return outcome;
    }

    // Declared before the installation, so the apartment is entered first and left last.
    ComApartment apartment;
    StandInInstallation installation;
};

TEST_F(RuntimeDiscoveryTest, FindsTheRuntimeWhereItsInstallerRecordsIt) {
    struct Case {
        const char* name;
        bool machine;
        bool by_folder; // the EBWebView folder, or else the pv version with the standard folder
    };
    // Both registry places are crossed with both ways of recording a runtime, each alone, so a
    // passing case cannot be owed to another entry.
    for (const Case& c :
         {Case{"machine folder", true, true}, Case{"user folder", false, true},
          Case{"machine version", true, false}, Case{"user version", false, false}}) {
        SCOPED_TRACE(c.name);
        StandInInstallation fresh;
        if (c.by_folder) {
            fresh.register_folder(c.machine, fresh.install(L"131.0.2903.70"));
        } else {
            fresh.register_version(c.machine, L"131.0.2903.70", true);
        }
        const StartOutcome outcome = start();
        ASSERT_FALSE(outcome.unavailable) << *outcome.unavailable;
        // An installed runtime is passed as kind 0, while the fixed folder tests below expect kind
        // 1.
        EXPECT_NE(outcome.call.find("first=1 kind=0"), std::string::npos) << outcome.call;
        // The target version given in the options must be that of the runtime found, whether it
        // was learned from a folder or from a version entry.
        EXPECT_NE(outcome.call.find("target=131.0.2903.70"), std::string::npos) << outcome.call;
        EXPECT_NE(outcome.call.find("131.0.2903.70\\EBWebView\\x64\\EmbeddedBrowserWebView.dll"),
                  std::string::npos)
            << outcome.call;
        EXPECT_NE(outcome.call.find("zentrivo-standin\\data"), std::string::npos) << outcome.call;
    }
}

TEST_F(RuntimeDiscoveryTest, PrefersTheNewestInstalledVersion) {
    // The newer runtime is the user's here, and 132 against 131 makes it the machine's below.
    // Together the two starts show that the version decides and not the place, and that the second
    // start searches again.
    installation.register_folder(true, installation.install(L"machine\\120.0.2210.91"));
    installation.register_folder(false, installation.install(L"user\\131.0.2903.70"));
    EXPECT_NE(start().call.find("user\\131.0.2903.70"), std::string::npos);

    installation.register_folder(true, installation.install(L"machine\\132.0.1.2"));
    EXPECT_NE(start().call.find("machine\\132.0.1.2"), std::string::npos);
}

TEST_F(RuntimeDiscoveryTest, PassesOverMissingFoldersAndUninstalledVersions) {
    // The false leaves the runtime's DLL out of the folder. At 140 this entry would win on
    // version, so the test fails if the newest is chosen before its DLL is looked for.
    installation.register_folder(true, installation.install(L"machine\\140.0.0.1", false));
    installation.register_version(true, L"0.0.0.0", false);
    installation.register_folder(false, installation.install(L"user\\131.0.2903.70"));
    const StartOutcome outcome = start();
    ASSERT_FALSE(outcome.unavailable) << *outcome.unavailable;
    EXPECT_NE(outcome.call.find("user\\131.0.2903.70"), std::string::npos) << outcome.call;
}

TEST_F(RuntimeDiscoveryTest, AFixedFolderNamedByTheVariableComesFirst) {
    installation.register_folder(false, installation.install(L"user\\131.0.2903.70"));
    // The fixed runtime reports 120.0.2210.91, older than the registered 131.0.2903.70, so it can
    // win by precedence alone.
    installation.set_fixed_folder(installation.install(L"fixed runtime"));
    const StartOutcome outcome = start();
    ASSERT_FALSE(outcome.unavailable) << *outcome.unavailable;
    EXPECT_NE(outcome.call.find("kind=1"), std::string::npos) << outcome.call;
    // The folder's name is no version: the version comes from the DLL itself.
    EXPECT_NE(outcome.call.find("target=120.0.2210.91"), std::string::npos) << outcome.call;
    EXPECT_NE(outcome.call.find("fixed runtime\\EBWebView"), std::string::npos) << outcome.call;
    // The assertion guards the dereference in the next line.
    ASSERT_TRUE(outcome.runtime);
    EXPECT_EQ(outcome.runtime->kind, RUNTIME_FIXED_FOLDER);
}

TEST_F(RuntimeDiscoveryTest, WithoutARuntimeTheTextSaysWhereItLooked) {
    // Three candidates fail in three ways: a registered folder without the DLL, a version of
    // zeros, and a fixed folder that does not exist. The text must account for every one of them.
    installation.register_folder(true, installation.install(L"machine\\131.0.2903.70", false));
    installation.register_version(false, L"0.0.0.0", false);
    installation.set_fixed_folder(installation.root() / L"nowhere");
    const StartOutcome outcome = start();
    ASSERT_TRUE(outcome.unavailable);
    const std::string& text = *outcome.unavailable;
    // Each fragment is searched for by itself, so the test fixes what the text says but not the
    // order in which it says it.
    for (const char* named :
         {"WebView2 Runtime", "WebView2Loader.dll", "WEBVIEW2_BROWSER_EXECUTABLE_FOLDER",
          "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\EdgeUpdate\\ClientState\\"
          "{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5} EBWebView names",
          "machine\\131.0.2903.70, which has no EBWebView\\x64\\EmbeddedBrowserWebView.dll",
          "HKEY_CURRENT_USER\\SOFTWARE\\Microsoft\\EdgeUpdate\\Clients\\"
          "{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5} pv is 0.0.0.0",
          "Install the WebView2 Runtime from Microsoft"}) {
        EXPECT_NE(text.find(named), std::string::npos) << named << "\n in: " << text;
    }
}

TEST_F(RuntimeDiscoveryTest, TakesTheFirstChannelInTheLoadersOrder) {
    // These are the channel numbers that register_folder takes, in the default order of search.
    // They also go into the folder names, so the recorded path shows which channel was started.
    constexpr std::size_t STABLE = 0, BETA = 1, DEV = 2, CANARY = 3;
    struct Installed {
        std::size_t channel;
        const wchar_t* version;
    };
    struct Case {
        const char* name;
        std::vector<Installed> installed;
        // Null leaves the preference unset.
        const wchar_t* preference;
        const char* chosen; // the folder of the runtime that must start
    };
    // Between channels the order decides and not the version: stable 131 starts although Canary
    // 135 is there. Preference 1 turns the order round, so with stable, Beta and Canary installed
    // it is Canary, and with stable and Beta it is Beta. Preference 0 must act like no preference.
    const Case cases[] = {
        {"only Beta", {{BETA, L"132.0.1.1"}}, nullptr, "channel1\\132.0.1.1"},
        {"only Canary", {{CANARY, L"135.0.1.1"}}, nullptr, "channel3\\135.0.1.1"},
        {"stable before a newer Canary",
         {{STABLE, L"131.0.2903.70"}, {CANARY, L"135.0.1.1"}},
         nullptr,
         "channel0\\131.0.2903.70"},
        {"Beta before Dev and Canary",
         {{CANARY, L"135.0.1.1"}, {DEV, L"134.0.1.1"}, {BETA, L"132.0.1.1"}},
         nullptr,
         "channel1\\132.0.1.1"},
        {"preference 1: Canary first",
         {{STABLE, L"131.0.2903.70"}, {BETA, L"132.0.1.1"}, {CANARY, L"135.0.1.1"}},
         L"1",
         "channel3\\135.0.1.1"},
        {"preference 1: Beta before stable",
         {{STABLE, L"131.0.2903.70"}, {BETA, L"132.0.1.1"}},
         L"1",
         "channel1\\132.0.1.1"},
        {"preference 0: the default order",
         {{STABLE, L"131.0.2903.70"}, {DEV, L"134.0.1.1"}},
         L"0",
         "channel0\\131.0.2903.70"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StandInInstallation fresh;
        for (const Installed& runtime : c.installed) {
            // Runtimes are registered in the order of the case's list. The Beta, Dev and Canary
            // case lists Canary first, so taking the first one registered would fail it.
            fresh.register_folder(true,
                                  fresh.install(L"channel" + std::to_wstring(runtime.channel) +
                                                L"\\" + runtime.version),
                                  runtime.channel);
        }
        fresh.set_channel_preference(c.preference);
        const StartOutcome outcome = start();
        ASSERT_FALSE(outcome.unavailable) << *outcome.unavailable;
        EXPECT_NE(outcome.call.find(c.chosen), std::string::npos) << outcome.call;
    }
}

TEST_F(RuntimeDiscoveryTest, FindsAPreviewChannelInItsStandardFolder) {
    // Only a version is recorded, for channel 3, so the folder has to be worked out from the
    // channel's standard place; the path expected below has that channel's own product folder.
    installation.register_version(false, L"135.0.1.1", true, 3);
    const StartOutcome outcome = start();
    ASSERT_FALSE(outcome.unavailable) << *outcome.unavailable;
    EXPECT_NE(outcome.call.find("Microsoft\\Edge SxS\\Application\\135.0.1.1"), std::string::npos)
        << outcome.call;
}

TEST_F(RuntimeDiscoveryTest, ARelativeFixedFolderIsTakenFromTheProgramsFolder) {
    const std::filesystem::path program_folder =
        std::filesystem::path(running_executable_path()).parent_path();
    const std::filesystem::path relative = L"zentrivo-fixed-runtime";
    installation.install_at(program_folder / relative);
    // The same folder name below the current folder holds a runtime too: it must not be the one.
    installation.install(relative);
    const std::filesystem::path previous = std::filesystem::current_path();
    // Moving the current folder to the installation's root makes the decoy reachable by the same
    // relative name, so resolving against the current folder would start the wrong runtime.
    std::filesystem::current_path(installation.root());
    installation.set_fixed_folder(relative);
    const StartOutcome outcome = start();
    // Put back before the first ASSERT, which leaves the test on failure and would otherwise let
    // later tests run in the changed folder.
    std::filesystem::current_path(previous);
    ASSERT_FALSE(outcome.unavailable) << *outcome.unavailable;
    EXPECT_NE(outcome.call.find("kind=1"), std::string::npos) << outcome.call;
    // Both folders have the same name, so the whole path is compared.
    EXPECT_NE(outcome.call.find(to_utf8((program_folder / relative).native())), std::string::npos)
        << outcome.call;
}

TEST_F(RuntimeDiscoveryTest, AStartThatFailsOnTheWayIsTriedOnceMoreAfterAFreshSearch) {
    struct Case {
        const char* failed_starts;
        bool starts;
    };
    // With one failed start the second attempt succeeds; with two, the retry fails as well and the
    // program must give up. Both cases make exactly two creation calls and give one answer, so the
    // first failure is not reported by itself.
    for (const Case& c : {Case{"1", true}, Case{"2", false}}) {
        SCOPED_TRACE(std::string("failed starts: ") + c.failed_starts);
        StandInInstallation fresh;
        fresh.register_folder(false, fresh.install(L"131.0.2903.70"));
        SetEnvironmentVariableW(L"ZENTRIVO_STANDIN_FAILED_STARTS",
                                to_utf16(c.failed_starts).c_str());
        const StartOutcome outcome = start();
        SetEnvironmentVariableW(L"ZENTRIVO_STANDIN_FAILED_STARTS", nullptr);
        EXPECT_EQ(outcome.answers, 1);
        EXPECT_EQ(
            lines_starting(outcome.record, "CreateWebViewEnvironmentWithOptionsInternal").size(),
            2u);
        if (c.starts) {
            EXPECT_FALSE(outcome.unavailable) << *outcome.unavailable;
            EXPECT_TRUE(outcome.runtime);
        } else {
            ASSERT_TRUE(outcome.unavailable);
            // This wording belongs to a runtime that took the call and then failed; a call turned
            // down at once reads "refused to start", as the last test expects.
            EXPECT_NE(
                outcome.unavailable->find("the runtime did not start (" + reason_text(E_FAIL)),
                std::string::npos)
                << *outcome.unavailable;
            EXPECT_FALSE(outcome.runtime);
        }
    }
}

TEST_F(RuntimeDiscoveryTest, TheRuntimeStaysLoadedAfterTheApartmentClosed) {
    installation.register_folder(false, installation.install(L"131.0.2903.70"));
    // The full path lets the check below ask for this very DLL rather than for a module with the
    // same file name.
    const std::filesystem::path dll = embedded_browser_dll(installation.root() / L"131.0.2903.70");
    bool started = false;
    // A thread of its own, so that its apartment closes while the test goes on.
    std::thread([&] {
        // Declared before the runtime, so the runtime object goes first and the apartment closes
        // last, just before the thread ends.
        ComApartment thread_apartment;
        WebViewRuntime runtime;
        runtime.create_environment(
            installation.root() / L"data", [&](ICoreWebView2Environment*) { started = true; },
            [](const std::string& reason) { ADD_FAILURE() << reason; });
        pump_until([&] { return started; });
    }).join();
    EXPECT_TRUE(started);
    // GetModuleHandleW finds a module only if it is already loaded and takes no reference, so the
    // check does not itself keep the DLL in memory.
    EXPECT_NE(GetModuleHandleW(dll.c_str()), nullptr);
    // A result of -1 means that the record has no such line.
    EXPECT_EQ(line_of(standin_record(), "Unloaded"), -1);
}

// The stand-in refuses each broken precondition with the runtime's code, and starts when all
// hold: called directly, with what the program itself gives where a row is not broken.
class StandInPreconditions : public ::testing::Test {
protected:
    using OptionsFactory = std::function<ComPtr<ICoreWebView2EnvironmentOptions>()>;

    static ComPtr<ICoreWebView2EnvironmentOptions> ours(const wchar_t* target) {
        return EnvironmentOptions::create(target);
    }

    // Makes one creation call from a new thread and gives back its immediate result. The thread is
    // needed because an apartment's kind is settled when a thread first joins one. The options
    // come as a factory so that they are created on that thread, inside its apartment.
    HRESULT call(bool single_threaded, const wchar_t* data, const OptionsFactory& options) {
        HRESULT result = E_FAIL;
        std::thread([&] {
            const HRESULT joined = CoInitializeEx(
                nullptr, single_threaded ? COINIT_APARTMENTTHREADED : COINIT_MULTITHREADED);
            {
                // The block releases the options and the handler before CoUninitialize closes the
                // apartment they were used in.
                const ComPtr<ICoreWebView2EnvironmentOptions> given = options();
                bool answered = false;
                auto handler =
                    make_callback<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler,
                                  HRESULT, ICoreWebView2Environment*>(
                        [&](HRESULT, ICoreWebView2Environment*) {
                            answered = true;
                            return S_OK;
                        });
                result = create(true, RUNTIME_INSTALLED, data, given.get(), handler.get());
                // Only an accepted call is followed by a completion; waiting after a refusal would
                // run into the pump's time limit. The wait also keeps the captured flag alive
                // until the handler has written to it.
                if (SUCCEEDED(result)) {
                    EXPECT_TRUE(pump_until([&] { return answered; }));
                }
            }
            // CoUninitialize must balance each successful CoInitializeEx and no failed one.
            if (SUCCEEDED(joined)) {
                CoUninitialize();
            }
        }).join();
        return result;
    }

    StandInInstallation installation;
    // These members initialise in the order of declaration: the DLL path needs the installation,
    // and the function pointer below needs the loaded module. Reordering them would read members
    // not yet set.
    HMODULE module =
        LoadLibraryW(embedded_browser_dll(installation.install(L"131.0.2903.70")).c_str());
    CreateEnvironmentInternalFunction create =
        reinterpret_cast<CreateEnvironmentInternalFunction>(reinterpret_cast<void*>(
            GetProcAddress(module, "CreateWebViewEnvironmentWithOptionsInternal")));
    const std::wstring data = (installation.root() / L"data").native();
};

// Options as a careless program might write them: claiming every interface asked for, or refusing
// one but leaving the answer behind. The properties are the program's own.
class CarelessOptions final : public ICoreWebView2EnvironmentOptions {
public:
    // The flag selects the fault: true claims every interface, false refuses the unknown ones
    // without clearing the answer.
    CarelessOptions(ComPtr<ICoreWebView2EnvironmentOptions> inner, bool claims_all)
        : inner_(std::move(inner)), claims_all_(claims_all) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        // Even when everything is claimed, the pointer handed out is the same base options
        // interface, so a caller must not use it as the interface it asked for.
        if (claims_all_ || IsEqualIID(iid, IID_IUnknown) ||
            IsEqualIID(iid, interface_id<ICoreWebView2EnvironmentOptions>)) {
            *object = static_cast<ICoreWebView2EnvironmentOptions*>(this);
            // The caller owns the pointer it receives and releases it, so the reference is added
            // here.
            AddRef();
            return S_OK;
        }
        return E_NOINTERFACE; // without clearing *object
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        // The count is kept in a local because the member is gone once the object has deleted
        // itself.
        const ULONG remaining = --references_;
        if (remaining == 0) {
            delete this;
        }
        return remaining;
    }
    // This and the other property methods pass straight to the inner options, so the target
    // version is valid and QueryInterface is the one thing that can break a row.
    HRESULT STDMETHODCALLTYPE get_AdditionalBrowserArguments(LPWSTR* value) override {
        return inner_->get_AdditionalBrowserArguments(value);
    }
    HRESULT STDMETHODCALLTYPE put_AdditionalBrowserArguments(LPCWSTR value) override {
        return inner_->put_AdditionalBrowserArguments(value);
    }
    HRESULT STDMETHODCALLTYPE get_Language(LPWSTR* value) override {
        return inner_->get_Language(value);
    }
    HRESULT STDMETHODCALLTYPE put_Language(LPCWSTR value) override {
        return inner_->put_Language(value);
    }
    HRESULT STDMETHODCALLTYPE get_TargetCompatibleBrowserVersion(LPWSTR* value) override {
        return inner_->get_TargetCompatibleBrowserVersion(value);
    }
    HRESULT STDMETHODCALLTYPE put_TargetCompatibleBrowserVersion(LPCWSTR value) override {
        return inner_->put_TargetCompatibleBrowserVersion(value);
    }
    HRESULT STDMETHODCALLTYPE get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* allow) override {
        return inner_->get_AllowSingleSignOnUsingOSPrimaryAccount(allow);
    }
    HRESULT STDMETHODCALLTYPE put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL allow) override {
        return inner_->put_AllowSingleSignOnUsingOSPrimaryAccount(allow);
    }

private:
    // Private, so that the object cannot be placed on the stack or deleted from outside; Release
    // is the way it ends.
    ~CarelessOptions() = default;
    ComPtr<ICoreWebView2EnvironmentOptions> inner_;
    bool claims_all_;
    // Starts at one for the creator, so the pointer that takes over a new object must not add a
    // reference of its own.
    std::atomic<ULONG> references_{1};
};

TEST_F(StandInPreconditions, EachBrokenPreconditionIsRefusedWithTheRuntimesCode) {
    // A missing DLL or export would leave the pointer null, and the calls below would crash
    // instead of failing the test.
    ASSERT_NE(create, nullptr);
    // Gives back a factory rather than an object, so the options are built when the row runs, on
    // the calling thread.
    const auto careless = [](bool claims_all) {
        return [claims_all] {
            ComPtr<ICoreWebView2EnvironmentOptions> options;
            *options.receive() = new CarelessOptions(ours(L"131.0.2903.70"), claims_all);
            return options;
        };
    };
    struct Row {
        const char* broken; // the stand-in's name of the row; null when nothing is broken
        bool single_threaded;
        const wchar_t* data;
        OptionsFactory options;
        HRESULT expected;
    };
    // Apart from the two accepted rows, each breaks one precondition and keeps those checked
    // before it, as the first broken one is what gets reported. The accepted targets are equal to
    // the installed version and older than it. The newer target, 131.0.2903.71, exceeds
    // 131.0.2903.70 in the last number alone. The folder with a single leading backslash depends
    // on the current drive, so it counts as relative.
    const Row rows[] = {
        {nullptr, true, data.c_str(), [] { return ours(L"131.0.2903.70"); }, S_OK},
        {nullptr, true, data.c_str(), [] { return ours(L"120.0.1.1"); }, S_OK},
        {"the calling thread is in a single-threaded apartment", false, data.c_str(),
         [] { return ours(L"131.0.2903.70"); }, RPC_E_CHANGED_MODE},
        {"the user data folder is absolute", true, L"zentrivo\\data",
         [] { return ours(L"131.0.2903.70"); }, E_INVALIDARG},
        {"the user data folder is absolute", true, L"\\zentrivo\\data",
         [] { return ours(L"131.0.2903.70"); }, E_INVALIDARG},
        {"environment options are given", true, data.c_str(),
         [] { return ComPtr<ICoreWebView2EnvironmentOptions>(); }, E_INVALIDARG},
        {"the options answer a target version", true, data.c_str(),
         [] {
             auto options = ours(L"131.0.2903.70");
             // Clearing the version leaves an options object that exists but has no target to
             // answer, which separates this row from the one without options.
             options->put_TargetCompatibleBrowserVersion(nullptr);
             return options;
         },
         E_INVALIDARG},
        {"the target version is not newer than the runtime", true, data.c_str(),
         [] { return ours(L"131.0.2903.71"); }, HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)},
        {"the options refuse the newer options interfaces", true, data.c_str(), careless(true),
         E_NOINTERFACE},
        {"the options refuse the newer options interfaces", true, data.c_str(), careless(false),
         E_NOINTERFACE},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.broken == nullptr ? "nothing broken" : row.broken);
        // Several rows share a code or a name, so the record is emptied first; a line left by an
        // earlier row could otherwise satisfy the check.
        testing::standin_clear();
        EXPECT_EQ(call(row.single_threaded, row.data, row.options), row.expected);
        if (row.broken == nullptr) {
            EXPECT_EQ(line_of(standin_record(), "PreconditionBroken"), -1);
        } else {
            // E_INVALIDARG alone stands for three different rows, so the recorded name is needed
            // to show that the intended one refused the call. Any position from 0 up means that
            // the line was found.
            EXPECT_GE(line_of(standin_record(), std::string("PreconditionBroken ") + row.broken),
                      0);
        }
    }
}

// Environment creation started from a thread of the multi-threaded apartment: the runtime refuses
// it, and the windows show the reason once.
TEST(EnvironmentFromAnMtaThread, ShowsOnePlaceholderWithTheReason) {
    // The thread is new so that it can join the multi-threaded apartment whatever the test's main
    // thread has joined.
    std::thread([] {
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED)));
        {
            // The block destroys the shell, the windows and the runtime before CoUninitialize.
            StandInInstallation installation;
            installation.register_folder(false, installation.install(L"131.0.2903.70"));
            MessageWindow main_window;
            MainThreadMailbox mailbox;
            Win32WindowShell shell(main_window, mailbox);
            WindowDefinition settings;
            settings.label = "settings";
            settings.title = "Zentrivo settings";
            settings.inner_size = {640, 480};
            ASSERT_TRUE(shell.create_window(settings).ok());
            int placeholders = 0;
            // Declared after the shell its callbacks refer to, so it is destroyed first.
            WebViewRuntime runtime;
            runtime.create_environment(
                installation.root() / L"data",
                [&](ICoreWebView2Environment* environment) { shell.attach_pages(environment); },
                [&](const std::string& reason) {
                    ++placeholders;
                    shell.show_placeholder(to_utf16(reason));
                });
            // A fixed time is pumped instead of waiting for the first placeholder, because a
            // second one arriving later must be counted too.
            pump_for(std::chrono::milliseconds(300));
            EXPECT_EQ(placeholders, 1);
            const std::string shown = to_utf8(shell.placeholder("settings"));
            // The text must carry the system's description of the refusal code, so the user sees
            // the cause and not just that the start failed.
            EXPECT_NE(shown.find("refused to start (" + reason_text(RPC_E_CHANGED_MODE)),
                      std::string::npos)
                << shown;
            EXPECT_GE(line_of(standin_record(), "PreconditionBroken the calling thread is in a "
                                                "single-threaded apartment"),
                      0);
            // Pages are detached while the shell and its windows still exist.
            shell.detach_pages();
        }
        CoUninitialize();
    }).join();
}

} // namespace
} // namespace zentrivo::windows::webview2
