/*
 * Checks how installer items are built, versioned, queued and matched to plugins, using a fresh
 * test engine with XML fed in as text. Definition and database XML go in first, then
 * BuildPackageItems turns them into items; other tests construct items directly on hand-made
 * nodes. Results are read back three ways: through the item's getters, through attributes the item
 * wrote to its definition or state node, and through the engine's log. Because items write into
 * nodes and some calls change engine values, the order of steps inside a test often matters.
 */
#include "InstallerTestSupport.h"

#include "core/YException.h"
#include "core/YProcessor.h"
#include "core/streams/YMemoryStream.h"
#include "installer/YPackageItem.h"
#include "installer/YPluginEntry.h"
#include "installer/YVersionText.h"
#include "xml/YXMLItem.h"

#include <gtest/gtest.h>

#include <functional>

using namespace insttest;

namespace {

std::string Attr(YXMLItem& item, const char* name) {
    if (!item.HasAttribute(YHashedString(name))) return "<none>";
    return ToUtf8(item.GetCachedAttribute().ToText());
}

// An engine with the example definition and database loaded and the package items built for this
// machine.
struct ExampleEngine : TestEngine {
    // Both documents have to be parsed before BuildPackageItems, which reads them. A test can pass
    // its own definition and still get the example database.
    explicit ExampleEngine(const std::string& definition = kwtest::ExampleInstallerDefinitionXml()) {
        kwtest::ParseXML(definition, GetInstallerDefinition());
        kwtest::ParseXML(kwtest::ExampleDatabaseXml(), GetPackageDatabase());
        BuildPackageItems();
    }
    // The same items chosen as on a machine of another architecture index.
    ExampleEngine& BuildFor(int32_t index) {
        // The constructor has already built once for the real processor. The log is cleared after
        // the index changes and before the second build, so later Logged checks see only lines
        // from the build for the requested index.
        SetArchitectureIndex(index);
        log.clear();
        BuildPackageItems();
        return *this;
    }
};

// Names are formed from paths: a leading "PKG/" is dropped and the remaining parts are joined with
// "_", so "PKG/x/VIDERAZAVE/y" becomes "x_VIDERAZAVE_y". Other first folders stay, as in
// "Presets_Bass Synth". The path itself keeps its "PKG/".
TEST(PackageDatabase, ExamplePackagesGetTheirNamesAndAddresses) {
    ExampleEngine engine;
    const auto& items = engine.GetInstallItems();
    // This check is fatal because the loop below indexes the two four-element arrays by the item
    // count.
    ASSERT_EQ(items.size(), 4u);
    const char* names[] = {"VIDErazave_binx64", "VIDErazave_binx64avx2", "Presets_Bass Synth", "x_VIDERAZAVE_y"};
    const char* paths[] = {"PKG/VIDErazave/binx64", "PKG/VIDErazave/binx64avx2", "Presets/Bass Synth",
                           "PKG/x/VIDERAZAVE/y"};
    for (size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(ToUtf8(items[i]->GetName()), names[i]);
        EXPECT_EQ(ToUtf8(items[i]->GetPath()), paths[i]);
        EXPECT_NE(items[i]->GetDatabaseNode(), nullptr) << names[i];
    }
    // The current version comes from the package settings, empty before anything is installed.
    items[0]->SetCurrentVersion(FromUtf8("17.03.01"));
    YString url, md5;
    // The address is "/download/", the path, then the name, "_" and the current version with
    // ".pkgm". The version must therefore be set before GetURL is called. The security info
    // address is the same text with ".md5" added.
    items[0]->GetURL(url);
    items[0]->GetSecurityInfoURL(md5);
    EXPECT_EQ(ToUtf8(url), "/download/PKG/VIDErazave/binx64/VIDErazave_binx64_17.03.01.pkgm");
    EXPECT_EQ(ToUtf8(md5), "/download/PKG/VIDErazave/binx64/VIDErazave_binx64_17.03.01.pkgm.md5");
    EXPECT_TRUE(items[0]->IsKernel());
    EXPECT_FALSE(items[1]->IsKernel()); // only begins with the kernel's name

    // Building again reuses the state entries added the first time.
    YXMLItem* state = items[2]->GetStateNode();
    // The second build must find the four stored entries by name instead of adding new ones: the
    // count stays 4, not 8, and the node pointer taken before is still the one in use.
    engine.BuildPackageItems();
    EXPECT_EQ(engine.GetInstallItems()[2]->GetStateNode(), state);
    EXPECT_EQ(engine.GetPackageSettings().GetSubItemCount(), 4);
}

// A new engine takes this processor's architecture index: the log names it and one kernel variant is
// chosen for it.
TEST(PackageDatabase, NewEngineChoosesForThisProcessor) {
    ExampleEngine engine;
    // The expected index is computed from the processor the test runs on, so the test holds on
    // different machines. The two kernel variants split at index 7: below it the first is enabled,
    // from it on the second.
    const int index = ArchitectureIndexFromLevel(GetCPUInstructionLevel());
    EXPECT_TRUE(engine.Logged("\nDetected architecture index: " + std::to_string(index)));
    EXPECT_EQ(Attr(*engine.GetInstallItems()[0]->GetItemNode(), "archenabled"), index < 7 ? "1" : "0");
    EXPECT_EQ(Attr(*engine.GetInstallItems()[1]->GetItemNode(), "archenabled"), index < 7 ? "0" : "1");
}

// Levels 0 and 1 share index 0, and the higher levels listed map to one less than themselves.
// Level 8 thus gives index 7, the first at which the "avx2" variant takes over, which is why the
// log check below switches at level 8.
TEST(PackageDatabase, ArchitectureChoiceByProcessorLevel) {
    // level -> index, and which of the two kernel variants (up to AVX2, from AVX2 on) is enabled.
    struct Case {
        int level, index;
        const char* below;
        const char* from;
    } cases[] = {{0, 0, "1", "0"}, {1, 0, "1", "0"}, {2, 1, "1", "0"}, {5, 4, "1", "0"}, {7, 6, "1", "0"},
                 {8, 7, "0", "1"}, {9, 8, "0", "1"}};
    for (const Case& c : cases) {
        EXPECT_EQ(ArchitectureIndexFromLevel(c.level), c.index) << c.level;
        ExampleEngine engine;
        engine.BuildFor(ArchitectureIndexFromLevel(c.level));
        EXPECT_EQ(Attr(*engine.GetInstallItems()[0]->GetItemNode(), "archenabled"), c.below) << c.level;
        EXPECT_EQ(Attr(*engine.GetInstallItems()[1]->GetItemNode(), "archenabled"), c.from) << c.level;
        // A package with no architecture bound gets no "archenabled" attribute at all, which
        // differs from "1".
        EXPECT_EQ(Attr(*engine.GetInstallItems()[2]->GetItemNode(), "archenabled"), "<none>");
        EXPECT_TRUE(engine.Logged("Using kernel type: " + std::string(c.level >= 8 ? "archmin=avx2" : "archmax=avx2")));
        // Exactly one variant fits at each listed level, so the fallback message must not appear
        // in the log.
        for (const std::string& line : engine.log)
            EXPECT_EQ(line.find("Trying to use most suitable executables"), std::string::npos) << c.level;
    }
}

// The lower bound is inclusive and the upper one exclusive: at index 8 a package with
// archmax="AVX512" is already off. Bound names are matched without regard to case. An unknown name
// acts like the lowest index, so as archmin it excludes nothing and as archmax it excludes
// everything.
TEST(PackageDatabase, BoundsMacAndMismatchFallback) {
    const std::string definition = R"(<installer>
      <files path="a" archmin="sse41" archmax="AVX512"/>
      <files path="b" archmin="nonsense"/>
      <files path="c" archmax="nonsense"/>
      <files path="d" mac="1" archmin="SSE2"/>
      <files path="e" mac="1"/>
      <files path="VIDErazave/k1" name="Kernel" archmax="avx2" archmin="SSE2"/>
      <files path="VIDErazave/k2" name="kernel" archmin="avx2" archmax="sse2"/>
    </installer>)";
    ExampleEngine engine(definition);
    engine.BuildFor(8); // AVX-512: "a" no, "b" yes, k1 no, k2 no (max below min)
    const auto& items = engine.GetInstallItems();
    EXPECT_EQ(Attr(*items[0]->GetItemNode(), "archenabled"), "0");
    EXPECT_EQ(Attr(*items[1]->GetItemNode(), "archenabled"), "1");
    EXPECT_EQ(Attr(*items[2]->GetItemNode(), "archenabled"), "0");
    // "d" is off although index 8 lies above its SSE2 lower bound, because it is marked for mac
    // and has a bound. "e" has the mac mark but no bound, so it gets no attribute.
    EXPECT_EQ(Attr(*items[3]->GetItemNode(), "archenabled"), "0");
    EXPECT_EQ(Attr(*items[4]->GetItemNode(), "archenabled"), "<none>");
    // One match ("b") would be enough; here index 5 adds "a" and k1: several match.
    ExampleEngine several(definition);
    several.BuildFor(5);
    bool reported = false;
    // Comparing rfind at position 0 with 0 is a prefix test, so whatever the message says after
    // these words does not matter here.
    for (const std::string& line : several.log)
        reported |= line.rfind("Internal installer error - more than one executable matches", 0) == 0;
    EXPECT_TRUE(reported);
    // Two matches are reported, but the choice stands: k1 stays enabled. Its name still comes from
    // the path, not from the "name" attribute "Kernel".
    EXPECT_EQ(Attr(*several.GetInstallItems()[5]->GetItemNode(), "archenabled"), "1");
    EXPECT_EQ(Attr(*several.GetInstallItems()[6]->GetItemNode(), "archenabled"), "0");
    EXPECT_EQ(ToUtf8(several.GetInstallItems()[5]->GetName()), "VIDErazave_k1");
}

// Covers parent steps at the start and in the middle, an absolute path, a drive letter, a
// backslash, an empty part and a lone dot. The build must throw, and the message must quote the
// path as it was written, not a normalised form.
TEST(PackageDatabase, PathsThatLeaveTheDownloadTreeAreRefused) {
    for (const char* path : {"../x", "a/../../b", "/etc/x", "C:/x", "a\\b", "a//b", "."}) {
        ExampleEngine engine;
        kwtest::ParseXML(std::string("<installer><files path=\"") + path + "\"/></installer>",
                         engine.GetInstallerDefinition());
        try {
            engine.BuildPackageItems();
            // Reached only when the build accepted the path. An exception of another type is not
            // caught here and fails the test through the framework.
            ADD_FAILURE() << path;
        } catch (const YException& e) {
            EXPECT_EQ(ToUtf8(e.GetMessage()), std::string("Invalid package path \"") + path + "\".");
        }
    }
}

TEST(PackageVersions, ComparisonAndUpdates) {
    struct Case {
        const char *a, *b;
        int result;
    } parts[] = {{"17", "17", 0}, {"00", "00b", -1}, {"00b", "00", 1}, {"00b", "00c", -1},
                 {"9", "00", 0},  {"-1", "00", -1}, {"02", "01", 1},
                 // A suffix counts by the signed low byte of its code: 0xE9 is -23, below "a";
                 // U+0141 has the low byte of "A"; U+0100 has none and is no suffix.
                 {"04\u00e9", "04a", -1}, {"04a", "04\u00e9", 1}, {"04", "04\u00e9", -1},
                 {"04\u0141", "04A", 0}, {"04\u0100", "04", 0}};
    for (const Case& c : parts) EXPECT_EQ(CompareVersionPart(FromUtf8(c.a), FromUtf8(c.b)), c.result) << c.a << c.b;

    TestEngine engine;
    YXMLItem files, state, database;
    kwtest::ParseXML(R"(<p><v version="17.00.00" time="2024-01-01 10:00:00" size="5"/>
                         <v version="17.01.00" beta="1" time="2024-02-01 10:00:00" size="7"/></p>)",
                     database);
    files.SetName("files");
    // The item is given pointers to these nodes, so they are declared before it and outlive it.
    YPackageItem item(&engine, &files, &state, &database, "Synth", "Synth", YString());
    // With betas not allowed the stable version is chosen, yet the newer beta is still noticed:
    // IsBetaNewer is true and GetSize gives the beta entry's 7. The second call, with betas
    // allowed, moves the update version to 17.01.00.
    item.ReadUpdateVersion(false);
    EXPECT_EQ(ToUtf8(item.GetUpdateVersion()), "17.00.00");
    EXPECT_TRUE(item.IsBetaNewer());
    EXPECT_FLOAT_EQ(item.GetSize(), 7);
    item.ReadUpdateVersion(true);
    EXPECT_EQ(ToUtf8(item.GetUpdateVersion()), "17.01.00");
    EXPECT_TRUE(engine.Logged(" Package Synth, UpdateVersion: 17.01.00 "));

    struct Update {
        const char *current, *stable, *beta;
        bool betaAllowed, result;
    } updates[] = {{"17.00.00", "17.01.00", "16.09.00", true, false}, {"17.00.00", "17.00.01", "", false, true},
                   {"17.00b", "17.00", "", false, false},           {"17.00", "17.00b", "", false, true},
                   {"", "17.00", "", false, false},                 {"17.00.00", "17.00.00", "", false, false},
                   // A shorter version is the longer one with "00" parts: missing parts count.
                   {"17.03", "17.03.01", "", false, true},          {"17.03", "17.03.00", "", false, false},
                   {"17.03.01", "17.03", "", false, false}};
    // In the first row the beta, dated a month after the stable entry, is the one compared.
    // 16.09.00 is below 17.00.00, so there is no update although the stable 17.01.00 is higher. An
    // empty current version never yields an update in this table, since there is nothing installed
    // to update from.
    for (const Update& u : updates) {
        YXMLItem db;
        std::string xml = std::string("<p><v version=\"") + u.stable + "\" time=\"2024-01-01 10:00:00\"/>";
        // An empty beta text means the database gets no beta entry at all, rather than one with an
        // empty version.
        if (*u.beta) xml += std::string("<v version=\"") + u.beta + "\" beta=\"1\" time=\"2024-02-01 10:00:00\"/>";
        kwtest::ParseXML(xml + "</p>", db);
        YPackageItem p(&engine, &files, &state, &db, "P", "P", YString());
        p.SetCurrentVersion(FromUtf8(u.current));
        p.ReadUpdateVersion(u.betaAllowed);
        EXPECT_EQ(p.HasUpdate(u.betaAllowed), u.result) << u.current << " " << u.stable;
    }

    // A version entry without "time" names the attribute.
    YXMLItem bad;
    kwtest::ParseXML(R"(<p><v version="1"/></p>)", bad);
    YPackageItem broken(&engine, &files, &state, &bad, "P", "P", YString());
    EXPECT_THROW(broken.ReadUpdateVersion(false), YException);
}

// An installed package is queued when applying finds a different version, and its current version
// moves to the new one. The kernel is queued even at an equal version and is marked as deferred.
// Without applying, an installed package keeps its old version, while one that is not installed
// simply takes over the update version.
TEST(PackageVersions, ApplyingQueuesChangedAndKernelPackages) {
    TestEngine engine;
    YXMLItem files, database;
    kwtest::ParseXML(R"(<p><v version="17.00.00" time="2024-01-01 10:00:00"/></p>)", database);
    struct Case {
        const char* name;
        const char* current;
        bool installed, apply, queued, deferred;
        const char* after;
    } cases[] = {
        {"Other", "16.00.00", true, true, true, false, "17.00.00"},
        {"Other", "17.00.00", true, true, false, false, "17.00.00"},
        {"VIDErazave_binx64", "17.00.00", true, true, true, true, "17.00.00"},
        {"Other", "16.00.00", true, false, false, false, "16.00.00"},
        {"Other", "16.00.00", false, false, false, false, "17.00.00"},
    };
    for (const Case& c : cases) {
        // A new state node per case keeps flags and version written by one case from being read by
        // the next item.
        YXMLItem state;
        YPackageItem p(&engine, &files, &state, &database, FromUtf8(c.name), "P", YString());
        p.SetCurrentVersion(FromUtf8(c.current));
        p.SetInstalled(c.installed);
        // The update version has to be read before UpdateCurrentPackageVersion, which compares the
        // current version with it and may copy it.
        p.ReadUpdateVersion(false);
        p.UpdateCurrentPackageVersion(c.apply);
        EXPECT_EQ(p.IsQueued(), c.queued) << c.name << c.current;
        EXPECT_EQ(p.IsDeferredKernel(), c.deferred) << c.name;
        EXPECT_EQ(ToUtf8(p.GetCurrentVersion()), c.after);
        // The version must reach the state node as well as the item, since the node is what a
        // later item is built from.
        EXPECT_EQ(Attr(state, "Version"), c.after);
    }
}

// The constructor takes flags and version from the state node: "Download" becomes the queued flag,
// "Installed" and "Version" their own getters.
TEST(PackageItems, ProgressStateAndDownloadCheck) {
    TestEngine engine;
    YXMLItem files, state;
    kwtest::ParseXML(R"(<item Download="1" Installed="1" Version="17.01.00"/>)", state);
    YPackageItem item(&engine, &files, &state, nullptr, "Synth", "Presets/Synth", YString());
    EXPECT_TRUE(item.IsQueued());
    EXPECT_TRUE(item.IsInstalled());
    EXPECT_EQ(ToUtf8(item.GetCurrentVersion()), "17.01.00");
    // Without a state node nothing is asked for.
    const YPackageItem bare(&engine, &files, nullptr, nullptr, "Bass", "Presets/Bass", YString());
    EXPECT_FALSE(bare.IsInstall() || bare.IsQueued() || bare.IsInstalled() || bare.IsMarkedForUninstall());

    // The two values are the start and end of the range, not start and length: half way is 0.2 +
    // 0.5 * (0.5 - 0.2) = 0.35. Going past the total, 3 of 2, stops at the end.
    item.SetProgressRange(0.2f, 0.5f);
    EXPECT_FLOAT_EQ(item.GetProgressPosition(1, 2), 0.35f);
    EXPECT_FLOAT_EQ(item.GetProgressPosition(3, 2), 0.5f);
    EXPECT_FLOAT_EQ(item.GetProgressPosition(0, 0), 0.5f); // a zero total divides nothing
    // A range that ends above 1 must still not give a position above 1.
    item.SetProgressRange(0.8f, 1.4f);
    EXPECT_LE(item.GetProgressPosition(2, 2), 1.0f);

    // Passing false does more than take back the mark: it also clears the installed flag, and both
    // values are written to the node at once.
    item.SetMarkedForUninstall(false);
    EXPECT_FALSE(item.IsInstalled());
    EXPECT_EQ(Attr(state, "Installed"), "0");
    EXPECT_EQ(Attr(state, "Uninstall"), "0");

    // A package counts as downloaded where the download stores it: below the "Downloader" folder,
    // not the addons' download folder.
    const std::filesystem::path downloads = TestRoot() / "downloader-check";
    // The two folders are set to different places so that looking in the wrong one would find
    // nothing and fail the check.
    engine.SetDownloadFolder(FromUtf8((TestRoot() / "addon-downloads").string()));
    engine.SetDownloaderFolder(FromUtf8(downloads.string()));
    // The file sits under the item's path and is called name, "_", current version and ".pkgm".
    // The version here is the one read from the state node above.
    const std::filesystem::path file = downloads / "Presets/Synth/Synth_17.01.00.pkgm";
    WriteFile(file, "x");
    EXPECT_FALSE(item.IsDownloaded()); // no security info beside it
    // The ".md5" file holds just "x", so this check depends on both files being present, not on
    // the sum matching.
    WriteFile(file.string() + ".md5", "x");
    EXPECT_TRUE(item.IsDownloaded());
    EXPECT_TRUE(engine.Logged("File: " + file.string() + " | downloaded: 1"));
}

// Packages whose names differ only in case share one state node: each write leaves it holding the
// writer's whole state, however often the two take turns. A package of its own keeps its node equal
// to its flags and version through a run of changes.
TEST(PackageItems, StateNodesHoldTheirLastWritersWholeState) {
    TestEngine engine;
    kwtest::ParseXML(R"(<installer><files path="Synth/data" name="A" flags="A"/><files path="synth/data" name="B"
                         flags="B"/><files path="Bass/data" name="C" flags="C"/></installer>)",
                     engine.GetInstallerDefinition());
    kwtest::ParseXML(R"(<database><packages name="Synth_data"><v version="1.0" time="2024-01-01 10:00:00"/>
                         </packages></database>)",
                     engine.GetPackageDatabase());
    // "Synth/data" and "synth/data" give names that differ only in case, so items 0 and 1 get one
    // node. "Bass/data" gets its own.
    engine.BuildPackageItems();
    const auto& items = engine.GetInstallItems();
    ASSERT_EQ(items.size(), 3u);
    ASSERT_EQ(items[0]->GetStateNode(), items[1]->GetStateNode());
    // The returned function keeps only the pointer, which is fine because the callers pass string
    // literals that live for the whole run.
    const auto version = [](const char* text) {
        return [text](YPackageItem& item) {
            item.SetCurrentVersion(FromUtf8(text));
            item.UpdateStateTexts();
        };
    };
    const struct Step {
        int item;
        std::function<void(YPackageItem&)> change;
    } steps[] = {
        {0, [](YPackageItem& item) { item.MarkInstalled(); }},   {1, [](YPackageItem& item) { item.ClearRequest(); }},
        {0, version("2.0")},                                      {1, version("2.0")},
        {0, [](YPackageItem& item) { item.ClearRequest(); }},     {2, [](YPackageItem& item) { item.ClearRequest(); }},
        {2, [](YPackageItem& item) { item.MarkInstalled(); }},    {2, version("3.0")},
        {2, [](YPackageItem& item) { item.SetMarkedForUninstall(true); }},
        {2, [](YPackageItem& item) { item.SetMarkedForUninstall(false); }}, {2, version("3.0")},
    };
    // Each check compares the node with the item that just changed, not with the one sharing the
    // node. Steps 2 and 3 set the same "2.0" from items 0 and 1: the version text is already right
    // at step 3, but the flags must still become those of item 1.
    for (size_t i = 0; i < std::size(steps); ++i) {
        YPackageItem& item = *items[steps[i].item];
        steps[i].change(item);
        YXMLItem& state = *item.GetStateNode();
        EXPECT_EQ(Attr(state, "Download"), item.IsQueued() ? "1" : "0") << "step " << i;
        EXPECT_EQ(Attr(state, "Downloaded"), item.HasDownloadedFlag() ? "1" : "0") << "step " << i;
        EXPECT_EQ(Attr(state, "Install"), item.IsInstall() ? "1" : "0") << "step " << i;
        EXPECT_EQ(Attr(state, "Installed"), item.IsInstalled() ? "1" : "0") << "step " << i;
        EXPECT_EQ(Attr(state, "Uninstall"), item.IsMarkedForUninstall() ? "1" : "0") << "step " << i;
        EXPECT_EQ(Attr(state, "Version"), ToUtf8(item.GetCurrentVersion())) << "step " << i;
    }
}

// A package's first state write keeps the names its settings node already has where they stand,
// with their values replaced, and adds each missing one once, after them, in the writer's order.
TEST(PackageItems, FirstStateWriteKeepsStoredNamesAndAddsTheMissing) {
    const struct Case {
        const char* stored;
        const char* written;
    } cases[] = {
        {R"(<item name="Bass_data"/>)",
         R"(<item name="Bass_data" Download="0" Downloaded="0" Install="0" Installed="0" Uninstall="0" Version=""/>)"},
        {R"(<item name="Bass_data" Version="1.0" Installed="1" Install="1"/>)",
         R"(<item name="Bass_data" Version="1.0" Installed="1" Install="0" Download="0" Downloaded="0" Uninstall="0"/>)"},
        {R"(<item Uninstall="1" name="Bass_data" Download="1" Downloaded="1" Install="1" Installed="0" Version="2"/>)",
         R"(<item Uninstall="0" name="Bass_data" Download="0" Downloaded="1" Install="0" Installed="0" Version="2"/>)"},
    };
    for (const Case& c : cases) {
        TestEngine engine;
        kwtest::ParseXML(R"(<installer><files path="Bass/data" name="B" flags="B"/></installer>)",
                         engine.GetInstallerDefinition());
        // The settings must be in place before the build, which finds the stored entry by the name
        // "Bass_data" made from the path "Bass/data".
        kwtest::ParseXML(std::string("<settings>") + c.stored + "</settings>", engine.GetPackageSettings());
        engine.BuildPackageItems();
        ASSERT_EQ(engine.GetInstallItems().size(), 1u);
        YPackageItem& item = *engine.GetInstallItems()[0];
        // This triggers the write. It clears Download, Install and Uninstall but leaves
        // Downloaded, Installed and Version alone, as the third case shows: Downloaded stays "1"
        // and Version stays "2" while the three requests go from "1" to "0".
        item.ClearRequest();
        YMemoryStream stream;
        item.GetStateNode()->WriteXML(stream, false, true);
        // The text is built with an explicit length, so it does not rely on a terminating zero in
        // the stream's buffer.
        const std::string text(reinterpret_cast<const char*>(stream.GetData()), static_cast<size_t>(stream.GetSize()));
        // The element's line, after the declaration.
        const size_t start = text.find("<item");
        ASSERT_NE(start, std::string::npos) << text;
        // The position of the last character that is not a line break, plus 1, minus the start
        // gives the element's length without trailing line ends.
        EXPECT_EQ(text.substr(start, text.find_last_not_of("\r\n") + 1 - start), c.written) << c.stored;
    }
}

// Updates are taken one at a time: with version 2 installed and 5 the latest, the first download
// is 3 and only the next is 5. The addon's own "url" is not used because a version is already
// installed.
TEST(InstallItems, AddonVersionsAndStatus) {
    TestEngine engine;
    YXMLItem node, state;
    kwtest::ParseXML(R"(<addon name="Pack" url="/a/pack.zip"><update version="2" url="/a/2.zip"/>
                        <update version="3" url="/a/3.zip"/><update version="5" url="/a/5.zip"/></addon>)",
                     node);
    kwtest::ParseXML(R"(<item Installed="1" Version="2"/>)", state);
    YInstallItem item(&engine, &node, &state);
    EXPECT_EQ(item.GetLatestVersion(), 5);
    EXPECT_TRUE(item.IsDownloadPending());
    item.BeginDownload();
    YString url;
    item.GetURL(url);
    EXPECT_EQ(ToUtf8(url), "/a/3.zip");
    EXPECT_EQ(ToUtf8(item.GetStatusText()), "Downloading update...");
    // MarkInstalled takes over the version that BeginDownload chose, here 3, and so decides what
    // the next BeginDownload picks.
    item.MarkInstalled();
    EXPECT_EQ(item.GetInstalledVersion(), 3);
    item.BeginDownload();
    item.GetURL(url);
    EXPECT_EQ(ToUtf8(url), "/a/5.zip");
    item.MarkInstalled();
    // The downloading flag is cleared before the texts are refreshed, so the status reports the
    // installed version instead of a running download.
    item.SetDownloading(false);
    item.UpdateStateTexts();
    EXPECT_EQ(ToUtf8(item.GetStatusText()), "Installed version 5");
    EXPECT_EQ(Attr(state, "Version"), "5");
    // Current: nothing more to fetch, and a download request changes nothing.
    EXPECT_FALSE(item.IsDownloadPending());
    item.SetDownloading(false);
    item.BeginDownload();
    EXPECT_FALSE(item.IsDownloading());
}

TEST(PluginEntries, KernelCompatibilityAndPackageRules) {
    TestEngine engine;
    YXMLItem definition;
    kwtest::ParseXML(R"(<plugin name="Drum Kit" flags="Drum Kit" minkernel="17.02.00"/>)", definition);
    YPluginEntry plugin(&engine, &definition, "Drum Kit");
    plugin.SetHasPicture(true);
    struct Kernel {
        const char* version;
        bool compatible, selectable;
    } kernels[] = {{"17.01.05", false, false}, {"17.03.00", true, true}, {"17.02.00", true, true}};
    // IsKernelCompatible also updates whether the plugin is selectable, so it must run before
    // IsSelectable. An older kernel turns it off and a newer one turns it on. The equal version in
    // the last row changes nothing, so its true is carried over from the row before.
    for (const Kernel& k : kernels) {
        engine.GetKernelVersion() = FromUtf8(k.version);
        EXPECT_EQ(plugin.IsKernelCompatible(), k.compatible) << k.version;
        EXPECT_EQ(plugin.IsSelectable(), k.selectable) << k.version;
    }
    // The same equal version is tried from the other side: selectable is off beforehand and must
    // stay off, although the kernel is compatible.
    plugin.SetSelectable(false);
    engine.GetKernelVersion() = FromUtf8("17.02.00");
    EXPECT_TRUE(plugin.IsKernelCompatible());
    EXPECT_FALSE(plugin.IsSelectable()); // equal versions leave the picture alone
    // GetKernelVersion returns a reference, so the test can empty the engine's value. The
    // compatibility check then fills in "17.00.00", which is below the required 17.02.00 and
    // therefore not compatible.
    engine.GetKernelVersion() = YString();
    EXPECT_FALSE(plugin.IsKernelCompatible());
    EXPECT_EQ(ToUtf8(engine.GetKernelVersion()), "17.00.00");

    // package name, kind, extra node attributes, installed, all, restricted -> applies, components added
    struct Rule {
        const char *name, *kind, *attributes;
        bool installed, all, restricted, applies;
        int components;
    } rules[] = {
        {"VIDErazave_binx64", "global", "archenabled=\"0\"", false, false, false, false, 0},
        {"VIDErazave_binx64", "global", "", true, false, false, true, 1},
        {"Data_REDIST", "global", "", true, false, false, false, 0},
        {"Data_REDIST", "global", "", false, false, false, true, 0},
        {"Data_REDIST", "uglobal", "", false, false, true, false, 0},
        {"Shared", "global", "name=\"Global data\"", true, false, false, false, 0},
        {"ByPlugin", "gbypluginname", "", true, false, false, true, 1},
        {"ByPlugin", "ubypluginname", "", false, true, false, true, 0},
        {"Extra", "fnroptional", "", false, false, false, false, 0}, // option off: falls through to the name
        {"Extra", "Drum Kit", "", false, false, false, true, 0},
        {"Extra", "Drum Kit", "", true, false, false, false, 0},
        {"Extra", "other", "", false, true, false, true, 0},
        {"Presets_drum kit_more", "other", "", true, false, false, true, 0},
    };
    // Global kinds apply unless something blocks them: a disabled architecture, a restricted
    // engine for "uglobal", or, for "_REDIST" and "Global data", being installed already. A kind
    // equal to the plugin's name applies only while the package is not installed. Otherwise asking
    // for all makes it apply, as does a package name containing the plugin's name in any case.
    for (const Rule& r : rules) {
        YXMLItem files, state;
        kwtest::ParseXML(std::string("<files ") + r.attributes + "/>", files);
        // No database node is needed because the rules look at name, kind, node attributes and
        // flags, not at versions. A new package per row also means its component count starts
        // afresh.
        YPackageItem p(&engine, &files, &state, nullptr, FromUtf8(r.name), "x", FromUtf8(r.kind));
        p.SetInstalled(r.installed);
        // Set on each row, so the one restricted row does not affect those after it.
        engine.SetRestricted(r.restricted);
        EXPECT_EQ(plugin.AppliesToItem(p, r.all, false), r.applies) << r.name << " " << r.kind;
        // A component is added only in the two rows where an installed kernel or "gbypluginname"
        // package applies. The last rule also applies to an installed package but adds none.
        EXPECT_EQ(p.GetComponents().GetCount(), r.components) << r.name << " " << r.kind;
    }
    engine.SetRestricted(false);
}

} // namespace
