#pragma once

#include "app/window/YPluginCatalog.h"
#include "app/window/YPluginPicture.h"
#include "app/window/YPluginTile.h"
#include "core/containers/YHashMap.h"
#include "core/text/YString.h"
#include "gui/control/YControl.h"
#include "gui/drawing/raster/YBitmap.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

class YAddonsTab;
class YButton;
class YDelivery;
class YInstallItem;
struct YApplicationChecks;
class YCheckBox;
class YEdit;
class YHelpButtonPanel;
class YLayout;
class YPlacementLayout;
class YPluginActionBar;
class YScrollerContainer;
class YSettingsTab;
class YFormattedText;
class YStatic;
class YStream;
class YTabSet;
class YTimer;
class YWindowApplicationSide;

// The markup of a tile's caption: the shown name, then the postfix coloured by its kind ("FREE" in
// the free effects); names and postfixes from the server are escaped.
YString TileCaptionMarkup(const YString& shownName, const YString& postfix, const YString& category);
// The caption itself: the tree that markup reads as (see also the plain runs, YPluginTile.h).
std::unique_ptr<YFormattedText> MakeTileCaption(const YString& shownName, const YString& postfix,
                                                const YString& category);

class YMainWindow;

// What the main window and its pages need of the application around it: the engine with its
// download layer, the server, the folders, the browser and the application's own state. The
// program's application object answers it; tests answer with doubles.
class YMainWindowHost {
public:
    virtual ~YMainWindowHost() = default;
    virtual YDelivery& GetEngine() = 0;
    virtual bool IsOfflineMode() const = 0;
    // Fetches a server path ("/download/...") into the stream; the error text, empty on success.
    virtual YString FetchServerFile(const YString& path, YStream& target) = 0;
    // The "Downloader" data folder.
    virtual YString GetDataFolder() const = 0;
    // The maker's web site address, ending in "/".
    virtual YString GetMakerWebAddress() const = 0;
    // Opens the address in the browser (only http and https addresses are opened).
    virtual void OpenWebPage(const YString& address) = 0;
    // Drops every pending request and saves the settings (the close query's "Yes").
    virtual void CancelPendingRequests() = 0;

    // The main window, null until it is built (and in runs without one).
    virtual YMainWindow* GetMainWindow() const = 0;
    // Whether this run shows windows at all (an interactive run on a display).
    virtual bool ShowsWindows() const { return false; }
    // The format and beta checks that the action bar and the settings page edit.
    virtual YApplicationChecks& GetChecks() = 0;
    // The Gullwick factory folder that the settings page edits.
    virtual YString& GetGullwickFolder() = 0;
    // The addon items that the addons page creates; the engine's addon list points into them, so
    // they live as long as the application.
    virtual std::vector<std::unique_ptr<YInstallItem>>& GetOwnedAddonItems() = 0;
    // The installed plug-in version ("Plugin v...").
    virtual const YString& GetInstalledVersion() const = 0;
    // Whether installation packages are at hand; clearing it (the cache was deleted) also forgets
    // the packages that an offline start or a load of offline data found.
    virtual void SetPackageCacheAvailable(bool available) = 0;
    // In offline mode, the controls that need the server are off; installing needs the package
    // cache.
    virtual void ApplyOfflineMode() = 0;
    // Writes the plug-in's marks into its node of the plug-ins settings (no window to show them).
    virtual void WritePluginState(YPluginEntry& entry) = 0;
    // Asks every installed package for a newer version and queues the updates; true when one was
    // queued.
    virtual bool CheckForPackageUpdates(bool fromOfflineData) = 0;
};

// The controls that a running request switches off and on again. The action bar, the settings tab
// and the offline panel fill in the ones they build; a missing one is left out.
struct YActionControls {
    YControl* installChange = nullptr;  // "INSTALL / CHANGE"
    YControl* uninstallAll = nullptr;   // "Uninstall all"
    YControl* repair = nullptr;         // "Repair installation"
    YControl* deletePackages = nullptr; // "Delete installation packages"
    YControl* allowBetas = nullptr;     // "Allow betas"
    YControl* offlineDownload = nullptr; // "Download offline installation data"
    YControl* offlineLoad = nullptr;     // "Load offline installation data"
    YControl* vstFolder = nullptr;       // "VST plugins directory (64bit)"
    YControl* vst = nullptr;
    YControl* vst3 = nullptr;
    YControl* aax = nullptr;
    YControl* fnrInstruments = nullptr; // "CheckFNRInstr"
    // The offline group.
    YControl* offlinePC = nullptr;       // "PC installer"
    YControl* offlineMac = nullptr;      // "macOS installer"
    YControl* offlineAddons = nullptr;   // "Addons"
    YControl* offlineTarget = nullptr;   // "Download offline installation data to"
    YControl* addonsInstallAll = nullptr;  // "Install all"
    YControl* addonsUninstall = nullptr;   // "Uninstall addons"
    YControl* addonsManual = nullptr;      // "Install manually/3rd party addons"
};

// The room a tile still to be made needs in its grid's cell, and what it was measured with.
struct YWaitingTileCell {
    const void* style = nullptr; // null: not measured yet
    uint32_t styleChanges = 0;
    const YBitmap* picture = nullptr;
    YSize pictureSize;
    bool installed = false;
    bool selected = false;
    YSize cell;
};

// One plug-in's tile and the controls in it. The tile is null until its category first comes into
// the list's view (or the window needs it), the controls inside it until the tile itself does.
struct YPluginTileControls {
    YHelpButtonPanel* tile = nullptr;
    YPluginPicture* picture = nullptr;
    YStatic* caption = nullptr;
    YStatic* stateText = nullptr;
    YButton* webButton = nullptr;
    std::unique_ptr<YBitmap> bitmap;
    YString webLink; // with the home button
    // What the caption and the state text show, kept for a tile without its controls; a plain
    // caption is made with them, from its runs.
    YSharedText captionText;
    YTileCaptionRuns captionRuns;
    bool installedShown = false;
    YWaitingTileCell waitingCell;
};

// The main window: a tab set over the program's pages (plug-ins, addons, settings) and a "Close"
// button. The plug-ins page holds the bundles column, the filter row and the scrolled plug-in list
// with one selectable tile per plug-in, grouped by category.
class YMainWindow : public YControl {
public:
    static constexpr uint8_t kSelectedAlpha = 55;
    static constexpr int32_t kTileMinWidth = 210;

    // Builds the whole window from the catalog; the other pages come through CreateAddonsTab and
    // CreateSettingsTab. Silent runs build no window. pictures: the reading of the tiles' pictures
    // when the start-up began it (StartPictureReading); one for other names is not used.
    YMainWindow(YMainWindowHost& host, YPluginCatalog& catalog, const YString& name,
                std::shared_ptr<YPluginPictureLoader> pictures = nullptr);
    // Begins to read the pictures of the tiles of a definition, for a window that the start-up
    // builds later: the files are read while the rest of the start-up runs.
    static std::shared_ptr<YPluginPictureLoader> StartPictureReading(const YString& dataFolder,
                                                                     const YXMLItem& definition);
    ~YMainWindow() override;

    // The close query: asks while a job or a request runs.
    bool CanClose() override;
    // The "Close" button: the close query, then the window closes.
    void OnCloseClick();

    // --- Pages ---
    // A page of the tab container: a panel of the name with its tab of the caption.
    YControl* AddPage(const YString& name, const YString& caption);
    YControl* AddPage(const char* name, const char* caption) {
        return AddPage(YString::FromCString(name), YString::FromCString(caption));
    }
    // The end of the start-up: the hidden category's tiles and the last heading go out of view.
    void HideHiddenCategory();
    // The size the window opens at: at least 900 x 640, and never below its minimal size.
    void SetStartSize();
    // Sized to its content, shown and run until it closes, with the 100 ms tick running.
    void RunModal();
    // The caption bar's text: the program's picture (left out when the file cannot be read) and
    // name, with " - OFFLINE MODE" while the run is offline.
    void SetProgramCaption(const YString& picturePath, bool offline);
    // "ScaleDown" and "ScaleUp" in the caption bar, zooming by a tenth; "ScaleUp" with Ctrl, Shift
    // and Alt held opens the style's colour window instead (one at a time).
    void AddScaleButtons(std::function<void(double change)> updateScale);
    YControl* GetStyleColorWindow() const { return m_styleColorWindow.get(); }
    YControl* GetTabContainer() const { return m_tabs; }
    YTabSet* GetTabSet() const { return m_tabSet; }
    YControl* GetPluginsPage() const { return m_pluginsPage; }
    // The column body "Bundles" below the selected count, where the action bar continues.
    YControl* GetBundlesBody() const { return m_bundlesBody; }
    YScrollerContainer* GetPluginList() const { return m_list; }

    // --- Filters ---
    void ApplyPluginFilter();
    void ApplySearchFilter();
    void OnCategoryFilterChanged(YControl& sender);
    void OnSearchChanged();
    void OnClearSearch();
    YEdit* GetSearchEdit() const { return m_searchEdit; }
    const std::vector<YStatic*>& GetCategoryLabels() const { return m_categoryLabels; }
    const std::vector<YCheckBox*>& GetCategoryChecks() const { return m_categoryChecks; }

    // --- Selection ---
    void UpdateSelectedCount();
    int32_t CountSelected() const;
    YStatic* GetSelectedCountLabel() const { return m_selectedCount; }
    // A click on a tile's picture, caption or state text (the sender carries the list index).
    void OnPluginClick(YControl& sender);
    void OnPluginWebPage(YControl& sender);
    // A press on a tile whose plug-in needs a newer kernel.
    void ShowCompatibilityWarning(const YString& name);
    void SelectAllPlugins();
    void SelectNoPlugins();
    void SelectPluginsByBundle(const YString& key, bool select);
    // A bundle button: its bundle id (tag 0) as decimal text selects that bundle's plug-ins.
    void OnBundleClicked(YControl& sender);
    // A tile shown in the list (laid out with a size and shown with its ancestors).
    static bool IsTileShown(const YHelpButtonPanel* tile);

    // --- Rows and controls ---
    // Writes the plug-in's marks into its settings node, then brings the selection and the state
    // text in line with them. Safe from any thread: away from the window's thread the visible part
    // waits for the next tick.
    void UpdateRow(YPluginEntry& entry);
    // The visible part of UpdateRow for every row whose marks changed (GUI thread).
    void RefreshChangedRows();
    void EnableControls(bool enable);
    void EnableOfflineControls(bool enable);
    // The same from any thread: away from the window's thread they wait for the next tick.
    void RequestEnableControls(bool enable);
    void RequestRelayout();
    bool IsWindowThread() const { return std::this_thread::get_id() == m_guiThread; }
    YActionControls& GetActionControls() { return m_actions; }

    // --- The other pages and the action bar ---
    // The action bar lives as long as the window; its controls join the action controls.
    void SetActionBar(std::unique_ptr<YPluginActionBar> bar);
    YPluginActionBar* GetActionBar() const { return m_actionBar.get(); }
    // The addons and settings pages; their controls join the action controls (either may be null).
    void SetPages(YAddonsTab* addons, YSettingsTab* settings);
    YAddonsTab* GetAddonsTab() const { return m_addonsTab; }
    YSettingsTab* GetSettingsTab() const { return m_settingsTab; }
    // The window side whose kept reports the tick shows (null: none).
    void SetApplicationSide(YWindowApplicationSide* side) { m_side = side; }
    // The tiles' pictures, taken from their reading (once; later calls do nothing). The list is
    // built without them, so that the window builds more of itself while the files are read; the
    // first need of a tile's picture takes them too.
    void TakeListPictures();
    // The end of the window's construction: the pictures taken, the folders written back, the
    // addon rows filtered and the installed version shown.
    void CompleteConstruction();

    YPluginCatalog& GetCatalog() { return m_catalog; }
    // The tile of the plug-in with its controls, built now if it has not been in view yet.
    YPluginTileControls& GetTileControls(int32_t listIndex);
    // The plug-in's tile as it stands: null while it is still to be made.
    const YHelpButtonPanel* FindTile(int32_t listIndex) const {
        return m_tiles.at(static_cast<size_t>(listIndex)).tile;
    }
    // The strip under a category's heading that holds its tiles.
    YControl* GetCategoryBody(int32_t categoryIndex) const;
    // Every tile's controls (the documentation shows them all).
    void BuildAllTileContents();
    YMainWindowHost& GetHost() { return m_host; }
    // The plug-in pictures' cache folder and the file of a plug-in.
    YString GetPictureFolder() const;
    YString GetPictureFile(const YString& pluginName) const;

    // The window's 100 ms tick: the engine's poll and the rows the worker changed.
    void OnTick();

private:
    void BuildFrame();
    void BuildColumn();
    void BuildFilterRowStart();
    void BuildList();
    void BuildFilterRowEnd();
    void BuildSelectedCount();
    // What a plug-in's row has from the start, with or without its tile: its caption's runs and
    // its marks written to the settings (the caller holds the settings lock).
    void PrepareRow(YPluginRecord& record);
    void BuildTile(YControl* container, YLayout* grid, YPluginRecord& record);
    // The tiles of a category, made now if they are still to come; layOut: placed in their body
    // at once (outside the window's layout).
    void MakeCategoryTiles(int32_t categoryIndex, bool layOut);
    void MakeAllTiles();
    // The room the tile of a plug-in still without one will need in its grid's cell.
    YSize WaitingTileCell(int32_t listIndex);
    // The tile of the record, made with its category's when it is still to come (not laid out).
    YHelpButtonPanel* MadeTile(YPluginRecord& record);
    bool IsTileWaiting(const YPluginRecord& record) const;
    // The controls inside a tile; the measuring tile's have no record (no clicks, no file).
    void BuildTileContents(YPluginTileControls& controls, YPluginRecord* record);
    void BuildMeasuringTile(YControl* container);
    void UpdateRecordRow(YPluginRecord& record);
    // The entry's marks into its settings node (the caller holds the settings lock).
    void WriteRowMarks(YPluginRecord& record);
    // The selection the marks imply, and the row's controls brought in line with it.
    void ShowRowMarks(YPluginRecord& record);
    // Starts reading the tiles' pictures, before anything of the window is built, unless the
    // start-up's reading is of the catalog's names.
    void StartPictureLoader(std::shared_ptr<YPluginPictureLoader> started);
    // The plug-in's picture, fetched into the cache when missing and checked, its pixels still to
    // be decoded; empty when there is none.
    YPluginPictureBitmap& LoadPicture(YPluginRecord& record, YPluginTileControls& controls);
    void RefreshRowControls(YPluginRecord& record);
    // The filters' plan: one visibility byte per tile, in list order.
    std::vector<uint8_t> CurrentTilePlan() const;
    void PlanPluginFilter(std::vector<uint8_t>& plan);
    // Also lists the headings to show or hide; nothing changes with an empty search text.
    void PlanSearchFilter(std::vector<uint8_t>& plan, std::vector<std::pair<YControl*, bool>>& headings);
    // Shows and hides what the plan changes, then lays the window out once.
    void ApplyTilePlan(const std::vector<uint8_t>& plan, const std::vector<std::pair<YControl*, bool>>& headings);
    // The category filter, then the search, as one change.
    void ApplyBothFilters();
    void SetTileSelected(YPluginTileControls& controls, YPluginEntry& entry, bool selected);
    void OnTileToggled(YHelpButtonPanel& tile);
    YPluginRecord* RecordOf(YControl& sender);
    YPluginRecord* RecordOf(YPluginEntry& entry);
    void ShowIncompatibleFromText(YPluginRecord& record);

    YMainWindowHost& m_host;
    YPluginCatalog& m_catalog;
    YControl* m_tabs = nullptr;
    YTabSet* m_tabSet = nullptr;
    YControl* m_contentPanel = nullptr;
    YLayout* m_pageLayout = nullptr;
    YControl* m_pluginsPage = nullptr;
    YControl* m_bundlesBody = nullptr;
    YLayout* m_filterRow = nullptr;
    YScrollerContainer* m_list = nullptr;
    YEdit* m_searchEdit = nullptr;
    YStatic* m_selectedCount = nullptr;
    std::vector<YStatic*> m_categoryLabels;
    std::vector<YCheckBox*> m_categoryChecks;
    std::vector<YPluginTileControls> m_tiles;
    // Each category's grid.
    std::vector<YPluginTileGrid*> m_grids;
    // A hidden tile without contents that measures tiles still to be made, with their looks.
    YPluginTile* m_waitingTile = nullptr;
    YPluginTileLook m_waitingLook;
    // The rooms the waiting tile was measured to, by content size and selection, under the style
    // they were measured with.
    struct YWaitingCellKind {
        YSize content;
        bool selected = false;
        YSize cell;
    };
    std::vector<YWaitingCellKind> m_waitingCells;
    const void* m_waitingCellsStyle = nullptr;
    uint32_t m_waitingCellsStyleChanges = 0;
    // Its margins, scaled as the window was built: every tile gets them.
    YPlacementLayout* m_tileMargins = nullptr;
    // The hidden tile that measures the tiles still without their controls.
    YPluginTileControls m_measuringTile;
    std::unique_ptr<YPluginTile::Measure> m_tileMeasure;
    // Reads the tiles' pictures while the window builds; gone once the pictures are taken, though
    // the bitmaps whose pixels it decodes ahead keep it until they first paint.
    std::shared_ptr<YPluginPictureLoader> m_pictureLoader;
    // The tiles' pictures are still to be taken (TakeListPictures).
    bool m_picturesPending = false;
    YActionControls m_actions;
    std::unique_ptr<YPluginActionBar> m_actionBar;
    YAddonsTab* m_addonsTab = nullptr;
    YSettingsTab* m_settingsTab = nullptr;
    YWindowApplicationSide* m_side = nullptr;
    std::unique_ptr<YTimer> m_timer;
    std::unique_ptr<YControl> m_styleColorWindow;
    std::unique_ptr<YBitmap> m_captionPicture;
    std::thread::id m_guiThread;
    std::atomic<bool> m_rowsChanged{false};
    std::atomic<int32_t> m_pendingEnable{-1};
    std::atomic<bool> m_relayoutPending{false};
};
