// Merges that add nothing leave the user's presets file as it was (bytes, time, no backup), and
// the exchange takes a received preset as new only when its stamp lies after the folder's.

#include "ExchangeTestServer.h"
#include "PresetTestSupport.h"

#include "core/streams/YMemoryStream.h"
#include "core/values/YDateTime.h"
#include "gui/dialogs/YMessageBoxes.h"
#include "presets/YPresetFileMerge.h"
#include "presets/YPresetMerge.h"
#include "presets/YPresetManager.h"
#include "presets/target/YPresetTarget.h"
#include "system/files/YFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <climits>
#include <functional>

using namespace presettest;

namespace {

// Reads the same slot of the file times that the merge test sets with SetFileTimes, as a plain
// number that compares exactly.
int64_t WriteTime(const YString& path) {
    YDateTime written;
    YFile::GetFileTimes(path, nullptr, &written, nullptr);
    return written.ToMicroseconds();
}

} // namespace

// Each case saves a user file, dates it back to 2020 and merges a shipped document that brings
// nothing new. Equal bytes alone would not prove that the file was left alone, since a rewrite can
// produce the same bytes, so the old write time and the absence of a backup are checked too.
TEST(PresetMergeBoundary, MergesThatAddNothingLeaveTheUsersFileUntouched) {
    struct Case {
        const char* what;
        const char* file;
        std::function<void(YXMLItem&)> shipped;
        const char* log;
    };
    const Case cases[] = {
        {"no presets", "Synth.presets", [](YXMLItem&) {}, "Merging.\nReturned count: 0"},
        {"an empty folder the user has", "Synth.presets", [](YXMLItem& s) { AddFolder(s, "Own folder"); },
         "Merging.\nReturned count: 0"},
        {"items that are neither presets nor folders", "Synth.presets",
         [](YXMLItem& s) { s.AppendSubItem("note").SetAttribute("name", TextValue("A")); }, "Merging.\nReturned count: 0"},
        // Style settings merge the other way: the user's presets into the shipped ones, by
        // content; a user's file with no presets adds nothing either.
        {"style settings without presets of the user", "StyleSettings_Synth.presets",
         [](YXMLItem& s) { AddPreset(s, "Shipped", "s"); },
         "Merging.\nStyle settings -> inverted merging\nReturned count: 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        const YString path = folder.File(c.file);
        YXMLItem user("Synthpresets");
        // With start position 0, rfind can match only at the front, so this asks whether the name
        // lacks the prefix. Style settings get a user file with a folder but no presets, as their
        // merge takes from the user's side.
        if (std::string(c.file).rfind("StyleSettings_", 0) != 0) {
            AddPreset(user, "A", "mine");
            AddPreset(AddFolder(user, "Own folder"), "Inside", "i");
        } else {
            AddFolder(user, "Empty");
        }
        user.SaveToFile(path, false);
        const YDateTime old(YString("2020-02-02 10:00:00"));
        // This has to follow the save, which sets a current write time of its own.
        YFile::SetFileTimes(path, nullptr, &old, nullptr);
        const std::string before = ReadBytes(path);

        YXMLItem shipped("Synthpresets");
        c.shipped(shipped);
        YMemoryStream stream;
        shipped.SaveToStream(stream, false);
        // The merge has to read the document from its first byte, so the stream just written is
        // rewound.
        stream.Seek(0, YStream::kFromStart);
        YString log;
        EXPECT_EQ(MergePresetFile(nullptr, path, stream, YDateTime(YString("2024-05-17 14:03:09")), log), 0);
        EXPECT_EQ(Narrow(log), c.log);
        EXPECT_EQ(ReadBytes(path), before);
        EXPECT_EQ(WriteTime(path), old.ToMicroseconds());
        // The backup would carry the file's name with "backup" appended, for example
        // "Synth.presetsbackup".
        EXPECT_FALSE(std::filesystem::exists(folder.Path() / (std::string(c.file) + "backup")));
    }
}

namespace {

// Builds one line of the server's reply: a preset in binary form as hex digits, with its time
// stamp in ExchangeIndex, the value the exchange compares with the folder's Timestamp.
std::string Received(const std::string& name, const std::string& stamp) {
    YXMLItem preset("preset");
    preset.SetAttribute("name", TextValue(Wide(name)));
    preset.SetAttribute("ExchangeIndex", TextValue(Wide(stamp)));
    return Hex(preset);
}

} // namespace

// Four presets surround the folder's time of 12:00:00: one at that very second, one a second
// earlier, one a second later and one in the next year. The first two must be passed over, which
// fixes the comparison as strictly later, and the year change shows that the whole date counts,
// not just the time of day.
TEST(PresetExchangeBoundary, OnlyPresetsStampedAfterTheFoldersTimeAreNew) {
    TempFolder folder;
    ExchangeTestServer server;
    YPresetTarget target;
    YPresetManager manager;
    YScriptedDialogPresenter script;
    // The exchange reports through a message box; the script takes it in place of a real dialog
    // and keeps its text for the check below.
    YDialogPresenterScope scope{script};
    manager.SetTarget(&target, "Synth", nullptr, folder.File("Synth.presets"));
    manager.LoadPresets();
    manager.SetExchangeAddress(Wide("http://127.0.0.1:" + std::to_string(server.Port()) + "/exchange.php"));
    YXMLItem& exchange = AddFolder(manager.GetDocument(), "ONLINE EXCHANGE");
    exchange.SetAttribute("Timestamp", TextValue("2024-03-01 12:00:00"));

    // The reply is an "OK" line followed by one hex document per line.
    server.SetReply("OK\n" + Received("Same second", "2024-03-01 12:00:00") + "\n" +
                    Received("Second before", "2024-03-01 11:59:59") + "\n" +
                    Received("Second after", "2024-03-01 12:00:01") + "\n" +
                    Received("Next year", "2025-01-01 00:00:00") + "\n");
    EXPECT_EQ(manager.OnlinePresetExchange(nullptr, nullptr), 2);
    YXMLItem* received = manager.GetDocument().FindSubItemWithAttribute("Directory", "Name", TextValue("ONLINE EXCHANGE"));
    ASSERT_NE(received, nullptr);
    EXPECT_EQ(Listing(*received), "Second after,Next year");
    ASSERT_FALSE(script.GetRequests().empty());
    // Both numbers are checked: the two later presets count as new, the equal and the earlier one
    // as already there.
    EXPECT_NE(Narrow(script.GetRequests().back().message)
                  .find("2 new presets have been added to the folder ONLINE EXCHANGE. 2 presets have already"),
              std::string::npos);
    // The folder now carries the time of this exchange: the same reply brings nothing new.
    const std::string stamp = Attribute(*received, "Timestamp");
    // "2024-03-01 12:00:00" has 19 characters. With every part zero-padded and the year first,
    // comparing such stamps as text also orders them by time.
    EXPECT_EQ(stamp.size(), 19u);
    EXPECT_GT(stamp, std::string("2024-03-01 12:00:00"));
    // This relies on the machine's clock being past 2025-01-01 00:00:00, the latest stamp in the
    // reply; with an earlier clock "Next year" would still lie after the folder's new time.
    EXPECT_EQ(manager.OnlinePresetExchange(nullptr, nullptr), 0);
    EXPECT_EQ(Listing(*received), "Second after,Next year");
}

// The source holds one preset the destination already has, one new preset and one new folder with
// a preset two levels down, so each run covers replacing, adding and copying a whole folder with
// the same index.
TEST(PresetMergeBoundary, ExchangeIndicesAtTheirEdges) {
    // A negative index stamps nothing; 0 and the largest index are stamped as they are, as numbers
    // on presets added or replaced directly and as text inside newly copied folders.
    struct Case {
        int32_t index;
        const char* stamp; // "<none>" when nothing is stamped
    } const cases[] = {{-1, "<none>"}, {INT32_MIN, "<none>"}, {0, "0"}, {1, "1"}, {INT32_MAX, "2147483647"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        YXMLItem destination("d"), source("s");
        AddPreset(destination, "Kept", "k");
        AddPreset(source, "Kept", "replaced");
        AddPreset(source, "New", "n");
        YXMLItem& folder = AddFolder(source, "Fresh");
        AddPreset(AddFolder(folder, "Inner"), "Deep", "d");
        // The count of 3 is made up of the replaced "Kept", the added "New" and "Deep" inside the
        // copied folder; the folders "Fresh" and "Inner" do not count themselves.
        EXPECT_EQ(MergePresetTrees(destination, source, c.index, PresetMergeMode::ReplaceExisting, false, false), 3);
        EXPECT_EQ(Listing(destination), "Kept,New,[Fresh]");
        YXMLItem* kept = destination.GetFirstSubItem();
        YXMLItem* added = kept->GetNext();
        // From "New" on to "Fresh", then down through "Inner" to "Deep"; the listing checked above
        // fixes this order.
        YXMLItem* deep = added->GetNext()->GetFirstSubItem()->GetFirstSubItem();
        for (YXMLItem* preset : {kept, added, deep}) EXPECT_EQ(Attribute(*preset, "ExchangeIndex"), c.stamp);
        if (c.index >= 0) {
            EXPECT_EQ(added->FindAttribute("ExchangeIndex")->GetValue().GetKind(), YVariant::kInt32);
            EXPECT_EQ(deep->FindAttribute("ExchangeIndex")->GetValue().GetKind(), YVariant::kText);
        }
    }
}
