/*
 * Checks how the GPU settings travel between one process-wide settings object and GPU.xml in a
 * sandboxed user data folder. Tests write a file or change the object, call ReadGPUSettings or
 * WriteGPUSettings, then inspect the object or the saved attributes. Two sets of defaults matter:
 * the initial values of an object that no file has touched, and the values taken for attributes
 * absent from a file that was read.
 */
#include "gui/settings/YGlobalSettings.h"

#include "gui/window/YWindows.h"
#include "support/HostFolderSandbox.h"
#include "support/InstallerFixtures.h"
#include "system/threads/YThreadPool.h"
#include "support/TempFiles.h"
#include "xml/YXMLDocument.h"
#include "xml/YXMLItem.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using kwtest::FromUtf8;
using kwtest::ToUtf8;

// The host folders of this process, set before anything resolves them.
const std::filesystem::path& Root() { return kwtest::SandboxRoot("gpu-settings"); }

// The initializer runs Root() before the tests below are registered, so the sandbox is in place
// when a test first asks for a path.
const bool g_rootsReady = !Root().empty();

class GlobalSettingsTest : public testing::Test {
protected:
    void SetUp() override {
        // remove accepts a missing path and also deletes an empty folder, such as one a test put
        // in the file's place.
        fs::remove(File());
        ResetGlobalSettingsForTesting();
    }
    void TearDown() override {
        fs::remove(File());
        ResetGlobalSettingsForTesting();
    }
    static std::string File() { return ToUtf8(GetGPUSettingsPath()); }
    // The temporary stream closes at the end of the statement, so the text is written out before
    // the next read.
    static void WriteFile(const std::string& text) { std::ofstream(File(), std::ios::binary) << text; }
    static std::string ReadFileText() {
        std::ifstream in(File(), std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    static std::string DefaultRoot() { return (Root() / "Samples").string(); }
    static YXMLItem& Load(YXMLItem& item) {
        item.LoadFromFile(GetGPUSettingsPath());
        return item;
    }
};

TEST_F(GlobalSettingsTest, TheFileLivesInTheUserDataFolderAndTheSampleRootBesideProgramFiles) {
    EXPECT_EQ(File(), (Root() / "home/.local/share" / "Tovarine" / "GPU.xml").string());
    EXPECT_EQ(ToUtf8(GetDefaultSampleRoot()), DefaultRoot());
}

TEST_F(GlobalSettingsTest, NoFileOrAnUnreadableFileKeepsTheInitialValues) {
    for (const bool unreadable : {false, true}) {
        ResetGlobalSettingsForTesting();
        if (unreadable) fs::create_directories(File()); // a folder in the file's place
        ReadGPUSettings();
        const YGlobalSettings& settings = GetGlobalSettings();
        EXPECT_EQ(settings.fps, 40);
        EXPECT_EQ(settings.sampleMaxMemory, 10000);
        EXPECT_TRUE(settings.sampleRoot.IsEmpty());
        EXPECT_EQ(settings.doc, 0);
        // 1000 / 40 = 25; for 3 frames, 1000 / 3 gives 333 with the fraction dropped.
        EXPECT_EQ(TickIntervalOfFrameRate(settings.fps), 25);
    }
    fs::remove(File());
}

TEST_F(GlobalSettingsTest, AnElementWithoutAttributesGivesTheAbsentValues) {
    WriteFile("<GPU/>");
    ReadGPUSettings();
    // An absent attribute reads as 4000, not as the 10000 held before any file is read.
    EXPECT_EQ(GetGlobalSettings().sampleMaxMemory, 4000);
    // The default root need not exist to be taken.
    EXPECT_EQ(ToUtf8(GetGlobalSettings().sampleRoot), DefaultRoot());
    EXPECT_FALSE(fs::exists(DefaultRoot()));
}

TEST_F(GlobalSettingsTest, ValuesAreConvertedAsTheVariantsDefine) {
    YTempFolder samples("kw-samples");
    fs::create_directories(samples / "Sub");
    const std::string backslashed = samples.Path() + "\\Sub\\";
    WriteFile("<GPU FPS=\"3\" HDPI=\"true\" TabletMode=\"2\" Colorize=\"0\" SampleRoot=\"" + backslashed +
              "\" Doc=\"2\" SecretFeatures=\"257\" UsePerformanceCores=\"0\" DisableYBX=\"1\"/>");
    ReadGPUSettings();
    const YGlobalSettings& settings = GetGlobalSettings();
    EXPECT_EQ(TickIntervalOfFrameRate(settings.fps), 333);
    EXPECT_EQ(settings.hdpi, 0);       // a word is no number
    EXPECT_EQ(settings.tabletMode, 2); // the byte keeps what was stored
    EXPECT_EQ(settings.colorize, 0);
    // The backslashes come back as the host's separators and the trailing one is gone. The folder
    // had to be created above, because a stored root that does not exist gives way to the default.
    EXPECT_EQ(ToUtf8(settings.sampleRoot), samples / "Sub");
    EXPECT_EQ(settings.doc, 2);
    EXPECT_EQ(settings.secretFeatures, 1); // low 8 bits of 257
    EXPECT_EQ(settings.sampleMaxMemory, 4000);
    // The switches that the document savers and the pools read follow the file.
    EXPECT_TRUE(IsYBXDisabled());
    EXPECT_FALSE(GetUsePerformanceCores());
    // These switches are reached through their own functions, not the settings object, so the
    // loaded values are undone by hand.
    SetYBXDisabled(false);
    SetUsePerformanceCores(true);

    WriteFile("<GPU SampleRoot=\"/no/such/folder\"/>");
    ReadGPUSettings();
    EXPECT_EQ(ToUtf8(GetGlobalSettings().sampleRoot), DefaultRoot());
}

TEST_F(GlobalSettingsTest, SavingStoresOnlyWhatDiffersAndKeepsForeignAndReadOnlyKeys) {
    WriteFile("<GPU Doc=\"1\" OtherProgram=\"keep me\" HDPI=\"1\" Enable=\"0\"/>");
    ReadGPUSettings();
    YGlobalSettings& settings = GetGlobalSettings();
    settings.fps = 60;
    settings.sampleRoot = FromUtf8("D:/Samples");
    settings.enable = 1; // the application's run sets it, so the stored 0 goes
    WriteGPUSettings();

    const std::string text = ReadFileText();
    EXPECT_EQ(text.rfind("<?xml", 0), 0u) << text;
    YXMLItem item;
    Load(item);
    EXPECT_EQ(ToUtf8(item.GetName()), "GPU");
    // The four are those checked below, so HDPI and Enable are gone, and the 4000 read for the
    // absent SampleMaxMemory was not written.
    EXPECT_EQ(item.GetAttributes().GetCount(), 4) << text;
    EXPECT_EQ(item.GetRequiredAttribute("FPS").ToInt32(), 60);
    EXPECT_EQ(ToUtf8(item.GetRequiredAttribute("SampleRoot").ToText()), "D:/Samples");
    EXPECT_EQ(item.GetRequiredAttribute("Doc").ToInt32(), 1);
    EXPECT_EQ(ToUtf8(item.GetRequiredAttribute("OtherProgram").ToText()), "keep me");

    // Read back, the example gives the same settings.
    ResetGlobalSettingsForTesting();
    ReadGPUSettings();
    // The sample root is not compared: a stored folder that does not exist reads back as the
    // default root.
    EXPECT_EQ(GetGlobalSettings().fps, 60);
    EXPECT_EQ(GetGlobalSettings().doc, 1);
}

TEST_F(GlobalSettingsTest, AFirstSaveWritesTheInitialMemoryAndDropsTheDefaultRootInAnyCase) {
    std::string upper = DefaultRoot();
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    GetGlobalSettings().sampleRoot = FromUtf8(upper);
    WriteGPUSettings();
    YXMLItem item;
    Load(item);
    // 10000 differs from the absent value 4000, so it must be stored, or the next read would turn
    // it into 4000.
    EXPECT_EQ(item.GetRequiredAttribute("SampleMaxMemory").ToInt32(), 10000);
    EXPECT_FALSE(item.HasAttribute("SampleRoot"));
    EXPECT_EQ(item.GetAttributes().GetCount(), 1);

    // Now the memory equals its absent value, so the second save removes the attribute the first
    // one wrote and leaves a bare element.
    GetGlobalSettings().sampleMaxMemory = 4000;
    WriteGPUSettings();
    YXMLItem again;
    Load(again);
    EXPECT_EQ(again.GetAttributes().GetCount(), 0);
}

TEST_F(GlobalSettingsTest, ASaveIntoAnUnwritableFolderThrows) {
    fs::create_directories(File()); // a folder in the file's place
    EXPECT_THROW(WriteGPUSettings(), YException);
    fs::remove(File());
}

} // namespace
