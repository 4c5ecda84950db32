/*
 * Builds small packs, extracts or installs them, and compares the written files, the recorded
 * install description, the progress steps and the exact error messages. The lower tests call the
 * extraction directly on an opened library; the later ones go through the pack and product
 * installers, which add checks of security info, sample root and product id and leave a
 * description in the user data folder. Several tests first write a valid pack and then rewrite its
 * definition, to get paths or sizes that do not fit the packed data. The fixture wipes user data
 * and global settings first, since the installers read and change both.
 */
#include "ContentPackTestSupport.h"

#include "core/YException.h"
#include "core/values/YVariant.h"
#include "delivery/YContentPacks.h"
#include "gui/settings/YGlobalSettings.h"
#include "resources/YLargeResourceLibrary.h"
#include "xml/YXMLItem.h"

using namespace packtest;

namespace {

std::string Text(YXMLItem& item, const char* name) {
    return item.HasAttribute(name) ? Utf8(item.GetCachedAttribute().ToText()) : std::string("<none>");
}

// The "dir" and "file" entries of a description part, in order: "d:x" and "f:y".
std::string Entries(YXMLItem& part) {
    std::string listed;
    // Sub items not named "dir" are listed as "f:", so the result shows the order of the records
    // but does not check their names.
    for (YXMLItem* sub = part.GetFirstSubItem(); sub; sub = sub->GetNext())
        listed += (listed.empty() ? "" : ",") + std::string(Utf8(sub->GetName()) == "dir" ? "d:" : "f:") +
                  Utf8(sub->GetValue().ToText());
    return listed;
}

// Remembers what a bar was told.
struct RecordingBar : YProgressBarView {
    // Stays at -1 until a range is set, so a bar that was not told its range cannot pass for one
    // with a range of 0.
    double maximum = -1;
    std::vector<double> steps;
    void SetRange(double, double max, double, bool) override { maximum = max; }
    void AddPosition(double delta, bool) override { steps.push_back(delta); }
};

const std::string kTwoMiB(static_cast<size_t>(2 * kMiB), 'x');

class ContentPackTest : public testing::Test {
protected:
    void SetUp() override {
        fs::remove_all(UserData());
        ResetGlobalSettingsForTesting();
    }
    void TearDown() override { ResetGlobalSettingsForTesting(); }
    // A member of the fixture, so each test gets its own folder for packs and output.
    YTempFolder temp{"kw-packs"};
};

TEST_F(ContentPackTest, ExtractionWritesEveryEntryAndRecordsItWithTotalsUpTheChain) {
    // The same expectations are run for packs written with flags 0 and 1, each with its own pack
    // and output folder.
    for (const int32_t flags : {0, 1}) {
        const std::string pack = temp / ("p" + std::to_string(flags) + ".ygullwickpack");
        WritePack(pack, "<pack><dir path=\"Kits/Empty\"/>"
                        "<file path=\"Kits/A/one.txt\" content=\"first\"/>"
                        "<file path=\"Kits\\A\\two.txt\" content=\"second!\"/>"
                        "<file path=\"none.bin\" content=\"\"/></pack>",
                  flags);
        const std::string out = temp / ("out" + std::to_string(flags));
        YLargeResourceLibrary library;
        library.OpenFile(FromUtf8(pack));

        YXMLItem description("Installation");
        // Two parts under one root let the test tell a part's own totals from the sums that reach
        // the parent.
        YXMLItem& first = description.AppendSubItem("Gullwick");
        YXMLItem& second = description.AppendSubItem("Samples");
        RecordingBar bar;
        YProgressReporter reporter;
        reporter.bar = &bar;
        ExtractPack(library, FromUtf8(out), reporter, nullptr, &first, false);
        // The same pack goes to a second folder without a bar; the recorded bar steps therefore
        // belong to the first extraction alone.
        ExtractPack(library, FromUtf8(out + "2"), YProgressReporter(), nullptr, &second, false);

        // The backslashes of the second path become folders on disk, while the description below
        // keeps the path as the pack spells it.
        EXPECT_EQ(ListFiles(out), "Kits/A/one.txt,Kits/A/two.txt,none.bin");
        EXPECT_TRUE(fs::is_directory(out + "/Kits/Empty"));
        EXPECT_EQ(ReadFileBytes(out + "/Kits/A/two.txt"), "second!");
        EXPECT_EQ(fs::file_size(out + "/none.bin"), 0u);
        // The new folder is recorded once, after its first file.
        EXPECT_EQ(Entries(first), "d:Kits/Empty,f:Kits/A/one.txt,d:Kits/A,f:Kits\\A\\two.txt,f:none.bin");
        // "first" has 5 bytes, "second!" 7 and the empty file 0, which makes 12 bytes in 3 files.
        // The root adds up both parts: 24 bytes in 6 files.
        EXPECT_EQ(Text(first, "size"), "12");
        EXPECT_EQ(Text(first, "count"), "3");
        EXPECT_EQ(Text(description, "size"), "24");
        EXPECT_EQ(Text(description, "count"), "6");
        EXPECT_EQ(bar.maximum, 12);
        // The empty file adds no step, yet it is counted above.
        EXPECT_EQ(bar.steps, (std::vector<double>{5, 7}));
    }
}

// A file whose size is a whole number of read blocks ends on the read of 0 bytes.
TEST_F(ContentPackTest, AFileOfWholeBlocksIsComplete) {
    const std::string pack = temp / "big.ygullwickpack";
    WriteFileBytes(temp / "big.src", kTwoMiB);
    // The content comes from a file through "srcpath" here, which avoids putting 2 MiB into the
    // definition text.
    WritePack(pack, "<pack><file path=\"big.bin\" srcpath=\"" + (temp / "big.src") + "\"/></pack>", 1);
    YLargeResourceLibrary library;
    library.OpenFile(FromUtf8(pack));
    ExtractPack(library, FromUtf8(temp / "out"), YProgressReporter(), nullptr, nullptr, false);
    EXPECT_EQ(ReadFileBytes(temp / "out/big.bin"), kTwoMiB);
}

TEST_F(ContentPackTest, PathsOutsideTheDestinationAreRefusedBeforeAnythingIsWritten) {
    const char* hostile[] = {"../evil.txt", "/tmp/evil.txt", "C:/evil.txt", "Kits/../../evil.txt",
                             "Kits\\..\\..\\evil.txt", ""};
    // Each path is tried on the last file and on the first folder, so a bad entry is met both
    // after valid ones and before them.
    for (const char* kind : {"file", "dir"}) {
        for (const char* path : hostile) {
            const std::string pack = temp / "hostile.ygullwickpack";
            // The pack is first written with ordinary paths, so its data is intact and just the
            // definition carries the bad path.
            WritePack(pack, "<pack><dir path=\"Kits\"/><file path=\"Kits/ok.txt\" content=\"ok\"/>"
                            "<file path=\"Kits/b.txt\" content=\"evil\"/></pack>");
            RewritePackDefinition(pack, [&](YXMLItem& definition) {
                YXMLItem& entry = std::string(kind) == "file" ? *definition.GetLastSubItem()
                                                              : *definition.GetFirstSubItem();
                YVariant value;
                value.SetText(FromUtf8(path));
                entry.SetAttribute("path", value);
            });
            const std::string out = temp / "nest/out";
            YLargeResourceLibrary library;
            library.OpenFile(FromUtf8(pack));
            YXMLItem description("Gullwick");
            const std::string message = ThrownMessage([&] {
                ExtractPack(library, FromUtf8(out), YProgressReporter(), nullptr, &description, false);
            });
            EXPECT_NE(message.find("lies outside its folder and is refused"), std::string::npos) << path;
            // The folder and "ok.txt" come before the bad file in the pack, so a missing output
            // folder proves that the paths are checked before the first write.
            EXPECT_FALSE(fs::exists(out)) << path;
            EXPECT_FALSE(fs::exists(temp / "evil.txt")) << path;
            // The description must stay empty as well, or a later uninstall would act on files
            // that were not written.
            EXPECT_EQ(description.GetSubItemCount(), 0) << path;
        }
    }
}

TEST_F(ContentPackTest, APackedFileShorterThanItsDeclaredSizeFailsInsteadOfBeingCut) {
    const std::string pack = temp / "short.ygullwickpack";
    WritePack(pack, "<pack><file path=\"a.txt\" content=\"0123456789\"/></pack>", 1);
    RewritePackDefinition(pack, [](YXMLItem& definition) {
        YVariant size;
        // The content has 10 bytes and the definition now claims 11, so reading ends one byte
        // early.
        size.SetInt64(11);
        definition.GetFirstSubItem()->SetAttribute("filesize", size);
    });
    YLargeResourceLibrary library;
    library.OpenFile(FromUtf8(pack));
    YXMLItem description("Gullwick");
    EXPECT_EQ(ThrownMessage([&] {
                  ExtractPack(library, FromUtf8(temp / "out"), YProgressReporter(), nullptr, &description, false);
              }),
              "Packed file \"a.txt\" ended after 10 of 11 bytes.");
    // No totals are recorded for a failed extraction.
    EXPECT_FALSE(description.HasAttribute("count"));
}

// Many files are written side by side, yet the progress steps, the totals and the failure come
// in pack order: the first short file of several is the one reported.
TEST_F(ContentPackTest, ManyFilesReportInPackOrderAndTheFirstFailureInThatOrderWins) {
    std::string definition = "<pack>";
    std::vector<double> sizes;
    for (int i = 0; i < 200; ++i) {
        // Lengths run from 1 to 500 bytes, since the remainder is taken before 1 is added. No file
        // is empty, so each one yields a progress step.
        const std::string content(static_cast<size_t>(1 + i * 37 % 500), static_cast<char>('a' + i % 26));
        // Fifty files share a folder, "F0" to "F3", so files written side by side also need the
        // same new folders.
        definition += "<file path=\"F" + std::to_string(i / 50) + "/f" + std::to_string(i) + ".txt\" content=\"" +
                      content + "\"/>";
        sizes.push_back(static_cast<double>(content.size()));
    }
    const std::string pack = temp / "many.ygullwickpack";
    WritePack(pack, definition + "</pack>", 1);
    {
        YLargeResourceLibrary library;
        library.OpenFile(FromUtf8(pack));
        YXMLItem description("Gullwick");
        RecordingBar bar;
        YProgressReporter reporter;
        reporter.bar = &bar;
        ExtractPack(library, FromUtf8(temp / "out"), reporter, nullptr, &description, false);
        // The steps equal the sizes in pack order, whichever file happened to be finished first.
        EXPECT_EQ(bar.steps, sizes);
        EXPECT_EQ(Text(description, "count"), "200");
        // File 199 has 1 + 7363 % 500 = 364 bytes, and 199 % 26 = 17 selects the letter 'r'.
        EXPECT_EQ(ReadFileBytes(temp / "out/F3/f199.txt"), std::string(static_cast<size_t>(1 + 199 * 37 % 500), 'r'));
    }
    RewritePackDefinition(pack, [](YXMLItem& packDefinition) {
        int index = 0;
        for (YXMLItem* file = packDefinition.GetFirstSubItem(); file; file = file->GetNext(), ++index) {
            // Two files are made to fail, far enough apart that the later one may well fail first
            // in time.
            if (index != 120 && index != 160) continue;
            YVariant size;
            size.SetInt64(file->GetRequiredAttribute("filesize").ToInt64() + 1);
            file->SetAttribute("filesize", size);
        }
    });
    YLargeResourceLibrary library;
    library.OpenFile(FromUtf8(pack));
    YXMLItem description("Gullwick");
    // File 120 holds 1 + 4440 % 500 = 441 bytes and now declares 442. Its error must win over the
    // one of file 160.
    EXPECT_EQ(ThrownMessage([&] {
                  ExtractPack(library, FromUtf8(temp / "bad"), YProgressReporter(), nullptr, &description, false);
              }),
              "Packed file \"F2/f120.txt\" ended after " + std::to_string(1 + 120 * 37 % 500) + " of " +
                  std::to_string(2 + 120 * 37 % 500) + " bytes.");
    EXPECT_FALSE(description.HasAttribute("count"));
    // Files ahead of the failing one in pack order are still written, so a failed extraction can
    // leave output behind.
    EXPECT_TRUE(fs::exists(temp / "bad/F2/f119.txt"));
}

TEST_F(ContentPackTest, PackedSizesOutOfRangeAreTheLibrarysCorruption) {
    // With a progress display the sizes are summed before anything is written.
    const struct {
        // The pairs cover a negative size, a sum beyond the 64 bit maximum, two negative sizes
        // whose wrapped sum would be the harmless looking 2, and a number too long for 64 bits.
        const char* first;
        const char* second;
    } cases[] = {
        {"-9223372036854775808", "1"},
        {"9223372036854775807", "1"},
        {"-9223372036854775807", "-9223372036854775807"},
        {"99999999999999999999", "1"},
    };
    for (const auto& c : cases) {
        const std::string pack = temp / "sizes.ygullwickpack";
        WritePack(pack, "<pack><file path=\"a.txt\" content=\"0123456789\"/><file path=\"b.txt\" content=\"x\"/></pack>");
        RewritePackDefinition(pack, [&](YXMLItem& definition) {
            YVariant size;
            // Set as text because the longest value does not fit an integer variant.
            size.SetText(FromUtf8(c.first));
            definition.GetFirstSubItem()->SetAttribute("filesize", size);
            size.SetText(FromUtf8(c.second));
            definition.GetFirstSubItem()->GetNext()->SetAttribute("filesize", size);
        });
        YLargeResourceLibrary library;
        library.OpenFile(FromUtf8(pack));
        // The bar matters here: with one attached the sizes are added up ahead of the extraction,
        // so the error comes before the first file.
        RecordingBar bar;
        YProgressReporter reporter;
        reporter.bar = &bar;
        EXPECT_EQ(ThrownMessage([&] {
                      ExtractPack(library, FromUtf8(temp / "out"), reporter, nullptr, nullptr, false);
                  }),
                  "Resource library file is corrupt.")
            << c.first << " " << c.second;
        EXPECT_FALSE(fs::exists(temp / "out/a.txt"));
    }
}

TEST_F(ContentPackTest, MergingKeepsTheUsersPresetsAndReplacesEverythingElse) {
    const std::string pack = temp / "presets.yproduct";
    // The entities decode to a small preset document, so the packed "Bass.PRESETS" holds one
    // preset named "Shipped".
    WritePack(pack, "<pack><file path=\"Bass.PRESETS\" content=\"&lt;p&gt;&lt;preset name=&quot;Shipped&quot; "
                    "value=&quot;1&quot;/&gt;&lt;/p&gt;\"/><file path=\"Bass.xml\" content=\"new\"/>"
                    "<file path=\"Lead.presets\" content=\"fresh\"/></pack>");
    const std::string out = temp / "out";
    // Two of the three packed files already exist: the preset file is to be merged and the plain
    // XML file replaced. "Lead.presets" has no counterpart and is simply written.
    WriteFileBytes(out + "/Bass.PRESETS", "<p><preset name=\"Mine\" value=\"2\"/></p>");
    WriteFileBytes(out + "/Bass.xml", "old");
    YLargeResourceLibrary library;
    library.OpenFile(FromUtf8(pack));
    // The last argument asks for merging, which needs a progress bar; a reporter without one is
    // refused.
    EXPECT_EQ(ThrownMessage(
                  [&] { ExtractPack(library, FromUtf8(out), YProgressReporter(), nullptr, nullptr, true); }),
              "Error retrieving progress control.");

    RecordingBar bar;
    YProgressReporter reporter;
    reporter.bar = &bar;
    YXMLItem description("Fennmoor");
    ExtractPack(library, FromUtf8(out), reporter, nullptr, &description, true);
    YXMLItem merged;
    merged.LoadFromFile(FromUtf8(out + "/Bass.PRESETS"));
    std::string names;
    for (YXMLItem* preset = merged.GetFirstSubItem(); preset; preset = preset->GetNext())
        names += Text(*preset, "name") + ";";
    // The user's preset stays in front and the shipped one is appended.
    EXPECT_EQ(names, "Mine;Shipped;");
    EXPECT_EQ(ReadFileBytes(out + "/Bass.xml"), "new");
    EXPECT_EQ(ReadFileBytes(out + "/Lead.presets"), "fresh");
    // The merged file counts as handled, its bytes as not written.
    EXPECT_EQ(Text(description, "count"), "3");
    // Only "new" with 3 bytes and "fresh" with 5 bytes count as written.
    EXPECT_EQ(Text(description, "size"), "8");
}

TEST_F(ContentPackTest, TheFactoryFolderComesFromItsConfigFile) {
    // Without a config file the path falls back to a folder under the host root.
    EXPECT_EQ(Utf8(GetGullwickFactoryPath()), (HostRoot() / "Gullwick").string());
    // The stored path mixes separators and ends in a backslash; reading it yields forward slashes
    // and no trailing one.
    WriteFileBytes(UserData("GullwickConfig.xml"), "<GullwickConfig Path=\"/Drums\\Kits\\\" Other=\"x\"/>");
    EXPECT_EQ(Utf8(GetGullwickFactoryPath()), "/Drums/Kits");
    SetGullwickFactoryPath(FromUtf8(temp / "Factory/"));
    EXPECT_EQ(Utf8(GetGullwickFactoryPath()), temp / "Factory");
    YXMLItem config;
    config.LoadFromFile(FromUtf8(UserData("GullwickConfig.xml")));
    // Storing a new path changes the existing config and keeps attributes it does not know.
    EXPECT_EQ(Text(config, "Other"), "x");
    EXPECT_EQ(Utf8(config.GetName()), "GullwickConfig");
}

class GullwickPackTest : public ContentPackTest {
protected:
    void SetUp() override {
        // The base version wipes the user data, where the factory path is stored, so it has to run
        // before the path is set.
        ContentPackTest::SetUp();
        SetGullwickFactoryPath(FromUtf8(temp / "Factory"));
        WritePack(pack, "<pack><file path=\"Kick/k1.wav\" content=\"boom\"/><dir path=\"Snare\"/></pack>");
    }
    std::string Install() {
        // Returns the message of the exception, or "no exception" on success, so success and
        // failure can share one comparison.
        return ThrownMessage([&] { InstallGullwickPack(YProgressReporter(), FromUtf8(pack), "Pack One"); });
    }
    // Initialised from the base class's temporary folder, which is already constructed at that
    // point.
    std::string pack = temp / "Pack.ygullwickpack";
};

TEST_F(GullwickPackTest, ATestedPackIsExtractedAndLeavesItsInstallDescription) {
    WriteSecurityInfo(pack);
    EXPECT_EQ(Install(), "no exception");
    // The listing names files alone, so the empty "Snare" folder shows up only in the description.
    EXPECT_EQ(ListFiles(temp / "Factory"), "Kick/k1.wav");
    YXMLItem description;
    description.LoadFromFile(FromUtf8(UserData("InstalledProducts/Pack.ygullwickpack.xml")));
    EXPECT_EQ(Utf8(description.GetName()), "Installation");
    EXPECT_EQ(Text(description, "type"), "Gullwick");
    EXPECT_EQ(Text(description, "name"), "Pack One");
    EXPECT_EQ(Text(description, "count"), "1");
    // Folder entries of the pack are recorded ahead of its files, although this pack lists "Snare"
    // second. "Kick" follows the file that caused it to be created.
    EXPECT_EQ(Entries(*description.FindSubItem("Gullwick")), "d:Snare,f:Kick/k1.wav,d:Kick");
}

TEST_F(GullwickPackTest, SecurityInfoDecidesWhetherThePackIsCorrupt) {
    const std::string bytes = ReadFileBytes(pack);
    const std::string size = std::to_string(bytes.size());
    const std::string digest = Md5Hex(pack); // lower case, as md5sum writes it
    // The installer compares and reports the digest in upper case, so the expected messages need
    // this form for the actual value.
    std::string upper = digest;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::string prefix = "Error installing pack '" + pack + "'.\n\n";
    const struct {
        // The text of the ".md5" file next to the pack: the digest on the first line, the size in
        // bytes on the second.
        std::string info;
        // The exact message expected from the install, or "no exception" where the info must be
        // accepted.
        std::string failure;
    } cases[] = {
        {digest + "\n" + size + "\n", "no exception"},
        {upper + "\r\n" + size + "\r\n", "no exception"},
        {digest + "\n" + std::to_string(bytes.size() + 1) + "\n",
         prefix + "Gullwick pack is corrupt, size should be " + std::to_string(bytes.size() + 1) + " but is " +
             size + "."},
        {digest + "  \n" + size + "\n",
         prefix + "Gullwick pack is corrupt, MD5 does not match, should be " + digest + "   but is " + upper + "."},
        {digest + "\n", prefix + "Could not load a line from stream."},
        // Sizes beyond 63 bits are refused, never negated or wrapped.
        {digest + "\n-9223372036854775808\n",
         prefix + "Gullwick pack is corrupt, size should be -9223372036854775808 but is " + size + "."},
        {digest + "\n99999999999999999999\n",
         prefix + "Gullwick pack is corrupt, size should be 99999999999999999999 but is " + size + "."},
    };
    for (const auto& c : cases) {
        // The pack itself stays the same for all cases; only the info beside it changes, so each
        // outcome comes from the info alone.
        WriteFileBytes(pack + ".md5", c.info);
        // Trailing "\r" and letter case are tolerated, but trailing blanks are not: the two blanks
        // after the digest reappear in the message, which gives three before "but is".
        EXPECT_EQ(Install(), c.failure) << c.info;
    }
    fs::remove(pack + ".md5");
    EXPECT_EQ(Install(), "no exception"); // no security info: installed untested
}

TEST_F(ContentPackTest, AProductNeedsASampleRootAndInstallsEachPartUnderItsProduct) {
    TestDelivery app;
    const std::string product = temp / "Vizo Pack.yproduct";
    WritePack(product, "<product PluginID=\"Vizorav\"><Presets><preset name=\"Shipped\" value=\"1\"/>"
                       "<preset name=\"Extra\" value=\"3\"/></Presets>"
                       "<Devices><file path=\"Dev/a.dev\" content=\"dev\"/></Devices>"
                       "<Samples><file path=\"Vizo/s.wav\" content=\"wave\"/></Samples></product>");
    YProgressReporter reporter;
    EXPECT_EQ(
        ThrownMessage([&] { InstallFennmoorProduct(app, nullptr, FromUtf8(product), reporter, "Vizo"); }),
        "Sample root folder needs to be specified first.");
    // The missing sample root is noticed before the device part is written, so the refused install
    // leaves no folder behind.
    EXPECT_FALSE(fs::exists(UserData("VizoravDevices")));

    GetGlobalSettings().sampleRoot = FromUtf8(temp / "Samples");
    // The user's preset file must exist to be merged into.
    EXPECT_NE(
        ThrownMessage([&] { InstallFennmoorProduct(app, nullptr, FromUtf8(product), reporter, "Vizo"); }),
        "no exception");
    // The name " shipped " differs from the packed "Shipped" in case and blanks, so the merge has
    // to treat both as the same preset.
    WriteFileBytes(UserData("Vizoravpresets"),
                   "<p><preset name=\"Mine\" value=\"2\"/><preset name=\" shipped \" value=\"user\"/></p>");
    EXPECT_EQ(
        ThrownMessage([&] { InstallFennmoorProduct(app, nullptr, FromUtf8(product), reporter, "Vizo"); }),
        "no exception");
    EXPECT_EQ(ReadFileBytes(UserData("VizoravDevices/Dev/a.dev")), "dev");
    EXPECT_EQ(ReadFileBytes(temp / "Samples/Vizo/s.wav"), "wave");
    YXMLItem presets;
    presets.LoadFromFile(FromUtf8(UserData("Vizoravpresets")));
    // The user's preset of the shipped name (once names are cleaned) is kept; the new one is added,
    // stamped as exchanged.
    EXPECT_EQ(presets.GetSubItemCount(), 3);
    // Compares without regard to case. It throws when nothing matches, because a reference cannot
    // stand for a missing preset.
    const auto named = [&](const char* name) -> YXMLItem& {
        for (YXMLItem* sub = presets.GetFirstSubItem(); sub; sub = sub->GetNext())
            if (FromUtf8(Text(*sub, "name")).CompareNoCase(FromUtf8(name)) == 0) return *sub;
        throw YException(YString("no preset"));
    };
    EXPECT_EQ(Text(named("shipped"), "value"), "user");
    // The kept preset carries no stamp, which shows that it is the user's own and not a
    // replacement with the old value.
    EXPECT_EQ(Text(named("shipped"), "ExchangeIndex"), "<none>");
    EXPECT_EQ(Text(named("Extra"), "ExchangeIndex"), "0");

    YXMLItem description;
    description.LoadFromFile(FromUtf8(UserData("InstalledProducts/Vizo Pack.yproduct.xml")));
    // The product is named by "type" alone: "PluginID" names the folder of a "Devices" part, which
    // this installer does not write.
    EXPECT_EQ(Text(description, "type"), "Vizorav");
    EXPECT_FALSE(description.HasAttribute("PluginID"));
    EXPECT_EQ(Entries(*description.FindSubItem("Fennmoor")), "f:Dev/a.dev,d:Dev");
    EXPECT_EQ(Entries(*description.FindSubItem("Samples")), "f:Vizo/s.wav,d:Vizo");
    // One device and one sample; merged presets are not counted as files.
    EXPECT_EQ(Text(description, "count"), "2");
}

TEST_F(ContentPackTest, ProductIdsAndFoldersAreConfined) {
    const struct {
        const char* id;
        std::string folder;
    } cases[] = {
        {"fennmoor", UserData("FennmoorInstruments")},
        {"Quorrel", UserData("Tovarine Quorrel/ActivePresets")},
        {"Vizorav", UserData("VizoravDevices")},
    };
    for (const auto& c : cases) EXPECT_EQ(Utf8(GetFennmoorAddonFolder(FromUtf8(c.id), true)), c.folder);
    // An id becomes part of a folder name, so separators, a drive colon and ".." are refused with
    // an exception.
    for (const char* id : {"../x", "a/b", "C:x", ".."})
        EXPECT_THROW(GetFennmoorAddonFolder(FromUtf8(id), true), YException) << id;

    TestDelivery app;
    GetGlobalSettings().sampleRoot = FromUtf8(temp / "Samples");
    const std::string product = temp / "Only.yproduct";
    // The product has only samples, whose folder does not depend on the id. The id must still be
    // refused before the sample is written.
    WritePack(product, "<product PluginID=\"../../Evil\"><Samples><file path=\"s.wav\" content=\"w\"/></Samples>"
                       "</product>");
    YProgressReporter reporter;
    EXPECT_THROW(InstallFennmoorProduct(app, nullptr, FromUtf8(product), reporter, "x"), YException);
    EXPECT_FALSE(fs::exists(temp / "Samples/s.wav"));
}

} // namespace

namespace {

// A user who picks a folder in the chooser.
class ChoosingApp : public TestDelivery {
public:
    // An empty choice plays a user who cancels: the result is false, and the caller must then not
    // rely on the folder.
    bool ChooseFolder(const YString& name, const YString& title, YString& folder) override {
        asked = Utf8(name) + "|" + Utf8(title);
        folder = FromUtf8(chosen);
        return !chosen.empty();
    }
    std::string asked;
    std::string chosen;
};

TEST_F(ContentPackTest, AMissingSampleRootIsAskedForAndStoredInTheGlobalSettings) {
    ChoosingApp app;
    // Nothing is chosen yet, so the cancelled question ends in the same error as an install
    // without a sample root.
    EXPECT_EQ(ThrownMessage([&] { EnsureSampleRoot(app); }),
              "Sample root folder needs to be specified first.");
    EXPECT_EQ(app.asked, "SampleRoot|Select sample root path");
    app.chosen = temp / "Samples";
    EnsureSampleRoot(app);
    EXPECT_EQ(Utf8(GetGlobalSettings().sampleRoot), temp / "Samples");
    YXMLItem gpu;
    // The root is also written to the settings file, so it is read back from there and not just
    // from memory.
    gpu.LoadFromFile(GetGPUSettingsPath());
    EXPECT_EQ(Text(gpu, "SampleRoot"), temp / "Samples");
    // Cleared so that the earlier question cannot be mistaken for a new one.
    app.asked.clear();
    EnsureSampleRoot(app); // set: nothing is asked
    EXPECT_TRUE(app.asked.empty());
    // Removes the stored settings so that the chosen root does not carry over into later tests.
    fs::remove(Utf8(GetGPUSettingsPath()));
}

} // namespace
