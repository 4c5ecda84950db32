// The check box: states, groups, input, the parameter menu and window state.

#include "gui/controls/YCheckBox.h"

#include "core/YException.h"
#include "gui/control/YGUITypeRegistry.h"
#include "gui/control/names/YNameTables.h"
#include "gui/controls/ControlDescriptionValues.h"
#include "gui/controls/ControlFactory.h"
#include "gui/controls/YPopupMenu.h"
#include "gui/settings/YGlobalSettings.h"
#include "xml/YXMLAttributeList.h"
#include "xml/YXMLItem.h"

namespace {
using controlvalues::Find;

// The values of the parameter menu's rows.
constexpr int64_t kMenuDefault = 1;
// Both row values differ from 0, which ShowParameterMenu uses for "nothing chosen".
constexpr int64_t kMenuHelp = 2;

// Any value with the top bit set reads as checked, anything above 2 as the third state.
int8_t Normalised(int8_t state) {
    if (state < 0) return 1;
    return state > 2 ? 2 : state;
}

YControl* MakeCheckBox(YControl* parent, const YXMLItem& item, bool add) {
    return CreateDescribed(parent, item, add, [](YControl* p) {
        return new YCheckBox(p, YString(), MakeLaidOutCaption(YString(), 24), YBinding<int8_t>());
    });
}
} // namespace

YCheckBox::YCheckBox(YControl* parent, const YString& name, YSharedText caption, const YBinding<int8_t>& state)
    : YCaptionControl(parent, name, caption) {
    // The binding is taken first and its value normalised through it, so a bound state of -1
    // becomes 1 for its owner too. What results is also the default, until a description names
    // another.
    m_state.Take(state);
    m_state.Set(Normalised(m_state.Get()));
    m_defaultState = m_state.Get();
    SetControlType(kCheckBox);
    alpha = 180;
    layoutRatioY = 0;
    enableUpperCase = false;
    ownClickHandling = true;
    tabStop = true;
}

// --- State ---

bool YCheckBox::Store(int8_t state) {
    // The comparison must come before the write. The answer tells the caller whether a repaint and
    // a group update are due.
    const bool changed = m_state.Get() != state;
    m_state.Set(state);
    return changed;
}

// Makes this box the checked one whatever its own state is: it gets 1, the others 0, and only
// those that change are repainted. Toggling the checked member therefore stores 0 first and gets 1
// back here, so a click cannot leave the group empty.
void YCheckBox::UpdateGroup() {
    if (!m_group) return;
    for (YCheckBox* member : m_group->m_members) {
        const int8_t wanted = member == this ? 1 : 0;
        if (member->m_state.Get() == wanted) continue;
        member->m_state.Set(wanted);
        member->Invalidate();
    }
    m_group->m_current = this;
}

void YCheckBox::SetChecked(const YBinding<int8_t>& state) {
    bool changed = false;
    // Three cases: an outside binding replaces the present one, a plain value is stored through
    // the present one, and an empty binding goes back from an outside state to the box's own.
    if (state.IsOutside()) {
        // Addresses are compared, not values: being bound to the same variable again is no change,
        // while a different variable with an equal value is.
        const int8_t* before = &m_state.Get();
        m_state.Take(state);
        changed = before != &m_state.Get();
    } else if (state.HasValue()) {
        changed = Store(state.Get());
    } else if (m_state.IsOutside()) {
        m_state.UseOwn();
        changed = true;
    }
    if (!changed) return;
    Invalidate();
    UpdateGroup();
}

void YCheckBox::Toggle() {
    const int8_t state = m_state.Get();
    // Three-state boxes go 0, 1, 2 and back to 0. Otherwise any state but 0 turns to 0, so a box
    // left in the third state is cleared by the next click.
    const int8_t next = (options & kThreeState) ? static_cast<int8_t>((state + 1) % 3) : (state == 0 ? 1 : 0);
    const std::weak_ptr<char> alive = GetAliveToken();
    if (Store(next)) {
        Invalidate();
        UpdateGroup();
    }
    if (!alive.expired()) ExecuteOnChange();
}

bool YCheckBox::ResetToDefault(const YControlMessage* message) {
    if (message) {
        // The setting decides what a plain right click does. At 0 it opens the menu and Ctrl alone
        // resets; at any other value the plain click resets and Ctrl alone opens the menu. A null
        // message skips the choice and resets.
        const bool ctrlAlone = (message->inputState & 0x70) == YControlMessage::kControl;
        if (ctrlAlone == (GetGlobalSettings().rightClickDefault != 0)) return ShowParameterMenu();
    }
    if (m_state.Get() == m_defaultState) return false;
    Store(static_cast<int8_t>(m_defaultState));
    Invalidate();
    UpdateGroup();
    ExecuteOnChange();
    return true;
}

bool YCheckBox::ShowParameterMenu() {
    auto menu = std::make_unique<YPopupMenu>(this, YString());
    menu->AddItem(new YMenuItem(YString("Default value"), YString("Resets the parameter to its default value."),
                                YStdIconNames::Find(YString("reset")), kMenuDefault));
    if (!GetHelpText().IsEmpty())
        menu->AddItem(new YMenuItem(YString("Help"), YString("Displays information about the parameter."),
                                    YStdIconNames::Find(YString("help")), kMenuHelp));
    const std::weak_ptr<char> alive = GetAliveToken();
    const int32_t result = menu->ExecuteModal();
    // The menu runs its own loop: the box may be gone when it returns.
    if (alive.expired()) return false;
    // The row belongs to the menu, so its value is copied out before the menu is deleted on the
    // next line.
    const int64_t chosen = result == kModalOk && menu->GetChosenRow() ? menu->GetChosenRow()->value : 0;
    menu.reset();
    if (chosen == kMenuDefault) {
        // Null keeps ResetToDefault from opening this menu again.
        ResetToDefault(nullptr);
        return true;
    }
    if (chosen == kMenuHelp) {
        if (const YHelpPresenter& help = GetHelpPresenter()) help(*this, GetContextHelpText());
        return true;
    }
    return false;
}

bool YCheckBox::GetStateImage(YSharedText& out, int32_t state) const {
    if (state < 0 || state > 2) throw YException(YString("Invalid checkbox state to get image to."));
    // Stored as checked, unchecked, third state.
    const int32_t slot = state == 1 ? 0 : (state == 0 ? 1 : 2);
    // An image that was not set leaves the caller's text untouched.
    if (!m_imageSet[slot]) return false;
    out = m_images[slot];
    return true;
}

void YCheckBox::SetStateImage(int32_t state, const YSharedText& image) {
    if (state < 0 || state > 2) throw YException(YString("Invalid checkbox state to get image to."));
    // Must stay the same mapping as in GetStateImage: state 1 in slot 0, state 0 in slot 1, state
    // 2 in slot 2.
    const int32_t slot = state == 1 ? 0 : (state == 0 ? 1 : 2);
    m_images[slot] = image;
    m_imageSet[slot] = 1;
    Invalidate();
}

// --- Input ---

int32_t YCheckBox::OnMessage(YControlMessage& message) {
    switch (message.type) {
    case YControlMessage::kLeftDown:
        // The box switches on the press, not on the release as the push button does. A press that
        // misses is still consumed.
        if (HitTest(WindowToControl(message.position))) Toggle();
        return 1;
    case YControlMessage::kRightUp:
        ResetToDefault(&message);
        return 1;
    case YControlMessage::kKeyDown:
        if (message.key != kEnterKey) break;
        Toggle();
        return 1;
    case YControlMessage::kKeyUp:
        if (message.key != kEnterKey) break;
        // Enter has already toggled the box on its way down; its release is consumed so that the
        // base does not see it.
        return 1;
    case YControlMessage::kMove:
        OnMouseHover(true);
        break;
    case YControlMessage::kMouseLeave:
        OnMouseHover(false);
        break;
    default:
        break;
    }
    return YCaptionControl::OnMessage(message);
}

void YCheckBox::OnMouseHover(bool inside) {
    // Moves arrive one after another, so only a real change of the hover state repaints.
    if (m_hoverShown == inside) return;
    m_hoverShown = inside;
    Invalidate();
}

int32_t YCheckBox::GetHitArea(YPoint /*point*/) { return kHitLink; }

// --- Description and state ---

void YCheckBox::LoadDescription(const YXMLItem& item) {
    YCaptionControl::LoadDescription(item);
    if (const YVariant* v = Find(item, "threestate"))
        options = v->ToBool() ? (options | kThreeState) : (options & ~kThreeState);
    // Both values are read as booleans, so a description can set 0 or 1 but not the third state.
    // "check" does not alter the default.
    if (const YVariant* v = Find(item, "default")) m_defaultState = v->ToBool() ? 1 : 0;
    if (const YVariant* v = Find(item, "check")) SetChecked(YBinding<int8_t>(v->ToBool() ? 1 : 0));
    if (const YVariant* v = Find(item, "radiobutton"))
        options = v->ToBool() ? (options | kRadioButton) : (options & ~kRadioButton);
}

bool YCheckBox::SaveWindowState(YXMLItem& item) {
    YCaptionControl::SaveWindowState(item);
    YVariant v;
    v.SetInt32(m_state.Get());
    item.SetAttribute(YHashedString(YString("check")), v);
    return true;
}

void YCheckBox::LoadWindowState(const YXMLItem& item) {
    YCaptionControl::LoadWindowState(item);
    const YVariant* v = Find(item, "check");
    // Without a saved state the box goes to its default rather than keeping what it shows.
    m_state.Set(v ? static_cast<int8_t>(v->ToInt32()) : static_cast<int8_t>(m_defaultState));
}

void YCheckBox::ResetState() {
    YCaptionControl::ResetState();
    m_state.Set(static_cast<int8_t>(m_defaultState));
}

// --- Groups ---

void YCheckBoxGroup::Add(YCheckBox* box) {
    m_members.push_back(box);
    box->m_group = this;
    // The first checked box added becomes the current one, and boxes added after it are cleared.
    // Adding states 0, 1, 1 leaves 0, 1, 0 with the second as current. The group keeps plain
    // pointers to its members.
    if (m_current)
        box->m_state.Set(0);
    else if (box->m_state.Get() != 0)
        m_current = box;
}

void RegisterCheckBox(YGUITypeRegistry& registry) {
    registry.RegisterElement(YString("checkbox"), &MakeCheckBox);
}
