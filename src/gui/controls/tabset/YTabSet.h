#pragma once

// The tab set: a strip of tabs, one per page, of which one is selected; the selected tab's page is
// shown and the others are hidden. Tabs either share the width (fit-all mode) or keep their natural
// widths in a strip that scrolls with two buttons and lists every tab in a context menu.

#include "core/text/YStringArray.h"
#include "gui/control/YBinding.h"
#include "gui/control/YControl.h"
#include "gui/control/YControlReparent.h"
#include "gui/drawing/text/YText.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class YTabSet;
class YGUITypeRegistry;

// One tab: its page (not owned), its caption, the natural caption width found by measuring, and
// the record that holds the page while it is shown in a window of its own. Destroying a tab docks
// a popped-out page back (the record's destructor) and then releases the caption.
struct YTabSetItem {
    virtual ~YTabSetItem() = default;
    YControl* page = nullptr;
    YSharedText caption;
    int32_t measuredExtent = 0;
    YControlReparent popOut;
};

// The menu that lists every tab of a scrolling tab set: shows the tabs' own captions (text, icon or
// markup) and answers the index chosen, or -1. The pop-up menus install theirs; until then a
// program (or a test) sets it.
using YTabSetMenuPresenter = std::function<int32_t(YTabSet& tabSet, const std::vector<YSharedText>& captions)>;
void SetTabSetMenuPresenter(YTabSetMenuPresenter presenter);
const YTabSetMenuPresenter& GetTabSetMenuPresenter();

class YTabSet : public YControl {
public:
    static constexpr uint8_t kFitAllButtons = 1;
    static constexpr uint8_t kPopOut = 4;
    // The style metrics of the tab shapes.
    static constexpr int32_t kMetricLeftSize = 12;
    static constexpr int32_t kMetricRightSize = 13;
    static constexpr int32_t kMetricOverlapSize = 14;

    YTabSet(YControl* parent, const YString& name, uint8_t flags);
    ~YTabSet() override;

    uint8_t flags = 0;

    // --- Tabs and selection ---
    YTabSetItem* AddTab(const YSharedText& caption, YControl* page);
    int32_t GetTabCount() const { return static_cast<int32_t>(m_tabs.size()); }
    YTabSetItem& GetTab(int32_t index) { return *m_tabs.at(static_cast<size_t>(index)); }
    // The selection as used: the stored value clamped to the tabs (0 without tabs).
    int32_t GetSelected() const;
    // Binds or sets the selection, shows its page and lays the window out; notify queues the change
    // notification. Restoring state and the application's own page switches pass notify false.
    void SetSelected(const YBinding<int32_t>& binding, bool notify);
    bool PopOutTab(int32_t index);
    void DockTab(int32_t index);
    int32_t ShowContextMenu();
    int32_t GetHoverIndex() const { return m_hover; }
    int32_t GetScrollOffset() const { return m_scrollOffset; }
    YControl* GetLeftButton() const { return m_left; }
    YControl* GetRightButton() const { return m_right; }

    // --- Geometry ---
    // The part of the content rectangle that the scroll buttons leave, in control coordinates.
    YRect GetTabArea();
    YRect GetTabRect(int32_t index);
    // The first tab whose rectangle holds the point, -1 for none.
    int32_t FindTabAt(YPoint point);
    void ScrollToTab(int32_t index);
    void UpdateScrollButtons();
    void OnScrollLeft();
    void OnScrollRight();

    // --- Control operations ---
    void LoadDescription(const YXMLItem& item) override;
    void GetContentSize(int32_t& width, int32_t& height) override;
    void PaintContent(YDrawer& drawer) override;
    void Actualise() override;
    bool HasBuiltInHelp() const override { return true; }
    int32_t OnMessage(YControlMessage& message) override;
    int32_t GetHitArea(YPoint point) override;
    bool SaveWindowState(YXMLItem& item) override;
    void LoadWindowState(const YXMLItem& item) override;
    virtual void SaveHelpText(YXMLItem& item);
    virtual void PaintTabCaption(YDrawer& drawer, int32_t index, const YRect& rect, uint8_t state);
    // Docks every popped-out page back (when pop-out is on) and hides a system window.
    virtual void HidePoppedOutPages();
    // Re-reads the style: the selection shown, the scroll buttons updated, every page laid out.
    void OnStyleChanged() override;
    // Hands a key to the selected page's key event; true when a handler took it.
    bool HandleKeyInput(YControlMessage& message);

private:
    void OnContextMenuClosed(int32_t chosen);
    void OnPopOutClosed(YControl* page);
    void Select(int32_t index);
    int32_t Step() const;
    int32_t Metric(int32_t index) const;
    YControl* MakeScrollButton(const char* name, int32_t icon, int32_t side);

    std::vector<std::unique_ptr<YTabSetItem>> m_tabs;
    int32_t m_ownSelected = 0;
    int32_t* m_selected = &m_ownSelected;
    int32_t m_hover = -1;
    int32_t m_scrollOffset = 0;
    int32_t m_actualiseDepth = 0;
    YControl* m_left = nullptr;
    YControl* m_right = nullptr;
};

void RegisterTabSet(YGUITypeRegistry& registry);
