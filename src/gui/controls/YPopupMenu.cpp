// Pop-up lists and menus: their windows, sizing over one or more columns, submenu chains, keys,
// choosing and cancelling, closing when another window takes the activation, menus read from
// descriptions, and the context menu of the control base.

#include "gui/controls/YPopupMenu.h"

#include "core/YException.h"
#include "core/text/YStringArray.h"
#include "gui/control/KeyCodes.h"
#include "gui/control/WindowBackEnd.h"
#include "gui/control/YContextMenu.h"
#include "gui/control/YControlButtons.h"
#include "gui/control/YGUITypeRegistry.h"
#include "gui/control/YStyleBase.h"
#include "gui/control/layouts/YLayout.h"
#include "gui/control/names/YNameTables.h"
#include "gui/controls/ControlDescriptionValues.h"
#include "gui/controls/ControlHitAreas.h"
#include "gui/controls/IntegerMath.h"
#include "gui/controls/YEdit.h"
#include "gui/controls/tabset/YTabSet.h"
#include "gui/drawing/drawer/YDrawer.h"
#include "gui/drawing/raster/YAlphaMask.h"
#include "gui/style/YStyle.h"
#include "gui/window/YWin32WindowSystem.h"
#include "gui/window/YWindows.h"
#include "xml/YXMLAttributeList.h"
#include "xml/YXMLItem.h"

#include <algorithm>
#include <climits>

namespace {
using hitareas::kHitNo;
using keycodes::kKeyEnter;
using keycodes::kKeyEscape;
using keycodes::kKeyLeft;
using keycodes::kKeyRight;
using keycodes::kKeySpace;
constexpr int32_t kStdIconHelp = 30;
// Work areas are never larger than this; it stands in when the window system cannot tell.
constexpr int32_t kUnknownArea = 1 << 20;

using controlvalues::Find;
using controlvalues::IsNamed;

// Looks at direct children only. An item without nested items gets no submenu at all instead of an
// empty one.
bool HasItems(const YXMLItem& item) {
    for (const YXMLItem* sub = item.GetFirstSubItem(); sub; sub = sub->GetNext())
        if (IsNamed(*sub, "item")) return true;
    return false;
}

using integermath::CeilDiv;

// Nesting of menus read from one description: a deep chain of submenus is refused as damaged input
// before it can exhaust the stack.
thread_local int32_t g_menuDepth = 0;
// Counts one level for as long as it lives. Copying is deleted because a copy would lower the
// count a second time without having raised it.
struct MenuDepthGuard {
    MenuDepthGuard() {
        if (++g_menuDepth > kMaxDescriptionDepth) {
            // A constructor that throws gets no destructor call, so the level is given back here;
            // otherwise the count would stay too high for later menus on this thread.
            --g_menuDepth;
            throw YException(YString("The GUI description is nested too deeply."));
        }
    }
    ~MenuDepthGuard() { --g_menuDepth; }
    MenuDepthGuard(const MenuDepthGuard&) = delete;
    MenuDepthGuard& operator=(const MenuDepthGuard&) = delete;
};
} // namespace

// --- Construction ---

YPopupList::YPopupList(YControl* owner, const YString& name)
    : YListBox(WindowTag{}, owner ? owner->GetWindow() : nullptr, name) {
    SetModel(new YMenuListModel(true), true);
    // Selection follows the pointer and skips disabled rows. Since OnSelectionChanged opens
    // submenus, moving over a row is enough to open its submenu.
    flags |= kOwnsModel | kSkipDisabled | kSelectOnMove;
    minVisibleRows = 0;
    resizableX = resizableY = false;
    // A menu opens where it is called up, as large as its rows: it keeps no state of its own.
    autoSaveState = false;
    // Menus spread over columns instead of scrolling.
    if (YControl* bar = m_scroller->GetControl()) bar->Show(false);
    // The size of 1x1 is a placeholder; PlaceAt gives the window its real size each time the menu
    // is called up.
    if (WindowBackEnd()) CreateWindow(YString(), {1, 1}, false);
    // Not on screen until it is run or opened.
    HideWindow();
    SetCaptionType(0);
    SetControlType(kMenu);
    m_selectionEvent.Connect<&YPopupList::OnSelectionChanged>(this);
    // The "Close" button ends the run as Escape does; it stays hidden so that the rows keep the
    // whole window.
    auto* bottom = new YSideLayout(this, YSideLayout::kBottom);
    YSharedText closeCaption(YString("Close"), 0);
    if (YControl* close = MakeButton(this, YString("Close"), closeCaption)) {
        close->modalValue = kModalCancel;
        close->SetControlType(kNoBackground);
        bottom->AddChild(close);
        close->Show(false);
    }
}

YPopupList::~YPopupList() {
    DisconnectAllEvents();
    // The links between menus are raw pointers, so they are cut in both directions: the parent
    // forgets this menu, and the open menus below it lose their parent pointers.
    if (m_parentMenu && m_parentMenu->m_openSubmenu == this) m_parentMenu->m_openSubmenu = nullptr;
    for (YPopupList* m = m_openSubmenu; m; m = m->m_openSubmenu) m->m_parentMenu = nullptr;
    m_openSubmenu = nullptr;
    // The rows and the submenus they own go while this menu is still whole.
    if (YMenuListModel* model = GetMenuModel()) model->Clear();
}

// Takes the item over in both cases: without a menu model it is deleted at once, so the caller
// must not free it.
void YPopupList::AddItem(YMenuItem* item) {
    if (YMenuListModel* model = GetMenuModel())
        model->Add(item);
    else
        delete item;
}

// Null without a menu model; callers test the result before using the row.
YMenuItem* YPopupList::GetMenuItem(int32_t index) const {
    const YMenuListModel* model = GetMenuModel();
    return model ? model->GetMenuItem(index) : nullptr;
}

// The root holds the choice, the result and the owner for the whole chain, so ending a chain
// starts from here whichever submenu had the keys.
YPopupList* YPopupList::GetRoot() {
    YPopupList* root = this;
    while (root->m_parentMenu) root = root->m_parentMenu;
    return root;
}

// Makes this menu the root of a fresh chain with nothing chosen. The owner decides how the chain
// ends: with null, EndChain ends the modal run; with a living owner it sends that owner a message
// instead.
void YPopupList::ResetChoice(YControl* owner) {
    m_chosenRow = nullptr;
    m_result = -1;
    CloseOpenChain();
    m_parentMenu = nullptr;
    SetMenuOwner(owner);
    // The token shows later whether the owner still exists, which the raw pointer alone cannot
    // tell.
    m_menuOwnerAlive = owner ? owner->GetAliveToken() : std::weak_ptr<char>();
}

// --- Size ---

int32_t YPopupList::ArrowWidth() {
    // A style that is not a YStyle has no arrow icon to offer, and the width is then 0.
    if (auto* style = dynamic_cast<YStyle*>(&GetStyle())) return style->GetIcon(kArrowIcon, this, GetPaintState()).GetWidth();
    return 0;
}

// Width and height come in as lower bounds and are only raised. Besides measuring, this sets
// m_hasSubmenus, the row height and the column count, and DrawItemText relies on the first of
// these.
void YPopupList::GetContentSize(int32_t& width, int32_t& height) {
    int32_t listWidth = 0;
    int32_t listHeight = 0;
    YListBox::GetContentSize(listWidth, listHeight);
    width = std::max(width, listWidth);
    height = std::max(height, listHeight);
    if (!GetMenuModel()) return;
    YMenuListModel& model = *GetMenuModel();
    const int32_t count = model.GetCount();
    int32_t areaWidth = 0;
    int32_t areaHeight = 0;
    GetWorkAreaSize(areaWidth, areaHeight);
    const int32_t W = areaWidth > 0 ? areaWidth : kUnknownArea;
    const int32_t H = areaHeight > 0 ? areaHeight : kUnknownArea;

    m_hasSubmenus = 0;
    for (int32_t i = 0; i < count; ++i)
        if (model.GetMenuItem(i)->GetSubmenu()) m_hasSubmenus = 1;
    // One row with a submenu reserves arrow room in all rows, so their texts end at the same edge.
    // With a spacing of 4, an arrow of 8, a box of 13 and margins of 2, the sum is 12 + 17 = 29.
    int32_t arrow = m_hasSubmenus ? arrowSpacing + ArrowWidth() : 0;
    if (baseFlags & kItemChecks) arrow += checkBoxSize + 2 * checkBoxMargin;

    UpdateRowMetrics();
    const int32_t r0 = m_rowHeight;
    const int32_t minimum = ScaledMetric(kMetricDefaultItemHeight);
    std::unique_ptr<YDrawer> drawer = CreateMeasuringDrawer(*this);
    int32_t c = arrow + 1;
    int32_t rowHeight = 0;
    // In this mode the rows stay in a single column at the natural size of their captions, without
    // wrapping to the work area.
    if (layoutFlags & 1) {
        rowHeight = r0;
        for (int32_t i = 0; i < count; ++i) {
            const YSharedText caption = model.GetMenuItem(i)->GetCaption();
            auto* text = const_cast<YText*>(caption.Get());
            if (!text) continue;
            int32_t w = 0;
            int32_t h = 0;
            text->GetSize(this, *drawer, w, h);
            rowHeight = std::max(rowHeight, h);
            c = std::max(c, w + arrow);
        }
        itemHeight = 0;
        SetColumnCount(1);
        m_rowHeight = rowHeight;
        width = std::max(width, c + 4);
        // The product is formed in 64 bits and capped, so that a huge row count cannot overflow
        // the height.
        height = std::max<int32_t>(height, static_cast<int32_t>(std::min<int64_t>(
                                               static_cast<int64_t>(count) * rowHeight, INT32_MAX)));
        return;
    }
    // Kept apart from c: without an arrow c starts at 1 too, which is no sign of wrapping.
    bool wraps = false;
    for (int32_t i = 0; i < count; ++i) {
        const YSharedText caption = model.GetMenuItem(i)->GetCaption();
        auto* text = const_cast<YText*>(caption.Get());
        if (!text) continue;
        // The 2 pixels taken off here are the same ones added to the tallest caption when the row
        // height is set below.
        int32_t oneRow = text->GetWidthForHeight(this, *drawer, r0 - 2);
        // A caption that reports the full width may merely be filling it, so its fitted width is
        // asked for; a negative answer means there is none and the reported width stands.
        if (oneRow >= W - arrow)
            if (const int32_t fitted = model.GetMenuItem(i)->GetFittedWidth(*drawer); fitted >= 0) oneRow = fitted;
        // With W = 1000 and arrow = 20, a caption of 970 fits, while one of 990 needs 1010 and
        // turns wrapping on for the menu.
        if (oneRow + arrow > W) {
            // A caption wider than the screen: every row is wrapped to the screen's width below.
            c = 1;
            wraps = true;
            break;
        }
    }
    int32_t tallest = 0;
    for (int32_t i = 0; i < count; ++i) {
        const YSharedText caption = model.GetMenuItem(i)->GetCaption();
        auto* text = const_cast<YText*>(caption.Get());
        if (!text) continue;
        int32_t used = 0;
        // Returns the height the caption needs at this width and reports in used how much of the
        // width it took.
        tallest = std::max(tallest, text->GetHeightForWidth(this, *drawer, W - arrow, used));
        // Row markup (a table of the full height) and separator lines fill whatever width they are
        // given: such a row is as wide as its own text and icon cell, or every menu would be as wide
        // as the screen.
        if (!wraps && used >= W - arrow)
            if (const int32_t fitted = model.GetMenuItem(i)->GetFittedWidth(*drawer); fitted >= 0) used = fitted;
        c = std::max(c, used + arrow);
    }
    // All rows share the height of the tallest one. The final 1 keeps the division by rowHeight
    // below from dividing by zero.
    rowHeight = std::max({minimum, tallest + 2, r0, 1});
    itemHeight = rowHeight;
    baseFlags |= kItemHeightInPixels;
    m_rowHeight = rowHeight;
    // A work area lower than one row still holds one row per column.
    const int32_t rowsPerColumn = std::max(H / rowHeight, 1);
    // 50 rows of 30 pixels in a work area 1000 high allow 33 rows per column, so two columns are
    // needed. The current column count is a lower bound.
    int64_t columns = std::max<int64_t>(GetColumnCount(), CeilDiv(count, rowsPerColumn));
    // The width limits the columns, but at least one remains. With W = 1920 and c = 196 up to nine
    // fit, so the two stay and the height becomes 30 * 25 = 750.
    columns = std::max<int64_t>(1, std::min<int64_t>(columns, W / (c + 4)));
    SetColumnCount(static_cast<int32_t>(columns));
    width = std::max<int32_t>(width, static_cast<int32_t>(std::min<int64_t>((c + 4) * columns, INT32_MAX)));
    height = std::max<int32_t>(
        height, static_cast<int32_t>(std::min<int64_t>(rowHeight * CeilDiv(count, columns), INT32_MAX)));
}

// Places and sizes the menu without showing it. The size is set to zero first because the content
// size only grows from what it is given; a menu that has lost rows would otherwise keep its old
// extent.
void YPopupList::PlaceAt(YPoint screen) {
    MoveWindowOnScreen(screen);
    SetSize({0, 0});
    LayoutWindow();
    RefreshFromModel();
    if (YWin32WindowSystem* backEnd = WindowBackEnd(); backEnd && HasSystemWindow()) {
        const YSize size = GetSize();
        // The rectangle is inclusive: x = 100 with a width of 200 runs from 100 to 299.
        backEnd->SetWindowRectangle(this, {screen.x, screen.y, screen.x + size.width - 1, screen.y + size.height - 1});
    }
    // Moved once more now that the window has its final size.
    MoveWindowOnScreen(screen);
}

// --- Painting ---

void YPopupList::DrawItemText(YDrawer& drawer, const YSharedText& caption, const YRect& rect, uint8_t state,
                              int32_t index) {
    YRect narrowed = rect;
    // m_hasSubmenus comes from GetContentSize, so the menu has to be measured before it is
    // painted.
    if (m_hasSubmenus) {
        const int32_t arrow = ArrowWidth();
        const YMenuItem* row = GetMenuItem(index);
        if (row && row->GetSubmenu())
            if (auto* style = dynamic_cast<YStyle*>(&GetStyle())) {
                const YAlphaMask& icon = style->GetIcon(kArrowIcon, this, state);
                if (icon.GetWidth() > 0 && icon.GetHeight() > 0) {
                    YColor color;
                    drawer.GetColor(color, 1);
                    YRect drawn;
                    // The strip covers the reserved room at the right edge: with right = 199, an
                    // arrow of 8 and a spacing of 4 it spans 188 to 199, and the text is cut to
                    // end at 187.
                    const YRect strip{rect.right - arrow - arrowSpacing + 1, rect.top, rect.right, rect.bottom};
                    drawer.DrawBitmapKeepAspect(drawn, icon, strip, {0, 0, icon.GetWidth() - 1, icon.GetHeight() - 1},
                                                0, color, 255, -1);
                }
            }
        // Rows without a submenu are narrowed too, in step with the width measured for them.
        narrowed.right -= arrowSpacing + arrow;
    }
    YListBox::DrawItemText(drawer, caption, narrowed, state, index);
}

int32_t YPopupList::GetHitArea(YPoint point) { return HitTestItem(point) >= 0 ? kHitLink : kHitNo; }

// --- Submenus ---

void YPopupList::CloseOpenChain() {
    // The link is cleared before the windows are hidden, so code that runs during the hiding no
    // longer finds the old chain. The menus are hidden and unlinked, not destroyed.
    YPopupList* menu = m_openSubmenu;
    m_openSubmenu = nullptr;
    while (menu) {
        // Read before the links of this menu are cut, or the rest of the chain would be lost.
        YPopupList* next = menu->m_openSubmenu;
        menu->HideWindow();
        menu->m_openSubmenu = nullptr;
        menu->m_parentMenu = nullptr;
        menu = next;
    }
}

// Replaces whatever submenu is open; a null child just closes it. Asking for the one already open
// changes nothing, which avoids hiding and showing it again.
void YPopupList::OpenSubmenu(YPopupList* child, int32_t row) {
    if (child == m_openSubmenu) return;
    CloseOpenChain();
    if (!child) return;
    // Linked before the child is shown: if showing it takes the activation from this menu,
    // CloseOnDeactivation finds the child in the chain and does not cancel.
    m_openSubmenu = child;
    child->SetStyle(&GetWindowStyle());
    YRect rect;
    GetItemRect(rect, row);
    // The child opens at this menu's right edge, level with its row; a row that starts above the
    // window counts as top 0.
    const YPoint at = ClientToScreen({GetSize().width, std::max(rect.top, 0)});
    child->m_chosenRow = nullptr;
    child->CloseOpenChain();
    child->m_parentMenu = this;
    child->PlaceAt(at);
    child->ShowWindow();
    // The keys stay with the menu that opened the submenu until Right moves them into it.
    ActivateWindow();
}

void YPopupList::OpenRowSubmenu(int32_t row) {
    const YMenuItem* item = GetMenuItem(row);
    if (!item || !item->GetSubmenu()) return;
    // A disabled row passes null, which closes an open submenu instead of opening its own.
    OpenSubmenu(item->IsEnabled() ? item->GetSubmenu() : nullptr, row);
}

// Runs on each change of the selection. A row without a submenu, or a disabled one, passes null
// and so closes the submenu of the row before it.
void YPopupList::OnSelectionChanged(YNotifyEventArgs& /*args*/) {
    const int32_t row = CurrentIndex();
    const YMenuItem* item = GetMenuItem(row);
    OpenSubmenu(item && item->IsEnabled() ? item->GetSubmenu() : nullptr, row);
}

// --- Choosing and ending ---

void YPopupList::ChooseSelected() {
    const int32_t index = CurrentIndex();
    YMenuItem* row = GetMenuItem(index);
    if (!row) return;
    // A row with a submenu is not a choice in itself: it opens the submenu and the chain goes on.
    if (row->GetSubmenu()) {
        OpenSubmenu(row->IsEnabled() ? row->GetSubmenu() : nullptr, index);
        return;
    }
    if (!row->IsEnabled()) return;
    YPopupList* root = GetRoot();
    // Stored in the root and not in this menu, because RunAt reads the result from the menu that
    // was run.
    root->m_chosenRow = row;
    root->m_result = row->value;
    // The click is queued and not raised here, so its handlers do not run in the middle of closing
    // the chain.
    row->GetClickEvent().AddPendingEvent(&GetGlobalPendingEventOwner(),
                                         {nullptr, static_cast<YEventTarget*>(row), 0});
    root->EndChain(kModalOk);
}

void YPopupList::CancelChain() {
    YPopupList* root = GetRoot();
    root->m_result = -1;
    root->EndChain(kModalCancel);
}

// Called on the root. The submenus are closed first; then a living owner is told through
// kMessageMenuClosed, with the code in key, and this method leaves the root's window and modal
// state to it. Without an owner the modal run ends with the code.
void YPopupList::EndChain(int32_t code) {
    CloseOpenChain();
    if (m_menuOwner && !m_menuOwnerAlive.expired()) {
        YControlMessage message;
        message.type = kMessageMenuClosed;
        message.control = m_menuOwner;
        message.otherWindow = this;
        message.key = static_cast<uint32_t>(code);
        SendMessage(m_menuOwner, message, false);
        return;
    }
    EndModal(code);
}

void YPopupList::CloseOnDeactivation(YControl* activated) {
    // Nothing is cancelled while a living owner is in charge, while the root is not open, or once
    // a modal result is set; the last keeps a finished choice from being turned into a cancel.
    YPopupList* root = GetRoot();
    if ((root->m_menuOwner && !root->m_menuOwnerAlive.expired()) || !root->IsOpen() || root->GetModalResult() != 0)
        return;
    // Activation may move freely within the chain: the open submenus below and the parents above
    // are searched, and only a window found in neither cancels it.
    for (YPopupList* m = this; m; m = m->m_openSubmenu)
        if (m == activated) return;
    for (YPopupList* m = m_parentMenu; m; m = m->m_parentMenu)
        if (m == activated) return;
    CancelChain();
}

// --- Input ---

void YPopupList::OnItemClicked(YControlMessage& message, int32_t index) {
    // The base class handles the click first, because ChooseSelected works from the current row
    // and not from index. Only releasing the left button chooses.
    YListBox::OnItemClicked(message, index);
    if (message.type == YControlMessage::kLeftUp) ChooseSelected();
}

int32_t YPopupList::OnMessage(YControlMessage& message) {
    const bool owned = GetRoot()->m_menuOwner && !GetRoot()->m_menuOwnerAlive.expired();
    if (message.type == YControlMessage::kKeyDown) {
        switch (message.key) {
        case kKeyEnter:
        case kKeySpace: ChooseSelected(); return 1;
        case kKeyEscape: CancelChain(); return 1;
        case kKeyLeft:
            if (YPopupList* parent = m_parentMenu) {
                // Both links are cut before this window hides and the parent is activated, so the
                // parent no longer counts this menu as its open submenu.
                parent->m_openSubmenu = nullptr;
                m_parentMenu = nullptr;
                CloseOpenChain();
                HideWindow();
                parent->ActivateWindow();
            } else if (owned) {
                // At the root there is no parent to return to, so Left goes to the owner; Right
                // does the same on a row without a submenu.
                SendMessage(GetRoot()->m_menuOwner, message, false);
            }
            return 1;
        case kKeyRight: {
            const YMenuItem* row = GetMenuItem(CurrentIndex());
            if (row && row->GetSubmenu()) {
                OpenRowSubmenu(CurrentIndex());
                // A disabled row has opened nothing, so the pointer may be null and the keys then
                // stay here.
                if (m_openSubmenu) m_openSubmenu->ActivateWindow();
            } else if (owned) {
                SendMessage(GetRoot()->m_menuOwner, message, false);
            }
            return 1;
        }
        default: break;
        }
    }
    // The matching key presses were handled above, so their releases are swallowed and do not
    // reach the list.
    if (message.type == YControlMessage::kKeyUp &&
        (message.key == kKeyEnter || message.key == kKeyEscape || message.key == kKeySpace ||
         message.key == kKeyLeft || message.key == kKeyRight))
        return 1;
    // On losing the focus, the window that gains it decides whether the chain stays open.
    if (message.type == YControlMessage::kFocus && message.focus == 0) {
        CloseOnDeactivation(message.otherWindow);
        return 1;
    }
    // With no rows the list hands everything to the control base, which must not open a context
    // menu over a menu.
    if (message.type == YControlMessage::kRightUp && GetCount() == 0) return 1;
    return YListBox::OnMessage(message);
}

// --- Running ---

int32_t YPopupList::RunAt(YPoint screen) {
    // Blocks until the chain ends. ResetChoice(nullptr) leaves the menu without an owner, so that
    // EndChain ends this modal run.
    PlaceAt(screen);
    ResetChoice(nullptr);
    const std::weak_ptr<char> alive = GetAliveToken();
    // Called on the base class by name: this class's own ExecuteModal leads back to RunAt and
    // would recurse without end.
    YControl::ExecuteModal();
    // A handler may have destroyed the menu during the run.
    if (alive.expired()) return kModalCancel;
    // The result -1 stands for a cancelled run, so a row whose value is -1 reads as cancelled even
    // when it was chosen.
    return m_result == -1 ? kModalCancel : kModalOk;
}

// Returns at once, so there is no result to hand back; a choice is reported through the row's
// click event. Activating the window brings it the keys and lets a later loss of focus close it.
void YPopupList::ShowAt(YPoint screen) {
    PlaceAt(screen);
    ResetChoice(nullptr);
    YControl::ShowModeless();
    ActivateWindow();
}

int32_t YPopupList::ExecuteModal() { return RunAt(GetMouseScreenPosition()); }

void YPopupList::ShowModeless() { ShowAt(GetMouseScreenPosition()); }

// The point is in the control's client coordinates and is converted to the screen, whereas the
// versions without a point open at the mouse.
int32_t YPopupList::ExecuteAt(YControl& control, YPoint point) { return RunAt(control.ClientToScreen(point)); }

void YPopupList::ShowModelessAt(YControl& control, YPoint point) { ShowAt(control.ClientToScreen(point)); }

// --- Pop-up menu ---

YPopupMenu::YPopupMenu(YControl* owner, const YString& name) : YPopupList(owner, name) {}

void YPopupMenu::AddSeparator() {
    // A separator is dropped while the menu is empty, so none can stand as the first row.
    if (GetCount() == 0) return;
    YSharedText caption(YString(), 0);
    caption.Edit().SetMarkup(YString("<hline>"));
    auto* row = new YMenuItem(caption, 0);
    // Disabled, so the selection skips it and ChooseSelected refuses it; its value of 0 is not
    // returned as a choice.
    row->SetEnabled(false);
    // The line would fill whatever width it is measured with. The empty fitted text gives
    // GetContentSize a width to use in its place.
    row->SetFittedText(YString(), -1, false, 0);
    AddItem(row);
}

// Reads one level of rows and calls itself for nested items; the guard counts each level and
// throws when the nesting is too deep. Children that are not items are skipped.
void YPopupMenu::LoadDescription(const YXMLItem& item) {
    MenuDepthGuard depth;
    YListBox::LoadDescription(item);
    for (const YXMLItem* sub = item.GetFirstSubItem(); sub; sub = sub->GetNext()) {
        if (!IsNamed(*sub, "item")) continue;
        YString text;
        if (const YVariant* value = Find(*sub, "text")) text = *value;
        int32_t icon = -1;
        if (const YVariant* value = Find(*sub, "icon")) {
            YString name;
            name = *value;
            // A name whose lookup gives a negative index falls back to icon 0, while a row without
            // the attribute keeps -1 and has no icon.
            icon = std::max(YStdIconNames::Find(name), 0);
        }
        int64_t id = 0;
        if (const YVariant* value = Find(*sub, "id")) id = value->ToInt64();
        auto* row = new YMenuItem(text, icon, id, false);
        // Added before its submenu is read, so the model already holds the row if the nested
        // description throws.
        AddItem(row);
        if (!HasItems(*sub)) continue;
        auto submenu = std::make_unique<YPopupMenu>(GetOwner(), YString());
        // These settings are copied before the nested description is read, so they pass on from
        // level to level.
        submenu->layoutFlags = layoutFlags;
        submenu->arrowSpacing = arrowSpacing;
        // Only the lowest bit is inherited: 6 in the submenu and 3 here give (6 & ~1) | 1 = 7.
        submenu->spareFlags = static_cast<uint8_t>((submenu->spareFlags & ~1) | (spareFlags & 1));
        submenu->LoadDescription(*sub);
        // Until this point the unique_ptr frees the submenu if loading throws; from here on the
        // row owns it.
        row->SetSubmenu(submenu.release(), true);
    }
}

void InstallPopupContextMenus() {
    SetContextMenuPresenter([](YControl& control, const YStringArray& items) -> int32_t {
        auto menu = std::make_unique<YPopupMenu>(&control, YString("ContextMenu"));
        for (int32_t i = 0; i < items.GetCount(); ++i) {
            const bool help = items[i].CompareNoCase(YString("Help")) == 0;
            // The row's value is its index in items, which is what the presenter returns; -1 means
            // cancelled.
            menu->AddItem(new YMenuItem(items[i], help ? kStdIconHelp : -1, i, false));
        }
        const int32_t result = menu->ExecuteModal();
        return result == YControl::kModalOk ? static_cast<int32_t>(menu->GetResult()) : -1;
    });
}

namespace {
// Runs the menu at the pointer: the chosen row's value, or -1.
int32_t RunForValue(YPopupMenu& menu) {
    // The run is modal, so the result can be read from the menu before the caller's unique_ptr
    // destroys it.
    const int32_t result = menu.ExecuteModal();
    return result == YControl::kModalOk ? static_cast<int32_t>(menu.GetResult()) : -1;
}
} // namespace

void InstallPopupMenuPresenters() {
    InstallPopupContextMenus();
    SetEditMenuPresenter([](YControl& edit, const std::vector<YEditMenuRow>& rows) -> int32_t {
        auto menu = std::make_unique<YPopupMenu>(&edit, YString("EditMenu"));
        for (size_t i = 0; i < rows.size(); ++i) {
            const int32_t icon = rows[i].icon.IsEmpty() ? -1 : std::max(YStdIconNames::Find(rows[i].icon), 0);
            auto* row = new YMenuItem(rows[i].text, icon, static_cast<int64_t>(i), false);
            // Disabled rows are added as well, so the values still match the positions in rows.
            row->SetEnabled(rows[i].enabled);
            menu->AddItem(row);
        }
        return RunForValue(*menu);
    });
    SetTabSetMenuPresenter([](YTabSet& tabSet, const std::vector<YSharedText>& captions) -> int32_t {
        auto menu = std::make_unique<YPopupMenu>(&tabSet, YString("YTabSetContextMenu"));
        // Each row shares its tab's caption, icon and markup included, with no icon cell of its own.
        for (size_t i = 0; i < captions.size(); ++i) {
            // Works on its own handle, as the captions come in as const.
            YSharedText caption = captions[i];
            menu->AddItem(new YMenuItem(caption, static_cast<int64_t>(i)));
        }
        return RunForValue(*menu);
    });
}
