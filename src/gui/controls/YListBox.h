#pragma once

#include "core/text/YString.h"
#include "core/values/YRect.h"
#include "gui/control/YBinding.h"
#include "gui/control/YControl.h"
#include "gui/controls/YListItem.h"
#include "gui/controls/YListScroller.h"
#include "system/events/YEvent.h"

#include <cstdint>
#include <memory>

class YDrawer;
class YGUITypeRegistry;
class YXMLItem;

// The scrolling row container under every list: the vertical scroll range, the row metrics and
// three notification events. A list stretches both ways in layouts and writes help lines.
class YListBase : public YControl {
public:
    // Base flags.
    static constexpr uint8_t kItemChecks = 0x01;
    static constexpr uint8_t kItemHeightInPixels = 0x02;

    YListBase(YControl* parent, const YString& name);
    // A list that is a top-level window of its own, owned by the owner window (or none).
    YListBase(WindowTag, YControl* owner, const YString& name);
    ~YListBase() override;

    // "itemchecks", "itemheight", "minvisiblerows".
    void LoadDescription(const YXMLItem& item) override;
    bool HasBuiltInHelp() const override { return true; }
    static constexpr uint8_t kStretchBits = 3;

    YListScroller& GetScroller() const { return *m_scroller; }
    // The row height, 0 until the rows were measured.
    int32_t GetRowHeight() const { return m_rowHeight; }
    YNotifyEvent& GetSelectionEvent() { return m_selectionEvent; }
    YNotifyEvent& GetSecondEvent() { return m_secondEvent; }
    YNotifyEvent& GetActivationEvent() { return m_activationEvent; }

    uint8_t baseFlags = 0;
    int32_t checkBoxSize = 0;
    int32_t checkBoxMargin = 4;
    int32_t minVisibleRows = 2;
    int32_t itemHeight = 0;

protected:
    // Raises one of the events as a pending event with the list as sender.
    void PostNotify(YNotifyEvent& event);
    // A style metric scaled vertically by the window's factor; 0 under a style without metrics.
    int32_t ScaledMetric(int32_t index) const;
    void Construct();

    int32_t m_rowHeight = 0;
    std::unique_ptr<YListScroller> m_scroller;
    YNotifyEvent m_selectionEvent;
    YNotifyEvent m_secondEvent;
    YNotifyEvent m_activationEvent;
};

// A list of rows from a model, in one or more columns: single or multiple selection, check boxes,
// rows moved with the mouse, a selection that may live in the owner's variable, and the selection
// and check marks kept in window state.
class YListBox : public YListBase {
public:
    // Flags.
    static constexpr uint8_t kOwnsModel = 0x01;
    static constexpr uint8_t kMultiSelect = 0x02;
    static constexpr uint8_t kKeepOneSelected = 0x04;
    static constexpr uint8_t kSelectOnMove = 0x08;
    static constexpr uint8_t kItemMovable = 0x10;
    static constexpr uint8_t kDragOut = 0x20;
    static constexpr uint8_t kComputeColumnCount = 0x40;
    static constexpr uint8_t kSkipDisabled = 0x80;
    // Style metrics of the rows.
    static constexpr int32_t kMetricDefaultItemHeight = 8;
    static constexpr int32_t kMetricCheckBoxSize = 9;

    YListBox(YControl* parent, const YString& name);
    YListBox(WindowTag, YControl* owner, const YString& name);
    ~YListBox() override;

    // --- Model ---
    YListModel* GetModel() const { return m_model; }
    // Takes the model (deleted with the list while kOwnsModel is set); the old one is deleted when
    // the list owned it. Refresh afterwards.
    void SetModel(YListModel* model, bool owned);
    int32_t GetCount() const { return m_model ? m_model->GetCount() : 0; }
    YListItem* GetItem(int32_t index) const;

    // --- Selection and checks (indices outside the rows do nothing) ---
    int32_t GetSelected() const { return *m_selection; }
    int32_t GetAnchor() const { return m_anchor; }
    void SetSelectedBinding(const YBinding<int32_t>& binding, bool notify);
    void Select(int32_t index, bool notify);
    void SelectAll(bool selected, bool notify);
    bool AreAllSelected() const;
    void SetItemSelected(int32_t index, bool selected, bool notify);
    uint8_t GetItemState(int32_t index) const;
    void SetItemCheck(int32_t index, int8_t check, bool notify);
    void SetCheckOfSelected(int8_t check, bool notify);
    void ToggleCheck(int32_t index, bool notify);
    int32_t FindItemByText(const YString& text) const;
    void ScrollToItem(int32_t index);
    void InvalidateItem(int32_t index);

    // --- Geometry ---
    virtual int32_t HitTestItem(YPoint point);
    virtual void GetItemRect(YRect& out, int32_t index);
    // The area the rows take: the content rectangle less the scroll bar.
    YRect GetRowArea() const;
    int32_t GetColumnCount() const { return m_columnCount; }
    int32_t GetColumnWidth() const { return m_columnWidth; }
    void SetColumnCount(int32_t count) { m_columnCount = count < 1 ? 1 : count; }
    void UpdateRowMetrics();
    // Brings the scroll range, the current row and the column layout up to date with the model.
    void RefreshFromModel();

    // --- Painting and input ---
    virtual void DrawItemText(YDrawer& drawer, const YSharedText& caption, const YRect& rect, uint8_t state,
                              int32_t index);
    virtual void DrawItem(YDrawer& drawer, const YRect& rect, int32_t index);
    virtual void OnItemClicked(YControlMessage& message, int32_t index);
    virtual bool OnItemPressed(int32_t /*index*/) { return false; }
    virtual bool OnItemDoubleClicked(int32_t /*index*/) { return false; }
    virtual bool OnItemRightClicked(int32_t /*index*/) { return false; }
    virtual bool OnDeleteKey() { return false; }

    // --- Control slots ---
    void LoadDescription(const YXMLItem& item) override;
    void GetContentSize(int32_t& width, int32_t& height) override;
    void PaintContent(YDrawer& drawer) override;
    void Actualise() override { RefreshFromModel(); }
    int32_t OnMessage(YControlMessage& message) override;
    void OnDragFinished(bool dropped) override;
    int32_t GetHitArea(YPoint point) override;
    bool SaveWindowState(YXMLItem& item) override;
    void LoadWindowState(const YXMLItem& item) override;
    // After the style changed: no row move in progress, then a refresh.
    void OnStyleChanged() override;
    // The help lines of the list ("controlname", one "controlitem" per line).
    void SaveHelpText(YXMLItem& item) const;

    YControlEvent& GetCheckEvent() { return m_checkEvent; }
    YControlEvent& GetMovingEvent() { return m_movingEvent; }
    YControlEvent& GetMovedEvent() { return m_movedEvent; }

    uint8_t flags = kOwnsModel | kKeepOneSelected;
    uint8_t flags2 = 0;
    YString dragText;
    // Marks the list as a surface that drags its window: a click on a selected row keeps the
    // multiple selection.
    bool dragsWindow = false;

protected:
    // The rectangle of a row's check box, from its row rectangle.
    YRect CheckBoxRect(const YRect& row) const;
    bool IsRowMoving() const;
    void FinishRowMove();
    void MoveSelectedRows(int32_t current, int32_t target);
    int32_t HandleKey(YControlMessage& message);
    void ToggleCheckOfSelected();
    void HandleButtonDown(YControlMessage& message, YPoint point);
    void HandleButtonHeldMove(YPoint point);
    void PostControlEvent(YControlEvent& event, intptr_t first, intptr_t second);
    void MakeCurrent(int32_t index);
    YPoint ToControl(const YControlMessage& message) const;
    void ConstructList();

    YListModel* m_model = nullptr;
    int32_t m_ownSelection = 0;
    int32_t* m_selection = &m_ownSelection;
    uint8_t m_selectionHasValue = 1;
    int32_t m_anchor = 0;
    uint8_t m_buttonHeld = 0;
    uint8_t m_doubleClick = 0;
    int32_t m_moveStart = -1;
    int32_t m_moveTarget = -1;
    int32_t m_pendingScroll[2] = {-1, -1};
    YPoint m_grab{-1, -1};
    YPoint m_pointer{0, 0};
    YControlEvent m_checkEvent;
    YControlEvent m_movingEvent;
    YControlEvent m_movedEvent;
    int32_t m_columnCount = 1;
    int32_t m_columnWidth = 10;
    // The size the columns were last worked out for; painting refreshes when it changed.
    YSize m_refreshedSize{-1, -1};
};

// The list box of a GUI description ("listbox"): its rows are the description's "item"s.
class YDescriptionListBox : public YListBox {
public:
    YDescriptionListBox(YControl* parent, const YString& name);
    void LoadDescription(const YXMLItem& item) override;
};

// Registers "listbox".
void RegisterListControls(YGUITypeRegistry& registry);
