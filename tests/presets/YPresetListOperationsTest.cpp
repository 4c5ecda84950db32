/*
 * Checks how a manager walks and changes its list of presets: stepping, random choice, replacing,
 * creating, adding and looking up by position. The fixture writes a small presets file and points
 * the manager at it; the recording target then shows which preset was loaded, and reading the file
 * again shows what was stored. Write has to run before the fixture's manager is used, because that
 * call also sets its target and path. The random test relies on the global random state, which it
 * seeds itself.
 */
#include "PresetTestSupport.h"

#include "core/YException.h"
#include "core/values/YRandomState.h"
#include "gui/dialogs/YMessageBoxes.h"
#include "presets/YPresetManager.h"
#include "presets/target/YPresetTarget.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace presettest;

namespace {

// GoogleTest builds a new fixture for each test, so the folder, target and manager start fresh and
// no current preset carries over from one test to the next.
class ListOperations : public ::testing::Test {
protected:
    // The file's presets: A, B at the root, C in the folder Pads, and one in "Randomizer".
    void Write(int32_t rootPresets = 2) {
        YXMLItem document("Listpresets");
        // For i = 1 this adds preset B with the value vB, so a loaded value names the preset it
        // came from.
        for (int32_t i = 0; i < rootPresets; ++i)
            AddPreset(document, std::string(1, static_cast<char>('A' + i)),
                      std::string("v") + static_cast<char>('A' + i));
        AddPreset(AddFolder(document, "Pads"), "C", "vC");
        AddPreset(AddFolder(document, "Randomizer"), "R", "vR");
        document.SaveToFile(path, false);
        // The type stays empty here; the explicit path alone is enough for the manager to load and
        // save.
        manager.SetTarget(&target, YString(), nullptr, path);
    }
    // Reads the file into a new item, so checks see what was really written and not the manager's
    // document. The caller owns the result and must keep the pointer for as long as it uses
    // references into the item.
    std::unique_ptr<YXMLItem> Stored() {
        auto stored = std::make_unique<YXMLItem>();
        stored->LoadFromFile(path);
        return stored;
    }

    // Must stay above path, whose initialiser calls temp.File: members are initialised in the
    // order of their declaration.
    TempFolder temp;
    YString path = temp.File("List.presets");
    RecordingTarget target;
    YPresetManager manager;
};

TEST_F(ListOperations, StepsWrapAtBothEndsAndSkipTheRandomizerFolder) {
    Write();
    // No current preset: Next loads the first, Previous the second of three ((-2 + 300) mod 3).
    EXPECT_TRUE(manager.LoadAdjacentPreset(nullptr, 1));
    EXPECT_EQ(target.value, "vA");
    // Without this the step back would start from A and wrap to C, instead of showing what happens
    // with no current preset.
    manager.ClearCurrent();
    EXPECT_TRUE(manager.LoadAdjacentPreset(nullptr, -1));
    EXPECT_EQ(target.value, "vB");
    EXPECT_EQ(Narrow(manager.GetCurrentPreset().first), "B");
    // From B the four steps give C, A, B and C; the preset in Randomizer never takes a turn.
    for (int i = 0; i < 4; ++i) manager.LoadAdjacentPreset(nullptr, 1);
    EXPECT_EQ(target.loads, (std::vector<std::string>{"vA", "vB", "vC", "vA", "vB", "vC"}));
    EXPECT_EQ(Narrow(manager.GetCurrentPreset().second), "Pads~C");
    manager.LoadAdjacentPreset(nullptr, 1);
    manager.LoadAdjacentPreset(nullptr, -1);
    EXPECT_EQ(target.value, "vC"); // Previous from the first gives the last

    // One preset: both directions load it.
    YPresetManager single;
    YXMLItem one("x");
    AddPreset(one, "Only", "v1");
    const YString onePath = temp.File("One.presets");
    one.SaveToFile(onePath, false);
    RecordingTarget other;
    single.SetTarget(&other, YString(), nullptr, onePath);
    // A remainder modulo 1 is 0, so either direction lands on the only preset and loads it again.
    EXPECT_TRUE(single.LoadAdjacentPreset(nullptr, -1));
    EXPECT_TRUE(single.LoadAdjacentPreset(nullptr, 1));
    EXPECT_EQ(other.loads, (std::vector<std::string>{"v1", "v1"}));
    // Without type and path, nothing.
    YPresetManager none;
    EXPECT_FALSE(none.LoadAdjacentPreset(nullptr, 1));
    EXPECT_FALSE(none.LoadRandomPreset(nullptr));
}

TEST_F(ListOperations, RandomDrawsAnotherPresetThanTheCurrentUpToTenTimes) {
    Write();
    const uint64_t seed = 777;
    GetRandomState().SetState(seed);
    // Starts from the same seed as the global state, so its draws foretell the manager's.
    YRandomState oracle(seed);
    int fired = 0;
    struct Counter : YEventTarget {
        int* count;
        void On(YNotifyEventArgs&) { ++*count; }
    } counter;
    counter.count = &fired;
    manager.OnRandomPresetLoaded.Connect<&Counter::On>(&counter);
    // Without a current preset the first draw stands.
    EXPECT_TRUE(manager.LoadRandomPreset(nullptr));
    const char* names[] = {"vA", "vB", "vC"};
    // Three presets lie outside the Randomizer folder, so the draw modulo 3 is the position in A,
    // B, C.
    EXPECT_EQ(target.value, names[oracle.Draw() % 3]);
    EXPECT_EQ(fired, 1);
    // A round could repeat the current preset only if ten draws in a row hit it, about 1 in 59049
    // for three presets; the fixed seed makes the outcome the same on every run.
    for (int round = 0; round < 30; ++round) {
        const std::string before = target.value;
        manager.LoadRandomPreset(nullptr);
        EXPECT_NE(target.value, before);
        EXPECT_NE(target.value, "vR");
    }
    // One preset that is already current: ten draws, then that preset again.
    YPresetManager single;
    YXMLItem one("x");
    AddPreset(one, "Only", "v1");
    const YString onePath = temp.File("One.presets");
    one.SaveToFile(onePath, false);
    RecordingTarget other;
    single.SetTarget(&other, YString(), nullptr, onePath);
    single.LoadAdjacentPreset(nullptr, 1);
    // Taken just before the call, so that moving a second generator on by ten draws must lead to
    // the same state if the manager drew exactly ten times.
    const uint64_t state = GetRandomState().GetState();
    EXPECT_TRUE(single.LoadRandomPreset(nullptr));
    YRandomState tenAhead(state);
    for (int i = 0; i < 10; ++i) tenAhead.Draw();
    EXPECT_EQ(GetRandomState().GetState(), tenAhead.GetState());
    EXPECT_EQ(other.loads.back(), "v1");
}

TEST_F(ListOperations, ReplaceKeepsNameInfoAndFavouriteAndStoresTheFileCompressed) {
    Write();
    manager.LoadPresets();
    YXMLItem& b = *manager.GetDocument().FindSubItemWithAttribute("preset", "name", TextValue("B"));
    b.SetAttribute("info", TextValue("about B"));
    b.SetAttribute("Favourite", Int8Value(1));
    // Info and Favourite must be in the file before the replacement, which is expected to carry
    // them over from the old preset.
    manager.SavePresets();
    manager.LoadAdjacentPreset(nullptr, -1); // B
    // The replacement asks the target for its present settings, so this is the value that should
    // reach the file.
    target.value = "replaced";
    EXPECT_TRUE(manager.ReplaceCurrentPreset(nullptr, false));
    auto storedItem = Stored();
    YXMLItem& stored = *storedItem;
    YXMLItem& saved = *stored.FindSubItemWithAttribute("preset", "name", TextValue("B"));
    EXPECT_EQ(Attribute(saved, "info"), "about B");
    EXPECT_EQ(Attribute(saved, "Favourite"), "1");
    EXPECT_NE(saved.FindAttribute("compressed"), nullptr);
    // The stored preset is compressed, so its settings have to be expanded into a separate item
    // before the value can be read.
    YXMLItem content;
    ExpandPreset(saved, content);
    EXPECT_EQ(Attribute(content, "value"), "replaced");

    // A current preset whose path no longer exists: nothing is written.
    manager.SetCurrentPreset(Wide("Gone"), Wide("Gone"));
    const std::string before = ReadBytes(path);
    try {
        manager.ReplaceCurrentPreset(nullptr, false);
        FAIL() << "no exception";
    } catch (const YException& e) {
        EXPECT_EQ(Narrow(e.GetMessage()), "No preset is selected.");
    }
    EXPECT_EQ(ReadBytes(path), before);

    // With normalising, the stored name is normalised.
    manager.LoadAdjacentPreset(nullptr, 1); // A
    YXMLItem& a = *manager.GetDocument().FindSubItemWithAttribute("preset", "name", TextValue("A"));
    a.SetAttribute("name", TextValue("LOUD LEAD"));
    // The current preset is found by its path. After the rename in the document the path has to
    // follow, or the replacement would find no preset, as with Gone above.
    manager.SetCurrentPreset(Wide("LOUD LEAD"), Wide("LOUD LEAD"));
    EXPECT_TRUE(manager.ReplaceCurrentPreset(nullptr, true));
    EXPECT_EQ(Listing(*Stored()), "Loud lead,B,[Pads],[Randomizer]");
}

TEST_F(ListOperations, CreateMakesFoldersFromTheNameAndAddAsksForTheName) {
    Write();
    target.value = "made";
    // With the first flag true, slashes split the name into folders and the last part becomes the
    // preset's name, which is also what the call returns.
    EXPECT_EQ(Narrow(manager.CreatePreset(nullptr, Wide("Leads/Soft/Airy"), true, true)), "Airy");
    EXPECT_EQ(Narrow(manager.CreatePreset(nullptr, Wide("Pads/Wide"), true, true)), "Wide");
    // The empty part between the two slashes is not skipped: it becomes a folder with an empty
    // name inside a, listed as [] below.
    EXPECT_EQ(Narrow(manager.CreatePreset(nullptr, Wide("a//b"), true, true)), "b");
    // With that flag false the slash is an ordinary character, and the preset lands in the root as
    // x/y.
    EXPECT_EQ(Narrow(manager.CreatePreset(nullptr, Wide("x/y"), false, true)), "x/y");
    auto storedItem = Stored();
    YXMLItem& stored = *storedItem;
    // Pads is not listed twice, because Pads/Wide went into the existing folder; new folders are
    // appended in the order of their creation.
    EXPECT_EQ(Listing(stored), "A,B,[Pads],[Randomizer],[Leads],[a],x/y");
    YXMLItem* leads = stored.FindSubItemWithAttribute("Directory", "Name", TextValue("Leads"));
    ASSERT_NE(leads, nullptr);
    EXPECT_EQ(Listing(*leads), "[Soft]");
    EXPECT_EQ(Listing(*leads->GetFirstSubItem()), "Airy");
    EXPECT_EQ(Listing(*stored.FindSubItemWithAttribute("Directory", "Name", TextValue("Pads"))), "C,Wide");
    YXMLItem* a = stored.FindSubItemWithAttribute("Directory", "Name", TextValue("a"));
    EXPECT_EQ(Listing(*a), "[]");
    EXPECT_EQ(Listing(*a->GetFirstSubItem()), "b");
    EXPECT_TRUE(manager.GetCurrentPreset().second.IsEmpty()); // never made current
    try {
        manager.CreatePreset(nullptr, YString(), true, true);
        FAIL() << "no exception";
    } catch (const YException& e) {
        EXPECT_EQ(Narrow(e.GetMessage()), "Cannot create a preset without any name.");
    }

    // Add: the target's prompt proposes "Preset 1"; Cancel writes nothing.
    YScriptedDialogPresenter script;
    YDialogPresenterScope scope(script);
    const std::string before = ReadBytes(path);
    // No answer is scripted for this first prompt, which counts as Cancel; the next call gets one
    // and saves.
    manager.AddPreset(nullptr, YString());
    EXPECT_EQ(ReadBytes(path), before);
    ASSERT_EQ(script.GetRequests().size(), 1u);
    EXPECT_EQ(Narrow(script.GetRequests()[0].text), "Preset 1");
    script.Add(YDialogAnswer{1, Wide("Named"), Wide("info")});
    manager.AddPreset(nullptr, YString());
    // The cancelled empty item went with this save.
    EXPECT_EQ(Listing(*Stored()), "A,B,[Pads],[Randomizer],[Leads],[a],x/y,Named");
}

TEST_F(ListOperations, RootLookUpsCountOnlyTheRootsPresets) {
    Write();
    manager.LoadPresets();
    std::vector<YString> captions;
    CollectMenuCaptions(manager, nullptr, captions, 100);
    ASSERT_EQ(captions.size(), 2u);
    EXPECT_EQ(Narrow(captions[1]), "B");
    EXPECT_EQ(Attribute(GetRootPreset(manager, 1), "name"), "B");
    YXMLItem content;
    GetRootPresetContent(manager, 0, content);
    EXPECT_EQ(Attribute(content, "value"), "vA");
    try {
        // Position 2 is out of range although the file holds four presets: C and the one in
        // Randomizer lie in folders and do not count.
        GetRootPresetContent(manager, 2, content);
        FAIL() << "no exception";
    } catch (const YException& e) {
        EXPECT_EQ(Narrow(e.GetMessage()), "Preset hasn't been found.");
    }
    // Emptied so that the size below can come only from the second call, whose limit of 1 cuts off
    // B.
    captions.clear();
    CollectMenuCaptions(manager, nullptr, captions, 1);
    EXPECT_EQ(captions.size(), 1u);
}

} // namespace
