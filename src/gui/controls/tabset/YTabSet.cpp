// The tab set's tabs, selection, pages, pop-out windows, context menu, state and help text.

#include "gui/controls/tabset/YTabSet.h"

#include "core/YException.h"
#include "core/YLockGuard.h"
#include "gui/control/KeyCodes.h"
#include "gui/control/YControlButtons.h"
#include "gui/control/YGUITypeRegistry.h"
#include "gui/control/layouts/YLayout.h"
#include "gui/controls/YDescriptionAttributes.h"
#include "gui/controls/YRepeaterButton.h"
#include "xml/YXMLItem.h"

#include <algorithm>
#include <exception>

namespace {
using keycodes::kKeyLeft;
using keycodes::kKeyRight;
constexpr int32_t kIconLeftTriangle = 9;
constexpr int32_t kIconRightTriangle = 8;

// The presenter is created on the first call, so it can be set or read at any point of program
// start. Until one is set, ShowContextMenu shows no menu.
YTabSetMenuPresenter& MenuPresenter() {
    static YTabSetMenuPresenter presenter;
    return presenter;
}

YControl* MakeTabSet(YControl* parent, const YXMLItem& item, bool add) {
    auto* tabSet = new YTabSet(parent, YString(), YTabSet::kFitAllButtons);
    try {
        tabSet->LoadDescription(item);
    } catch (...) {
        // When the description fails to load, the half-built tab set is removed before the
        // exception goes on. It joins the parent's layout only after loading has succeeded.
        delete tabSet;
        throw;
    }
    if (add && parent && parent->GetCurrentLayout()) parent->GetCurrentLayout()->AddChild(tabSet);
    return tabSet;
}
} // namespace

void SetTabSetMenuPresenter(YTabSetMenuPresenter presenter) { MenuPresenter() = std::move(presenter); }
const YTabSetMenuPresenter& GetTabSetMenuPresenter() { return MenuPresenter(); }

void RegisterTabSet(YGUITypeRegistry& registry) { registry.RegisterElement(YString("tabset"), &MakeTabSet); }

// Only the kFitAllButtons bit is taken from the argument. Other bits, such as kPopOut, have to be
// set in flags after construction.
YTabSet::YTabSet(YControl* parent, const YString& name, uint8_t flagBits)
    : YControl(parent, name), flags(flagBits & kFitAllButtons) {
    SetControlType(kTabSet);
    layoutRatioY = 0;
    m_left = MakeScrollButton("Left", kIconLeftTriangle, YSideLayout::kLeft);
    m_right = MakeScrollButton("Right", kIconRightTriangle, YSideLayout::kRight);
    // The handlers capture this, which works because the buttons are created as children of the
    // tab set.
    m_left->GetClickEvent(kClick).Add([this](YControl&) { OnScrollLeft(); });
    m_right->GetClickEvent(kClick).Add([this](YControl&) { OnScrollRight(); });
    UpdateScrollButtons();
}

YControl* YTabSet::MakeScrollButton(const char* name, int32_t icon, int32_t side) {
    YSharedText caption;
    MakeSharedIconText(caption, icon, 0);
    // Held down, a scroll button keeps scrolling the strip.
    YControl* button = new YRepeaterButton(this, YString::FromCString(name), caption);
    button->useParentHelp = true;
    // The Tab key passes over the scroll buttons.
    button->tabStop = false;
    button->layoutRatioX = 0;
    (new YSideLayout(this, side))->AddChild(button);
    return button;
}

YTabSet::~YTabSet() {
    // Pages go back to where they came from before the tabs go.
    m_tabs.clear();
}

// The returned pointer stays valid when further tabs are added: the vector holds owning pointers,
// so growing it moves those and not the tabs.
YTabSetItem* YTabSet::AddTab(const YSharedText& caption, YControl* page) {
    auto tab = std::make_unique<YTabSetItem>();
    tab->caption = caption;
    tab->page = page;
    // Evaluated before the tab is appended, so the first tab's page is shown and the page of each
    // later one starts hidden.
    if (page) page->Show(m_tabs.empty());
    m_tabs.push_back(std::move(tab));
    return m_tabs.back().get();
}

// Limits the index on reading and leaves the stored number alone: with 3 tabs, a bound variable
// holding 9 reads as 2. Without tabs the result is 0, which is no valid index, so callers have to
// check the tab count before using it.
int32_t YTabSet::GetSelected() const {
    const int32_t count = GetTabCount();
    if (count == 0) return 0;
    return std::clamp(*m_selected, 0, count - 1);
}

// A binding to an outside variable makes the tab set share it, a plain value is written to the
// variable in use, and an empty binding returns to the set's own variable. With no tabs the call
// does nothing at all, and not even an outside variable is taken over.
void YTabSet::SetSelected(const YBinding<int32_t>& binding, bool notify) {
    const int32_t count = GetTabCount();
    if (count == 0) return;
    int32_t value = binding.Get();
    const int32_t chosen = std::clamp(value, 0, count - 1);
    // A popped-out tab has no page to show in the set, so choosing it brings its window forward
    // and leaves the selection and the binding unchanged.
    if (m_tabs[static_cast<size_t>(chosen)]->popOut.IsPoppedOut()) {
        PopOutTab(chosen);
        return;
    }
    if (binding.IsOutside()) {
        // The constness is cast away because later selections are written into the owner's
        // variable. That variable must live for as long as it is bound.
        auto* outside = const_cast<int32_t*>(&binding.Get());
        if (m_selected == outside) return;
        m_selected = outside;
    } else if (binding.HasValue()) {
        if (*m_selected == value) return;
        *m_selected = value;
    } else {
        if (m_selected == &m_ownSelected) return;
        m_selected = &m_ownSelected;
        // The own variable still holds the index from before the outside binding, and that index
        // becomes the selection again.
        value = m_ownSelected;
    }
    *m_selected = std::clamp(value, 0, count - 1);
    // The pages shown and hidden lay the window out once, after all of them.
    HoldLayout();
    // The pages are switched before the layout is requested, so that it is worked out for the new
    // page.
    Actualise();
    // A top-level tab set lays itself out at once, while a nested one is only marked for layout,
    // and only when visible.
    if (IsTopLevel()) {
        Relayout();
    } else if (IsVisible()) {
        Invalidate();
        MarkForLayout();
    }
    // Ends the hold taken above; a return added between the two would leave the layout held.
    ReleaseLayout();
    if (notify) PostChange();
}

void YTabSet::Select(int32_t index) { SetSelected(YBinding<int32_t>(index), true); }

// Hides the pages of the other tabs, then shows the selected one and scrolls its tab into view.
// Popped-out pages stay visible, as they live in windows of their own.
void YTabSet::Actualise() {
    // Showing or hiding a page can lead back here. The nested call returns at once and leaves the
    // work to the outer one.
    if (m_actualiseDepth > 0) return;
    ++m_actualiseDepth;
    try {
        const int32_t selected = GetSelected();
        for (int32_t i = 0; i < GetTabCount(); ++i) {
            YTabSetItem& tab = *m_tabs[static_cast<size_t>(i)];
            if (i != selected && tab.page && !tab.popOut.IsPoppedOut()) tab.page->Show(false);
        }
        // Without tabs GetSelected returns 0, which fails this test and keeps the access below
        // within the vector.
        if (selected < GetTabCount())
            if (YControl* page = m_tabs[static_cast<size_t>(selected)]->page) {
                page->Show(true);
                ScrollToTab(selected);
                UpdateScrollButtons();
            }
    } catch (const YException&) {
        // A failing page leaves the others as they are.
    } catch (...) {
        ReportUnexpectedException(YString("YTabSet::Actualise"));
    }
    // Reached after a failure as well, since both handlers swallow the exception. If one were to
    // escape, the depth would stay above 0 and later calls would do nothing.
    --m_actualiseDepth;
}

void YTabSet::OnStyleChanged() {
    Actualise();
    UpdateScrollButtons();
    for (const auto& tab : m_tabs)
        if (tab->page) tab->page->MarkForLayout();
}

// Returns true when the tab has been popped out, now or earlier. An index of -1, as FindTabAt
// gives for no tab, a tab without a page and a set without kPopOut all give false.
bool YTabSet::PopOutTab(int32_t index) {
    if (!(flags & kPopOut) || index < 0 || index >= GetTabCount()) return false;
    YTabSetItem& tab = *m_tabs[static_cast<size_t>(index)];
    if (!tab.page) return false;
    if (tab.popOut.IsPoppedOut()) {
        // A tab that is already out is not popped out twice; its existing window is laid out and
        // shown again.
        if (YControl* window = tab.popOut.GetWindow()) {
            window->Relayout();
            window->ShowWindow();
        }
        return true;
    }
    YString title;
    // A caption without text leaves the window title empty.
    if (const YText* text = tab.caption.Get()) title = text->GetShownText();
    YControl* page = tab.page;
    tab.popOut.PopOut(page, this, title);
    if (YControl* window = tab.popOut.GetWindow()) {
        // The window may close after the tab set is gone, so the handler checks the token before
        // using this. It remembers the page rather than the index, because the index may stand for
        // another tab by then.
        const std::weak_ptr<char> alive = GetAliveToken();
        window->GetNotifyEvent(kOnClose).Add([this, alive, page](YControl&) {
            if (!alive.expired()) OnPopOutClosed(page);
        });
    }
    return true;
}

// Looks the tab up by its page. The pointer is only compared, so a page that belongs to no tab any
// more simply finds no match.
void YTabSet::OnPopOutClosed(YControl* page) {
    for (int32_t i = 0; i < GetTabCount(); ++i)
        if (m_tabs[static_cast<size_t>(i)]->page == page) {
            DockTab(i);
            return;
        }
}

void YTabSet::DockTab(int32_t index) {
    if (!(flags & kPopOut) || index < 0 || index >= GetTabCount()) return;
    YTabSetItem& tab = *m_tabs[static_cast<size_t>(index)];
    // Makes a repeated call harmless: Execute runs only for a tab that is out at the moment.
    if (!tab.page || !tab.popOut.IsPoppedOut()) return;
    tab.popOut.Execute();
    // The returned page has to be shown or hidden according to the selection: it stays visible
    // only if its tab is the selected one.
    Actualise();
}

// Docks the tabs that are out, then hides the tab set's own window if it has one. DockTab passes
// over the tabs that aren't out.
void YTabSet::HidePoppedOutPages() {
    if (flags & kPopOut)
        for (int32_t i = 0; i < GetTabCount(); ++i) DockTab(i);
    if (HasSystemWindow()) HideWindow();
}

// Returns the presenter's choice, or -1 when no presenter is set. The choice is returned even when
// it selects nothing.
int32_t YTabSet::ShowContextMenu() {
    const YTabSetMenuPresenter& presenter = MenuPresenter();
    if (!presenter) return -1;
    // The menu works on copies of the captions, so their number tells afterwards how many rows it
    // was given.
    std::vector<YSharedText> captions;
    captions.reserve(m_tabs.size());
    for (const auto& tab : m_tabs) captions.push_back(tab->caption);
    const std::weak_ptr<char> alive = GetAliveToken();
    const int32_t chosen = presenter(*this, captions);
    // The menu runs its own loop: the tab set may be gone when it returns.
    if (alive.expired()) return chosen;
    // Only an index of a row the menu was given counts: the tabs may have changed meanwhile.
    if (chosen >= 0 && chosen < static_cast<int32_t>(captions.size()) && chosen < GetTabCount())
        OnContextMenuClosed(chosen);
    return chosen;
}

void YTabSet::OnContextMenuClosed(int32_t chosen) {
    if (chosen < 0) return;
    // Notification is turned off here and the change is posted separately, because SetSelected
    // returns early for the tab already selected. Choosing that tab in the menu therefore still
    // posts a change.
    SetSelected(YBinding<int32_t>(chosen), false);
    PostChange();
}

// Passes key presses on to the key event of the selected tab's page and returns what the event
// reports. Other message types, and a selected tab without a page, give false.
bool YTabSet::HandleKeyInput(YControlMessage& message) {
    if (m_tabs.empty()) return false;
    YControl* page = m_tabs[static_cast<size_t>(GetSelected())]->page;
    if (!page) return false;
    if (message.type == YControlMessage::kKeyDown)
        return page->GetKeyEvent().Fire(*this, static_cast<int32_t>(message.key), message.inputState);
    return false;
}

void YTabSet::LoadDescription(const YXMLItem& item) {
    YControl::LoadDescription(item);
    // Starts from the current flag, so a description without the attribute keeps the mode given to
    // the constructor.
    bool fitAll = (flags & kFitAllButtons) != 0;
    if (controlattributes::ReadBool(item, "fitallbuttons", fitAll))
        flags = static_cast<uint8_t>(fitAll ? flags | kFitAllButtons : flags & ~kFitAllButtons);
    for (const YXMLItem* sub = item.GetFirstSubItem(); sub; sub = sub->GetNext()) {
        if (sub->GetName().CompareNoCase(YString("item")) != 0) continue;
        YSharedText caption;
        caption.LoadDescription(const_cast<YXMLItem&>(*sub));
        // Tabs from a description have a caption but no page yet. SetSelected accepts such a tab,
        // while PopOutTab refuses it.
        AddTab(caption, nullptr);
    }
    // Adding a tab doesn't update the scroll buttons, so this is done once after the whole list
    // has been read.
    UpdateScrollButtons();
}

bool YTabSet::SaveWindowState(YXMLItem& item) {
    YControl::SaveWindowState(item);
    // Writes the limited index rather than the raw variable, so the state names an existing tab
    // whenever there is one.
    controlattributes::SetInt32(item, "selected", GetSelected());
    return true;
}

void YTabSet::LoadWindowState(const YXMLItem& item) {
    YControl::LoadWindowState(item);
    // Preset with the current selection, which stays in force when the state has no selected
    // attribute.
    int32_t value = GetSelected();
    controlattributes::ReadInt(item, "selected", value);
    if (m_tabs.empty()) return;
    // A state file from another version of the window may name a tab that no longer exists.
    value = std::clamp(value, 0, GetTabCount() - 1);
    // Restoring the state switches the page but posts no change.
    SetSelected(YBinding<int32_t>(value), false);
}

void YTabSet::SaveHelpText(YXMLItem& item) {
    controlattributes::SetText(item, "info", GetHelpText());
    controlattributes::SetText(item, "controlname", YString("Tab-set"));
    controlattributes::SetText(
        item, "control",
        YString("Tab-set is typically used wherever there is too much to edit, but not enough space to display it "
                "all. It can be also used to switch between possible alternatives."));
    static const char* const kLines[] = {
        "<control>Left mouse button</control> selects a tab.",
        "<control>Ctrl + Left mouse button or Right mouse button</control> displays the whole tab in a pop-up "
        "window (this is not used for all sets of tabs). This comes handy when you want to have multiple tabs "
        "visible at the same time.",
        "<control>Left and Right arrows</control> select the neighbouring tab.",
        "Click on one of the buttons on the border to scroll the control and show tabs that are currently "
        "invisible.",
    };
    // Each line becomes a sub-item of its own, in the order of the array.
    for (const char* line : kLines) item.AppendSubItem(YString("controlitem")).GetValue().SetText(YString::FromCString(line));
}

int32_t YTabSet::OnMessage(YControlMessage& message) {
    const YPoint point = WindowToControl(message.position);
    switch (message.type) {
    case YControlMessage::kLeftDown:
    case YControlMessage::kLeftDoubleClick: {
        const YRect area = GetTabArea();
        const bool inArea = point.x >= area.left && point.x <= area.right && point.y >= area.top &&
                            point.y <= area.bottom;
        // A click selects only inside the tab area, although FindTabAt might find a tab at a point
        // outside it.
        const int32_t tab = inArea ? FindTabAt(point) : -1;
        if (tab >= 0) {
            // With Ctrl held, a click on a tab with a page moves that page out to a window or back
            // again, and leaves the selection alone. A tab without a page has nothing to pop out
            // and is selected as usual.
            if ((message.inputState & YControlMessage::kControl) && m_tabs[static_cast<size_t>(tab)]->page) {
                if (m_tabs[static_cast<size_t>(tab)]->popOut.IsPoppedOut())
                    DockTab(tab);
                else
                    PopOutTab(tab);
                return 1;
            }
            Select(tab);
        }
        // Looked up again after the click, because selecting a tab may have scrolled the strip and
        // brought another tab under the pointer.
        const int32_t hover = FindTabAt(point);
        if (hover != m_hover) {
            m_hover = hover;
            Invalidate();
        }
        return 1;
    }
    // The press is only consumed; the action follows when the button is released.
    case YControlMessage::kRightDown:
        return 1;
    case YControlMessage::kMove: {
        const int32_t hover = FindTabAt(point);
        if (hover != m_hover) {
            m_hover = hover;
            Invalidate();
        }
        return 1;
    }
    case YControlMessage::kRightUp:
        // A strip that doesn't fit all its buttons offers the menu with the captions of all tabs.
        // Otherwise the right button pops out the tab under the pointer, and the base class gets
        // the click when that isn't possible.
        if (!(flags & kFitAllButtons)) {
            ShowContextMenu();
            return 1;
        }
        if (PopOutTab(FindTabAt(point))) return 1;
        return YControl::OnMessage(message);
    case YControlMessage::kKeyDown:
        // The arrows stop at the first and last tab. With 3 tabs and index 2 selected, Right
        // changes nothing but is still consumed.
        if (message.key == kKeyRight || message.key == kKeyLeft) {
            const int32_t selected = GetSelected();
            if (message.key == kKeyRight && selected + 1 < GetTabCount()) Select(selected + 1);
            if (message.key == kKeyLeft && selected > 0 && GetTabCount() > 0) Select(selected - 1);
            return 1;
        }
        return YControl::OnMessage(message);
    case YControlMessage::kKeyUp:
        // The release is consumed like the press, so the base class never sees half of an arrow
        // key stroke.
        if (message.key == kKeyRight || message.key == kKeyLeft) return 1;
        return YControl::OnMessage(message);
    default:
        return YControl::OnMessage(message);
    }
}

int32_t YTabSet::GetHitArea(YPoint point) {
    const int32_t tab = FindTabAt(point);
    // Only a tab that a click would switch to counts as a link; the selected one is treated like
    // the rest of the control.
    if (tab >= 0 && tab != GetSelected()) return kHitLink;
    return YControl::GetHitArea(point);
}
