// The menu bar: titles and their link to their menus, geometry from the style's metrics,
// highlight and menu-mode tracking by mouse and keys, the end of its menus, painting, the
// description reader and the registration of the menu controls.

#include "gui/controls/YMenuBar.h"

#include "gui/control/KeyCodes.h"
#include "gui/control/RectGeometry.h"
#include "gui/control/YGUITypeRegistry.h"
#include "gui/control/YStyleBase.h"
#include "gui/control/layouts/YLayout.h"
#include "gui/controls/ControlDescriptionValues.h"
#include "gui/controls/YPopupMenu.h"
#include "gui/drawing/drawer/YDrawer.h"
#include "gui/style/YTexturedStyle.h"
#include "xml/YXMLItem.h"

#include <algorithm>

namespace {
using keycodes::kKeyEnter;
using keycodes::kKeyLeft;
using keycodes::kKeyRight;
// "center,center".
constexpr int32_t kAlignCentre = 0;

using controlvalues::IsNamed;

using rectgeometry::Intersect;
} // namespace

// The object a menu keeps under "YbIC": when the menu goes first, its title forgets it.
class YMenuBarLink final : public YSlotObject {
public:
    explicit YMenuBarLink(YMenuBarItem* title) : m_title(title) {}
    ~YMenuBarLink() override {
        // Clearing the title's pointer keeps GetMenu() from returning a destroyed menu. It also
        // makes the title's destructor skip its own delete, since that runs only while m_menu is
        // set.
        if (m_title) m_title->m_menu = nullptr;
    }
    // Cuts the link from the other side, for a title that goes before its menu; the destructor
    // above then leaves the dead title alone.
    void Forget() { m_title = nullptr; }

private:
    YMenuBarItem* m_title;
};

// --- Titles ---

YMenuBarItem::YMenuBarItem(const YSharedText& caption, YPopupMenu* menu, bool ownsMenu, bool enabled)
    : m_caption(caption), m_menu(menu) {
    if (ownsMenu) flags |= kOwnsMenu;
    if (enabled) flags |= kEnabled;
    userData.SetValue(0);
    // The link is stored for unowned menus too, because a menu that belongs to someone else can be
    // destroyed while this title still points to it.
    if (menu) menu->GetTaggedEntries().StoreObject(kLinkTag, new YMenuBarLink(this), true);
}

YMenuBarItem::~YMenuBarItem() {
    DisconnectAllEvents();
    if (YPopupMenu* menu = m_menu) {
        // Forget has to come before Release: releasing the entry can destroy the link, and its
        // destructor would otherwise write into this title.
        if (YTaggedEntry* entry = menu->GetTaggedEntries().Find(kLinkTag)) {
            if (entry->kind == YTaggedEntry::kObject && entry->pointer)
                static_cast<YMenuBarLink*>(static_cast<YSlotObject*>(entry->pointer))->Forget();
            entry->Release();
        }
        // The pointer is cleared before the delete, so nothing that runs during the menu's
        // destruction can reach it through GetMenu(). A menu that is not owned is merely unlinked.
        m_menu = nullptr;
        if (flags & kOwnsMenu) delete menu;
    }
}

// --- The bar ---

YMenuBar::YMenuBar(YControl* parent, const YString& name) : YControl(parent, name) {
    SetControlType(kMenuBar);
    layoutRatioY = 0;
}

YMenuBar::~YMenuBar() {
    DisconnectAllEvents();
    std::vector<YMenuBarItem*> titles;
    // The list is emptied before the deletes, so a call that comes back into the bar while titles
    // and their menus are destroyed finds no titles instead of dangling ones.
    titles.swap(m_titles);
    for (YMenuBarItem* title : titles) delete title;
}

void YMenuBar::AddTitle(YMenuBarItem* title) {
    // The bar owns the title from here on and deletes it in its destructor. Its measured width
    // stays 0 until MeasureTitles runs, which is why a new layout is asked for.
    m_titles.push_back(title);
    Relayout();
    Invalidate();
}

YMenuBarItem* YMenuBar::GetTitle(int32_t index) const {
    // Gives null outside the range, including for -1, the value of m_highlighted when no title is
    // highlighted. Callers use that null as their test instead of checking the index first.
    if (index < 0 || index >= GetTitleCount()) return nullptr;
    return m_titles[static_cast<size_t>(index)];
}

int32_t YMenuBar::Metric(int32_t index) const {
    // Under a style that is not a YStyle the metrics are 0, so titles then stand edge to edge
    // without margins or overlap.
    auto* style = dynamic_cast<YStyle*>(&GetStyle());
    return style ? style->GetMetric(index) : 0;
}

YRect YMenuBar::GetContentRect() const {
    return GetContentArea();
}

// Both ends are inclusive. With margins of 4 and 4, an overlap of 1, a content left of 0 and
// measured widths of 30 and 20, title 0 spans 0 to 37. Title 1 starts at 38 - 1 = 37 and ends at
// 37 + 8 + 20 - 1 = 64. The result rests on the stored widths, so MeasureTitles must have run for
// the current captions and style.
void YMenuBar::GetTitleSpan(int32_t index, int32_t& left, int32_t& right) {
    const int32_t l = Metric(kMetricLeftSize);
    const int32_t r = Metric(kMetricRightSize);
    const int32_t o = Metric(kMetricOverlapSize);
    left = GetContentRect().left;
    for (int32_t k = 0; k < index && k < GetTitleCount(); ++k) left += l + r + m_titles[static_cast<size_t>(k)]->measuredWidth - o;
    const YMenuBarItem* title = GetTitle(index);
    right = left + l + r + (title ? title->measuredWidth : 0) - 1;
}

void YMenuBar::MeasureTitles(int32_t height) {
    std::unique_ptr<YDrawer> drawer = CreateMeasuringDrawer(*this);
    for (YMenuBarItem* title : m_titles) {
        YText& caption = title->GetCaption().Edit();
        caption.alignment = kAlignCentre;
        int32_t w = 0;
        int32_t h = 0;
        caption.GetSize(this, *drawer, w, h);
        // A caption that is lower than the bar and may take several lines is measured again for
        // the full height. The width never drops below the first measurement, and the title then
        // counts as high as the bar.
        if (h < height && !caption.singleLine) {
            w = std::max(w, caption.GetWidthForHeight(this, *drawer, height));
            h = height;
        }
        title->measuredWidth = w;
        title->measuredHeight = h;
    }
}

// The height works both ways: the caller passes in the height to measure for and gets back that of
// the tallest title. An empty bar reports 0 by 0.
void YMenuBar::GetContentSize(int32_t& width, int32_t& height) {
    if (m_titles.empty()) {
        width = height = 0;
        return;
    }
    MeasureTitles(height);
    const int32_t l = Metric(kMetricLeftSize);
    const int32_t r = Metric(kMetricRightSize);
    const int32_t o = Metric(kMetricOverlapSize);
    int32_t sum = 0;
    int32_t tallest = 0;
    for (const YMenuBarItem* title : m_titles) {
        sum += l + r + title->measuredWidth;
        tallest = std::max(tallest, title->measuredHeight);
    }
    // Neighbours share the overlap, so it is taken off once per gap. Margins of 4 and 4, an
    // overlap of 1 and widths of 30 and 20 give 66 - 1 = 65, which agrees with the last inclusive
    // column 64 from GetTitleSpan.
    width = sum - (GetTitleCount() - 1) * o;
    height = tallest;
}

void YMenuBar::OnStyleChanged() {
    const YRect content = GetContentRect();
    // Spans, hit tests and painting use the stored widths, so they would keep the old style's
    // sizes if the titles were not measured again here.
    MeasureTitles(content.GetHeight());
}

int32_t YMenuBar::TitleAt(YPoint point) {
    const YRect content = GetContentRect();
    if (point.y < content.top || point.y > content.bottom) return -1;
    for (int32_t i = 0; i < GetTitleCount(); ++i) {
        int32_t left = 0;
        int32_t right = 0;
        GetTitleSpan(i, left, right);
        // Columns in an overlap belong to two titles, and the scan from the left gives them to the
        // left one. With spans 0 to 37 and 37 to 64, x = 37 yields title 0.
        if (point.x >= left && point.x <= right) return i;
    }
    return -1;
}

// --- Highlight and menus ---

void YMenuBar::CloseHighlightedMenu() {
    // Works on m_highlighted, so it has to run before that index changes; afterwards the old
    // title's menu could no longer be found from here.
    if (const YMenuBarItem* title = GetTitle(m_highlighted); title && title->IsEnabled() && title->GetMenu()) {
        YPopupMenu* menu = title->GetMenu();
        menu->CloseOpenChain();
        if (menu->IsVisible()) menu->HideWindow();
    }
    m_menuOpen = false;
}

void YMenuBar::SetHighlighted(int32_t index) {
    // In menu mode a repeated call with the same index leaves the open menu alone, so mouse moves
    // over its title do not close and reopen it. With menu mode off the menu is closed even for an
    // unchanged index, which is how a second click on a title shuts it.
    if (index != m_highlighted || !m_menuMode) CloseHighlightedMenu();
    if (index != m_highlighted) {
        m_highlighted = index;
        Invalidate();
        PostChange();
    }
    // Called for an unchanged index as well, since menu mode may just have been switched on.
    // Outside menu mode it returns at once and the title is merely highlighted.
    OpenTitleMenu(index);
}

void YMenuBar::OpenTitleMenu(int32_t index) {
    const YMenuBarItem* title = GetTitle(index);
    if (!m_menuMode || !title || !title->IsEnabled() || !title->GetMenu()) return;
    YPopupMenu* menu = title->GetMenu();
    if (m_menuOpen && menu->IsVisible()) return; // already open for this title
    int32_t left = 0;
    int32_t right = 0;
    GetTitleSpan(index, left, right);
    // The menu's corner goes to the title's left edge and to the first row below the bar, as y
    // equals the bar's height.
    const YPoint at = ClientToScreen({left, GetSize().height});
    menu->ResetChoice(this);
    menu->PlaceAt(at);
    menu->ShowWindow();
    // The open menu takes the keys; Left and Right come back to the bar through it.
    menu->ActivateWindow();
    menu->PaintNow();
    m_menuOpen = true;
}

// Serves both kinds of choice. A title without a menu arrives with a null menu, so a receiver must
// look at data[1] before it takes data[2] for a menu row. The event is queued, which lets the bar
// finish its own state changes first.
void YMenuBar::PostChosen(YPopupMenu* menu, void* rowOrTitle) {
    YEventArgs40 args;
    args.sender = this;
    args.data[0] = 0;
    args.data[1] = reinterpret_cast<intptr_t>(menu);
    args.data[2] = reinterpret_cast<intptr_t>(rowOrTitle);
    m_chosenEvent.AddPendingEvent(&GetGlobalPendingEventOwner(), args);
}

// --- Input ---

int32_t YMenuBar::OnMessage(YControlMessage& message) {
    const int32_t count = GetTitleCount();
    switch (message.type) {
    case YControlMessage::kLeftDown:
    case YControlMessage::kMove: {
        const YRect content = GetContentRect();
        const YPoint point = WindowToControl(message.position);
        // The middle row of the content replaces the pointer's own y, so x alone picks the title.
        // With content rows 2 to 21 the test runs at y = 11, even for a pointer on the bar's
        // border.
        const int32_t index = TitleAt({point.x, (content.top + content.bottom) / 2});
        const bool down = message.type == YControlMessage::kLeftDown;
        // Has to be toggled before SetHighlighted, which opens or closes menus according to it:
        // the first press opens the title's menu, the next press on the same title closes it.
        if (down) m_menuMode = m_menuMode ? 0 : 1;
        YMenuBarItem* title = GetTitle(index);
        // A title without a menu is a command. When it is disabled no event is queued, but the
        // highlight and menu mode are dropped all the same.
        if (down && title && !title->GetMenu()) {
            if (title->IsEnabled()) {
                title->GetClickedEvent().AddPendingEvent(&GetGlobalPendingEventOwner(),
                                                         {nullptr, static_cast<YEventTarget*>(title), 0});
                PostChosen(nullptr, title);
            }
            SetHighlighted(-1);
            m_menuMode = 0;
        } else {
            SetHighlighted(index);
        }
        return 1;
    }
    case YControlMessage::kKeyDown:
        if (message.key == kKeyEnter) {
            // Enter switches menu mode on and does not toggle it as a press does. With nothing
            // highlighted the mode is still set, and the next highlighted title opens its menu.
            m_menuMode = 1;
            OpenTitleMenu(m_highlighted);
            return 1;
        }
        if (message.key == kKeyRight || message.key == kKeyLeft) {
            // An empty bar must not reach the clamp, whose upper bound of -1 would lie below the
            // lower one, and that is undefined for std::clamp.
            if (count > 0) {
                const int32_t step = message.key == kKeyRight ? 1 : -1;
                // The highlight stops at the ends instead of wrapping. From -1, Right gives 0, and
                // Left gives -2, which is clamped to 0 as well. In menu mode this call also swaps
                // the open menu for the neighbour's.
                SetHighlighted(std::clamp(m_highlighted + step, 0, count - 1));
            }
            return 1;
        }
        if (m_highlighted == -1 && count > 0) SetHighlighted(0);
        return YControl::OnMessage(message);
    case YControlMessage::kKeyUp:
        // The presses of these keys were consumed by the bar, so their releases are kept from the
        // base class too.
        if (message.key == kKeyEnter || message.key == kKeyLeft || message.key == kKeyRight) return 1;
        if (m_highlighted == -1 && count > 0) SetHighlighted(0);
        return YControl::OnMessage(message);
    case kMessageFocusGained:
        if (m_highlighted == -1 && count > 0) SetHighlighted(0);
        return YControl::OnMessage(message);
    case YControlMessage::kMouseLeave:
        // A bar with the focus keeps its highlight for the keys, and in menu mode the highlight
        // must stay with the open menu while the pointer moves into it.
        if (!HasFocus() && !m_menuMode) SetHighlighted(-1);
        return YControl::OnMessage(message);
    case kMessageFocusLost:
        SetHighlighted(-1);
        return YControl::OnMessage(message);
    case kMessageMenuClosed: {
        // Menu mode ends before the calls to SetHighlighted below, so that they close what is left
        // of the menu and do not open it again.
        m_menuMode = 0;
        auto* menu = dynamic_cast<YPopupMenu*>(message.otherWindow);
        if (message.key == static_cast<uint32_t>(kModalOk)) {
            // The chosen row is read before the highlight is cleared, because clearing it closes
            // the menu. When the menu was left without a choice, the title stays highlighted
            // instead.
            PostChosen(menu, menu ? menu->GetChosenRow() : nullptr);
            SetHighlighted(-1);
        } else {
            SetHighlighted(m_highlighted);
        }
        // OpenTitleMenu activated the menu's window, so the activation is handed back to the
        // window that holds the bar.
        if (YControl* window = GetWindow()) window->ActivateWindow();
        return 1;
    }
    default: return YControl::OnMessage(message);
    }
}

int32_t YMenuBar::GetHitArea(YPoint point) {
    // Unlike the mouse handling in OnMessage, this passes the real y, so points above or below the
    // content fall through to the base class, as do disabled titles.
    if (const YMenuBarItem* title = GetTitle(TitleAt(point)); title && title->IsEnabled()) return kHitLink;
    return YControl::GetHitArea(point);
}

// --- Painting ---

void YMenuBar::PaintContent(YDrawer& drawer) {
    if (m_titles.empty()) return;
    const YRect content = GetContentRect();
    const int32_t l = Metric(kMetricLeftSize);
    const int32_t r = Metric(kMetricRightSize);
    auto* style = dynamic_cast<YTexturedStyle*>(&GetStyle());
    const uint8_t state = GetPaintState();
    const auto paintTitle = [&](int32_t i) {
        int32_t left = 0;
        int32_t right = 0;
        GetTitleSpan(i, left, right);
        YDrawerClipSaver saver(drawer);
        // The clip cuts a title off at the content's left and right edges but keeps the bar's full
        // height. The rectangle given to the style stays whole, so a title that is cut off keeps
        // its shape.
        const YRect clip = Intersect(saver.GetSavedClip(), {std::max(left, content.left), 0,
                                                            std::min(right, content.right), GetSize().height - 1});
        if (clip.IsEmpty()) return;
        drawer.SetClipRectangle(clip);
        const YMenuBarItem* title = m_titles[static_cast<size_t>(i)];
        YRect rect{left, 0, right, GetSize().height - 1};
        // Just the textured style draws a background for titles; under another style the captions
        // are painted alone.
        if (style) style->PaintMenuBarItem(*this, drawer, rect, i == m_highlighted, title->IsEnabled());
        // Taking the margins off leaves the measured width: a span of 0 to 37 with margins of 4
        // and 4 gives 4 to 33, the 30 columns that were measured.
        PaintTitleCaption(drawer, i, {left + l, content.top, right - r, content.bottom}, state);
    };
    // The highlighted title is painted last, so that in the overlap columns it lies over both
    // neighbours.
    for (int32_t i = 0; i < GetTitleCount(); ++i)
        if (i != m_highlighted) paintTitle(i);
    if (GetTitle(m_highlighted)) paintTitle(m_highlighted);
}

void YMenuBar::PaintTitleCaption(YDrawer& drawer, int32_t index, const YRect& rect, uint8_t state) {
    YMenuBarItem* title = GetTitle(index);
    if (!title) return;
    auto* text = const_cast<YText*>(title->GetCaption().Get());
    if (!text) return;
    const uint8_t saved = drawer.GetPaintState();
    uint8_t shown = state;
    // Removing the enabled bit makes the caption paint as disabled although the bar itself is
    // enabled. The drawer's former state is put back afterwards, so the change does not reach the
    // next title.
    if (!title->IsEnabled()) shown &= static_cast<uint8_t>(~kPaintEnabled);
    drawer.SetPaintState(shown);
    text->Paint(this, drawer, rect, -1, 255);
    drawer.SetPaintState(saved);
}

// --- Description and registration ---

void YMenuBar::LoadDescription(const YXMLItem& item) {
    YControl::LoadDescription(item);
    for (const YXMLItem* sub = item.GetFirstSubItem(); sub; sub = sub->GetNext()) {
        if (!IsNamed(*sub, "item")) continue;
        std::unique_ptr<YPopupMenu> menu;
        bool nested = false;
        // One nested "item" is enough to decide that the title gets a menu. Without any, the menu
        // stays null and the title acts as a command.
        for (const YXMLItem* row = sub->GetFirstSubItem(); row && !nested; row = row->GetNext())
            nested = IsNamed(*row, "item");
        if (nested) {
            menu = std::make_unique<YPopupMenu>(this, YString());
            // The menu reads the same element as the caption below, so the nested items become its
            // rows. Until the title takes it, the unique_ptr deletes the menu if reading throws.
            menu->LoadDescription(*sub);
        }
        YSharedText caption(YString(), 0);
        caption.LoadDescription(const_cast<YXMLItem&>(*sub));
        AddTitle(new YMenuBarItem(caption, menu.release(), true, true));
    }
}

namespace {
YControl* MakeMenuBar(YControl* parent, const YXMLItem& item, bool add) {
    auto* bar = new YMenuBar(parent, YString());
    // A description that fails to load must not leave a half-built bar behind, so the bar is
    // deleted before the exception goes on to the caller.
    try {
        bar->LoadDescription(item);
    } catch (...) {
        delete bar;
        throw;
    }
    // When add is false, or the parent has no current layout, placing the bar is left to the
    // caller.
    if (add && parent && parent->GetCurrentLayout()) parent->GetCurrentLayout()->AddChild(bar);
    return bar;
}
} // namespace

void RegisterMenuControls(YGUITypeRegistry& registry) {
    registry.RegisterElement(YString("menubar"), &MakeMenuBar);
    InstallPopupContextMenus();
}
