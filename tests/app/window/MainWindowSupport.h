#pragma once

// Fixtures of the main window's suite: an application double around a real engine (a server of
// named files, a data folder of its own, the pages the browser was asked to open), the headless
// window system with the shipped style and DejaVu fonts, and the main window built from an
// installer definition and a plug-ins settings document given as XML text.

#include "app/YSettingsFiles.h"
#include "app/window/YMainWindow.h"
#include "app/window/YPluginCatalog.h"
#include "fixtures/InstallerFixtures.h"
#include "gui/controls/ControlsSupport.h"
#include "gui/controls/YEdit.h"
#include "gui/controls/YPanel.h"
#include "gui/controls/YStatic.h"
#include "gui/dialogs/YMessageBoxes.h"
#include "delivery/YDelivery.h"
#include "installer/YInstallItem.h"
#include "installer/YPluginEntry.h"
#include "support/TempFiles.h"
#include "core/streams/YStream.h"
#include "xml/YXMLItem.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace mainwindowtest {

inline std::string Text(const YString& s) {
    std::string out;
    for (int32_t i = 0; i < s.GetLength(); ++i) out.push_back(static_cast<char>(s.GetAt(i)));
    return out;
}

class TestHost : public YMainWindowHost {
public:
    YDelivery& GetEngine() override { return engine; }
    bool IsOfflineMode() const override { return offline; }
    YString FetchServerFile(const YString& path, YStream& target) override {
        requests.push_back(Text(path));
        const auto found = server.find(Text(path));
        if (found == server.end()) return YString("404 Not Found");
        target.Write(found->second.data(), static_cast<int64_t>(found->second.size()));
        return YString();
    }
    YString GetDataFolder() const override { return YString::FromCString(data.Path().c_str()); }
    YString GetMakerWebAddress() const override { return YString::FromCString(webAddress.c_str()); }
    void OpenWebPage(const YString& address) override { opened.push_back(Text(address)); }
    void CancelPendingRequests() override { ++cleared; }
    YMainWindow* GetMainWindow() const override { return nullptr; }
    YApplicationChecks& GetChecks() override { return checks; }
    YString& GetGullwickFolder() override { return gullwickFolder; }
    std::vector<std::unique_ptr<YInstallItem>>& GetOwnedAddonItems() override { return addonItems; }
    const YString& GetInstalledVersion() const override { return installedVersion; }
    void SetPackageCacheAvailable(bool available) override { packageCacheAvailable = available; }
    void ApplyOfflineMode() override {}
    void WritePluginState(YPluginEntry&) override {}
    bool CheckForPackageUpdates(bool) override { return false; }

    YDelivery engine;
    YApplicationChecks checks;
    YString gullwickFolder, installedVersion;
    std::vector<std::unique_ptr<YInstallItem>> addonItems;
    bool packageCacheAvailable = false;
    bool offline = false;
    std::map<std::string, std::string> server;
    std::vector<std::string> requests;
    std::vector<std::string> opened;
    std::string webAddress = "https://www.tovarine.com/";
    int cleared = 0;
    YTempFolder data{"kw-mainwindow"};
};

// The headless window system with the shipped style at a scale; Build makes the window.
class MainWindowTest : public controlstest::ControlsTest {
protected:
    void TearDown() override {
        window.reset();
        style.reset();
        owners.clear();
        controlstest::ControlsTest::TearDown();
    }

    // Builds the window from the definition and the plug-ins settings, laid out at its minimal
    // size (at least the size given).
    void Build(const std::string& definition, const std::string& settings = "<KestrawinPluginsSettings/>",
               int32_t scale = 1, YSize least = {900, 640}) {
        if (!definition.empty()) kwtest::ParseXML(definition, definitionDocument);
        kwtest::ParseXML(settings, settingsDocument);
        catalog.Read(host.engine, definitionDocument, settingsDocument, owners, false);
        style = controlstest::MakeShippedStyle("Charcoal", scale);
        window = std::make_unique<YMainWindow>(host, catalog, YString("YKestrawin"));
        // The page is painted as built: no place or size kept by another test's main window.
        window->autoSaveState = false;
        window->SetStyle(style.get());
        YSize size = window->GetMinimalSize();
        size.width = std::max(size.width, least.width * scale);
        size.height = std::max(size.height, least.height * scale);
        window->SetSize(size);
        window->LayoutWindow();
    }

    YPluginRecord& Record(int32_t index) { return catalog.GetRecords().at(static_cast<size_t>(index)); }
    YPluginTileControls& Tile(int32_t index) { return window->GetTileControls(index); }
    YPluginRecord& Named(const std::string& name) {
        for (YPluginRecord& record : catalog.GetRecords())
            if (Text(record.name) == name) return record;
        throw std::runtime_error("no plug-in " + name);
    }
    // The names of the plug-ins whose tiles are shown after the window is laid out again.
    std::vector<std::string> ShownTiles() {
        window->LayoutWindow();
        std::vector<std::string> names;
        for (YPluginRecord& record : catalog.GetRecords())
            if (YMainWindow::IsTileShown(Tile(record.listIndex).tile)) names.push_back(Text(record.name));
        return names;
    }
    std::vector<std::string> ShownHeadings() {
        std::vector<std::string> names;
        const auto& labels = window->GetCategoryLabels();
        for (size_t i = 0; i < labels.size(); ++i)
            if (labels[i]->IsShownInTree()) names.push_back(Text(catalog.GetCategories()[i].name));
        return names;
    }
    std::string CountShown() {
        YSharedText caption;
        window->GetSelectedCountLabel()->GetCaption(caption, nullptr, YSize{});
        YString text;
        caption.GetText(text);
        return Text(text);
    }

    TestHost host;
    YXMLItem definitionDocument;
    YXMLItem settingsDocument;
    YPluginCatalog catalog;
    std::vector<std::unique_ptr<YPluginEntry>> owners;
    std::unique_ptr<YTexturedStyle> style;
    std::unique_ptr<YMainWindow> window;
};

} // namespace mainwindowtest
