/*
 * Merges one preset tree into another and checks what happens to presets and folders that meet a
 * counterpart. Matching goes by name without regard to letter case, folders are merged
 * recursively, and the mode decides the fate of a matching preset. Presets without a name fall
 * back on a key built from their content, and folder names can be mapped to categories on the way
 * in.
 */
#include "PresetTestSupport.h"

#include "core/YException.h"
#include "presets/YPresetMerge.h"

#include <gtest/gtest.h>

using namespace presettest;

namespace {

TEST(PresetMerge, ModesDecideWhatHappensToMatchingPresets) {
    const struct {
        PresetMergeMode mode;
        // Counts presets added or replaced. Bass 1 and BASS 1 match, so KeepExisting adds only
        // New, while ReplaceExisting gives the old place to BASS 1 and adds New, making 2.
        int32_t count;
        const char* listing;
        const char* firstValue;
    } cases[] = {
        {PresetMergeMode::KeepExisting, 1, "Bass 1,Lead,New", "old"},
        {PresetMergeMode::ReplaceExisting, 2, "BASS 1,Lead,New", "new"},
        {PresetMergeMode::AddAll, 2, "Bass 1,Lead,BASS 1,New", "old"},
    };
    for (const auto& c : cases) {
        YXMLItem destination("d"), source("s");
        AddPreset(destination, "Bass 1", "old");
        AddPreset(destination, "Lead", "keep");
        AddPreset(source, "BASS 1", "new");
        AddPreset(source, "New", "n");
        EXPECT_EQ(MergePresetTrees(destination, source, -1, c.mode, false, false), c.count);
        EXPECT_EQ(Listing(destination), c.listing);
        EXPECT_EQ(Attribute(*destination.GetFirstSubItem(), "value"), c.firstValue);
    }
}

TEST(PresetMerge, FoldersMergeByNameAndNewOnesAreCopiedAndStamped) {
    YXMLItem destination("d"), source("s");
    YXMLItem& pads = AddFolder(destination, "Pad");
    AddPreset(pads, "Warm", "1");
    YXMLItem& incomingPads = AddFolder(source, "Soft Pads");
    AddPreset(incomingPads, "Warm", "2");
    YXMLItem& dark = AddFolder(incomingPads, "Dark Pads");
    AddPreset(dark, "Deep", "3");
    YXMLItem& harp = AddFolder(source, "Harp Leads");
    AddPreset(harp, "Pluck", "4");

    // Renaming turns Soft Pads into Pad, which meets the existing folder, and Harp Leads into Arp,
    // which is new. The count of 3 is the replaced Warm plus Deep and Pluck.
    EXPECT_EQ(MergePresetTrees(destination, source, 0, PresetMergeMode::ReplaceExisting, true, false), 3);
    EXPECT_EQ(Listing(destination), "[Pad],[Arp]");
    // The matched folder's sub-folder is renamed too and arrives whole; its preset holds the text "0".
    EXPECT_EQ(Listing(pads), "Warm,[Pad]");
    EXPECT_EQ(Attribute(*pads.GetFirstSubItem(), "value"), "2");
    // A preset merged one by one gets the index as a number, one that arrives inside a copied
    // folder as text, so a reader of ExchangeIndex has to accept both kinds.
    EXPECT_EQ(pads.GetFirstSubItem()->FindAttribute("ExchangeIndex")->GetValue().GetKind(), YVariant::kInt32);
    EXPECT_EQ(pads.GetLastSubItem()->GetFirstSubItem()->FindAttribute("ExchangeIndex")->GetValue().GetKind(),
              YVariant::kText);
}

TEST(PresetMerge, CompressedSourceReplacesContentButKeepsTheDestinationsAttributes) {
    YXMLItem destination("d"), source("s");
    YXMLItem& mine = AddPreset(destination, "A", "plain");
    mine.SetAttribute("info", TextValue("my info"));
    // Left from the uncompressed form, this sub-item has to go when compressed content takes its
    // place.
    mine.AppendSubItem("state");
    YXMLItem& shipped = source.AppendSubItem("preset");
    shipped.SetAttribute("name", TextValue("a"));
    shipped.SetAttribute("compressed", Int8Value(1));
    shipped.SetValueData("xyz", 3, true);

    EXPECT_EQ(MergePresetTrees(destination, source, -1, PresetMergeMode::ReplaceExisting, false, false), 1);
    EXPECT_EQ(mine.GetSubItemCount(), 0);
    EXPECT_EQ(Attribute(mine, "info"), "my info");
    // The match was "a" against "A" and the own spelling stays, unlike the uncompressed case in
    // the first test, where the incoming name wins.
    EXPECT_EQ(Attribute(mine, "name"), "A");
    EXPECT_EQ(Attribute(mine, "compressed"), "1");
    EXPECT_EQ(mine.GetValue().Compare(shipped.GetValue()), 0);
}

TEST(PresetMerge, ContentKeysAndTheirFailures) {
    YXMLItem a("preset"), b("preset"), c("preset");
    a.SetAttribute("x", TextValue("1"));
    a.SetAttribute("y", TextValue("2"));
    a.SetAttribute("ExchangeIndex", Int32Value(5));
    b.SetAttribute("x", TextValue("1"));
    b.SetAttribute("y", TextValue("2"));
    c.SetAttribute("y", TextValue("2"));
    c.SetAttribute("x", TextValue("1"));
    // The key joins name=value pairs in the order of the attributes and leaves ExchangeIndex out,
    // so a equals b, while c, with x and y swapped, does not match.
    EXPECT_EQ(Narrow(GetPresetContentKey(a)), "x=1;y=2;");
    EXPECT_EQ(Narrow(GetPresetContentKey(a)), Narrow(GetPresetContentKey(b)));
    EXPECT_NE(Narrow(GetPresetContentKey(a)), Narrow(GetPresetContentKey(c)));
    // With a sub-item and no name there is nothing to build a merge key from, so the call throws.
    a.AppendSubItem("state");
    try {
        GetPresetMergeKey(a);
        FAIL();
    } catch (const YException& e) {
        EXPECT_EQ(Narrow(e.GetMessage()), "Cannot merge presets without names.");
    }
    YXMLItem destination("d"), source("s");
    // A folder without a Name attribute cannot be merged either, not even in AddAll mode, which
    // matches no presets.
    source.AppendSubItem("Directory");
    EXPECT_THROW(MergePresetTrees(destination, source, -1, PresetMergeMode::AddAll, false, false),
                 YException);
}

TEST(PresetMerge, NamesAndCategories) {
    EXPECT_EQ(Narrow(CleanPresetName(" Deep \t Bass ")), "Deep Bass");
    // The last character of a run of blanks is the one that stays: space, tab, space becomes a
    // space, but space, tab becomes a tab.
    EXPECT_EQ(Narrow(CleanPresetName("Deep \tBass")), "Deep\tBass");
    const struct {
        const char* name;
        const char* category;
    } cases[] = {{"Harp", "Arp"},         {"Monkey", "Keyboards"},        {"Bass Drum", "Drums"},
                 {"Misc", "Misc"},         {"Drumkit", "Drums"},           {"Sequence 2", "Sequences"},
                 {"Drone Wash", "Drones"}, {"Dark STRINGS", "Strings"}};
    for (const auto& c : cases) EXPECT_EQ(Narrow(GetPresetCategory(Wide(c.name))), c.category);
}

} // namespace
