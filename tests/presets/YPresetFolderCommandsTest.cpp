/*
 * Covers the report of preset authors, the commands that add, rename and delete preset folders,
 * and the tidying of preset names. A folder command asks through a dialog, changes the manager's
 * document and then writes the file, so the tests look at the dialog request, the tree in memory
 * and the tree read back from disk. When a command fails, the document is loaded from the file
 * again. Clipboard and dialog presenter are replaced during the tests, so nothing needs a user.
 */
#include "PresetTestSupport.h"

#include "core/YException.h"
#include "gui/dialogs/YMessageBoxes.h"
#include "presets/YPresetFolderCommands.h"
#include "presets/YPresetManager.h"
#include "presets/YPresetServices.h"
#include "presets/target/YPresetTarget.h"

#include <gtest/gtest.h>

using namespace presettest;

namespace {

// The report looks for authors in the info text, so that is the only attribute that matters here
// besides the name.
YXMLItem& PresetWithInfo(YXMLItem& folder, const std::string& name, const std::string& info) {
    YXMLItem& preset = AddPreset(folder, name, "v");
    preset.SetAttribute("info", TextValue(Wide(info)));
    return preset;
}

TEST(PresetAuthorsReport, CountsAuthorsAtEveryDepthInTheReportsFormat) {
    YXMLItem root("xpresets");
    PresetWithInfo(root, "a", "Warm pad. Author: Ann B");
    PresetWithInfo(root, "b", "author: Ann\nmore text");
    YXMLItem& sub = AddFolder(root, "Randomizer");
    PresetWithInfo(sub, "c", "AUTHOR: ann");
    PresetWithInfo(sub, "d", "Author:Nobody"); // no blank after the colon: no marker
    YXMLItem& deeper = AddFolder(sub, "Deep");
    PresetWithInfo(deeper, "e", "Author: Zed\r\nline");
    PresetWithInfo(deeper, "f", "Author: ");
    PresetWithInfo(deeper, "g", "Author: Bo Author: Other");
    AddPreset(deeper, "h", "no info at all");
    // Ann B sorts before Ann (a blank before a colon); the carriage return stays part of Zed's name.
    EXPECT_EQ(Narrow(MakePresetAuthorsReport(root)),
              "Total: 8\nUndefined: 2\n\n: 1\nAnn B: 1\nAnn: 2\nBo Author: Other: 1\nZed\r: 1");
    // A sub-folder covers only its own presets; an empty one gives the header and one more line feed.
    EXPECT_EQ(Narrow(MakePresetAuthorsReport(deeper)),
              "Total: 4\nUndefined: 1\n\n: 1\nBo Author: Other: 1\nZed\r: 1");
    YXMLItem empty("Directory");
    EXPECT_EQ(Narrow(MakePresetAuthorsReport(empty)), "Total: 0\nUndefined: 0\n\n");
}

TEST(PresetAuthorsReport, TheClipboardHoldsTheReportAndTheBoxShowsItEscaped) {
    YMemoryClipboard clipboard;
    // The clipboard is set for the whole program, so the previous one is put back at the end,
    // while this local one still exists.
    YClipboardText* previous = SetClipboardText(&clipboard);
    YScriptedDialogPresenter script;
    YDialogPresenterScope scope(script);
    YXMLItem root("xpresets");
    PresetWithInfo(root, "a", "Author: <b>Bold</b> & co");
    ShowPresetAuthorsReport(root, nullptr);
    // The clipboard gets plain text. The box interprets markup, so the same report has to be
    // escaped there.
    EXPECT_EQ(Narrow(clipboard.GetText()), "Total: 1\nUndefined: 0\n\n<b>Bold</b> & co: 1");
    ASSERT_EQ(script.GetRequests().size(), 1u);
    EXPECT_EQ(script.GetRequests()[0].kind, YDialogKind::Information);
    EXPECT_EQ(Narrow(script.GetRequests()[0].message),
              "Total: 1\nUndefined: 0\n\n&lt;b&gt;Bold&lt;/b&gt; &amp; co: 1");
    EXPECT_EQ(Narrow(script.GetRequests()[0].caption), "Information");
    SetClipboardText(previous);
}

class FolderCommands : public ::testing::Test {
protected:
    void SetUp() override {
        path = temp.File("Folders.presets");
        // The start state goes to disk first and is then loaded, so file and document agree when a
        // test begins.
        YXMLItem document("Folderspresets");
        AddPreset(document, "Root", "1");
        YXMLItem& bass = AddFolder(document, "Bass");
        AddPreset(bass, "Deep", "2");
        AddFolder(bass, "Sub");
        document.SaveToFile(path, false);
        manager.SetTarget(&target, YString(), nullptr, path);
        manager.LoadPresets();
    }
    // Searches again at each call, because a reload can replace the items and leave an older
    // reference dangling. The folder must exist under the name Bass, so it cannot be used after a
    // rename.
    YXMLItem& Bass() {
        return *manager.GetDocument().FindSubItemWithAttribute("Directory", "Name", TextValue("Bass"));
    }
    // The document as the file holds it.
    std::string OnDisk() {
        // Reads into a separate document, so a change made only in memory does not show up here.
        YXMLItem stored;
        stored.LoadFromFile(path);
        std::string out = Listing(stored);
        if (YXMLItem* bass = stored.FindSubItemWithAttribute("Directory", "Name", TextValue("Bass")))
            out += " | " + Listing(*bass);
        return out;
    }

    TempFolder temp;
    YString path;
    YPresetTarget target;
    YPresetManager manager;
    YScriptedDialogPresenter script;
    // Declared after the script it refers to, so it is also taken down first.
    YDialogPresenterScope scope{script};
};

TEST_F(FolderCommands, AddAppendsTheTypedNameBehindTheFoldersContentAndWritesTheFile) {
    script.Add(YDialogAnswer{1, Wide("New folder "), YString()}); // the proposal unchanged
    YXMLItem* added = AddPresetFolderCommand(manager, Bass(), nullptr);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(Narrow(script.GetRequests()[0].message), "Enter the name of the new folder");
    EXPECT_EQ(Narrow(script.GetRequests()[0].text), "New folder ");
    EXPECT_TRUE(script.GetRequests()[0].withCancel);
    // An empty name that was confirmed still makes a folder, unlike a cancelled question.
    script.Add(YDialogAnswer{1, YString(), YString()});
    ASSERT_NE(AddPresetFolderCommand(manager, Bass(), nullptr), nullptr);
    EXPECT_EQ(OnDisk(), "Root,[Bass] | Deep,[Sub],[New folder ],[]");
    // Cancel: nothing changes.
    const std::string before = ReadBytes(path);
    // No answer is left in the script, which counts as cancelling: the result is null and the file
    // is not changed.
    EXPECT_EQ(AddPresetFolderCommand(manager, Bass(), nullptr), nullptr);
    EXPECT_EQ(ReadBytes(path), before);
}

TEST_F(FolderCommands, FolderNamesAreRecordsNotPathsAndAreStoredAsTyped) {
    // On disk these would be separators or parent folders. Here they are just attribute values, so
    // no character is refused or replaced.
    for (const char* name : {"a/b", "..", "back\\slash", "."}) {
        script.Add(YDialogAnswer{1, Wide(name), YString()});
        YXMLItem* added = AddPresetFolderCommand(manager, Bass(), nullptr);
        ASSERT_NE(added, nullptr) << name;
        EXPECT_EQ(Attribute(*added, "Name"), name);
    }
    EXPECT_EQ(OnDisk(), "Root,[Bass] | Deep,[Sub],[a/b],[..],[back\\slash],[.]");
    script.Add(YDialogAnswer{1, Wide("x/y"), YString()});
    EXPECT_TRUE(RenamePresetFolderCommand(manager, Bass(), Wide("Bass"), nullptr));
    EXPECT_NE(manager.GetDocument().FindSubItemWithAttribute("Directory", "Name", TextValue("x/y")), nullptr);
}

TEST_F(FolderCommands, RenameKeepsThePlaceAndDeleteAsksWithTheNameEscaped) {
    script.Add(YDialogAnswer{1, Wide("Bass <b>&"), YString()});
    EXPECT_TRUE(RenamePresetFolderCommand(manager, Bass(), Wide("Bass"), nullptr));
    // The name passed in is what the input box proposes.
    EXPECT_EQ(Narrow(script.GetRequests()[0].text), "Bass");
    YXMLItem& renamed =
        *manager.GetDocument().FindSubItemWithAttribute("Directory", "Name", TextValue("Bass <b>&"));
    // Bass was the last item before, and the renamed folder is still there.
    EXPECT_EQ(manager.GetDocument().GetLastSubItem(), &renamed);

    script.ClearRequests();
    script.Add(0); // "No" (the box closed): nothing is lost
    const std::string before = ReadBytes(path);
    EXPECT_FALSE(DeletePresetFolderCommand(manager, renamed, Wide("Bass <b>&"), nullptr));
    EXPECT_EQ(ReadBytes(path), before);
    ASSERT_EQ(script.GetRequests().size(), 1u);
    EXPECT_EQ(Narrow(script.GetRequests()[0].message), "Are you sure you want to delete the selected folder "
                                                       "<cred>Bass &lt;b&gt;&amp;</cred> including all its "
                                                       "presets and sub-folders?");
    EXPECT_EQ(script.GetRequests()[0].focusedButton, 0);
    script.Add(1);
    // The name passed differs from the real one on purpose: it serves only for the question, and
    // the folder to delete is given by the reference.
    EXPECT_TRUE(DeletePresetFolderCommand(manager, renamed, Wide("Bass"), nullptr));
    YXMLItem stored;
    stored.LoadFromFile(path);
    EXPECT_EQ(Listing(stored), "Root");
    // The root is never deleted.
    EXPECT_FALSE(DeletePresetFolderCommand(manager, manager.GetDocument(), YString(), nullptr));
}

TEST_F(FolderCommands, AFailureShowsTheErrorAndReadsTheFileAgain) {
    bool rebuilt = false;
    EXPECT_FALSE(RunPresetCommand(
        manager, nullptr,
        [&] {
            // The change is made before the exception is thrown, so there is something in memory
            // to undo.
            AppendPresetFolder(Bass(), Wide("Gone"));
            throw YException("Disk full.");
        },
        [&] { rebuilt = true; }));
    // The second function runs after a failure too, since whatever displays the tree must follow
    // the reloaded document.
    EXPECT_TRUE(rebuilt);
    ASSERT_EQ(script.GetRequests().size(), 1u);
    EXPECT_EQ(script.GetRequests()[0].kind, YDialogKind::Error);
    EXPECT_EQ(Narrow(script.GetRequests()[0].message), "Disk full.");
    EXPECT_EQ(Listing(Bass()), "Deep,[Sub]"); // the folder added in memory is gone again
}

TEST(PresetFolderCommandsInMemory, AManagerWithoutFileChangesOnlyTheDocument) {
    // No target and no file are set, so there is nothing to write or to load again. That is why
    // the pointer to the added folder stays usable through the rename and the deletion.
    YPresetManager manager;
    YScriptedDialogPresenter script;
    YDialogPresenterScope scope(script);
    script.Add(YDialogAnswer{1, Wide("Pads"), YString()});
    YXMLItem* added = AddPresetFolderCommand(manager, manager.GetDocument(), nullptr);
    ASSERT_NE(added, nullptr);
    script.Add(YDialogAnswer{1, Wide("Keys"), YString()});
    EXPECT_TRUE(RenamePresetFolderCommand(manager, *added, Wide("Pads"), nullptr));
    EXPECT_EQ(Listing(manager.GetDocument()), "[Keys]");
    script.Add(1);
    EXPECT_TRUE(DeletePresetFolderCommand(manager, *added, Wide("Keys"), nullptr));
    EXPECT_EQ(Listing(manager.GetDocument()), "");
}

// Blanks and tabs at both ends go and the first letter is raised. The cases fit a test of the
// second character: if it is a small letter, the rest stays, as in fat BASS; otherwise all the
// rest is lowered. That is why fM bass loses its M and 808 Kick its K, though neither is written
// in capitals throughout.
TEST(PresetNames, NormalizeCapitalisesAndLowersOnlyShoutedNames) {
    const std::pair<const char*, const char*> cases[] = {
        {"FAT BASS", "Fat bass"},
        {"fat BASS", "Fat BASS"},
        {"fM bass", "Fm bass"},
        {"808 Kick", "808 kick"},
        {"x", "X"},
        {"  soft pad \t", "Soft pad"},
        {"", ""},
        {"A-1 LEAD", "A-1 lead"},
        {"a-b", "A-b"},
    };
    // Empty and one-letter names are among the cases because they have no second character to look
    // at.
    for (const auto& [in, out] : cases) EXPECT_EQ(Narrow(NormalizePresetName(Wide(in))), out) << in;
}

} // namespace
