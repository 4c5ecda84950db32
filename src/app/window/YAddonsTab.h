#pragma once

#include "core/text/YString.h"
#include "core/text/YStringArray.h"
#include "gui/controls/YPanel.h"

#include <cstdint>
#include <memory>
#include <vector>

class YBitmap;
class YButton;
class YCheckBox;
class YDelivery;
class YMainWindowHost;
class YScrollerContainer;
class YStatic;

// The markup of an addon row's information: name, price (green when essential, red otherwise) and
// description, whose "[p]" marks become paragraphs. Every text comes from the server's addon list
// and is escaped, so none of it is read as markup.
YString MakeAddonInformation(const YString& name, const YString& price, bool essential, const YString& description);

// The addons page ("FNRGullwickInstallation"): a filter row with one check box per addon type and
// the buttons for all addons at once, above a scroller with one row per addon of the addon list
// (picture, size, name, price and description, status, "Download & Install" and a web button).
// Building it creates the application's addon items. The handlers only change the items' flags,
// fill the manual addon queue or raise the removal request; the worker does the work.
class YAddonsTab : public YPanel {
public:
    YAddonsTab(YControl* parent, YMainWindowHost& host);

    // Enables the rows of offered addons and hides those of beta addons, then lays the window out.
    void ApplyFilter();
    // Brings every row's status text in line with its item.
    void RefreshRows();
    // The offline-data job's lock on the page's buttons.
    void EnableJobButtons(bool enable);
    // The rows' "Download & Install" buttons, locked while offline data are prepared.
    void EnableRowButtons(bool enable);

    // --- Handlers ---
    void OnStatusDoubleClick(int32_t index);
    void OnDownloadInstall(int32_t index);
    void OnWebPage(int32_t index);
    void OnInstallAll();
    void OnFilesDropped(const YStringArray& paths);
    void OnInstallAddonFiles();
    void OnUninstallAddons();

    // --- What tests and the main window look at ---
    YScrollerContainer* GetScroller() const { return m_scroller; }
    const std::vector<YCheckBox*>& GetTypeBoxes() const { return m_typeBoxes; }
    YControl* GetRowPanel(int32_t index) const { return m_rows.at(static_cast<size_t>(index)).panel; }
    YStatic* GetRowStatus(int32_t index) const { return m_rows.at(static_cast<size_t>(index)).status; }
    YButton* GetRowButton(int32_t index) const { return m_rows.at(static_cast<size_t>(index)).button; }
    int32_t GetRowCount() const { return static_cast<int32_t>(m_rows.size()); }
    YButton* GetInstallAllButton() const { return m_installAll; }
    YButton* GetManualButton() const { return m_manual; }
    YButton* GetUninstallButton() const { return m_uninstall; }

private:
    struct Row {
        YControl* panel = nullptr;
        YStatic* status = nullptr;
        YButton* button = nullptr;
        std::unique_ptr<YBitmap> picture;
    };
    void BuildRow(YXMLItem& element, int32_t index);
    // True when a part of the row was shown, hidden or given another share of the row.
    bool RefreshRow(size_t index);
    void LoadPicture(Row& row, const YString& url);
    void SaveAddonSettings();
    void Relayout();

    YMainWindowHost& m_host;
    YDelivery& m_engine;
    YScrollerContainer* m_scroller = nullptr;
    std::vector<YCheckBox*> m_typeBoxes;
    std::vector<Row> m_rows;
    // The type boxes' states; the filter map of the download layer follows them.
    std::vector<std::unique_ptr<int8_t>> m_typeStates;
    YButton* m_installAll = nullptr;
    YButton* m_manual = nullptr;
    YButton* m_uninstall = nullptr;
};
