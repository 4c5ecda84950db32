/*
 * Runs the preset document functions on trees built in memory, with no manager and no file
 * involved. Compression packs a preset's content away and leaves a few attributes readable
 * outside, and expansion brings the rest back. The flat list gives presets the positions that
 * paths are resolved against, so a list must be collected before paths are looked up in it.
 */
#include "PresetTestSupport.h"

#include "core/streams/YMemoryStream.h"

#include <gtest/gtest.h>

using namespace presettest;

namespace {

TEST(PresetDocument, CompressionKeepsOuterAttributesAndRoundTrips) {
    YXMLItem document("Synthpresets");
    YXMLItem& preset = AddPreset(document, "Warm", "7");
    preset.SetAttribute("Favourite", Int8Value(1));
    preset.SetAttribute("ExchangeIndex", TextValue("2024-01-01 10:00:00"));
    preset.AppendSubItem("state").SetAttribute("gain", Int32Value(3));
    document.AppendSubItem("preset"); // unnamed and empty: dropped

    EXPECT_EQ(CompressPresets(document), 1);
    ASSERT_EQ(document.GetSubItemCount(), 1);
    EXPECT_EQ(preset.GetSubItemCount(), 0);
    EXPECT_EQ(Attribute(preset, "compressed"), "1");
    EXPECT_EQ(Attribute(preset, "Favourite"), "1");
    // The outer mark changes type as well as value: the date text becomes the integer 0, and the
    // real text returns only through ExpandPreset.
    EXPECT_EQ(preset.FindAttribute("ExchangeIndex")->GetValue().GetKind(), YVariant::kInt32);
    EXPECT_EQ(Attribute(preset, "ExchangeIndex"), "0");
    EXPECT_EQ(Attribute(preset, "value"), "<none>");

    YXMLItem expanded;
    ExpandPreset(preset, expanded);
    EXPECT_EQ(Attribute(expanded, "value"), "7");
    EXPECT_EQ(Attribute(expanded, "ExchangeIndex"), "2024-01-01 10:00:00");
    EXPECT_EQ(Attribute(*expanded.FindSubItem("state"), "gain"), "3");
    // The preset already carries the compressed mark, so a second pass finds nothing to do.
    EXPECT_EQ(CompressPresets(document), 0);

    // An unnamed preset with content stops the compression.
    document.AppendSubItem("preset").SetAttribute("x", TextValue("1"));
    AddPreset(document, "Later", "1");
    EXPECT_EQ(CompressPresets(document), 0);
    EXPECT_EQ(Attribute(*document.GetLastSubItem(), "compressed"), "<none>");
}

TEST(PresetDocument, OnlineExchangeFoldersAreDissolved) {
    YXMLItem document("d");
    YXMLItem& exchange = AddFolder(document, "ONLINE EXCHANGE");
    YXMLItem& a = AddFolder(exchange, "A");
    AddPreset(a, "p", "1");
    AddPreset(AddFolder(a, "B"), "q", "2");
    // Only two presets exist, so the result of 3 is not a plain count of presets.
    EXPECT_EQ(CompressPresets(document), 3);
    EXPECT_EQ(Listing(exchange), "p,q");
}

TEST(PresetDocument, FlatListAndPresetPaths) {
    YXMLItem document("d");
    AddPreset(document, "Root", "0");
    AddPreset(AddFolder(document, "b"), "B1", "0");
    AddPreset(AddFolder(document, "A"), "A1", "0");
    YXMLItem& lowerA = AddFolder(document, "a");
    AddPreset(lowerA, "a1", "0");
    YXMLItem& bass = AddFolder(document, "Bass");
    YXMLItem& soft = AddFolder(bass, "Soft");
    YXMLItem& warm = soft.AppendSubItem("preset");
    warm.SetAttribute("Name", TextValue("Warm"));
    AddPreset(AddFolder(document, "Randomizer"), "R", "0");

    YPresetList list;
    CollectPresets(document, list, true);
    std::string order;
    for (YXMLItem* p : list) order += Attribute(*p, "name") + ",";
    // Presets of the root come first, then folders sorted without regard to case: A, a, b, Bass,
    // although b was added first. Randomizer is left out by the true argument.
    EXPECT_EQ(order, "Root,A1,a1,B1,Warm,");
    YPresetList all;
    CollectPresets(document, all, false);
    EXPECT_EQ(all.size(), list.size() + 1);

    EXPECT_EQ(Narrow(GetPresetPath(warm, list)), "Bass~Soft~Warm");
    // Names must match exactly, case and every folder included. A tilde with a number is a direct
    // index, valid here from 0 to 4 because the list has five entries.
    const struct {
        const char* path;
        int32_t index;
    } cases[] = {{"Bass~Soft~Warm", 4},
                 {"bass~Soft~Warm", -1},
                 {"Root", 0},
                 {"~3", 3},
                 {"~7", -1},
                 {"~-2", -1},
                 {"", -1},
                 {"Bass~Warm", -1}};
    for (const auto& c : cases) EXPECT_EQ(FindPresetIndex(document, list, Wide(c.path)), c.index) << c.path;
    YXMLItem& unnamed = document.AppendSubItem("preset");
    // The list was collected before this preset existed, so its index is -1 and the path becomes
    // that number.
    EXPECT_EQ(Narrow(GetPresetPath(unnamed, list)), "~-1");
}

TEST(PresetDocument, SharedAttributesStopAtTheFirstGap) {
    YXMLItem folder("Directory");
    folder.SetAttribute("SharedAttribute1", TextValue("folder1"));
    YXMLItem& preset = folder.AppendSubItem("preset");
    preset.SetAttribute("SharedAttribute0", TextValue("p0"));
    preset.SetAttribute("SharedAttribute3", TextValue("p3"));
    YXMLItem out("preset");
    CopySharedAttributes(preset, out);
    EXPECT_EQ(Attribute(out, "SharedAttribute0"), "p0");
    // Number 1 comes from the parent folder. Number 2 exists nowhere, so the copy ends there and
    // never reaches 3.
    EXPECT_EQ(Attribute(out, "SharedAttribute1"), "folder1");
    EXPECT_EQ(Attribute(out, "SharedAttribute3"), "<none>");
}

} // namespace
