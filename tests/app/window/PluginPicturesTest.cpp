#include "MainWindowSupport.h"

#include "fixtures/DemoServer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace mainwindowtest;
namespace fs = std::filesystem;

namespace {

constexpr char kDefinition[] = R"xml(<installer>
  <category name="Synths" columns="2"><item name="Aurora Synth"/><item name="Basalt Bass"/></category>
</installer>)xml";

class PluginPictures : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        kwtest::ParseXML(kDefinition, definitionDocument);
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

TEST_F(PluginPictures, AFolderThatCannotBeMadeIsNoFailureEither) {
    // A file where the cache folder should be.
    std::ofstream(host.data / "PluginPictures") << "in the way";
    host.server["/download/PluginPictures/Aurora Synth00.png"] = kwtest::DemoPicturePng(40, 20, 0x3060A0);
    EXPECT_EQ(Start(), (Sizes{{0, 0}, {0, 0}}));
    EXPECT_TRUE(dialogs.GetRequests().empty());
}
