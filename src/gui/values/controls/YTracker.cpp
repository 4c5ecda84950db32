// The tracker (single and interval) and the switcher.

#include "gui/values/controls/YTracker.h"

#include "gui/control/RectGeometry.h"
#include "gui/control/YControlButtons.h"
#include "gui/control/layouts/YLayout.h"
#include "gui/controls/YDescriptionAttributes.h"
#include "gui/style/YTexturedStyle.h"
#include "gui/values/YValue.h"
#include "gui/values/controls/MessageModifiers.h"
#include "xml/YXMLItem.h"

#include <cmath>
#include <cstdlib>

namespace {
using M = YControlMessage;
constexpr int32_t kIconRightTriangle = 8;
constexpr int32_t kIconLeftTriangle = 9;

using messagemodifiers::Has;
using rectgeometry::Holds;
bool AltAlone(const M& message) { return Has(message, M::kAlt) && !Has(message, M::kControl | M::kShift); }

// Adds one help entry per call, so the order of the calls is the order of the entries.
void Line(YXMLItem& item, const char* text) {
    item.AppendSubItem(YString("controlitem")).GetValue().SetText(YString::FromCString(text));
}

// A static inside the function is set up on first use, so a maker can be registered even while
// other files' globals are still being constructed. Null means that none is registered.
YRepeaterButtonMaker& RepeaterMaker() {
    static YRepeaterButtonMaker maker = nullptr;
    return maker;
}
} // namespace

// The maker is looked up when a switcher builds its buttons, so it must be set before then;
// existing switchers keep the buttons they have. Null brings back the plain buttons.
void SetRepeaterButtonMaker(YRepeaterButtonMaker maker) { RepeaterMaker() = maker; }
YRepeaterButtonMaker GetRepeaterButtonMaker() { return RepeaterMaker(); }

// --- Tracker ---

YTracker::YTracker(YControl* parent, const YString& name, YValue* value, bool ownsValue, YValue* maxValue,
                   bool ownsMaxValue)
    : YValueControl(parent, name, value, ownsValue, maxValue, ownsMaxValue) {
    SetControlType(kTracker);
    textAlphaIndex = 45;
    textTintIndex = 49;
    layoutRatioY = 0;
}

double YTracker::PositionFromX(int32_t x) {
    if (auto* style = dynamic_cast<YTexturedStyle*>(&GetStyle())) return style->GetTrackerValueAt(*this, x);
    // A plain style has no track: the content rectangle stands for it.
    const YRect r = GetContentRect();
    const int32_t width = r.right - r.left;
    // A left edge of 10 and a width of 200 put x = 60 at 0.25. The result is not limited here: x =
    // 0 gives -0.05. An empty rectangle gives 0 instead of a division by zero.
    return width > 0 ? static_cast<double>(x - r.left) / width : 0.0;
}

bool YTracker::IsOnValueText(YPoint point) {
    auto* style = dynamic_cast<YTexturedStyle*>(&GetStyle());
    return style && Holds(style->GetTrackerValueButtonRect(*this, false), point);
}

// True means the top limit is addressed. It requires a maximum value, so callers may use that
// value without a further null test when this returns true.
bool YTracker::Which(const YControlMessage& message) const { return Has(message, M::kAlt) && GetMaxValue(); }

// Two drag modes share trackState: kTracking puts the limit under the pointer, while kFineDrag
// turns vertical movement into small steps. Presses choose the mode, moves act on it and releases
// clear it. As in the rotary controls, returning 1 consumes the message and breaking out of the
// switch passes it to YControl.
int32_t YTracker::OnMessage(YControlMessage& message) {
    const YPoint point = WindowToControl(message.position);
    const bool alt = Has(message, M::kAlt);
    const bool shift = Has(message, M::kShift);
    const bool ctrl = Has(message, M::kControl);
    const bool textEntry = (flags & kTextEntry) != 0;
    YValue* value = GetValue();
    YValue* maxValue = GetMaxValue();
    // Begins a fine drag at the pressed point. The position noted here is the one that Escape or
    // Backspace restores.
    const auto startFine = [&](YValue* moved) {
        trackState |= kFineDrag;
        anchor = point;
        startPosition = moved ? moved->GetPosition() : 0;
    };
    switch (message.type) {
    case M::kLeftDown:
    case M::kLeftDoubleClick:
        TrackButtons(message);
        Invalidate();
        // A fine drag left over from another button ends with this press, before the new meaning
        // is chosen.
        trackState = static_cast<uint8_t>(trackState & ~kFineDrag);
        if (alt) {
            if (value) MeasureTap(true, false);
            return 1;
        }
        if (message.type == M::kLeftDoubleClick && textEntry) {
            EnterValueAsText(false);
            return 1;
        }
        // Must be read before SetPosition below moves the value; otherwise Escape would restore
        // the place just clicked.
        startPosition = value ? value->GetPosition() : 0;
        if (ctrl) {
            // With Control the value stays where it is at the press and changes only with vertical
            // movement.
            startFine(value);
        } else if (!(textEntry && (shift || IsOnValueText(point)))) {
            // The value jumps to the pointer at once and then follows it. With Shift, or on the
            // value's text, neither mode is set, and the release opens the text entry instead.
            trackState |= kTracking;
            SetPosition(PositionFromX(point.x), false);
        }
        return 1;
    case M::kLeftUp: {
        if (!TakeHeld(message)) return 1;
        Invalidate();
        // Ending a track does nothing more, so letting go over the value's text does not open the
        // entry. Setting 0 clears the fine drag flag as well.
        if (trackState & kTracking) {
            trackState = 0;
            return 1;
        }
        // Kept before the flag is cleared, because a release that ends a fine drag must not open
        // the text entry either.
        const bool fine = (trackState & kFineDrag) != 0;
        trackState = static_cast<uint8_t>(trackState & ~kFineDrag);
        if (!fine && textEntry && (shift || IsOnValueText(point)))
            EnterValueAsText(false);
        else if (alt)
            MeasureTap(false, false);
        return 1;
    }
    case M::kRightDown:
    case M::kRightDoubleClick:
        TrackButtons(message);
        trackState = static_cast<uint8_t>(trackState & ~kFineDrag);
        if (AltAlone(message)) {
            if (maxValue) MeasureTap(true, true);
            return 1;
        }
        if (message.type == M::kRightDoubleClick && textEntry) {
            EnterValueAsText(true);
            return 1;
        }
        // Reserved for the text entry of the top limit: no track starts, so the release below can
        // open it.
        if (textEntry && (shift || IsOnValueText(point))) return 1;
        // The right button drags the top limit of an interval. With a single value it has no limit
        // to drag, so the press goes to HandleRightClick instead.
        if (maxValue) {
            // Assigned, not added: the state then holds tracking alone.
            trackState = kTracking;
            startPosition = maxValue->GetPosition();
            SetPosition(PositionFromX(point.x), true);
        } else {
            HandleRightClick(&message);
        }
        return 1;
    case M::kRightUp:
        // TakeHeld stands first so that it runs for a single value too. Such a tracker did its
        // work on the press and has nothing left to do here.
        if (!TakeHeld(message) || !maxValue) return 1;
        if (trackState & kTracking) {
            trackState = 0;
            return 1;
        }
        trackState = static_cast<uint8_t>(trackState & ~kFineDrag);
        if (AltAlone(message))
            MeasureTap(false, true);
        else if (textEntry && (shift || IsOnValueText(point)))
            EnterValueAsText(true);
        return 1;
    case M::kMiddleDown:
        TrackButtons(message);
        // The middle button begins the same fine drag as Control with the left one.
        startFine(value);
        return 1;
    case M::kMiddleUp:
        TakeHeld(message);
        trackState = static_cast<uint8_t>(trackState & ~kFineDrag);
        return 1;
    case M::kMove:
        // Tested before tracking, so a fine drag wins when both flags are set.
        if (trackState & kFineDrag) {
            // Four units to a pixel, positive upwards: 5 pixels up make 20 units at scale 1 and 10
            // at scale 2.
            const double t = (static_cast<double>(anchor.y) - point.y) * 4 / GetScale();
            const int64_t units = std::llround(std::nearbyint(t));
            // A movement that rounds to 0 leaves the anchor in place, so slow drags add up. At
            // scale 10 one pixel gives 0.4 and does nothing, while a second pixel from the same
            // anchor gives 0.8, which rounds to 1. This takes the place of the rotary controls'
            // remainder.
            if (units != 0 && value) {
                // Alt is looked up on every move, so it is the key's present state, not its state
                // at the press, that decides which limit moves.
                YValue* moved = Which(message) ? maxValue : value;
                if (moved && moved->StepFine(static_cast<int32_t>(std::clamp<int64_t>(units, INT32_MIN, INT32_MAX))))
                    Actualise();
                NotifyChange();
                anchor = NextAnchor(message, anchor, point);
            }
            return 1;
        }
        if (trackState & kTracking) {
            // The held button tells which limit follows the pointer; the bottom one has precedence
            // when both buttons are down.
            if (heldButtons & M::kLeftButton)
                SetPosition(PositionFromX(point.x), false);
            else if ((heldButtons & M::kRightButton) && maxValue)
                SetPosition(PositionFromX(point.x), true);
            return 1;
        }
        break;
    case M::kWheel: {
        // A wheel turn with a modifier is left to YControl.
        if (ctrl || alt || shift) break;
        const int32_t d = message.wheelDelta;
        if (d == 0) return 1;
        // A delta of -360 gives -12 units, and 60 gives 4, as a partial notch counts as a whole
        // one. The last argument is false, so the wheel moves the bottom limit.
        StepByUnits(std::abs(d) <= 119 ? (d > 0 ? 4 : -4) : (d / 120) * 4, false);
        return 1;
    }
    case M::kKeyDown:
        switch (message.key) {
        case kKeyEscape:
        case kKeyBackspace: {
            // Only a running drag can be undone; otherwise the keys go on to YControl. The mode
            // flags stay set, so moving on continues the drag.
            if (!(trackState & (kFineDrag | kTracking))) break;
            // A right-button track moves the top limit whatever the keys.
            const bool which = Which(message) || ((trackState & kTracking) && (heldButtons & M::kRightButton) && maxValue);
            if (YValue* moved = which ? maxValue : value) moved->SetPosition(startPosition);
            NotifyChange();
            Actualise();
            return 1;
        }
        // Positions run from 0 to 1, so End and Home set the two extremes. Alt sends them, and the
        // arrows below, to the top limit of an interval.
        case kKeyEnd: SetPosition(1, Which(message)); return 1;
        case kKeyHome: SetPosition(0, Which(message)); return 1;
        case kKeyLeft:
        // Ten units for a plain arrow and one with Control.
        case kKeyDown: StepByUnits(ctrl ? -1 : -10, Which(message)); return 1;
        case kKeyUp:
        case kKeyRight: StepByUnits(ctrl ? 1 : 10, Which(message)); return 1;
        default: break;
        }
        break;
    case M::kKeyUp:
        switch (message.key) {
        case kKeyEnd:
        case kKeyHome:
        case kKeyLeft:
        case kKeyDown:
        case kKeyUp:
        case kKeyRight: return 1;
        case kKeyEscape:
        case kKeyBackspace:
            if (trackState & kFineDrag) return 1;
            break;
        default: break;
        }
        break;
    default: break;
    }
    return YControl::OnMessage(message);
}

int32_t YTracker::GetHitArea(YPoint point) {
    if (flags & kTextEntry) {
        YControl* window = GetWindow();
        const bool shift = (GetInputState() & M::kShift) != 0;
        // The hand shows where a left click would open the text entry. The window checks come
        // first because Shift alone counts only inside a system window.
        if ((window && window->HasSystemWindow() && shift) || IsOnValueText(point)) return kCursorHand;
    }
    if (trackState & kFineDrag) return kCursorHidden;
    if (trackState & kTracking) return 0;
    return YControl::GetHitArea(point);
}

void YTracker::SaveHelpText(YXMLItem& item) {
    controlattributes::SetText(item, "info", GetHelpText());
    controlattributes::SetText(item, "control",
                               YString("Slider is an alternative to knob control, which is used by dragging the handle "
                                       "horizontally. This way it is quicker to set the value roughly, but fine tuning "
                                       "is needed to get higher accuracy."));
    // Lines about typing a value are written only when the control accepts text, so the help
    // matches what OnMessage does.
    const bool text = (flags & kTextEntry) != 0;
    if (GetMaxValue()) {
        controlattributes::SetText(item, "controlname", YString("Interval tracker"));
        Line(item, "<control>Click and drag using the left mouse button</control> to change the bottom limit.");
        if (text)
            Line(item, "<control>Shift + left mouse button or double-click</control> lets you edit the bottom value as "
                       "text. You can use the virtual keyboard or type on your computer keyboard.");
        Line(item, "<control>Click and drag using the right mouse button</control> to change the top limit.");
        if (text)
            Line(item, "<control>Shift + right mouse button or double-click</control> lets you edit the top value as "
                       "text. You can use the virtual keyboard or type on your computer keyboard.");
        Line(item, "<control>Mouse wheel</control>, <control>arrow keys</control> and vertical drag using "
                   "<control>middle mouse button</control> or using <control>left mouse button while holding "
                   "Ctrl</control> modifies the bottom limit more precisely.");
        Line(item, "<control>Esc or Backspace keys</control> restore the original value when either one is pressed "
                   "during dragging.");
        Line(item, "<control>Home key</control> configures the minimal possible value, conversely <control>End "
                   "key</control> sets the maximal one to the bottom limit. Hold <control>Alt key</control> to apply "
                   "remarked tasks to the top limit.");
        Line(item, "<control>Alt + press then release</control> measures the time between the press and the release "
                   "and applies it as time/frequency tap. Usable only for certain values of course.");
        // An interval has its own complete set of lines, so the ones for a single value below must
        // not follow.
        return;
    }
    controlattributes::SetText(item, "controlname", YString("Tracker"));
    Line(item, "<control>Click and drag using the left mouse button</control> to change the value.");
    Line(item, "<control>Right mouse button</control> shows a menu with additional options. Hold "
               "<control>ctrl/cmd</control> to select the default value.");
    Line(item, "<control>Mouse wheel</control>, <control>arrow keys</control> and vertical drag using <control>middle "
               "mouse button</control> or using <control>left mouse button while holding Ctrl</control> modifies the "
               "value more precisely.");
    Line(item, "<control>Home key</control> configures the minimal possible value, conversely <control>end "
               "key</control> setups the maximal one.");
    Line(item, "<control>Esc or Backspace keys</control> restore the original value when either one is pressed during "
               "dragging.");
    if (text)
        Line(item, "<control>Shift + left mouse button or double-click</control> lets you edit the value as text. You "
                   "can use the virtual keyboard or type on your computer keyboard.");
    Line(item, "<control>Alt + press then release</control> measures the time between the press and the release and "
               "applies it as a time/frequency tap. Usable only for certain values of course.");
}

// --- Switcher ---

YSwitcher::YSwitcher(YControl* parent, const YString& name, YValue* value, bool ownsValue, bool withButtons)
    : YValueControl(parent, name, value, ownsValue, nullptr, false) {
    SetControlType(kSwitcher);
    textAlphaIndex = 44;
    textTintIndex = 48;
    layoutRatioY = 0;
    tabStop = true;
    // A switcher without buttons is finished here. OnMessage tests m_right before using it for
    // this reason.
    if (!withButtons) return;
    const auto make = [this](const char* name, int32_t icon) {
        YSharedText caption;
        MakeSharedIconText(caption, icon, 0);
        const YString buttonName = YString::FromCString(name);
        // A registered maker takes precedence and MakeButton is the fallback. Both get the same
        // parent, name and caption, and the returned button must not be null because it is used
        // right away.
        YControl* button = RepeaterMaker() ? RepeaterMaker()(this, buttonName, caption)
                                           : MakeButton(this, buttonName, caption);
        button->SetControlType(kNoBackground);
        (new YSideLayout(this, YSideLayout::kRight))->AddChild(button);
        return button;
    };
    // The right button is made first, so its side layout is created before the left one's.
    m_right = make("Right", kIconRightTriangle);
    m_left = make("Left", kIconLeftTriangle);
    m_right->GetClickEvent(kClick).Add([this](YControl&) { OnRightButtonStep(); });
    m_left->GetClickEvent(kClick).Add([this](YControl&) { OnLeftButtonStep(); });
}

// Stays silent when there is no value or when Step reports no change, as it may at the end of the
// range, so listeners hear only of real changes.
void YSwitcher::Step(int32_t count) {
    YValue* value = GetValue();
    if (!value || !value->Step(count, 0)) return;
    Actualise();
    NotifyChange();
}

void YSwitcher::OnRightButtonStep() { Step(1); }
void YSwitcher::OnLeftButtonStep() { Step(-1); }

int32_t YSwitcher::OnMessage(YControlMessage& message) {
    const YPoint point = WindowToControl(message.position);
    YValue* value = GetValue();
    const bool rightShown = m_right && m_right->IsVisible();
    // Relies on the order of the message types: all up to kWheel are treated as mouse messages.
    // Those outside the content rectangle go straight to YControl, while keys, which have no
    // meaningful position, skip the test.
    const bool mouse = message.type <= M::kWheel;
    if (mouse && !Holds(GetContentRect(), point)) return YControl::OnMessage(message);
    switch (message.type) {
    case M::kLeftDown:
    case M::kLeftDoubleClick:
        // With a value the press is only consumed, because the menu opens on the release. A
        // switcher with visible buttons but no value leaves both to YControl.
        if (value || !rightShown) return 1;
        break;
    case M::kLeftUp:
        if (rightShown && !value) break;
        ShowValueMenu();
        return 1;
    case M::kRightUp:
        if (value) {
            HandleRightClick(&message);
        } else {
            // Without a value there is nothing to show a parameter menu for, so the click is only
            // reported to the listeners.
            NotifyChange();
        }
        return 1;
    case M::kWheel: {
        if (Has(message, M::kControl | M::kAlt | M::kShift)) break;
        const int32_t d = message.wheelDelta;
        if (!value || d == 0) return 1;
        // One step per notch, without the trackers' factor of four: 240 gives 2, -120 gives -1 and
        // a partial 30 gives 1.
        const int32_t n = std::abs(d) <= 119 ? (d > 0 ? 1 : -1) : d / 120;
        if (value->StepFine(n)) {
            Actualise();
            NotifyChange();
        }
        return 1;
    }
    case M::kKeyDown:
        // Up raises the value by one step and Down lowers it. They are consumed even when there is
        // no value, since Step does nothing then.
        if (message.key == kKeyUp || message.key == kKeyDown) {
            Step(message.key == kKeyUp ? 1 : -1);
            return 1;
        }
        // Opens the same menu as a left click, but only with a value; otherwise Enter is left to
        // YControl, as is its release below.
        if (message.key == kKeyEnter && value) {
            ShowValueMenu();
            return 1;
        }
        break;
    case M::kKeyUp:
        if (message.key == kKeyUp || message.key == kKeyDown) return 1;
        if (message.key == kKeyEnter && value) return 1;
        break;
    default: break;
    }
    return YControl::OnMessage(message);
}

// The hand marks the whole control as clickable, but only while there is a value to choose.
int32_t YSwitcher::GetHitArea(YPoint point) { return GetValue() ? kCursorHand : YControl::GetHitArea(point); }

void YSwitcher::SaveHelpText(YXMLItem& item) {
    controlattributes::SetText(item, "info", GetHelpText());
    controlattributes::SetText(item, "controlname", YString("Switcher"));
    controlattributes::SetText(
        item, "control",
        YString("Switcher is an alternative to a tracker or knob control, but it has a limited set of values."));
    Line(item, "<control>Left mouse button</control> shows a menu with list of all possible values. This function "
               "might be unavailable in certain cases when the number of possible values is too high.");
    Line(item, "<control>Right mouse button</control> shows a menu with additional options. Hold "
               "<control>ctrl/cmd</control> to select the default value.");
    Line(item, "<control>Up</control> and <control>Down</control> arrow keys, <control>buttons</control> in the control "
               "and <control>mouse-wheel</control> increase or decrease the value.");
}
