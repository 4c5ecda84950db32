/*
 * Runs the program's entry function with a small test module and checks the exit code, the
 * arguments, the failure messages and what is left afterwards. RunProgram gets the module from the
 * factory, initializes it twice, calls Run and returns its result, or -1 on an exception. The
 * module is destroyed before RunProgram returns, so it records what it saw in the shared
 * g_moduleLog. The fixture clears that log and installs the factory before each test. Tests that
 * bypass RunProgram have to shut the system down themselves.
 */
#include "system/module/YModule.h"

#include "FileTestSupport.h"
#include "SystemTestSupport.h"
#include "core/YException.h"
#include "core/text/YPathText.h"
#include "platform/HostFolders.h"
#include "system/events/YEventLock.h"
#include "system/module/YFrameworkGlobals.h"
#include "system/module/YSystem.h"
#include "system/files/YFile.h"
#include "support/MessageBoxDisplay.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// What the test modules saw, reset by each test.
struct ModuleLog {
    int constructed = 0;
    int destroyed = 0;
    int initialized = 0;
    int32_t runResult = 0;
    bool runThrows = false;
    bool initializeThrows = false;
    YStringArray arguments;
} g_moduleLog;

class TestModule final : public YModule {
public:
    TestModule() { ++g_moduleLog.constructed; }
    ~TestModule() override { ++g_moduleLog.destroyed; }
    void Initialize() override {
        YModule::Initialize();
        ++g_moduleLog.initialized;
        // The entry function's second call comes with the arguments.
        if (g_moduleLog.initialized == 2 && g_moduleLog.initializeThrows)
            throw YException("Start-up failed.", 0);
    }
    int32_t Run() override {
        // Kept in the log because the module is gone by the time the test looks.
        g_moduleLog.arguments = GetArguments();
        if (g_moduleLog.runThrows) throw YException("Run failed.", 0);
        return g_moduleLog.runResult;
    }
};

// The caller takes over the new module; the tests count its destructor to see that it is deleted
// exactly once. The name asked for makes no difference here.
YModule* MakeTestModule(const YString&) { return new TestModule(); }

class EntryFunction : public ::testing::Test {
protected:
    void SetUp() override {
        g_moduleLog = ModuleLog();
        SetApplicationModuleFactory(&MakeTestModule);
    }
    void TearDown() override {
        SetApplicationModuleFactory(nullptr);
        // The flag is shared by the whole process, so it is raised again for tests that expect
        // active threads.
        SetThreadsActive(true);
    }
};

TEST_F(EntryFunction, ExitCodeIsTheRunsResultAndEverythingIsReleasedOnce) {
    g_moduleLog.runResult = 7;
    // The first entry is the program and is not passed on, so four entries give three arguments.
    // The last one is the UTF-8 form of U+00E9.
    const char* argv[] = {"prog", "/silent", "a b", "\xc3\xa9"};
    EXPECT_EQ(RunProgram(4, argv), 7);
    EXPECT_EQ(g_moduleLog.constructed, 1);
    EXPECT_EQ(g_moduleLog.initialized, 2); // by the registry, then with the arguments
    EXPECT_EQ(g_moduleLog.destroyed, 1);
    ASSERT_EQ(g_moduleLog.arguments.GetCount(), 3);
    EXPECT_EQ(TextOf(g_moduleLog.arguments[1]), u"a b");
    EXPECT_EQ(TextOf(g_moduleLog.arguments[2]), u"\u00e9");
    EXPECT_FALSE(GetSystem().IsStarted());
    EXPECT_EQ(GetModuleRegistry().Find(""), nullptr);
}

TEST_F(EntryFunction, AnArgumentNamesItsFileWhateverTheNamesEncoding) {
    YTempFolder temp;
    // A lone E9 byte is not valid UTF-8. The argument must still lead back to the same file after
    // its conversion to text.
    const std::string latin1 = temp / "caf\xE9.txt";
    WriteFileBytes(latin1, "x");
    const char* argv[] = {"prog", latin1.c_str()};
    EXPECT_EQ(RunProgram(2, argv), 0);
    ASSERT_EQ(g_moduleLog.arguments.GetCount(), 1);
    EXPECT_TRUE(YFile::IsFile(g_moduleLog.arguments[0]));
}

TEST_F(EntryFunction, FailuresGiveMinusOne) {
    g_moduleLog.runThrows = true;
    const char* argv[] = {"prog"};
    EXPECT_EQ(RunProgram(1, argv), -1);
    // Without arguments the program's own path is the only one.
    ASSERT_EQ(g_moduleLog.arguments.GetCount(), 1);
    EXPECT_EQ(Utf8(g_moduleLog.arguments[0]), platform::GetProgramFile());

    // The fresh log also lowers runThrows, so this time the failure can come only from the
    // start-up.
    g_moduleLog = ModuleLog();
    g_moduleLog.initializeThrows = true;
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunProgram(1, argv), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Start-up failed.\n");
    // The module had already been built when Initialize threw, and it must still be released.
    EXPECT_EQ(g_moduleLog.destroyed, 1);
    EXPECT_FALSE(GetSystem().IsStarted());
}

// With a display connected the start-up failure is a box there, titled "Error", shown while the
// start-up message flag is up; a display that shows no box leaves the text to the error output.
TEST_F(EntryFunction, AStartUpFailureShowsInTheDisplaysBox) {
    for (const bool shows : {true, false}) {
        SCOPED_TRACE(shows ? "box shown" : "no box");
        g_moduleLog = ModuleLog();
        g_moduleLog.initializeThrows = true;
        std::vector<std::string> boxes;
        bool flagWhileShown = false;
        kwtest::ConnectedMessageBoxDisplay display([&](const std::string& title, const std::string& text) {
            boxes.push_back(title + ": " + text);
            // Read inside the callback, because the flag is down again once the box has closed.
            flagWhileShown = IsStartupMessageShowing();
            // Tells the caller whether a box appeared; false sends the text to the error output.
            return shows;
        });
        const char* argv[] = {"prog"};
        testing::internal::CaptureStderr();
        EXPECT_EQ(RunProgram(1, argv), -1);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), shows ? "" : "Start-up failed.\n");
        EXPECT_EQ(boxes, std::vector<std::string>{"Error: Start-up failed."});
        EXPECT_TRUE(flagWhileShown);
        EXPECT_FALSE(IsStartupMessageShowing());
    }
}

TEST_F(EntryFunction, TheRegistryIgnoresLetterCaseAndModulesKnowTheirProgram) {
    // The first request builds the module and starts the system. The second finds the same one
    // despite the different case, so the constructor count stays 1.
    YModule* first = YModule::GetModule("Main");
    EXPECT_EQ(YModule::GetModule("mAIN"), first);
    EXPECT_EQ(g_moduleLog.constructed, 1);
    EXPECT_TRUE(GetSystem().IsStarted());
    const std::string program = platform::GetProgramFile();
    EXPECT_EQ(Utf8(first->GetExecutablePath()), program);
    // The name is the program's file name without folder and extension.
    EXPECT_EQ(Utf8(first->GetDataFolderName()), std::filesystem::path(program).stem().string());
    EXPECT_EQ(TextOf(first->GetName()), u"Main");
    // Nothing here ran through RunProgram, so the registry and the system are cleared by hand, or
    // the module would live on into the next test.
    GetModuleRegistry().Clear(false, true);
    GetSystem().Shutdown();
}

TEST_F(EntryFunction, AResourceFileBesideTheProgramBecomesTheBuiltInLibrary) {
    const std::string resourceFile = platform::GetProgramFile() + ".yrf";
    // The file has to exist before Initialize, which looks for it. One byte will do, as only the
    // path is checked.
    WriteFileBytes(resourceFile, "x");
    YModule module;
    module.Initialize();
    std::filesystem::remove(resourceFile);
    EXPECT_EQ(Utf8(GetSystem().GetBuiltInResourceFile()), resourceFile);
    // The path belongs to the shared system object and would otherwise stay set for later tests.
    GetSystem().SetBuiltInResourceFile(YString());
    GetSystem().Shutdown();
}

} // namespace
