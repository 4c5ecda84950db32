/*
 * Follows a manager from finding its presets file to handing a preset to its target. The file
 * comes either from the type, with older and common files as fallbacks, or from an explicit path
 * without any fallback; a cache of file size and time decides whether a load reads it again. The
 * tests also cover saving over an unreadable file, work without a file, the clipboard and the base
 * target's name prompt. Tests that depend on files named after a type take a new type name, so
 * they do not meet each other's files.
 */
#include "PresetTestSupport.h"

#include "core/values/YRandomState.h"
#include "gui/dialogs/YMessageBoxes.h"
#include "presets/YPresetManager.h"
#include "presets/YPresetServices.h"
#include "presets/target/YPresetTarget.h"
#include "system/module/YModule.h"
#include "system/files/YFile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <cctype>

using namespace presettest;

namespace {

// A target whose settings are one "value" attribute; it records what it was given.
class ValueTarget : public YPresetTarget {
public:
    bool SavePreset(YXMLItem& preset, int32_t, YControl*, bool, const YString&) override {
        preset.SetAttribute("value", TextValue(Wide(value)));
        return true;
    }
    bool LoadPreset(YXMLItem& preset, YControl*) override {
        ++loads;
        // Keeps a copy for the checks that run after the call. Marks are read from the item
        // itself, and both happen before a refusal, so a refused load is recorded too.
        loaded.Assign(preset);
        markSeen = (preset.GetMarks() & kPresetMark) != 0;
        // A refusal leaves value as it was, and the manager has to report it as a failed load.
        if (refuse) return false;
        value = Attribute(preset, "value");
        return true;
    }
    void RandomizePreset() override { ++randomized; }

    std::string value = "initial";
    YXMLItem loaded;
    int loads = 0;
    int randomized = 0;
    bool markSeen = false;
    bool refuse = false;
};

class Listener : public YEventTarget {
public:
    void OnLoaded(YNotifyEventArgs&) { ++count; }
    int count = 0;
};

// Gives Type0, Type1 and so on. The names are unique only within one run of the program, as the
// counter starts again at 0.
std::string UniqueType() {
    static std::atomic<int> counter{0};
    return "Type" + std::to_string(counter++);
}

YString UserFile(const std::string& name) { return YModule::GetDataPath_File_User(Wide(name), false); }
YString CommonFile(const std::string& name) { return YModule::GetDataPath_File_Global(Wide(name)); }

// Writes a document with one uncompressed preset P, the starting point for tests that watch how
// the manager converts or chooses files.
void SavePlain(const std::string& value, const YString& path) {
    YXMLItem document("x");
    AddPreset(document, "P", value);
    document.SaveToFile(path, false);
}

TEST(PresetManager, PlainFileIsCompressedOnFirstLoadAndCacheAvoidsRereads) {
    const std::string type = UniqueType();
    SavePlain("1", UserFile(type + ".presets"));
    ValueTarget target;
    YPresetManager manager;
    // With an empty path the file name is built from the type, which leads to the user file
    // written just above.
    manager.SetTarget(&target, Wide(type), nullptr, YString());
    manager.LoadPresets();
    ASSERT_EQ(manager.GetDocument().GetSubItemCount(), 1);
    EXPECT_EQ(Attribute(*manager.GetDocument().GetFirstSubItem(), "compressed"), "1");
    YXMLItem onDisk;
    // The load has written the compressed form back, so even a manager that only loads can change
    // its file.
    onDisk.LoadFromFile(UserFile(type + ".presets"));
    EXPECT_EQ(Attribute(*onDisk.GetFirstSubItem(), "compressed"), "1");

    // Another manager saves a second preset; the cache notices the new size.
    YPresetManager other;
    // Both managers have the same type and therefore share one file, but each keeps a document and
    // a cache of its own.
    other.SetTarget(&target, Wide(type), nullptr, YString());
    other.LoadPresets();
    AddPreset(other.GetDocument(), "Q", "2");
    other.SavePresets();
    manager.LoadPresets();
    EXPECT_EQ(manager.GetDocument().GetSubItemCount(), 2);

    // The same type in other letter case keeps the document; a new type empties it.
    std::string upper = type;
    // The cast matters because toupper is undefined for negative values other than EOF, and a
    // plain char may be negative.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    manager.SetTarget(&target, Wide(upper), nullptr, YString());
    EXPECT_EQ(manager.GetDocument().GetSubItemCount(), 2);
    // The document is emptied by the change of type itself, before any load.
    manager.SetTarget(&target, Wide(UniqueType()), nullptr, YString());
    EXPECT_EQ(manager.GetDocument().GetSubItemCount(), 0);
}

TEST(PresetManager, AFileTimeMovedByOneSecondIsReadAgain) {
    const std::string type = UniqueType();
    const YString path = UserFile(type + ".presets");
    SavePlain("1", path);
    ValueTarget target;
    YPresetManager manager;
    manager.SetTarget(&target, Wide(type), nullptr, YString());
    manager.LoadPresets();
    // An unsaved change shows whether the next load read the file.
    AddPreset(manager.GetDocument(), "Unsaved", "2");
    // The file has not changed since the first load, so this one keeps the document with P and
    // Unsaved, two items.
    manager.LoadPresets();
    EXPECT_EQ(manager.GetDocument().GetSubItemCount(), 2);
    YDateTime time;
    YFile::GetFileTimes(path, nullptr, &time, nullptr);
    // The size stays the same, so the time alone must trigger the next read, which drops Unsaved
    // and leaves one item.
    time.SetFromSeconds(time.ToSeconds() + 1);
    YFile::SetFileTimes(path, nullptr, &time, nullptr);
    manager.LoadPresets();
    EXPECT_EQ(manager.GetDocument().GetSubItemCount(), 1);

    // The cache keeps whole seconds: a write within the same second and of the same size is not seen.
    AddPreset(manager.GetDocument(), "Unsaved", "2");
    const std::filesystem::path host(Narrow(path));
    // The time was just set from a count of seconds, so adding 500 ms stays within the same
    // second, as from 10:00:05.0 to 10:00:05.5.
    const auto whole = std::filesystem::last_write_time(host);
    std::filesystem::last_write_time(host, whole + std::chrono::milliseconds(500));
    manager.LoadPresets();
    EXPECT_EQ(manager.GetDocument().GetSubItemCount(), 2);
}

TEST(PresetManager, FallsBackToLegacyThenFactoryFiles) {
    const std::string type = UniqueType();
    ValueTarget target;
    YPresetManager manager;
    manager.SetTarget(&target, Wide(type), nullptr, YString());
    // Only the common file exists for this type. Loading from it creates no user file; the first
    // save does.
    SavePlain("factory", CommonFile(type + ".presets"));
    manager.LoadPresets();
    EXPECT_EQ(manager.GetDocument().GetSubItemCount(), 1);
    EXPECT_FALSE(YFile::Exists(UserFile(type + ".presets")));
    manager.SavePresets();
    EXPECT_TRUE(YFile::Exists(UserFile(type + ".presets")));

    const std::string legacyType = UniqueType();
    // The older name has no dot before "presets", as in Type7presets.xml. A common file exists as
    // well, so the value tells which of the two was taken: the older user file goes first.
    SavePlain("legacy", UserFile(legacyType + "presets.xml"));
    SavePlain("factory", CommonFile(legacyType + ".presets"));
    YPresetManager legacy;
    legacy.SetTarget(&target, Wide(legacyType), nullptr, YString());
    legacy.LoadPresets();
    YXMLItem expanded;
    ExpandPreset(*legacy.GetDocument().GetFirstSubItem(), expanded);
    EXPECT_EQ(Attribute(expanded, "value"), "legacy");
    EXPECT_FALSE(YFile::Exists(UserFile(legacyType + ".presets")));

    // An explicit path that does not exist reads nothing and never the legacy file.
    TempFolder folder;
    YPresetManager explicitManager;
    // This type still has both fallback files from above, yet the document stays empty, so neither
    // is used once a path is given.
    explicitManager.SetTarget(&target, Wide(legacyType), nullptr, folder.File("missing.presets"));
    explicitManager.LoadPresets();
    EXPECT_EQ(explicitManager.GetDocument().GetSubItemCount(), 0);
}

TEST(PresetManager, UnreadableFileIsKeptAsideBeforeTheNextSave) {
    TempFolder folder;
    const YString path = folder.File("Broken.presets");
    WriteBytes(path, "\x05\x06 not a document");
    YScriptedDialogPresenter script;
    YDialogPresenterScope scope(script);
    ValueTarget target;
    YPresetManager manager;
    manager.SetTarget(&target, "Broken", nullptr, path);
    // The failed read neither throws nor leaves items behind, which is why the file saved below
    // holds just the one new preset.
    manager.LoadPresets();
    AddPreset(manager.GetDocument(), "New", "1");
    manager.SavePresets();

    EXPECT_EQ(ReadBytes(folder.File("Broken.presets.unreadable")), "\x05\x06 not a document");
    // One message covers the whole load and save, and it names the copy that was kept, whose name
    // is the full file name plus ".unreadable".
    ASSERT_EQ(script.GetRequests().size(), 1u);
    EXPECT_NE(Narrow(script.GetRequests()[0].message).find("Broken.presets.unreadable"), std::string::npos);
    YXMLItem saved;
    saved.LoadFromFile(path);
    EXPECT_EQ(saved.GetSubItemCount(), 1);
}

TEST(PresetManager, WithoutTypeAndPathTheDocumentStaysInMemory) {
    ValueTarget target;
    YPresetManager manager;
    manager.SetTarget(&target, YString(), nullptr, YString());
    AddPreset(manager.GetDocument(), "Kept", "1");
    EXPECT_NO_THROW(manager.SavePresets());
    EXPECT_FALSE(manager.UpdateFileCache());
    // There is nothing to read, and the load must leave the document alone: emptying it would lose
    // Kept, which exists nowhere else.
    manager.LoadPresets();
    EXPECT_EQ(Listing(manager.GetDocument()), "Kept");
    // Having a target is not enough: without type and path the manager refuses to apply a preset.
    EXPECT_FALSE(manager.ApplyPreset(*manager.GetDocument().GetFirstSubItem(), nullptr));
}

TEST(PresetManager, ApplyExpandsWithSharedAttributesAndFiresOnSuccessOnly) {
    const std::string type = UniqueType();
    ValueTarget target;
    Listener listener;
    YPresetManager manager;
    manager.OnPresetLoaded.Connect<&Listener::OnLoaded>(&listener);
    manager.SetTarget(&target, Wide(type), nullptr, YString());
    manager.LoadPresets();
    YXMLItem& folder = AddFolder(manager.GetDocument(), "F");
    folder.SetAttribute("SharedAttribute0", TextValue("shared"));
    AddPreset(folder, "P", "5");
    // Saving compresses the presets inside the document and keeps its items, so the folder
    // reference taken before the save can be used after it.
    manager.SavePresets();
    YXMLItem& preset = *folder.GetFirstSubItem();
    ASSERT_EQ(Attribute(preset, "compressed"), "1");

    EXPECT_TRUE(manager.ApplyPreset(preset, nullptr));
    EXPECT_EQ(target.value, "5");
    EXPECT_TRUE(target.markSeen);
    EXPECT_EQ(Attribute(target.loaded, "SharedAttribute0"), "shared");
    // The target got the folder's shared attribute in an expanded item; the preset in the document
    // must not pick it up, or applying would alter what the next save stores.
    EXPECT_EQ(Attribute(preset, "SharedAttribute0"), "<none>");
    EXPECT_EQ(listener.count, 1);
    // The manager passes the refusal on as false and does not fire the event, so the count stays
    // at 1.
    target.refuse = true;
    EXPECT_FALSE(manager.ApplyPreset(preset, nullptr));
    EXPECT_EQ(listener.count, 1);
    EXPECT_EQ(manager.GetDocument().GetMarks() & kPresetMark, kPresetMark);
}

TEST(PresetClipboard, CopyAndPasteInBothTextForms) {
    YMemoryClipboard clipboard;
    // The replacement is a local object, so the previous clipboard has to be put back before the
    // test ends. The checks in between are EXPECTs, which do not leave the function when they
    // fail.
    YClipboardText* previous = SetClipboardText(&clipboard);
    ValueTarget source, destination;
    Listener listener;
    YPresetManager from, to, none;
    from.SetTarget(&source, "Synth", nullptr, YString());
    to.SetTarget(&destination, "Synth", nullptr, YString());
    to.OnPresetLoaded.Connect<&Listener::OnLoaded>(&listener);
    source.value = "copied";

    // Copying takes the settings from the source target through SavePreset, so no document or file
    // is needed.
    EXPECT_TRUE(from.ClipboardCopy(nullptr));
    const std::string compact = Narrow(clipboard.GetText());
    EXPECT_EQ(compact[0], '$');
    EXPECT_EQ(compact.find('\n'), std::string::npos);
    EXPECT_TRUE(to.ClipboardPaste(nullptr));
    EXPECT_EQ(destination.value, "copied");
    EXPECT_EQ(listener.count, 1);

    YXMLItem item("Synth");
    item.SetAttribute("value", TextValue("xml"));
    // The flag false asks for plain XML instead of the one-line form with the leading dollar sign;
    // paste tells the two apart by itself.
    CopyItemToClipboard(item, false);
    // rfind with start position 0 can match only at the beginning, so this tests for a prefix.
    EXPECT_EQ(Narrow(clipboard.GetText()).rfind("<?xml", 0), 0u);
    EXPECT_NE(Narrow(clipboard.GetText()).find("<Synth"), std::string::npos);
    EXPECT_TRUE(to.ClipboardPaste(nullptr));
    EXPECT_EQ(destination.value, "xml");

    clipboard.SetText(YString());
    EXPECT_TRUE(to.ClipboardPaste(nullptr));
    // Empty text is not an error: the paste succeeds and the target is given an item without
    // attributes.
    EXPECT_EQ(destination.loaded.GetAttributes().GetCount(), 0);
    EXPECT_FALSE(none.ClipboardCopy(nullptr));
    EXPECT_FALSE(none.ClipboardPaste(nullptr));
    SetClipboardText(previous);
}

TEST(PresetTarget, BaseCaptionAndNamePrompt) {
    YPresetTarget target;
    YXMLItem preset("preset");
    YString caption("kept");
    // A preset with no name attribute yields false and leaves the caller's caption untouched,
    // while an empty name below yields true and a substitute caption.
    EXPECT_FALSE(target.GetPresetCaption(preset, caption, nullptr));
    EXPECT_EQ(Narrow(caption), "kept");
    preset.SetAttribute("name", TextValue(YString()));
    EXPECT_TRUE(target.GetPresetCaption(preset, caption, nullptr));
    EXPECT_EQ(Narrow(caption), "Unnamed preset");

    YScriptedDialogPresenter script;
    YDialogPresenterScope scope(script);
    script.Add(YDialogAnswer{1, YString(), "about"}); // empty name: asked again
    script.Add(YDialogAnswer{1, "Named", YString()});
    YXMLItem created("preset");
    EXPECT_TRUE(target.SavePreset(created, 0, nullptr, false, YString()));
    ASSERT_EQ(script.GetRequests().size(), 2u);
    EXPECT_EQ(Narrow(script.GetRequests()[0].text), "Preset 1");
    EXPECT_EQ(Attribute(created, "name"), "Named");
    // The info comes from the accepted answer; "about" was typed together with the empty name and
    // is dropped with it.
    EXPECT_EQ(Attribute(created, "info"), "");
    EXPECT_FALSE(target.SavePreset(created, 0, nullptr, false, YString())); // the box closed
    YXMLItem quiet("preset");
    // With the flag true no name is needed: the call succeeds and adds nothing to the item.
    EXPECT_TRUE(target.SavePreset(quiet, 0, nullptr, true, YString()));
    EXPECT_EQ(quiet.GetAttributes().GetCount(), 0);
}

} // namespace
