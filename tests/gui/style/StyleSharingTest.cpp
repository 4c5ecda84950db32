// DPI copies of a textured style, the shared resources they use, and the window system's list of
// shared styles as the GUI module uses it.

#include "StyleTestSupport.h"

#include "gui/control/YWindowsModule.h"
#include "gui/window/YWindows.h"
#include "platform/window/WindowCore.h"
#include "system/module/YModule.h"
#include "xml/YXMLItem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace styletest;
namespace pw = platform::window;

namespace {
// The default style folder of the process, with a Charcoal style in it.
std::string DefaultStyleFolder() {
    // A style without a styleFolder of its own reports the default one. Asking for it doesn't need
    // the folder to exist, so the tests create it themselves afterwards.
    YTexturedStyle probe;
    YString folder;
    probe.GetStyleFolder(folder);
    return Utf8(folder);
}
} // namespace

TEST(DpiCopies, EachFactorGetsOneCopyWithTheScaledMetrics) {
    YTempFolder folder;
    WriteStyleFile(folder.Path(), "Charcoal", *MakeLibrary(Definition("", "")));
    YTexturedStyle master;
    master.styleFolder = Text(folder.Path());
    YXMLItem settings;
    YVariant v;
    v.SetDouble(1.5);
    settings.SetAttribute(YHashedString("Resize"), v);
    master.ApplySettings(settings);
    master.ReadDefinition(nullptr);
    struct Row {
        double factor;
        int32_t space, border, icon;
    } rows[] = {{1.0, 6, 4, 24}, {1.5, 9, 7, 36}, {2.0, 12, 9, 48}, {2.0 / 1.5, 8, 6, 32}};
    for (const Row& row : rows) {
        YTexturedStyle* copy = master.GetScaledStyleFor(row.factor);
        // Factor 1.0 must return the master itself, so it makes no copy. That is why four factors
        // leave three copies.
        EXPECT_EQ(copy == &master, row.factor == 1.0) << row.factor;
        EXPECT_EQ(copy->GetMetric(0), row.space) << row.factor;
        EXPECT_EQ(copy->GetMetric(24), row.border) << row.factor;
        EXPECT_EQ(copy->GetMetric(18), row.icon) << row.factor;
        EXPECT_EQ(master.GetScaledStyleFor(row.factor), copy) << "the copy is kept";
    }
    EXPECT_EQ(master.GetScaledCopyCount(), 3);
    YString resize;
    // Making copies mustn't write their scale back into the master's settings, or it would be
    // saved with the wrong Resize.
    EXPECT_EQ(Utf8(master.GetSettings().GetAttributeText(resize, YHashedString("Resize"), YString())), "1.5");
    // Pointers obtained from GetScaledStyleFor are no longer valid after this call and have to be
    // asked for again.
    master.ReadDefinition(nullptr);
    EXPECT_EQ(master.GetScaledCopyCount(), 0) << "a master's new definition drops its copies";
}

TEST(DpiCopies, SharedResourcesAreFreedOnceAfterTheMasterAndItsCopies) {
    std::weak_ptr<YResourceLibrary> watch;
    {
        auto library = MakeLibrary(Definition("", ""));
        watch = library;
        // The library is moved, not copied, so the test holds no reference of its own. With one
        // left here, the weak pointer could still expire only through the block's end and would
        // say less about the styles.
        auto master = ReadStyle(std::move(library));
        YTexturedStyle* copy = master->GetScaledStyleFor(2.0);
        ASSERT_NE(copy, master.get());
        // The copy uses the very same library object as its master. The definition in it must
        // therefore stay as read, which the check of Resize "1" below confirms after a copy at 2
        // was made.
        EXPECT_EQ(copy->GetSharedResources().get(), master->GetSharedResources().get());
        EXPECT_EQ(copy->GetMetric(0), 8);
        EXPECT_FALSE(watch.expired());
        YString resize;
        EXPECT_EQ(Utf8(master->GetResources().GetDefinition().GetAttributeText(resize, YHashedString("Resize"),
                                                                               YString())),
                  "1");
    }
    EXPECT_TRUE(watch.expired());
}

TEST(SharedStyles, ModulesWithEqualConfigurationsShareOneStyleUntilOneChangesIt) {
    // Windows, shared styles and style makers are global to the process, so the test starts from a
    // reset state and undoes its changes at the end.
    pw::ResetForTesting();
    InstallTexturedStyleMakers();
    const std::string folder = DefaultStyleFolder();
    std::filesystem::create_directories(folder);
    WriteStyleFile(folder, "Charcoal", *MakeLibrary(Definition("", "")));
    {
        YWindowsModule first;
        YWindowsModule second;
        first.SetDataFolderName(YString("StyleShareA"));
        second.SetDataFolderName(YString("StyleShareB"));
        // No configuration file: both take the same override, which names the style.
        YXMLItem configuration(YString("StyleConfiguration"));
        YVariant styleName;
        styleName.SetText(YString("Charcoal"));
        configuration.SetAttribute(YHashedString("Style"), styleName);
        first.InitializeGUISubsystem(nullptr, &configuration);
        second.InitializeGUISubsystem(nullptr, &configuration);
        ASSERT_NE(first.GetStyle(), nullptr);
        EXPECT_EQ(first.GetStyle(), second.GetStyle());
        // Both modules hold the one style, so its count is 2. After CreateStyle the first has a
        // style of its own, and the counts drop to 1 and 1 with two entries in the list.
        EXPECT_EQ(first.GetStyle()->GetReferenceCount(), 2);
        EXPECT_EQ(&GetDefaultStyle(), second.GetStyle());

        first.CreateStyle(nullptr);
        EXPECT_NE(first.GetStyle(), second.GetStyle());
        EXPECT_EQ(first.GetStyle()->GetReferenceCount(), 1);
        EXPECT_EQ(second.GetStyle()->GetReferenceCount(), 1);
        EXPECT_EQ(GetWindows()->GetStyleList().size(), 2u);

        // The configuration written back names the style and reads back to a matching style.
        first.SaveStyleConfiguration(1);
        YXMLItem saved;
        // Read from the path the module itself reports, so saving and loading are tested on the
        // same file.
        saved.LoadFromFile(first.GetStyleConfigurationPath(true));
        YString name;
        EXPECT_EQ(Utf8(saved.GetName()), "StyleConfiguration");
        EXPECT_EQ(Utf8(saved.GetAttributeText(name, YHashedString("Style"), YString())), "Charcoal");
        EXPECT_TRUE(first.GetStyle()->MatchesConfiguration(saved));
        // Closing a module gives up its style, and a style without users leaves the list: from two
        // entries to one, then to none.
        first.CloseYWindows();
        EXPECT_EQ(GetWindows()->GetStyleList().size(), 1u);
        second.CloseYWindows();
        EXPECT_TRUE(GetWindows()->GetStyleList().empty());
    }
    YWindowsModule::SetStyleMaker(nullptr);
    YWindowsModule::SetBuiltInStyleMaker(nullptr);
    pw::ResetForTesting();
}

TEST(SharedStyles, AModuleStartsWithTheMinimalLookWhenItsStyleIsDamaged) {
    pw::ResetForTesting();
    InstallTexturedStyleMakers();
    const std::string folder = DefaultStyleFolder();
    std::filesystem::create_directories(folder);
    // Styles left by other tests have to go, since a readable one would be used in place of the
    // damaged Charcoal and the minimal look would not appear.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) std::filesystem::remove(entry.path());
    std::ofstream(folder + "/Charcoal.ystyle") << "damaged";
    // Static so that the lambda can count without a capture. It is set to 0 separately because the
    // initialiser runs only once, even if the test is repeated in one process.
    static int lines = 0;
    lines = 0;
    SetStyleLogSink([](const YString&) { ++lines; });
    {
        YWindowsModule module;
        module.SetDataFolderName(YString("StyleDamaged"));
        module.InitializeGUISubsystem(nullptr);
        auto* style = dynamic_cast<YTexturedStyle*>(module.GetStyle());
        ASSERT_NE(style, nullptr);
        EXPECT_NE(style->GetElementEntry(2).states, nullptr);
        EXPECT_EQ(lines, 1);
        module.CloseYWindows();
    }
    SetStyleLogSink(nullptr);
    // The damaged file lies in the folder shared by the whole process, so it is removed before
    // other tests look there.
    std::filesystem::remove(folder + "/Charcoal.ystyle");
    YWindowsModule::SetStyleMaker(nullptr);
    YWindowsModule::SetBuiltInStyleMaker(nullptr);
    pw::ResetForTesting();
}

TEST(SharedStyles, AForeignOrMissingConfigurationGivesTheDefaultStyleAndSettings) {
    pw::ResetForTesting();
    InstallTexturedStyleMakers();
    const std::string folder = DefaultStyleFolder();
    std::filesystem::create_directories(folder);
    WriteStyleFile(folder, "Charcoal", *MakeLibrary(Definition("Resize=\"2\"", "")));
    // Three cases: no file at all, text that isn't a configuration, and a readable item with a
    // foreign name. The Style and Resize in the last one must have no effect.
    for (const char* content : {"", "this is no configuration", "<Other Style=\"../../etc/x\" Resize=\"abc\"/>"}) {
        YWindowsModule module;
        module.SetDataFolderName(YString("StyleForeign"));
        const std::string path = Utf8(module.GetStyleConfigurationPath(true));
        std::filesystem::remove(path);
        // The path was cleared just before, so with empty content the file is missing, not empty.
        if (*content) std::ofstream(path) << content;
        module.InitializeGUISubsystem(nullptr);
        auto* style = dynamic_cast<YTexturedStyle*>(module.GetStyle());
        ASSERT_NE(style, nullptr) << content;
        EXPECT_EQ(Utf8(style->GetStyleName()), "Charcoal") << content;
        // The style file asks for 2, so a result of 1 shows that the default settings were applied
        // over it.
        EXPECT_DOUBLE_EQ(style->resize, 1.0) << "the settings' Resize replaces the file's: " << content;
        EXPECT_TRUE(style->enableUpperCase) << content;
        module.CloseYWindows();
        std::filesystem::remove(path);
    }
    std::filesystem::remove(folder + "/Charcoal.ystyle");
    YWindowsModule::SetStyleMaker(nullptr);
    YWindowsModule::SetBuiltInStyleMaker(nullptr);
    pw::ResetForTesting();
}
