/*
 * Checks how the installer builds its table of path macros and how text is expanded with it.
 * CreatePathMacros fills the names and values from built-in folders and from the directory entries
 * of the definition, so the definition has to be parsed before that call. Expand then hands the
 * table to ReplaceMacros, which rewrites the text in place and returns the number of replacements.
 * The last two tests call ReplaceMacros and ReplaceFirst directly, without an engine.
 */
#include "InstallerTestSupport.h"

#include "gui/dialogs/YMessageBoxes.h"
#include "installer/YPathMacros.h"
#include "support/ScopedEnvironment.h"
#include "system/module/YModule.h"
#include "xml/YXMLItem.h"

#include <gtest/gtest.h>

using namespace insttest;

namespace {

// The count covers all passes, so a macro whose value holds another macro adds two.
std::string Expand(const YKestrawinEngine& engine, const std::string& text, int* count = nullptr) {
    YString value = FromUtf8(text);
    const int32_t replaced = ReplaceMacros(value, engine.GetPathMacroNames(), engine.GetPathMacroValues());
    if (count) *count = replaced;
    return ToUtf8(value);
}

TEST(PathMacros, SetOrderAndExpansion) {
    TestEngine engine;
    kwtest::ParseXML(R"(<installer>
        <directory id="presets" default="{userdocuments}/Tovarine/Presets" defaultprefix="{userdocuments}"/>
        <directory id="presets" default="/elsewhere" defaultprefix=""/>
        <directory id="late" default="{presets}/Late" defaultprefix="{nomatch}"/>
        <directory id="winonly" default="x" defaultprefix="" windows="0"/>
        <directory id="DESTINATION" default="/somewhere/else" defaultprefix=""/>
        <directory id="broken" default="x"/>
      </installer>)",
                     engine.GetInstallerDefinition());
    YScriptedDialogPresenter presenter;
    {
        // The scope spans the creation, so an error dialog raised there lands in presenter, which
        // outlives the scope and can be read afterwards.
        YDialogPresenterScope scope(presenter);
        engine.CreatePathMacros();
    }
    EXPECT_TRUE(engine.Logged("Creating path macros"));
    // Each folder's three forms name the same folder; the entries that do not apply or are broken
    // define nothing.
    for (const char* base : {"data", "userdata", "temp", "programfiles"}) {
        const std::string plain = Expand(engine, std::string("{") + base + "}");
        // An undefined macro comes back as its own text, so a difference shows that the name is
        // defined.
        EXPECT_NE(plain, std::string("{") + base + "}") << base;
        EXPECT_EQ(Expand(engine, std::string("{") + base + "32}"), plain) << base;
        EXPECT_EQ(Expand(engine, std::string("{") + base + "64}"), plain) << base;
    }
    EXPECT_EQ(Expand(engine, "setup{.exe}"), "setup.exe");
    EXPECT_EQ(Expand(engine, "{winonly}{broken}"), "{winonly}{broken}");
    // The entry that does not apply here is marked and defines nothing; the broken one is reported.
    YXMLItem* winonly = engine.GetInstallerDefinition().GetFirstSubItem()->GetNext()->GetNext()->GetNext();
    // Three steps from the first directory entry lead to winonly, the fourth one.
    EXPECT_EQ(winonly->GetRequiredAttribute("Available").ToInt32(), 0);
    // The repeated presets entry and the one that does not apply raise no dialog. The size is
    // asserted because the next lines index the first request.
    ASSERT_EQ(presenter.GetRequests().size(), 1u);
    EXPECT_EQ(presenter.GetRequests()[0].kind, YDialogKind::Error);
    EXPECT_EQ(ToUtf8(presenter.GetRequests()[0].message), "Could not find required attribute (defaultprefix).");

    const std::string documents = HostFolder("home/Documents");
    const std::string userData = ToUtf8(YModule::GetSpecialFolder(YModule::kUserData));
    int count = 0;
    EXPECT_EQ(Expand(engine, "{userdata}/{temp}", &count), userData + "/" + ToUtf8(YModule::GetSpecialFolder(20)));
    EXPECT_EQ(count, 2);
    // Macro names match whatever their case.
    EXPECT_EQ(Expand(engine, "{PROGRAMFILES}/a{ProgramFiles64}", &count),
              HostFolder("opt") + "/a" + HostFolder("opt"));
    EXPECT_EQ(count, 2);
    EXPECT_EQ(Expand(engine, "plain/{unknown}", &count), "plain/{unknown}");
    EXPECT_EQ(count, 0);
    // The first definition of a name wins; a value holding a macro expands in a second pass.
    EXPECT_EQ(Expand(engine, "{presets}", &count), documents + "/Tovarine/Presets");
    // {late} becomes {presets}/Late and then the full path, which makes two replacements.
    // {userdocuments} adds no third, because the stored value of presets already has it resolved.
    EXPECT_EQ(Expand(engine, "{late}", &count), documents + "/Tovarine/Presets/Late");
    EXPECT_EQ(count, 2);
    // The directory entry DESTINATION does not override the built-in value of that name.
    EXPECT_EQ(Expand(engine, "{destination}"), HostFolder("opt") + "/Tovarine");
}

// A host whose program folder carries the 32-bit ending: only the "32" form keeps it, the plain
// form names the 64-bit folder as the "64" form does.
TEST(PathMacros, PlainFolderMacrosNameThe64BitFolders) {
    const std::string x86 = HostFolder("Program Files (x86)");
    TestEngine engine;
    {
        kwtest::ScopedEnvironment environment;
        environment.Set("KW_PROGRAM_FILES_DIR", x86);
        // The reset has to come between setting the variable and creating the macros, so that the
        // folders are looked up under the new value.
        YModule::ResetSpecialFoldersForTesting();
        engine.CreatePathMacros();
    }
    // The environment is restored by now; this second reset keeps the changed folder from reaching
    // later lookups and tests.
    YModule::ResetSpecialFoldersForTesting();

    const std::string x64 = HostFolder("Program Files");
    EXPECT_EQ(Expand(engine, "{programfiles32}/AAX"), x86 + "/AAX");
    EXPECT_EQ(Expand(engine, "{programfiles}/AAX"), x64 + "/AAX");
    EXPECT_EQ(Expand(engine, "{programfiles64}/AAX"), x64 + "/AAX");
    EXPECT_EQ(Expand(engine, "{userdata}"), ToUtf8(YModule::GetSpecialFolder(YModule::kUserData)));
}

// {a} gives x{b}, which gives x{a}{a}, so the text would grow without end if nothing stopped it.
// The result may overshoot kMaxExpandedLength, but by a bounded factor.
TEST(PathMacros, SelfReferringMacrosStop) {
    YStringArray names, values;
    names.Add("{a}");
    values.Add("x{b}");
    names.Add("{b}");
    values.Add("{a}{a}");
    YString text("{a}");
    const int32_t count = ReplaceMacros(text, names, values);
    EXPECT_GT(count, 0);
    EXPECT_LE(text.GetLength(), kMaxExpandedLength * 3);
}

TEST(PathMacros, ReplaceFirst) {
    YString text("One {Two} two");
    EXPECT_TRUE(ReplaceFirst(text, "{two}", "2", false));
    EXPECT_EQ(ToUtf8(text), "One 2 two");
    // With the last argument true the case must match, so TWO does not find two and the text stays
    // as it was.
    EXPECT_FALSE(ReplaceFirst(text, "TWO", "x", true));
    EXPECT_EQ(ToUtf8(text), "One 2 two");
}

} // namespace
