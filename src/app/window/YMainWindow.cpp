// The main window's frame: the tab container and its pages, the "Close" button, the bundles column
// with the selected count, the filter row, the close query and the enabled state of the action
// controls.

#include "app/window/YMainWindow.h"

#include "app/window/YAddonsTab.h"
#include "app/window/YPageControls.h"
#include "app/window/YPluginActionBar.h"
#include "app/window/YSettingsTab.h"
#include "app/window/YWindowApplicationSide.h"

#include "core/containers/YTaggedEntryTable.h"
#include "gui/control/YCaptionButton.h"
#include "gui/drawing/text/YFormattedText.h"
#include "gui/style/YStyle.h"
#include "core/YException.h"
#include "gui/drawing/raster/YBitmap.h"
#include "gui/controls/ControlFactory.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YCheckBox.h"
#include "gui/controls/YEdit.h"
#include "gui/controls/YPanel.h"
#include "gui/controls/YScrollerContainer.h"
#include "gui/controls/YStatic.h"
#include "gui/controls/tabset/YTabSet.h"
#include "gui/control/layouts/YLayout.h"
#include "gui/dialogs/YMessageBoxes.h"
#include "gui/dialogs/windows/docs/YDocumentationSections.h"
#include "gui/window/YTimer.h"
#include "delivery/YDelivery.h"
#include "system/files/YFile.h"

#include <algorithm>

using namespace pages;

namespace {

constexpr char kSystemTitle[] = "Download & Install plugins and addons for Tovarine plugins";
constexpr char kWindowHelp[] =
    "<name>Download & Install</name> feature on addons tab lets you easily download and install various addons from "
    "our servers. Simply select which addons you want and let it run, and it will do all the magic ensuring data has "
    "been downloaded and installed correctly.";
constexpr char kScaleDownHelp[] = "<name>Scale down</name> zooms the GUI out (scale down) .";
constexpr char kScaleUpHelp[] = "<name>Scale up</name> zooms the GUI in (scale up) .";
constexpr int32_t kStdIconScaleDown = 83;
constexpr int32_t kStdIconScaleUp = 82;
constexpr int32_t kCaptionPictureSize = 44;
constexpr uint8_t kCtrl = 0x10, kAlt = 0x20, kShift = 0x40;

constexpr char kTabSetHelp[] = "<name>Tab selector</name> switches between subsections.";
constexpr char kCloseHelp[] =
    "<name>Close</name> button closes the Kestrawin. It makes any download and installation stop. Addons "
    "downloads will be automatically resumed when you run the Kestrawin later.";
constexpr char kCountHelp[] = "<name>Selected plugin count</name> shows total count of selected plugins.";
constexpr char kSearchHelp[] =
    "<name>Search</name> filters the list of available plugins to those containing the keywords in their name.";
constexpr char kClearHelp[] = "<name>Clear</name> button deletes all text in the search field.";
constexpr char kJobRunningQuestion[] =
    "An (un)installation is in progress. Exiting now may result in an inconsistent data state. Please wait a "
    "few seconds until the current process is finished, and then you can close the application. Are you sure "
    "you want to exit now?";
constexpr char kOperationQuestion[] =
    "Plugin (un)installation is in progress. Do you really want to cancel the whole (un)installaion process? ";
constexpr char kOfflineQuestion[] =
    "Download of offline installation data is in progress. Do you really want to cancel this whole process? ";

YSharedText LaidOutCaption(const YString& text, int32_t flags = kCaptionFlags) {
    return MakeLaidOutCaption(text, flags);
}

// A caption centred both ways.
YSharedText CentredCaption(const YString& text) {
    YSharedText caption = MakeLaidOutCaption(text, kCaptionFlags);
    caption.Edit().alignment = 0;
    return caption;
}

YControl* MakeSpacer(YControl* parent) {
    auto* spacer = new YControl(parent, YString());
    spacer->tabStop = false;
    spacer->SetControlType(YControl::kEmpty);
    spacer->minClientSize = {8, 8};
    spacer->layoutRatioX = 0;
    spacer->layoutRatioY = 0;
    return spacer;
}

// The content panel of the tab container: the documentation generator gets every page in turn,
// with every plug-in tile's controls.
class YTabContentPanel : public YPanel {
public:
    YTabContentPanel(YControl* parent, const YString& name, YTabSet*& tabSet, YMainWindow& window)
        : YPanel(parent, name, true), m_tabSet(tabSet), m_window(window) {}
    void AddDocumentation(YDocumentationContext& context) override {
        if (!m_tabSet) return;
        m_window.BuildAllTileContents();
        for (int32_t index = 0; index < m_tabSet->GetTabCount(); ++index) {
            m_tabSet->SetSelected(YBinding<int32_t>(index), true);
            m_tabSet->Actualise();
            // The page is a part of this window, not a window of its own: it is documented in
            // place, and the window stays open for the next page.
            YControl* page = m_tabSet->GetTab(index).page;
            if (page) DocumentSubWindow(*page, context, YString("#"), 0, false);
        }
    }

private:
    YTabSet*& m_tabSet;
    YMainWindow& m_window;
};

class YMainWindowTimer : public YTimer {
public:
    explicit YMainWindowTimer(YMainWindow& window) : m_window(window) {}
    void OnTimer() override { m_window.OnTick(); }

private:
    YMainWindow& m_window;
};

} // namespace

YMainWindow::YMainWindow(YMainWindowHost& host, YPluginCatalog& catalog, const YString& name,
                         std::shared_ptr<YPluginPictureLoader> pictures)
    : YControl(WindowTag{}, nullptr, name), m_host(host), m_catalog(catalog), m_guiThread(std::this_thread::get_id()) {
    SetControlType(kWindow);
    mainWindow = true;
    // The system's title bar and task list name the program by what it does; the caption bar
    // shows its name.
    SetCaption(YString(kSystemTitle));
    SetCaptionText(YSharedText(name, 0));
    SetHelpText(YString(kWindowHelp));
    resizableX = true;
    resizableY = true;
    sizeGrip = true;
    // The window keeps its place and size; what its controls show (folders, formats, choices) the
    // program keeps in its own settings files, which no stored control state may override.
    saveSubControlState = false;
    StartPictureLoader(std::move(pictures));
    BuildFrame();
    BuildColumn();
    BuildFilterRowStart();
    BuildList();
    BuildFilterRowEnd();
    BuildSelectedCount();
    UpdateSelectedCount();
}

YMainWindow::~YMainWindow() { m_timer.reset(); }

void YMainWindow::SetActionBar(std::unique_ptr<YPluginActionBar> bar) {
    m_actionBar = std::move(bar);
    if (!m_actionBar) return;
    m_actions.installChange = m_actionBar->GetInstallButton();
    m_actions.uninstallAll = m_actionBar->GetUninstallButton();
    m_actions.repair = m_actionBar->GetRepairButton();
    m_actions.allowBetas = m_actionBar->GetAllowBetas();
}

void YMainWindow::SetPages(YAddonsTab* addons, YSettingsTab* settings) {
    m_addonsTab = addons;
    m_settingsTab = settings;
    if (addons) {
        m_actions.addonsInstallAll = addons->GetInstallAllButton();
        m_actions.addonsUninstall = addons->GetUninstallButton();
        m_actions.addonsManual = addons->GetManualButton();
    }
    if (settings) {
        m_actions.deletePackages = settings->GetDeleteButton();
        m_actions.offlineDownload = settings->GetPrepareButton();
        m_actions.offlineLoad = settings->GetLoadButton();
        m_actions.vstFolder = settings->GetField(YSettingsTab::kVSTFolder).edit;
        m_actions.vst = settings->GetFormatBox(0);
        m_actions.vst3 = settings->GetFormatBox(1);
        m_actions.aax = settings->GetFormatBox(2);
        m_actions.fnrInstruments = settings->GetInstrumentsBox();
        m_actions.offlinePC = settings->GetOfflineBox(0);
        m_actions.offlineMac = settings->GetOfflineBox(1);
        m_actions.offlineAddons = settings->GetAddonsButton();
        m_actions.offlineTarget = settings->GetField(YSettingsTab::kOfflineFolder).edit;
    }
}

void YMainWindow::CompleteConstruction() {
    TakeListPictures();
    if (m_settingsTab) m_settingsTab->WriteBackFolders();
    if (m_addonsTab) m_addonsTab->ApplyFilter();
    if (m_actionBar) m_actionBar->UpdateVersionCaption();
    HideHiddenCategory();
}

void YMainWindow::BuildFrame() {
    const YString containerName("YKestrawinTabs");
    m_tabs = new YPanel(this, containerName, false);
    m_tabSet = new YTabSet(m_tabs, containerName, YTabSet::kFitAllButtons);
    m_tabSet->flags |= YTabSet::kPopOut;
    m_tabSet->SetHelpText(YString(kTabSetHelp));
    m_tabSet->layoutRatioX = 100;
    (new YSideLayout(m_tabs, YSideLayout::kTop))->AddChild(m_tabSet);

    YString panelName = containerName;
    panelName.Append(YString("Panel"));
    auto* content = new YTabContentPanel(m_tabs, panelName, m_tabSet, *this);
    content->SetFramed(false);
    content->SetControlType(kEmpty);
    m_contentPanel = content;
    m_tabs->SetClientControl(m_contentPanel);
    m_pageLayout = new YOverlayLayout(m_contentPanel, true);

    // The container passes the tab set's change on as its own, with the same sender.
    YControl* tabs = m_tabs;
    m_tabSet->GetNotifyEvent(kOnChange).Add([tabs](YControl& sender) {
        tabs->GetNotifyEvent(kOnChange).FireGuarded(sender, YString("ExecuteOnChange"));
    });
    SetClientControl(m_tabs);
    m_tabSet->SetFontIndex(kFontLarge1);

    m_pluginsPage = AddPage(YString("Plugin installation"), YString("Plugins"));

    auto* close = new YButton(this, YString(), LaidOutCaption(YString("Close")));
    (new YSideLayout(this, YSideLayout::kBottom))->AddChild(close);
    close->SetFontIndex(kFontNormal);
    close->minClientSize.height = 18;
    close->layoutBorderX = 8;
    close->layoutBorderY = 8;
    close->GetClickEvent(kClick).Add([this](YControl&) { OnCloseClick(); });
    close->SetHelpText(YString(kCloseHelp));
}

YControl* YMainWindow::AddPage(const YString& name, const YString& caption) {
    auto* page = new YPanel(m_contentPanel, name, false);
    m_pageLayout->AddChild(page);
    m_tabSet->AddTab(LaidOutCaption(caption, kTabCaptionFlags), page);
    return page;
}

void YMainWindow::BuildColumn() {
    auto* column = new YPanel(m_pluginsPage, YString("PluginBundlesPanel"), true);
    column->SetCaption(YString("Bundles"), 2);
    (new YSideLayout(m_pluginsPage, YSideLayout::kRight))->AddChild(column);
    m_bundlesBody = new YControl(column, YString("Bundles"));
    m_bundlesBody->tabStop = false;
    m_bundlesBody->SetControlType(kDisplay);
    (new YSideLayout(column, YSideLayout::kTop))->AddChild(m_bundlesBody);
    m_bundlesBody->layoutPlacement = 0;
}

void YMainWindow::BuildFilterRowStart() {
    m_filterRow = new YSideLayout(m_pluginsPage, YSideLayout::kTop);
    auto* label = new YStatic(m_pluginsPage, YString(), LaidOutCaption(YString("Filter plugins: ")), false);
    label->SetFontIndex(kFontLarge1);
    label->layoutBorderX = 8;
    label->layoutBorderY = 8;
    m_filterRow->AddChild(label);
}

void YMainWindow::BuildFilterRowEnd() {
    // The check boxes follow the map's own order; each carries its first category's heading.
    m_catalog.GetCategoryFilter().ForEach([this](const YString& key, int8_t& shown) {
        auto* box = new YCheckBox(m_pluginsPage, key, LaidOutCaption(key), YBinding<int8_t>::To(shown));
        box->SetFontIndex(kFontLarge1);
        box->layoutRatioX = 0;
        const int32_t heading = m_catalog.FindFirstCategory(key);
        box->GetTaggedEntries().StoreValue(0, reinterpret_cast<void*>(static_cast<intptr_t>(heading)));
        box->GetNotifyEvent(kOnChange).Add([this](YControl& sender) { OnCategoryFilterChanged(sender); });
        m_filterRow->AddChild(box);
        m_categoryChecks.push_back(box);
    });

    m_filterRow->AddChild(new YPanel(m_pluginsPage, YString("ToppSpacer"), false));

    auto* searchLabel = new YStatic(m_pluginsPage, YString(), LaidOutCaption(YString("Search : ")), false);
    searchLabel->SetFontIndex(kFontLarge1);
    m_filterRow->AddChild(searchLabel);

    m_searchEdit = new YEdit(m_pluginsPage, YString("Search"), YString(), true);
    m_searchEdit->textColor = 2;
    m_searchEdit->colorize = 0xFF7F0000u;
    m_searchEdit->SetHelpText(YString(kSearchHelp));
    m_searchEdit->GetNotifyEvent(kOnChange).Add([this](YControl&) { OnSearchChanged(); });
    m_filterRow->AddChild(m_searchEdit);

    auto* clear = new YButton(m_pluginsPage, YString("Clear"), LaidOutCaption(YString("Clear")));
    clear->layoutRatioX = 0;
    clear->layoutBorderX = 8;
    clear->layoutBorderY = 8;
    clear->SetHelpText(YString(kClearHelp));
    clear->GetClickEvent(kClick).Add([this](YControl&) { OnClearSearch(); });
    m_filterRow->AddChild(clear);
}

void YMainWindow::BuildSelectedCount() {
    auto* selected = new YStatic(m_bundlesBody, YString(), CentredCaption(YString("Selected")), false);
    selected->layoutRatioX = 100;
    (new YSideLayout(m_bundlesBody, YSideLayout::kTop))->AddChild(selected);
    (new YSideLayout(m_bundlesBody, YSideLayout::kTop))->AddChild(MakeSpacer(m_bundlesBody));
    m_selectedCount = new YStatic(m_bundlesBody, YString(), CentredCaption(YString("0")), false);
    m_selectedCount->SetFontIndex(kFontLarge2);
    m_selectedCount->layoutRatioX = 100;
    m_selectedCount->SetHelpText(YString(kCountHelp));
    (new YSideLayout(m_bundlesBody, YSideLayout::kTop))->AddChild(m_selectedCount);
    (new YSideLayout(m_bundlesBody, YSideLayout::kTop))->AddChild(MakeSpacer(m_bundlesBody));
}

// --- Closing ---

bool YMainWindow::CanClose() {
    YKestrawinEngine& engine = m_host.GetEngine();
    if (engine.IsJobRunning() || engine.IsInstallRunning())
        return ShowQuestion(this, YString(kJobRunningQuestion), true, YString());
    const bool operation = engine.GetOperation() != YKestrawinEngine::kOperationNone;
    if (operation || engine.offlineJobKind.load() != 0) {
        if (!ShowQuestion(this, YString::FromCString(operation ? kOperationQuestion : kOfflineQuestion), true, YString()))
            return false;
        m_host.CancelPendingRequests();
    }
    return true;
}

void YMainWindow::OnCloseClick() {
    if (CanClose()) RequestClose();
}

// --- Filters ---

// The filters decide on a plan of every tile's visibility, starting from the tiles as they stand;
// only what the plan changes is shown or hidden, under one hold of the layout, so a filter costs
// the walk over the plug-ins and one layout of the rows that stay shown.

std::vector<uint8_t> YMainWindow::CurrentTilePlan() const {
    // A tile still to be made will be shown.
    std::vector<uint8_t> plan(m_tiles.size(), 0);
    for (const YPluginRecord& record : m_catalog.GetRecords()) {
        const auto index = static_cast<size_t>(record.listIndex);
        plan[index] = m_tiles[index].tile ? m_tiles[index].tile->IsVisible() : IsTileWaiting(record);
    }
    return plan;
}

void YMainWindow::PlanPluginFilter(std::vector<uint8_t>& plan) {
    YStringHashMap<int8_t>& filter = m_catalog.GetCategoryFilter();
    for (YPluginRecord& record : m_catalog.GetRecords()) {
        if (record.categoryIndex < 0 || record.inHiddenCategory) continue;
        const int8_t* shown = filter.Lookup(record.category);
        plan[static_cast<size_t>(record.listIndex)] = !shown || *shown != 0;
    }
}

void YMainWindow::PlanSearchFilter(std::vector<uint8_t>& plan, std::vector<std::pair<YControl*, bool>>& headings) {
    const YString text = m_searchEdit ? m_searchEdit->GetText() : YString();
    if (text.IsEmpty()) return;
    std::vector<bool> shownHeadings(m_categoryLabels.size(), false);
    // The last heading stands for the hidden plug-ins: it follows them, not the search.
    if (!m_categoryLabels.empty()) shownHeadings.back() = m_categoryLabels.back()->IsVisible();
    for (YPluginRecord& record : m_catalog.GetRecords()) {
        const size_t index = static_cast<size_t>(record.listIndex);
        if (record.categoryIndex < 0) continue;
        // A tile counts as shown when the plan shows it where it has been laid out and its
        // ancestors are shown; only such tiles are matched against the text. One still to be
        // made lies where its body has been laid out.
        YHelpButtonPanel* tile = m_tiles[index].tile;
        const YControl* place = tile ? tile : m_grids[static_cast<size_t>(record.categoryIndex)]->GetControl();
        const YSize size = place->GetSize();
        const YControl* parent = tile ? tile->GetParent() : place;
        const bool placed =
            plan[index] && size.width > 0 && size.height > 0 && (!parent || parent->IsShownInTree());
        const bool shown = placed && record.name.FindNoCase(text) >= 0;
        plan[index] = shown;
        if (shown && record.categoryIndex >= 0) shownHeadings[static_cast<size_t>(record.categoryIndex)] = true;
        if (record.inHiddenCategory && !shown && !shownHeadings.empty()) shownHeadings.back() = false;
    }
    for (size_t i = 0; i < shownHeadings.size(); ++i) headings.emplace_back(m_categoryLabels[i], shownHeadings[i]);
}

void YMainWindow::ApplyTilePlan(const std::vector<uint8_t>& plan,
                                const std::vector<std::pair<YControl*, bool>>& headings) {
    HoldLayout();
    // A tile still to be made is made when the plan hides it.
    for (YPluginRecord& record : m_catalog.GetRecords()) {
        const auto index = static_cast<size_t>(record.listIndex);
        if (IsTileWaiting(record) && plan[index] == 0) MadeTile(record);
        if (m_tiles[index].tile) m_tiles[index].tile->Show(plan[index] != 0);
    }
    for (const auto& [heading, visible] : headings) heading->Show(visible);
    // Each filter lays the window out again, whether or not anything changed.
    Relayout();
    ReleaseLayout();
}

void YMainWindow::ApplyPluginFilter() {
    std::vector<uint8_t> plan = CurrentTilePlan();
    PlanPluginFilter(plan);
    ApplyTilePlan(plan, {});
}

void YMainWindow::ApplySearchFilter() {
    std::vector<uint8_t> plan = CurrentTilePlan();
    std::vector<std::pair<YControl*, bool>> headings;
    PlanSearchFilter(plan, headings);
    ApplyTilePlan(plan, headings);
}

void YMainWindow::ApplyBothFilters() {
    std::vector<uint8_t> plan = CurrentTilePlan();
    std::vector<std::pair<YControl*, bool>> headings;
    PlanPluginFilter(plan);
    PlanSearchFilter(plan, headings);
    ApplyTilePlan(plan, headings);
}

void YMainWindow::OnCategoryFilterChanged(YControl& sender) {
    YTaggedEntry* entry = sender.GetTaggedEntries().Find(0);
    const int32_t heading = entry ? static_cast<int32_t>(reinterpret_cast<intptr_t>(entry->pointer)) : -1;
    auto* box = dynamic_cast<YCheckBox*>(&sender);
    HoldLayout();
    if (box && heading >= 0 && heading < static_cast<int32_t>(m_categoryLabels.size()))
        m_categoryLabels[static_cast<size_t>(heading)]->Show(box->GetCheckState() != 0);
    ApplyBothFilters();
    ReleaseLayout();
}

void YMainWindow::OnSearchChanged() { ApplyBothFilters(); }

void YMainWindow::OnClearSearch() {
    m_searchEdit->SetText(YString());
    // With the field empty the search keeps every tile as it is.
    ApplyPluginFilter();
}

// --- Controls switched by requests ---

void YMainWindow::EnableControls(bool enable) {
    const auto set = [enable](YControl* control) {
        if (control) control->Enable(enable);
    };
    const bool offline = m_host.IsOfflineMode();
    set(m_actions.installChange);
    set(m_actions.uninstallAll);
    set(m_actions.repair);
    set(m_actions.deletePackages);
    if (!offline) set(m_actions.allowBetas);
    if (m_host.GetEngine().offlineJobKind.load() != 0) {
        EnableOfflineControls(enable);
        return;
    }
    if (!offline || !enable) set(m_actions.offlineDownload);
    if (offline) set(m_actions.offlineLoad);
    set(m_actions.vstFolder);
    set(m_actions.vst);
    set(m_actions.vst3);
    set(m_actions.aax);
    set(m_actions.fnrInstruments);
}

void YMainWindow::EnableOfflineControls(bool enable) {
    for (YControl* control : {m_actions.offlinePC, m_actions.offlineMac, m_actions.offlineAddons,
                              m_actions.offlineTarget, m_actions.addonsInstallAll, m_actions.addonsUninstall,
                              m_actions.addonsManual})
        if (control) control->Enable(enable);
}

void YMainWindow::HideHiddenCategory() {
    // The last heading stands for the hidden plug-ins (the definition lists their category last):
    // it goes whether or not the category lists any, and also when no category is marked hidden.
    for (YPluginRecord& record : m_catalog.GetRecords()) {
        if (!record.inHiddenCategory) continue;
        if (YHelpButtonPanel* tile = MadeTile(record)) tile->Show(false);
    }
    if (!m_categoryLabels.empty()) m_categoryLabels.back()->Show(false);
    Relayout();
}

void YMainWindow::SetProgramCaption(const YString& picturePath, bool offline) {
    SetCaptionType(3);
    m_captionPicture.reset();
    // A data folder without the picture is the rule: the caption goes without it, and without
    // the error a load of the missing file would raise.
    if (YFile::IsFile(picturePath)) {
        try {
            auto picture = std::make_unique<YBitmap>();
            picture->LoadFromFile(picturePath);
            // Drawn at half its pixels, so that it stays sharp at twice the scale.
            picture->SetSizeDivisor(2);
            picture->Resize({kCaptionPictureSize, kCaptionPictureSize}, 1);
            m_captionPicture = std::move(picture);
        } catch (const YException&) {
            // The caption goes without the picture.
        }
    }
    YString markup("<tr height=100%><td valign=center width=24><img number=0><td valign=fill>");
    markup.Append(GetName());
    if (offline) markup.Append(YString(" - OFFLINE MODE"));
    auto formatted = std::make_unique<YFormattedText>();
    formatted->SetText(markup);
    formatted->SetPicture(0, m_captionPicture.get());
    YSharedText caption;
    MakeSharedFormattedText(caption, std::move(formatted));
    SetCaptionText(caption);
}

void YMainWindow::AddScaleButtons(std::function<void(double change)> updateScale) {
    const auto add = [this](const char* name, int32_t icon, const char* help) {
        YSharedText caption;
        MakeSharedTextWithIcon(caption, YString(), icon, 0);
        auto* button = new YCaptionButton(YString::FromCString(name), caption, false);
        button->helpText = YString::FromCString(help);
        AddCaptionButton(button);
        return button;
    };
    add("ScaleDown", kStdIconScaleDown, kScaleDownHelp)->events[0].Add([updateScale](YControl&) { updateScale(-0.1); });
    add("ScaleUp", kStdIconScaleUp, kScaleUpHelp)->events[0].Add([this, updateScale](YControl&) {
        const uint8_t keys = GetInputState();
        if ((keys & (kCtrl | kShift | kAlt)) != (kCtrl | kShift | kAlt)) {
            updateScale(0.1);
            return;
        }
        auto* style = dynamic_cast<YStyle*>(&GetStyle());
        if (!style) return;
        m_styleColorWindow.reset();
        m_styleColorWindow = style->CreateSettingsWindow(*this);
        if (m_styleColorWindow) m_styleColorWindow->ShowWindow();
    });
}

void YMainWindow::SetStartSize() {
    // The layout that creates the window widens it to its minimal size: measured here as well,
    // every tile would be measured twice before the first frame.
    SetSize({900, 640});
}

void YMainWindow::RunModal() {
    SetStartSize();
    m_timer = std::make_unique<YMainWindowTimer>(*this);
    m_timer->Start(100);
    ExecuteModal();
    m_timer.reset();
}

// --- The tick ---

void YMainWindow::RequestEnableControls(bool enable) {
    if (IsWindowThread())
        EnableControls(enable);
    else
        m_pendingEnable.store(enable ? 1 : 0);
}

void YMainWindow::RequestRelayout() {
    if (IsWindowThread())
        Relayout();
    else
        m_relayoutPending.store(true);
}

void YMainWindow::OnTick() {
    m_host.GetEngine().OnTimer();
    if (m_side) m_side->ApplyReports();
    const int32_t enable = m_pendingEnable.exchange(-1);
    if (enable >= 0) EnableControls(enable != 0);
    RefreshChangedRows();
    if (m_relayoutPending.exchange(false)) Relayout();
}
