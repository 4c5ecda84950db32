// The push button: captions, switching and radio groups, clicks from the mouse and from Enter, the
// flat look, window state and the file-drop button.

#include "gui/controls/YButton.h"

#include "core/YException.h"
#include "core/YLockGuard.h"
#include "core/text/YStringArray.h"
#include "gui/control/YCaptionButton.h"
#include "gui/control/YControlButtons.h"
#include "gui/control/YGUITypeRegistry.h"
#include "gui/controls/ControlDescriptionValues.h"
#include "gui/controls/ControlFactory.h"
#include "gui/drawing/drawer/YDrawer.h"
#include "gui/drawing/drawer/YStandardImages.h"
#include "gui/window/YWindows.h"
#include "xml/YXMLAttributeList.h"
#include "xml/YXMLItem.h"

#include <algorithm>

namespace {
using controlvalues::Find;

struct KindEntry {
    const char* text;
    const char* icon;
    int32_t modalValue;
};
// The index is the YButton::Kind value, so rows and enum must keep the same order. Close gives the
// same modal value as Cancel, and Process gives none, so a click on Process does not end a modal
// run.
constexpr KindEntry kKinds[] = {
    {"Ok", "ok", YControl::kModalOk},         {"Cancel", "cancel", YControl::kModalCancel},
    {"Close", "close", YControl::kModalCancel}, {"Yes", "ok", YControl::kModalYes},
    {"No", "cancel", YControl::kModalNo},       {"Process", "process", YControl::kModalNone},
};

// The caption flags 24 are 8 + 16: centred down and kept to one line. The description is read
// after construction and may replace the empty caption.
YControl* MakeButtonFromDescription(YControl* parent, const YXMLItem& item, bool add) {
    return CreateDescribed(parent, item, add, [](YControl* p) {
        return new YButton(p, YString(), MakeLaidOutCaption(YString(), 24));
    });
}

// Runs an event's handlers the way events do: a framework error ends that handler only.
void FireGuarded(YControlCallbacks& event, YControl& sender) {
    // Only YException is swallowed here; an exception of another type leaves through the caller.
    try {
        event.Fire(sender);
    } catch (const YException&) {
    }
}
} // namespace

// --- YButtonBase ---

YButtonBase::YButtonBase(YControl* parent, const YString& name, const YSharedText& caption)
    : YCaptionControl(parent, name, caption) {}

void YButtonBase::OnParentStateChanged() {
    YCaptionControl::OnParentStateChanged();
    m_resetEvent.Fire(*this);
}

void YButtonBase::OnValueNotification(int64_t value) {
    // A handler may destroy the button, so the token is tested before each handler and nothing of
    // the button is touched once it has expired. The loop runs over a copy, so a handler that adds
    // another cannot invalidate the iteration; the added one first runs at the next notification.
    const std::weak_ptr<char> alive = GetAliveToken();
    for (const ValueHandler& handler : std::vector<ValueHandler>(m_valueHandlers)) {
        if (alive.expired()) return;
        handler(*this, value);
    }
}

// --- Construction ---

YButton::YButton(YControl* parent, const YString& name, const YSharedText& caption)
    : YButtonBase(parent, name, YSharedText()) {
    // The base starts with an empty caption; the given one is set only after PrepareCaption has
    // centred it.
    SetDefaults();
    YCaptionControl::SetCaption(PrepareCaption(caption));
}

YButton::YButton(KindTag, YControl* parent, const YString& name, int32_t kind)
    : YButtonBase(parent, name, YSharedText()) {
    SetDefaults();
    // A kind outside the table is not an error: the button gets an empty caption and keeps the
    // kModalNone that SetDefaults gave it.
    if (kind >= 0 && kind < static_cast<int32_t>(std::size(kKinds))) {
        const KindEntry& entry = kKinds[kind];
        YSharedText caption;
        MakeSharedTextWithIcon(caption, YString::FromCString(entry.text), FindStdIcon(YString::FromCString(entry.icon)), 1);
        YCaptionControl::SetCaption(PrepareCaption(caption));
        modalValue = entry.modalValue;
    } else {
        YCaptionControl::SetCaption(PrepareCaption(MakeLaidOutCaption(YString(), 24)));
    }
    // A floor, not a fixed height: a larger minimum that is already there stays.
    minClientSize.height = std::max(minClientSize.height, 24);
}

YButton::YButton(YControl* parent, const YString& name, const YSharedText& caption, const YBinding<bool>& switched)
    : YButton(parent, name, caption) {
    // flagsA starts with kClickToggles, so adding kSwitchable is enough for Click to toggle the
    // binding.
    flagsA |= kSwitchable;
    m_switched.Take(switched);
}

// Shared by the constructors and run before they set a modal value, since it puts modalValue back
// to kModalNone.
void YButton::SetDefaults() {
    ownClickHandling = true;
    tabStop = true;
    enableUpperCase = false;
    modalValue = kModalNone;
    SetControlType(kButton);
}

YSharedText YButton::PrepareCaption(const YSharedText& caption) {
    YSharedText own = caption;
    own.Edit().alignment = 0; // "center,center"
    return own;
}

// --- Description and state ---

void YButton::LoadDescription(const YXMLItem& item) {
    YCaptionControl::LoadDescription(item);
    // Reading the description may have replaced the caption, so it is centred again here.
    YCaptionControl::SetCaption(PrepareCaption(*GetCaptionHandle()));
    // The switch flags are read before "switched" below. A missing attribute leaves its flag as it
    // was.
    if (const YVariant* v = Find(item, "switchable"))
        flagsA = v->ToInt32() ? (flagsA | kSwitchable) : (flagsA & ~kSwitchable);
    if (const YVariant* v = Find(item, "unswitchable"))
        flagsA = v->ToInt32() ? (flagsA | kUnswitchable) : (flagsA & ~kUnswitchable);
    if (const YVariant* v = Find(item, "buttoncolored"))
        flagsB = v->ToInt32() ? (flagsB | kColoredBySwitch) : (flagsB & ~kColoredBySwitch);
    if (const YVariant* v = Find(item, "switched")) SetSwitched(v->ToInt32() != 0);
    if (const YVariant* v = Find(item, "switchedvalue")) SetSwitchedValue(v->ToInt32());
    if (const YVariant* v = Find(item, "unswitchedvalue")) SetUnswitchedValue(v->ToInt32());
    // A modal value outside the range from kModalNone to kModalNo becomes none, so that a click
    // does not end the window's run with a result nobody knows.
    if (modalValue < kModalNone || modalValue > kModalNo) modalValue = kModalNone;
    // Zero selects kNoBackground, which sends PaintElement to PaintFlat.
    if (const YVariant* v = Find(item, "showbackground")) SetLookKind(v->ToInt32() != 0);
}

// A group member saves 1 if the group's value is its own and 0 otherwise; a switch saves its
// binding. A plain button adds nothing and passes on the base's answer, while the other two answer
// true even if the base saved nothing.
bool YButton::SaveWindowState(YXMLItem& item) {
    const bool saved = YCaptionControl::SaveWindowState(item);
    int32_t value = 0;
    if (m_group)
        value = *m_group == m_switchedValue ? 1 : 0;
    else if (flagsA & kSwitchable)
        value = m_switched.Get() ? 1 : 0;
    else
        return saved;
    YVariant v;
    v.SetInt8(static_cast<int8_t>(value));
    item.SetAttribute(YHashedString(YString("switched")), v);
    return true;
}

void YButton::LoadWindowState(const YXMLItem& item) {
    YCaptionControl::LoadWindowState(item);
    const YVariant* v = Find(item, "switched");
    if (!v) return;
    // In a group a stored 0 is passed over: the group has one shared value, and a member that was
    // off has nothing to say about which one was on.
    if (m_group) {
        if (v->ToInt32() != 0) SetSwitched(true);
    } else if (flagsA & kSwitchable) {
        const bool switched = v->ToInt32() != 0;
        if (switched != m_switched.Get()) {
            m_switched.Set(switched);
            Invalidate();
        }
    }
}

void YButton::OnStyleChanged() {
    // No button stays held across a change of style.
    flagsA &= static_cast<uint8_t>(~(kMouseDown | kEnterDown));
}

// --- Captions ---

const YSharedText& YButton::GetShownCaption(YDrawer* drawer, YSize sizeHint) {
    // The second caption needs a drawer to be measured and a positive width to be measured
    // against, and it must fit both ways. With a hint of 80 by 20, a text of 60 by 18 is shown,
    // while one of 60 by 22 falls through to the captions below.
    if ((flagsA & kUseSecondCaption) && drawer && sizeHint.width > 0 && m_secondCaption.Get()) {
        int32_t width = 0;
        int32_t height = 0;
        const_cast<YText*>(m_secondCaption.Get())->GetSize(this, *drawer, width, height);
        if (width <= sizeHint.width && height <= sizeHint.height) return m_secondCaption;
    }
    if (m_active.Get()) return m_activeCaption;
    if ((flagsA & kHasSwitchedCaption) && m_switched.Get()) return m_switchedCaption;
    return YCaptionControl::GetShownCaption(drawer, sizeHint);
}

// The shown captions are painted from their handles while the caption lock is held, so each is
// replaced under that lock: the text it held lasts until a paint under way is done with it.
void YButton::SetSwitchedText(const YSharedText& caption) {
    // The caption is prepared before the lock is taken, so a paint waits only for the handle to be
    // exchanged. SetActiveText and SetSecondText work the same way.
    const YSharedText prepared = PrepareCaption(caption);
    {
        YLockGuard lock(&GetCaptionLock());
        m_switchedCaption = prepared;
    }
    flagsA |= kHasSwitchedCaption;
    Invalidate();
}

void YButton::SetActiveText(const YSharedText& caption) {
    const YSharedText prepared = PrepareCaption(caption);
    {
        YLockGuard lock(&GetCaptionLock());
        m_activeCaption = prepared;
    }
    Invalidate();
}

void YButton::SetSecondText(const YSharedText& caption) {
    const YSharedText prepared = PrepareCaption(caption);
    {
        YLockGuard lock(&GetCaptionLock());
        m_secondCaption = prepared;
    }
    Invalidate();
}

void YButton::ClearSwitchedText() {
    // Only the flag goes; the handle in m_switchedCaption stays, so no caption lock is needed
    // here.
    flagsA &= static_cast<uint8_t>(~kHasSwitchedCaption);
    Invalidate();
}

void YButton::SetLookKind(bool withBackground) { SetControlType(withBackground ? kButton : kNoBackground); }

// --- Switching and radio groups ---

bool YButton::IsSwitched() const { return m_switched.Get(); }

bool YButton::IsShownSwitched() const { return m_group ? *m_group == m_switchedValue : m_switched.Get(); }

// Walks the ring from the next button until it comes back to this one. A null link ends the walk,
// so a button outside a ring repaints nothing; a ring that never led back here would keep it
// running forever.
void YButton::RepaintRingShowing(int32_t groupValue) {
    for (YButton* b = m_next; b && b != this; b = b->m_next)
        if (b->m_switchedValue == groupValue) b->Invalidate();
}

void YButton::SetSwitched(bool switched) {
    if (m_group) {
        if (*m_group == m_switchedValue) {
            if (!(flagsA & kUnswitchable)) return;
            *m_group = m_unswitchedValue;
        } else {
            // The old group value is what finds the button now shown as switched, so this call
            // must come before the write. With the group at 2 and this button's value 3, the
            // others with value 2 are repainted, then the group becomes 3.
            RepaintRingShowing(*m_group);
            *m_group = m_switchedValue;
        }
        Invalidate();
        return;
    }
    if (switched == m_switched.Get()) return;
    m_switched.Set(switched);
    Invalidate();
}

void YButton::SetSwitchedValue(int32_t value) {
    m_switchedValue = value;
    Invalidate();
}

void YButton::SetUnswitchedValue(int32_t value) {
    m_unswitchedValue = value;
    Invalidate();
}

void YButton::SetRadioGroup(int32_t* group) {
    m_group = group;
    Invalidate();
}

// The flag and the font are set even when there is no window yet; becoming the default button
// needs one.
void YButton::RegisterWithWindow() {
    flagsB |= kRegisteredDefault;
    SetFontIndex(1); // bold
    if (YControl* window = GetWindow()) window->SetDefaultButton(this);
}

void RegisterDefaultButton(YControl& window, YControl& button) {
    if (auto* pushButton = dynamic_cast<YButton*>(&button))
        pushButton->RegisterWithWindow();
    else
        window.SetDefaultButton(&button);
}

// --- Clicks ---

void YButton::SetSwitchedText(const YSharedText* caption) {
    if (caption)
        SetSwitchedText(*caption);
    else
        ClearSwitchedText();
}

void YButton::BindSwitched(const YBinding<bool>& binding) {
    SetSwitchedBinding(binding);
    Invalidate();
}

// Runs in a fixed order: the switch or group is updated first, so handlers see the new state, then
// the change event is queued, and last comes the click event. With a modal value the button may be
// gone when this returns, so callers must not touch it afterwards.
void YButton::Click(YPoint point) {
    m_clickPoint = point;
    // Both flags are needed: a switchable button without kClickToggles leaves its state to its
    // owner, and a click only fires the events.
    if ((flagsA & (kSwitchable | kClickToggles)) == (kSwitchable | kClickToggles)) {
        bool repaint = true;
        if (m_group) {
            // Clicking the member already selected either gives the group the unswitched value or,
            // without kUnswitchable, changes nothing and needs no repaint. The change and click
            // events go out in both cases.
            if (*m_group == m_switchedValue) {
                if (flagsA & kUnswitchable)
                    *m_group = m_unswitchedValue;
                else
                    repaint = false;
            } else {
                RepaintRingShowing(*m_group);
                *m_group = m_switchedValue;
            }
        } else {
            m_switched.Set(!m_switched.Get());
        }
        if (repaint) Invalidate();
    }
    PostChange();
    if (modalValue == kModalNone) {
        // Queued, so the handlers run after this call has unwound and may delete the button
        // without harm to the code here.
        PostCall([](YControl& sender) { FireGuarded(sender.GetClickEvent(kClick), sender); });
        return;
    }
    // With a modal value the handlers run at once, because the run must not end before they have
    // done their work. They may destroy the button, hence the token before any member is used
    // again.
    const std::weak_ptr<char> alive = GetAliveToken();
    FireGuarded(GetClickEvent(kClick), *this);
    if (alive.expired()) return;
    // Looked up after the handlers, which may have closed the window or taken its system window
    // away.
    YControl* window = GetWindow();
    if (!window || !window->HasSystemWindow()) return;
    // Outside a modal run the value is the window's result whatever an earlier run left there.
    if (!window->IsRunningModal()) window->SetModalResultFromBackEnd(modalValue);
    window->EndModal(modalValue);
}

bool YButton::OnPress(YPoint /*point*/) { return true; }

// Letting go outside the button gives up the click; the held look is already cleared by OnMessage.
void YButton::OnRelease(YPoint point) {
    if (HitTest(point)) Click(point);
}

void YButton::OnKeyPress(YPoint /*point*/) {}

// Enter has no position of its own, so there is no hit test, and the point passed in is that of
// the latest click.
void YButton::OnKeyRelease(YPoint point) { Click(point); }

YPoint YButton::PointOf(const YControlMessage& message) const { return WindowToControl(message.position); }

int32_t YButton::OnMessage(YControlMessage& message) {
    const std::weak_ptr<char> alive = GetAliveToken();
    switch (message.type) {
    case YControlMessage::kLeftDown:
    case YControlMessage::kLeftDoubleClick: {
        // The mask keeps the modifier bits, and the comparison is for equality: Ctrl+Alt alone is
        // left to the window, while Ctrl+Alt+Shift presses the button.
        const uint8_t modifiers = message.inputState & 0x70;
        // Ctrl and Alt without Shift belong to the window's own tools.
        if (modifiers == (YControlMessage::kControl | YControlMessage::kAlt)) return 1;
        // Set before OnPress, so an override already sees the button as held. If it answers false
        // the flag is taken back, and the release that follows does not reach OnRelease.
        flagsA |= kMouseDown;
        if (!OnPress(PointOf(message))) {
            // OnPress is virtual and may have destroyed the button; a false answer does not prove
            // that it is still there.
            if (alive.expired()) return 1;
            flagsA &= static_cast<uint8_t>(~kMouseDown);
        }
        if (!alive.expired()) Invalidate();
        return 1;
    }
    case YControlMessage::kLeftUp:
        // A release counts only if the press began here. One that began elsewhere is consumed
        // without a click.
        if (flagsA & kMouseDown) {
            // The flag and the repaint come before OnRelease, since the click it leads to may
            // destroy the button. Nothing is read from the button after that call.
            flagsA &= static_cast<uint8_t>(~kMouseDown);
            Invalidate();
            OnRelease(PointOf(message));
        }
        return 1;
    case YControlMessage::kKeyDown:
        if (message.key != kEnterKey) break;
        flagsA |= kEnterDown;
        Invalidate();
        OnKeyPress(m_clickPoint);
        return 1;
    case YControlMessage::kKeyUp:
        if (message.key != kEnterKey) break;
        if (flagsA & kEnterDown) {
            flagsA &= static_cast<uint8_t>(~kEnterDown);
            Invalidate();
        }
        OnKeyRelease(m_clickPoint);
        return 1;
    case YControlMessage::kMove:
        // The hover look: repainted when the pointer comes in.
        if (!m_hoverShown) {
            m_hoverShown = true;
            Invalidate();
        }
        break;
    // Clears the mark set by the move case, so the next entry repaints again. In between, moves
    // inside the button cost no repaint. The highlight itself comes from GetHoveredControl in
    // GetPaintState, not from this mark.
    case YControlMessage::kMouseLeave:
        if (m_hoverShown) {
            m_hoverShown = false;
            Invalidate();
        }
        break;
    default:
        break;
    }
    return YCaptionControl::OnMessage(message);
}

// Sees the window's messages and takes Enter alone; the rest goes on to the base. The held flag
// set on the way down is what lets the way up click.
int32_t YButton::OnWindowMessageHook(YControlMessage& message) {
    if (message.type == YControlMessage::kKeyDown && message.key == kEnterKey) {
        OnKeyPress(m_clickPoint);
        flagsA |= kEnterDown;
        Invalidate();
        return 1;
    }
    // Only an Enter that went down here clicks: one that a dialog took on its way down (closing on
    // it) must not click the default button again on its way up.
    if (message.type == YControlMessage::kKeyUp && message.key == kEnterKey && (flagsA & kEnterDown)) {
        // Cleared before OnKeyRelease, which may end the window's run and destroy the button.
        flagsA &= static_cast<uint8_t>(~kEnterDown);
        Invalidate();
        OnKeyRelease(m_clickPoint);
        return 1;
    }
    return YCaptionControl::OnWindowMessageHook(message);
}

int32_t YButton::GetHitArea(YPoint /*point*/) { return kHitLink; }

// --- Painting ---

uint8_t YButton::GetPaintState() const {
    uint8_t state = 0;
    if (IsEnabledInTree()) state |= kPaintEnabled;
    if (HasFocus()) state |= kPaintFocused;
    if (GetHoveredControl() == this) state |= kPaintHighlighted;
    // A switched button and one held by mouse or Enter share the clicked state, so they are
    // painted alike.
    if (IsShownSwitched() || (flagsA & (kMouseDown | kEnterDown))) state |= kPaintClicked;
    return state;
}

bool YButton::PaintElement(YDrawer& drawer, uint8_t state) {
    if (GetControlType() != kNoBackground) {
        if ((flagsA & kSwitchable) && (flagsB & kColoredBySwitch))
            colorize = m_switched.Get() ? 0xFF00FF00u : 0xFFFF0000u;
        return YCaptionControl::PaintElement(drawer, state);
    }
    PaintFlat(drawer, state);
    return true;
}

void YButton::PaintFlat(YDrawer& drawer, uint8_t state) {
    if (fillAlpha == 0) return;
    const bool clicked = (state & kPaintClicked) != 0;
    // At full clickedAlpha the content is inverted while the button is clicked. An override of 0
    // or 1 then replaces that, flipped if the content is inverted already: override 1 with
    // invertedContent gives no inversion.
    if (clickedAlpha == 255) forcedInversion = clicked;
    if (inversionOverride == 0 || inversionOverride == 1)
        forcedInversion = (inversionOverride != 0) != invertedContent;
    YColor color;
    bool custom = true;
    // The button's own colour wins if it is not fully transparent, then the colour index, then the
    // drawer's colour 1. Only that last one counts as not custom and is turned to its contrast
    // colour on a click.
    if (backgroundColor.alpha != 0)
        color = backgroundColor;
    else if (backgroundColorIndex != -1)
        drawer.GetColor(color, backgroundColorIndex);
    else {
        drawer.GetColor(color, 1);
        custom = false;
    }
    const bool explicitAlways = backgroundColor.alpha != 0 && (flagsB & kBackgroundAlways);
    int32_t a = color.alpha;
    // Alphas are combined as ((a + 1) * b) >> 8, which keeps a when b is 255. From alpha 255, a
    // click at clickedAlpha 255 gives 255, then 230 through the second step; hovering gives 30 and
    // a marked button 10. An idle button gets 0 unless its own colour is flagged to show at all
    // times, which keeps its alpha.
    if (clicked) {
        if (clickedAlpha == 0) return;
        a = ((a + 1) * clickedAlpha) >> 8;
        if (!custom) color = ContrastColor(color);
        if (!explicitAlways) a = ((a + 1) * 230) >> 8;
    } else if (state & kPaintHighlighted) {
        a = ((a + 1) * (explicitAlways ? 100 : 30)) >> 8;
    } else if (flagsA & kMarked) {
        a = ((a + 1) * (explicitAlways ? 100 : 10)) >> 8;
    } else if (!explicitAlways) {
        a = 0;
    }
    // fillAlpha scales the result last: a hover alpha of 30 with fillAlpha 128 gives (31 * 128) >>
    // 8 = 15. A result of 0 draws nothing, which is the usual idle case.
    const int32_t final = ((a + 1) * fillAlpha) >> 8;
    if (final == 0) return;
    color.alpha = static_cast<uint8_t>(final);
    YRect all{0, 0, GetSize().width - 1, GetSize().height - 1};
    drawer.FillRectangle(all, color, kModeAlphaBlend);
}

// --- The file-drop button ---

YFileDropButton::YFileDropButton(YControl* parent, const YString& name)
    : YButton(parent, name, MakeLaidOutCaption(YString(), 24)) {
    acceptsDroppedFiles = true;
    // The window is marked as well, but only one that can be found at construction.
    if (YControl* window = GetWindow()) window->acceptsDroppedFiles = true;
}

bool YFileDropButton::AcceptFiles(const YStringArray& paths) {
    // False tells the caller that the files were not taken: there are none, or the button or a
    // parent is disabled.
    if (paths.GetCount() == 0 || !IsEnabledInTree()) return false;
    try {
        // Handlers run over a copy, and the loop stops once one has destroyed the button. The
        // answer is then still true, as it is with no handlers at all. No exception leaves the
        // handlers' loop: each one becomes false.
        const std::weak_ptr<char> alive = GetAliveToken();
        for (const FilesHandler& handler : std::vector<FilesHandler>(m_filesHandlers)) {
            if (alive.expired()) break;
            handler(*this, paths);
        }
        return true;
    } catch (const YException&) {
        return false;
    } catch (...) {
        ReportUnexpectedException(YString("YControlAcceptFilesT::AcceptFiles"));
        return false;
    }
}

void RegisterButtons(YGUITypeRegistry& registry) {
    registry.RegisterElement(YString("button"), &MakeButtonFromDescription);
    // The control base makes its buttons through this maker, so it can create a YButton without
    // depending on this class.
    SetButtonMaker([](YControl* parent, const YString& name, const YSharedText& caption) -> YControl* {
        return new YButton(parent, name, caption);
    });
    // A caption-bar button hands its record the state it shows: its radio group's, else its own.
    SetSwitchedStateReader([](YControl& button, bool& switched) {
        // For a control that is not a YButton the answer is false and the caller's value stays
        // untouched.
        const auto* pushButton = dynamic_cast<const YButton*>(&button);
        if (!pushButton) return false;
        switched = pushButton->IsShownSwitched();
        return true;
    });
}

void YButton::AddDocumentation(YDocumentationContext& context) {
    // A copy again, so a handler may add further handlers while the loop runs.
    for (const DocumentationHandler& handler : std::vector<DocumentationHandler>(m_documentationHandlers))
        handler(*this, context);
}
