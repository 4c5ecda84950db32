#include "MainWindowSupport.h"

#include "fixtures/DemoServer.h"
#include "gui/controls/YScrollBar.h"
#include "gui/controls/YScrollerContainer.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <limits>
#include <fstream>
#include <thread>
#include <chrono>

#include <pthread.h>
#include <sched.h>

using namespace mainwindowtest;
namespace fs = std::filesystem;

namespace {

constexpr char kTwoSynths[] = R"xml(<installer>
  <category name="Synths" columns="2"><item name="Aurora Synth"/><item name="Basalt Bass"/></category>
</installer>)xml";

class PluginPictures : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        kwtest::ParseXML(kTwoSynths, definitionDocument);
        kwtest::ParseXML("<KestrawinPluginsSettings/>", settingsDocument);
        style = controlstest::MakeShippedStyle("Charcoal", 1);
    }
    // One start of the window: the pictures' sizes (0 x 0 for none) in list order.
    std::vector<YSize> Start() {
        YPluginCatalog starts;
        std::vector<std::unique_ptr<YPluginEntry>> entries;
        starts.Read(host.engine, definitionDocument, settingsDocument, entries, false);
        YMainWindow shown(host, starts, YString("YKestrawin"));
        shown.SetStyle(style.get());
        std::vector<YSize> sizes;
        for (size_t i = 0; i < starts.GetRecords().size(); ++i) {
            YBitmap* bitmap = shown.GetTileControls(static_cast<int32_t>(i)).bitmap.get();
            EXPECT_EQ(bitmap->GetSizeDivisor(), 2);
            sizes.push_back(bitmap->GetSize());
        }
        host.engine.GetPluginEntries().clear();
        return sizes;
    }
    std::string Cached(const std::string& name) { return host.data / ("PluginPictures/" + name + "00.png"); }

    YScriptedDialogPresenter dialogs;
    YDialogPresenterScope scope{dialogs};
};

// A picture whose chunks are all well formed but whose compressed data does not inflate.
std::string PictureWithBrokenData() {
    const std::string good = kwtest::DemoPicturePng(40, 20, 0x3060A0);
    const std::string data("\x78\x9C\xFF\xFF\xFF\xFF\xFF\xFF", 8);
    std::string chunk("\0\0\0\x08IDAT", 8);
    chunk += data;
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(chunk.data() + 4), 12);
    for (int shift = 24; shift >= 0; shift -= 8) chunk += static_cast<char>((crc >> shift) & 0xFF);
    // Signature and header chunk, the broken data chunk, the end chunk.
    return good.substr(0, 33) + chunk + good.substr(good.size() - 12);
}

using Sizes = std::vector<YSize>;
using Paths = std::vector<std::string>;

} // namespace

TEST_F(PluginPictures, FetchedOnceIntoTheCacheAndShownAtHalfTheirPixels) {
    host.server["/download/PluginPictures/Aurora Synth00.png"] = kwtest::DemoPicturePng(420, 240, 0x3060A0);
    host.server["/download/PluginPictures/Basalt Bass00.png"] = kwtest::DemoPicturePng(200, 100, 0x60A030);
    EXPECT_EQ(Start(), (Sizes{{420, 240}, {200, 100}}));
    EXPECT_EQ(host.requests, (Paths{"/download/PluginPictures/Aurora Synth00.png",
                                    "/download/PluginPictures/Basalt Bass00.png"}));
    EXPECT_TRUE(fs::is_regular_file(Cached("Aurora Synth")));

    // A later start asks for nothing, even when the server has something newer.
    host.requests.clear();
    host.server["/download/PluginPictures/Aurora Synth00.png"] = kwtest::DemoPicturePng(100, 50, 0xFFFFFF);
    EXPECT_EQ(Start(), (Sizes{{420, 240}, {200, 100}}));
    EXPECT_TRUE(host.requests.empty());
    EXPECT_TRUE(dialogs.GetRequests().empty());
}

TEST_F(PluginPictures, AnyFailureGivesNoPictureNoFileAndNoMessage) {
    // Missing on the server; garbage from the server.
    host.server["/download/PluginPictures/Basalt Bass00.png"] = "not a picture";
    EXPECT_EQ(Start(), (Sizes{{0, 0}, {0, 0}}));
    EXPECT_FALSE(fs::exists(Cached("Aurora Synth")));
    EXPECT_FALSE(fs::exists(Cached("Basalt Bass")));

    // A cached file cut to nothing: dropped at this start, fetched again at the next.
    host.server["/download/PluginPictures/Aurora Synth00.png"] = kwtest::DemoPicturePng(40, 20, 0x3060A0);
    host.server.erase("/download/PluginPictures/Basalt Bass00.png");
    std::ofstream(Cached("Aurora Synth"), std::ios::binary | std::ios::trunc);
    host.requests.clear();
    EXPECT_EQ(Start(), (Sizes{{0, 0}, {0, 0}}));
    EXPECT_EQ(host.requests, (Paths{"/download/PluginPictures/Basalt Bass00.png"}));
    EXPECT_FALSE(fs::exists(Cached("Aurora Synth")));
    EXPECT_EQ(Start(), (Sizes{{40, 20}, {0, 0}}));
    EXPECT_TRUE(dialogs.GetRequests().empty());
}

// The list is built before its pictures are taken: a window that completes its construction and
// is never laid out still fetches the missing picture and drops the unreadable one, once.
TEST_F(PluginPictures, TheWindowsCompletionTakesThePicturesWithoutALayout) {
    fs::create_directories(host.data / "PluginPictures");
    std::ofstream(Cached("Aurora Synth"), std::ios::binary) << "not a picture";
    host.server["/download/PluginPictures/Basalt Bass00.png"] = kwtest::DemoPicturePng(60, 30, 0x60A030);
    YPluginCatalog starts;
    std::vector<std::unique_ptr<YPluginEntry>> entries;
    starts.Read(host.engine, definitionDocument, settingsDocument, entries, false);
    YMainWindow shown(host, starts, YString("YKestrawin"));
    shown.CompleteConstruction();
    EXPECT_FALSE(fs::exists(Cached("Aurora Synth")));
    EXPECT_TRUE(fs::exists(Cached("Basalt Bass")));
    EXPECT_EQ(host.requests, (Paths{"/download/PluginPictures/Basalt Bass00.png"}));
    // Taken once: the tiles' later needs read and fetch nothing more.
    shown.TakeListPictures();
    EXPECT_EQ(shown.GetTileControls(1).bitmap->GetSize(), (YSize{60, 30}));
    EXPECT_EQ(shown.GetTileControls(0).bitmap->GetSize(), (YSize{0, 0}));
    EXPECT_EQ(host.requests.size(), 1u);
    host.engine.GetPluginEntries().clear();
}

TEST_F(PluginPictures, AFolderThatCannotBeMadeIsNoFailureEither) {
    // A file where the cache folder should be.
    std::ofstream(host.data / "PluginPictures") << "in the way";
    host.server["/download/PluginPictures/Aurora Synth00.png"] = kwtest::DemoPicturePng(40, 20, 0x3060A0);
    EXPECT_EQ(Start(), (Sizes{{0, 0}, {0, 0}}));
    EXPECT_TRUE(dialogs.GetRequests().empty());
}

TEST_F(PluginPictures, PixelsWaitForTheFirstPaintAndDataThatDoesNotDecodeIsDroppedThen) {
    const std::string good = kwtest::DemoPicturePng(40, 20, 0x3060A0);
    const std::string broken = PictureWithBrokenData();
    // Fetched at this start, then read from the cache, where the window reads the pictures while
    // it builds and decodes the first ones before their paint asks for them.
    for (const bool cached : {false, true}) {
        SCOPED_TRACE(cached ? "cached" : "fetched");
        host.server.clear();
        if (cached) {
            std::ofstream(Cached("Aurora Synth"), std::ios::binary) << good;
            std::ofstream(Cached("Basalt Bass"), std::ios::binary) << broken;
        } else {
            host.server["/download/PluginPictures/Aurora Synth00.png"] = good;
            host.server["/download/PluginPictures/Basalt Bass00.png"] = broken;
        }
        YPluginCatalog starts;
        std::vector<std::unique_ptr<YPluginEntry>> entries;
        starts.Read(host.engine, definitionDocument, settingsDocument, entries, false);
        YMainWindow shown(host, starts, YString("YKestrawin"));
        shown.SetStyle(style.get());
        YPluginTileControls& aurora = shown.GetTileControls(0);
        YPluginTileControls& basalt = shown.GetTileControls(1);
        // Both are laid out at their files' sizes; neither has pixels yet.
        for (YPluginTileControls* controls : {&aurora, &basalt}) {
            EXPECT_EQ(controls->bitmap->GetSize(), (YSize{40, 20}));
            EXPECT_EQ(controls->bitmap->GetPixels(), nullptr);
        }
        aurora.picture->Realize();
        basalt.picture->Realize();
        ASSERT_NE(aurora.bitmap->GetPixels(), nullptr);
        EXPECT_EQ(aurora.bitmap->PixelAt(0, 0), (YColor{0xA0, 0x60, 0x30, 0xFF}));
        // Premultiplied once, when decoded.
        EXPECT_NE(aurora.bitmap->GetAlphaSystemBitmap(), nullptr);
        EXPECT_FALSE(aurora.bitmap->IsModified());
        EXPECT_TRUE(fs::exists(Cached("Aurora Synth")));
        // The broken one: no picture, no file (fetched again at the next start), no message.
        EXPECT_EQ(basalt.bitmap->GetSize(), (YSize{0, 0}));
        EXPECT_EQ(basalt.bitmap->GetSizeDivisor(), 2);
        EXPECT_FALSE(fs::exists(Cached("Basalt Bass")));
        YSharedText caption;
        EXPECT_TRUE(basalt.picture->GetCaption(caption, nullptr, {0, 0}).IsEmpty());
        EXPECT_TRUE(dialogs.GetRequests().empty());
        EXPECT_EQ(host.requests.empty(), cached);
        host.requests.clear();
        host.engine.GetPluginEntries().clear();
    }
}

// The start-up begins to read the pictures before the catalog is read: the window takes that
// reading only when it was begun for the catalog's tiles, and either way each tile has its own
// picture. A plug-in outside any category has no tile, and its file is not read for another.
TEST_F(PluginPictures, AReadingBegunByTheStartUpServesOnlyTheTilesItWasBegunFor) {
    kwtest::ParseXML(R"xml(<installer>
  <plugin name="Loose One"/>
  <category name="Synths" columns="2"><item name="Aurora Synth"/><item name="Basalt Bass"/></category>
  <category name="Effects" columns="2"><item name="Cobalt Echo"/></category>
</installer>)xml",
                     definitionDocument);
    YXMLItem reordered;
    kwtest::ParseXML(R"xml(<installer>
  <category name="Synths" columns="2"><item name="Basalt Bass"/><item name="Aurora Synth"/></category>
  <category name="Effects" columns="2"><item name="Cobalt Echo"/></category>
</installer>)xml",
                     reordered);
    fs::create_directories(host.data / "PluginPictures");
    const std::pair<const char*, int32_t> pictures[] = {
        {"Loose One", 100}, {"Aurora Synth", 40}, {"Basalt Bass", 60}, {"Cobalt Echo", 80}};
    for (const auto& [name, width] : pictures)
        std::ofstream(Cached(name), std::ios::binary) << kwtest::DemoPicturePng(width, width / 2, 0x3060A0);
    for (const YXMLItem* begun : {&definitionDocument, &reordered}) {
        SCOPED_TRACE(begun == &reordered ? "begun for other tiles" : "begun for these tiles");
        YPluginCatalog starts;
        std::vector<std::unique_ptr<YPluginEntry>> entries;
        starts.Read(host.engine, definitionDocument, settingsDocument, entries, false);
        YMainWindow shown(host, starts, YString("YKestrawin"),
                          YMainWindow::StartPictureReading(host.GetDataFolder(), *begun));
        Sizes sizes;
        for (const YPluginRecord& record : starts.GetRecords())
            if (record.categoryIndex >= 0) sizes.push_back(shown.GetTileControls(record.listIndex).bitmap->GetSize());
        EXPECT_EQ(sizes, (Sizes{{40, 20}, {60, 30}, {80, 40}}));
        EXPECT_TRUE(host.requests.empty());
        host.engine.GetPluginEntries().clear();
    }
}

namespace {

struct TilePlace {
    YRect rect; // the tile's, or its body's while the tile is still to be made
    bool made;
    bool built;
    bool operator==(const TilePlace&) const = default;
};

// Every tile's place in the window, in list order, and whether it has been made and has its
// controls yet (read as they stand: asking the window for a tile's controls builds them).
std::vector<TilePlace> TilePlaces(YMainWindow& window) {
    std::vector<TilePlace> places;
    for (const YPluginRecord& record : window.GetCatalog().GetRecords()) {
        if (record.categoryIndex < 0) continue;
        if (const YHelpButtonPanel* tile = window.FindTile(record.listIndex))
            places.push_back({tile->GetRectInWindow(), true, !tile->GetChildren().empty()});
        else
            places.push_back({window.GetCategoryBody(record.categoryIndex)->GetRectInWindow(), false, false});
    }
    return places;
}

bool Contains(const YRect& outer, const YRect& inner) {
    return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top &&
           inner.bottom <= outer.bottom;
}

// At both scales: the tiles' margins are scaled as the window is built, their controls when they come.
class LazyTiles : public PluginPictures, public testing::WithParamInterface<int32_t> {};

// A definition's start with ten categories of eight tiles, four to a row; the caller ends it.
std::string TenGroupsOfEight() {
    std::string definition = "<installer>";
    for (int category = 0; category < 10; ++category) {
        definition += "<category name=\"Group " + std::to_string(category) + "\" columns=\"4\">";
        for (int i = 0; i < 8; ++i) definition += "<item name=\"Plug-in " + std::to_string(category * 8 + i) + "\"/>";
        definition += "</category>";
    }
    return definition;
}

} // namespace

TEST_P(LazyTiles, OutOfViewWaitForTheirControlsYetLieWhereTheyWillWithThem) {
    // Pictures of three sizes and none, short and long names (one wider than a tile), one
    // escaped, one shorter category, two wide names in the free effects whose second lines
    // differ, and installed (so selected) plug-ins among the others, in view and out of it.
    std::string definition = "<installer><category name=\"Synths\" columns=\"4\">";
    const char* names[] = {"A", "Aurora Synth", "Basalt Bass &amp; Drums", "Cirrus",
                           "A very long plug-in name that no tile of the smallest width can hold"};
    for (int i = 0; i < 30; ++i) {
        const std::string name = std::string(names[i % 5]) + " " + std::to_string(i);
        definition += "<item name=\"" + name + "\"" + (i % 3 ? " postfix=\"(new)\"" : "") + "/>";
        const std::string stored = i % 5 == 2 ? "Basalt Bass & Drums " + std::to_string(i) : name;
        if (i % 4 != 3)
            host.server["/download/PluginPictures/" + stored + "00.png"] =
                kwtest::DemoPicturePng(i % 4 == 0 ? 420 : 200 + 10 * (i % 4), 240 - 60 * (i % 4), 0x3060A0);
    }
    definition += "</category><category name=\"Effects\" columns=\"2\"><item name=\"Delta\"/></category>"
                  "<category name=\"Free effects\" columns=\"2\"><item name=\"" + std::string(names[4]) +
                  " 1\" postfix=\"(alpha)\"/><item name=\"" + names[4] + " 2\" postfix=\"beta\"/></category></installer>";
    const std::string settings = "<KestrawinPluginsSettings><item name=\"Aurora Synth 1\" Installed=\"1\"/>"
                                 "<item name=\"Cirrus 13\" Installed=\"1\"/><item name=\"Aurora Synth 26\" "
                                 "Installed=\"1\"/><item name=\"" + std::string(names[4]) +
                                 " 2\" Installed=\"1\"/></KestrawinPluginsSettings>";
    Build(definition, settings, GetParam());

    const std::vector<TilePlace> lazy = TilePlaces(*window);
    ASSERT_EQ(lazy.size(), 33u);
    const YRect view = window->GetPluginList()->GetRectInWindow();
    size_t built = 0;
    for (const TilePlace& place : lazy) {
        const bool inView = place.rect.top <= view.bottom && place.rect.bottom >= view.top;
        EXPECT_EQ(place.built, inView) << place.rect.top;
        built += place.built;
    }
    EXPECT_GT(built, 0u);
    EXPECT_LT(built, lazy.size());

    // The categories wholly out of view wait for their tiles.
    EXPECT_FALSE(lazy.back().made);

    // With every tile made and its controls built, nothing moves; the tiles that were still to
    // be made lie in their bodies.
    const YSize inner = window->GetPluginList()->GetInnerContainer()->GetSize();
    const YSize minimal = window->GetMinimalSize();
    window->BuildAllTileContents();
    window->LayoutWindow();
    std::vector<TilePlace> full = TilePlaces(*window);
    for (size_t i = 0; i < full.size(); ++i) {
        EXPECT_TRUE(full[i].built);
        if (lazy[i].made)
            EXPECT_EQ(full[i].rect, lazy[i].rect) << i;
        else
            EXPECT_TRUE(Contains(lazy[i].rect, full[i].rect)) << i;
    }
    EXPECT_EQ(window->GetPluginList()->GetInnerContainer()->GetSize(), inner);
    EXPECT_EQ(window->GetMinimalSize(), minimal);
}

INSTANTIATE_TEST_SUITE_P(Scales, LazyTiles, testing::Values(1, 2));

TEST_F(PluginPictures, ScrollingBuildsTheTilesThatComeIntoViewAndNoOthers) {
    // Ten categories of eight tiles: most lie wholly below the view at first.
    const std::string definition = TenGroupsOfEight();
    Build(definition + "</installer>");
    const YRect view = window->GetPluginList()->GetRectInWindow();
    const auto inView = [&view](const TilePlace& place) {
        return place.rect.top <= view.bottom && place.rect.bottom >= view.top;
    };
    std::vector<TilePlace> before = TilePlaces(*window);
    ASSERT_EQ(before.size(), 80u);
    for (const TilePlace& place : before) EXPECT_EQ(place.built, inView(place)) << place.rect.top;
    ASSERT_FALSE(before.back().built);

    // Scrolled through its bar, the list is laid out again: the tiles that came into view have
    // their controls, laid out inside them; those never in view still wait. Half way down the
    // view cuts through a category; at the end it shows the last tile.
    YScrollBar& bar = *window->GetPluginList()->GetVerticalBar();
    bar.SetPosition(std::numeric_limits<int32_t>::max(), false);
    const int32_t end = bar.GetPosition();
    ASSERT_GT(end, 0);
    bar.SetPosition(0, false);
    for (const int32_t position : {end / 2 + 7, end}) {
        bar.SetPosition(position, true);
        const std::vector<TilePlace> scrolled = TilePlaces(*window);
        ASSERT_EQ(scrolled.size(), before.size());
        size_t waiting = 0;
        for (size_t i = 0; i < scrolled.size(); ++i) {
            EXPECT_EQ(scrolled[i].built, before[i].built || inView(scrolled[i])) << position << " " << i;
            waiting += !scrolled[i].built;
        }
        EXPECT_GT(waiting, 0u);
        before = scrolled;
    }
    ASSERT_TRUE(before.back().built);
    const YRect tile = before.back().rect;
    for (const YControl* child : Tile(79).tile->GetChildren()) {
        const YRect rect = child->GetRectInWindow();
        EXPECT_FALSE(rect.IsEmpty());
        EXPECT_TRUE(rect.left >= tile.left && rect.right <= tile.right && rect.top >= tile.top &&
                    rect.bottom <= tile.bottom);
    }
}

TEST_F(PluginPictures, TilesNeverInViewAreSearchedSelectedAndCountedLikeTheOthers) {
    const std::string definition = TenGroupsOfEight();
    Build(definition + "</installer>");
    const auto unbuilt = [this] {
        size_t count = 0;
        for (const TilePlace& place : TilePlaces(*window)) count += !place.built;
        return count;
    };
    const size_t waiting = unbuilt();
    ASSERT_GT(waiting, 40u);
    ASSERT_EQ(window->FindTile(79), nullptr);

    // All: the tiles never in view are selected and counted without their controls.
    window->SelectAllPlugins();
    EXPECT_EQ(CountShown(), "80");
    ASSERT_NE(window->FindTile(79), nullptr);
    EXPECT_TRUE(window->FindTile(79)->toggled);
    EXPECT_EQ(unbuilt(), waiting);
    window->SelectNoPlugins();
    EXPECT_EQ(CountShown(), "0");
    // A search that matches mostly tiles not built yet: they are found by their names and come
    // into view, where all is selected again.
    ASSERT_TRUE(window->FindTile(70)->GetChildren().empty());
    window->GetSearchEdit()->SetText(YString("Plug-in 7"));
    window->OnSearchChanged();
    window->LayoutWindow();
    std::vector<int32_t> shown;
    for (int32_t i = 0; i < 80; ++i)
        if (YMainWindow::IsTileShown(window->FindTile(i))) shown.push_back(i);
    const std::vector<int32_t> matching{7, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79};
    EXPECT_EQ(shown, matching);
    window->SelectAllPlugins();
    EXPECT_EQ(CountShown(), "11");
    EXPECT_FALSE(window->FindTile(0)->toggled);
    EXPECT_TRUE(window->FindTile(79)->toggled);

    // Scrolled to, the last tile is built and laid out as a shown tile, and a click on its
    // caption takes it out of the selection.
    window->OnClearSearch();
    window->GetPluginList()->GetVerticalBar()->SetPosition(std::numeric_limits<int32_t>::max(), true);
    ASSERT_FALSE(window->FindTile(79)->GetChildren().empty());
    EXPECT_TRUE(YMainWindow::IsTileShown(window->FindTile(79)));
    YPluginTileControls& last = Tile(79);
    ASSERT_NE(last.caption, nullptr);
    EXPECT_FALSE(last.caption->GetRectInWindow().IsEmpty());
    last.caption->GetClickEvent(YControl::kClick).Fire(*last.caption);
    EXPECT_FALSE(last.tile->toggled);
    EXPECT_EQ(CountShown(), "10");
}

// A start shows the count of the rows selected in the settings, whether or not their tiles are made;
// tiles made later show their rows as they stand.
TEST_F(PluginPictures, RowsWhoseTilesAreStillToComeCountAndShowTheirSelection) {
    const std::string definition = TenGroupsOfEight();
    std::string settings = "<KestrawinPluginsSettings>";
    for (const int selected : {1, 78})
        settings += "<item name=\"Plug-in " + std::to_string(selected) + "\" Install=\"1\"/>";
    Build(definition + "</installer>", settings + "</KestrawinPluginsSettings>");
    ASSERT_EQ(window->FindTile(78), nullptr);
    EXPECT_EQ(CountShown(), "2");
    EXPECT_TRUE(Tile(78).tile->toggled);
    EXPECT_FALSE(Tile(77).tile->toggled);
    EXPECT_EQ(CountShown(), "2");
}

TEST_F(PluginPictures, ALongListDecodesEveryPictureOnceWhicheverThreadReadsOrDecodesIt) {
    // 100 pictures of their own colours, one without a file name, two unreadable (one for each end
    // the list is read from) and one whose data does not decode among those decoded ahead; every
    // tenth in a folder of its own.
    YTempFolder folder("kw-picture-loader");
    fs::create_directories(folder / "sub");
    std::vector<YString> files;
    for (uint32_t i = 0; i < 100; ++i) {
        const std::string path = folder / ((i % 10 == 9 ? "sub/p" : "p") + std::to_string(i) + ".png");
        std::string bytes = kwtest::DemoPicturePng(40 + i % 5, 20, 0x102030u + 0x010203u * i);
        if (i == 3) bytes = PictureWithBrokenData();
        if (i == 20 || i == 70) bytes = "not a picture";
        std::ofstream(path, std::ios::binary) << bytes;
        files.push_back(i == 7 ? YString() : YString::FromCString(path.c_str()));
    }
    const std::vector<YString> paths = files;
    auto loader = std::make_shared<YPluginPictureLoader>(std::move(files), 16, 2);
    std::vector<std::unique_ptr<YPluginPictureBitmap>> bitmaps;
    std::vector<bool> decodedAheadAt(paths.size(), false);
    size_t ahead = 0;
    for (size_t i = 0; i < paths.size(); ++i) {
        bool decodedAhead = false;
        auto bitmap = std::make_unique<YPluginPictureBitmap>();
        const bool prepared = bitmap->Prepare(loader->TakeData(i, decodedAhead));
        EXPECT_EQ(prepared, i != 7 && i != 20 && i != 70) << i;
        if (prepared && decodedAhead) {
            bitmap->DecodeAheadIn(loader, i);
            decodedAheadAt[i] = true;
            ++ahead;
        }
        bitmap->MarkWanted();
        bitmaps.push_back(std::move(bitmap));
    }
    EXPECT_EQ(ahead, 16u);
    loader.reset();
    for (size_t i = 0; i < paths.size(); ++i) {
        if (i == 7 || i == 20 || i == 70) continue;
        SCOPED_TRACE(i);
        YPluginPictureBitmap& bitmap = *bitmaps[i];
        EXPECT_EQ(bitmap.Realize(), i != 3);
        if (i == 3) continue;
        YBitmap reference;
        reference.LoadFromFile(paths[i]);
        ASSERT_EQ(bitmap.GetSize(), reference.GetSize());
        EXPECT_EQ(std::memcmp(bitmap.GetPixels(), reference.GetPixels(), size_t(reference.GetWidth()) * 20 * 4), 0);
        EXPECT_NE(bitmap.GetAlphaSystemBitmap(), nullptr);
        // Only a picture decoded by the loader comes with its copy at the size it is shown at; one
        // decoded at its paint is stretched there.
        EXPECT_TRUE(!YReducedCopy::Find(bitmap, YSize{reference.GetWidth() / 2, 10}) || decodedAheadAt[i]);
    }
}

// Every third of the first 24 slots is unreadable, and the list runs on a little: read from both
// ends at once, the list's end must neither take the slots among which the pictures decoded ahead
// are still to be chosen (the first readable ones) nor keep a window that waits for a run of
// slots from getting them. Both with the window's choice of 16 and with a choice so small that
// the end is read far into the window's first run.
TEST_F(PluginPictures, ThePicturesDecodedAheadAreTheFirstReadableOnesWhileTheEndIsReadBeside) {
    YTempFolder folder("kw-picture-ends");
    constexpr size_t kCount = 40;
    const auto unreadable = [](size_t i) { return i < 24 && i % 3 == 2; };
    std::vector<YString> files;
    for (size_t i = 0; i < kCount; ++i) {
        const std::string path = folder / ("p" + std::to_string(i) + ".png");
        std::ofstream(path, std::ios::binary)
            << (unreadable(i) ? std::string("not a picture") : kwtest::DemoPicturePng(40, 20, 0x102030));
        files.push_back(YString::FromCString(path.c_str()));
    }
    for (const size_t chosen : {size_t{16}, size_t{4}}) {
        for (int start = 0; start < 20; ++start) {
            SCOPED_TRACE(testing::Message() << chosen << " chosen, start " << start);
            auto loader = std::make_shared<YPluginPictureLoader>(files, chosen, 2);
            size_t readable = 0;
            for (size_t i = 0; i < kCount; ++i) {
                bool decodedAhead = false;
                YPluginPictureBitmap bitmap;
                EXPECT_EQ(bitmap.Prepare(loader->TakeData(i, decodedAhead)), !unreadable(i)) << i;
                EXPECT_EQ(decodedAhead, !unreadable(i) && readable < chosen) << i;
                if (!unreadable(i)) ++readable;
            }
        }
    }
}

// Once a picture decoded ahead is painted, the frame is laid out and has marked its pictures: the
// loader's thread decodes ahead none of the others, which their own paints decode (to the same
// pixels, without the reduced copy only the thread makes).
TEST_F(PluginPictures, OnceAPaintHasTakenAPictureOnlyPicturesInViewAreDecodedAhead) {
    YTempFolder folder("kw-picture-view");
    // A long first half: the thread is still reading it when the first picture is painted.
    constexpr size_t kCount = 2000;
    const std::string other = kwtest::DemoPicturePng(40, 20, 0x808080);
    std::vector<YString> files;
    std::vector<std::string> paths;
    for (uint32_t i = 0; i < kCount; ++i) {
        paths.push_back(folder / ("p" + std::to_string(i) + ".png"));
        std::ofstream(paths.back(), std::ios::binary)
            << (i < 16 ? kwtest::DemoPicturePng(40 + i % 5, 20, 0x102030u + 0x010203u * i) : other);
        files.push_back(YString::FromCString(paths.back().c_str()));
    }
    auto loader = std::make_shared<YPluginPictureLoader>(std::move(files), 16, 2);
    std::vector<std::unique_ptr<YPluginPictureBitmap>> bitmaps;
    const auto take = [&](size_t i) {
        bool decodedAhead = false;
        bitmaps.push_back(std::make_unique<YPluginPictureBitmap>());
        EXPECT_TRUE(bitmaps.back()->Prepare(loader->TakeData(i, decodedAhead))) << i;
        EXPECT_EQ(decodedAhead, i < 16) << i;
        if (decodedAhead) bitmaps.back()->DecodeAheadIn(loader, i);
    };
    // The frame shows the pictures of slots 0 and 15 and paints slot 0 first.
    for (size_t i = 0; i < 16; ++i) take(i);
    bitmaps[0]->MarkWanted();
    bitmaps[15]->MarkWanted();
    ASSERT_TRUE(bitmaps[0]->Realize());
    for (size_t i = 16; i < kCount; ++i) take(i);
    // Time for the thread to decode whatever it would decode ahead.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    loader.reset();
    for (size_t i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        YPluginPictureBitmap& bitmap = *bitmaps[i];
        ASSERT_TRUE(bitmap.Realize());
        YBitmap reference;
        reference.LoadFromFile(YString::FromCString(paths[i].c_str()));
        ASSERT_EQ(bitmap.GetSize(), reference.GetSize());
        EXPECT_EQ(std::memcmp(bitmap.GetPixels(), reference.GetPixels(), size_t(reference.GetWidth()) * 20 * 4), 0);
        if (i != 0 && i != 15) {
            EXPECT_FALSE(YReducedCopy::Find(bitmap, YSize{reference.GetWidth() / 2, 10}));
        }
    }
}

namespace {

// Keeps the calling thread on its first `count` allowed processors while it lives (Applied is
// false when there are not that many).
class FirstProcessorsScope {
public:
    explicit FirstProcessorsScope(int count) {
        if (pthread_getaffinity_np(pthread_self(), sizeof(m_saved), &m_saved) != 0 || CPU_COUNT(&m_saved) < count) return;
        cpu_set_t first;
        CPU_ZERO(&first);
        for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < count; ++cpu)
            if (CPU_ISSET(cpu, &m_saved)) {
                CPU_SET(cpu, &first);
                ++taken;
            }
        m_applied = pthread_setaffinity_np(pthread_self(), sizeof(first), &first) == 0;
    }
    ~FirstProcessorsScope() {
        if (m_applied) pthread_setaffinity_np(pthread_self(), sizeof(m_saved), &m_saved);
    }
    FirstProcessorsScope(const FirstProcessorsScope&) = delete;
    FirstProcessorsScope& operator=(const FirstProcessorsScope&) = delete;
    bool Applied() const { return m_applied; }

private:
    cpu_set_t m_saved{};
    bool m_applied = false;
};

} // namespace

// The loader reads with as many threads as the processors allow it (one to three): each slot gets
// its own file's bytes however many read from the end, the first readable ones are chosen to be
// decoded ahead, and a loader that goes at once, while its readers from the end still wait for
// that choice, goes without waiting for the list.
TEST_F(PluginPictures, EachSlotGetsItsOwnFileWithOneToFourProcessors) {
    YTempFolder folder("kw-picture-readers");
    constexpr size_t kCount = 150;
    const auto unreadable = [](size_t i) { return i == 5 || i == 90 || i == 149; };
    std::vector<YString> files;
    for (size_t i = 0; i < kCount; ++i) {
        const std::string path = folder / ("p" + std::to_string(i) + ".png");
        // Each picture's width names its slot.
        std::ofstream(path, std::ios::binary)
            << (unreadable(i) ? std::string("not a picture") : kwtest::DemoPicturePng(20 + int(i), 4, 0x102030));
        files.push_back(YString::FromCString(path.c_str()));
    }
    for (int processors = 1; processors <= 4; ++processors) {
        const FirstProcessorsScope scope(processors);
        if (!scope.Applied()) continue;
        SCOPED_TRACE(testing::Message() << processors << " processors");
        std::make_shared<YPluginPictureLoader>(files, 16, 2).reset();
        auto loader = std::make_shared<YPluginPictureLoader>(files, 16, 2);
        size_t readable = 0;
        for (size_t i = 0; i < kCount; ++i) {
            bool decodedAhead = false;
            YPluginPictureBitmap bitmap;
            ASSERT_EQ(bitmap.Prepare(loader->TakeData(i, decodedAhead)), !unreadable(i)) << i;
            EXPECT_EQ(decodedAhead, !unreadable(i) && readable < 16) << i;
            if (unreadable(i)) continue;
            EXPECT_EQ(bitmap.GetWidth(), 20 + int(i));
            ++readable;
        }
    }
}
