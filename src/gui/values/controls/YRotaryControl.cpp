// The knob, the rotator, the value button and the vertical slider: one input model of vertical
// drags, wheel steps and keys.

#include "gui/values/controls/YRotaryControl.h"

#include "gui/control/RectGeometry.h"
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

using messagemodifiers::Has;
using rectgeometry::Holds;

void WriteHelp(YXMLItem& item, const char* title, const char* description) {
    controlattributes::SetText(item, "control", YString::FromCString(description));
    controlattributes::SetText(item, "controlname", YString::FromCString(title));
}
} // namespace

// The division drops its fraction: 4 steps give 250, 300 give 3, and 501 to 1000 give 1. A null
// value, no steps or more than 1000 steps also give 1, so the result is at least 1.
int32_t YRotaryControl::DivisorFor(const YValue* value) {
    const int32_t steps = value ? value->GetStepCount() : 0;
    return steps >= 1 && steps <= 1000 ? 1000 / steps : 1;
}

YRotaryControl::YRotaryControl(YControl* parent, const YString& name, YValue* value, bool ownsValue)
    : YValueControl(parent, name, value, ownsValue, nullptr, false), divisor(DivisorFor(value)) {}

bool YRotaryControl::IsOnValueText(YPoint) { return false; }

void YRotaryControl::Enter() {
    YValue* value = GetValue();
    // A divisor of 2 or more means at most 500 steps when it comes from DivisorFor, which keeps
    // the menu to a limited length. If one of the conditions fails, including a missing value, the
    // text entry is used.
    if (divisor >= 2 && value && !GetMaxValue() && value->IsInteger() && (flags & kValueMenuAllowed))
        ShowValueMenu();
    else
        EnterValueAsText(false);
}

// Clearing the remainder keeps the leftover of an earlier drag out of this one. The start position
// is what Escape or Backspace puts back.
void YRotaryControl::StartDrag(YPoint point) {
    dragState |= 1;
    anchor = point;
    remainder = 0;
    startPosition = GetValue() ? GetValue()->GetPosition() : 0;
}

void YRotaryControl::DragTo(const YControlMessage& message, YPoint point) {
    // Without a value a drag moves nothing and reports nothing.
    if (!GetValue()) return;
    // Window y grows downwards, so moving up gives a positive amount, four units to a pixel before
    // scaling. The subtraction is done in 64 bits so that distant coordinates cannot overflow.
    const int64_t t = (static_cast<int64_t>(anchor.y) - point.y) * 4;
    const int64_t w = std::llround(std::nearbyint(static_cast<double>(t) / GetScale()));
    const int64_t q = w + remainder;
    // A divisor below 1 cannot come from the step count; it would divide by zero.
    const int64_t d = divisor >= 1 ? divisor : 1;
    // Whole steps go to the value and the rest waits for the next move. With a divisor of 250 at
    // scale 1, 10 pixels up give q = 40, so h = 0 and 40 is kept; 60 more give 240 + 40 = 280, so
    // h = 1 and 30 is kept. Division truncates toward zero, so the remainder has the sign of q and
    // downward drags mirror upward ones.
    int64_t h = q / d;
    remainder = static_cast<int32_t>(q - h * d);
    // A plain drag of a value with divisor 1 runs four times as fast: 10 pixels at scale 1 make
    // 160 units, but 40 with Control or the middle button. Values with a larger divisor are never
    // sped up, as each of their units already is a coarse step.
    if (!Has(message, M::kControl) && divisor <= 1 && !(heldButtons & M::kMiddleButton)) h *= 4;
    if (h != 0) {
        // StepFine takes 32 bits, and the factor of four above can exceed them, so the amount is
        // limited before the cast.
        const auto units = static_cast<int32_t>(std::clamp<int64_t>(h, INT32_MIN, INT32_MAX));
        if (YValue* value = GetValue(); value && value->StepFine(units)) Actualise();
        NotifyChange();
    }
    // The anchor is renewed even when h was 0; the movement is not lost because the remainder
    // holds it.
    anchor = NextAnchor(message, anchor, point);
}

// A case that returns 1 has consumed the message; one that breaks out of the switch hands it on to
// YControl. Presses set up a drag, a tap or a pending text entry, moves feed DragTo, and releases
// finish whichever was begun.
int32_t YRotaryControl::OnMessage(YControlMessage& message) {
    const YPoint point = WindowToControl(message.position);
    const bool alt = Has(message, M::kAlt);
    const bool shift = Has(message, M::kShift);
    const bool ctrl = Has(message, M::kControl);
    YValue* value = GetValue();
    const bool textEntry = (flags & kTextEntry) != 0;
    switch (message.type) {
    case M::kLeftDown:
        TrackButtons(message);
        Invalidate();
        // Any drag still marked from an earlier press is dropped first, since the Alt and text
        // entry branches below return without starting one.
        EndDrag();
        if (alt) {
            if (value) MeasureTap(true, false);
            return 1;
        }
        // The press is only swallowed here. Because no drag begins, the matching release finds
        // IsDragging false and opens the entry there.
        if (textEntry && (shift || IsOnValueText(point))) return 1;
        StartDrag(point);
        return 1;
    case M::kLeftDoubleClick:
        TrackButtons(message);
        EndDrag();
        if (alt) {
            if (value) MeasureTap(true, false);
        } else if (textEntry) {
            Enter();
        } else {
            // Without text entry the second press of a double click behaves like a first one, so
            // quick repeated drags keep working.
            StartDrag(point);
        }
        return 1;
    case M::kLeftUp:
        if (!TakeHeld(message)) return 1;
        Invalidate();
        // A drag takes precedence over the other meanings of the release, so ending one over the
        // value's text, or with Shift down, does not open the entry.
        if (IsDragging()) {
            EndDrag();
        } else if (alt) {
            MeasureTap(false, false);
        } else if (textEntry && (shift || IsOnValueText(point))) {
            Enter();
        }
        return 1;
    case M::kMiddleDown:
        TrackButtons(message);
        dragState |= 1;
        anchor = point;
        startPosition = value ? value->GetPosition() : 0;
        return 1;
    case M::kMiddleUp:
        TakeHeld(message);
        EndDrag();
        return 1;
    case M::kRightDown:
    case M::kRightDoubleClick:
        TrackButtons(message);
        EndDrag();
        if (ctrl) break;
        if (alt && !shift) {
            if (GetMaxValue()) MeasureTap(true, true);
            return 1;
        }
        break;
    case M::kRightUp:
        TakeHeld(message);
        if (alt) {
            MeasureTap(false, true);
            return 1;
        }
        HandleRightClick(&message);
        return 1;
    case M::kMove:
        if (!IsDragging()) break;
        DragTo(message, point);
        return 1;
    case M::kWheel: {
        if (ctrl || alt || shift) break;
        const int32_t d = message.wheelDelta;
        if (d == 0) return 1;
        // 120 is one wheel notch and gives 4 units: 240 gives 8 and -120 gives -4. Smaller deltas
        // from fine wheels would divide to 0, so they count as a full notch in their direction.
        const int32_t units = std::abs(d) <= 119 ? (d > 0 ? 4 : -4) : (d / 120) * 4;
        StepByUnits(units, false);
        return 1;
    }
    case M::kKeyDown:
        switch (message.key) {
        case kKeyEscape:
        case kKeyBackspace:
            // Outside a drag these keys go on to YControl. The drag itself is not ended here, so
            // further moves continue from the restored position.
            if (!IsDragging()) break;
            if (value) value->SetPosition(startPosition);
            NotifyChange();
            Actualise();
            return 1;
        case kKeyEnd: SetPosition(1, false); return 1;
        case kKeyHome: SetPosition(0, false); return 1;
        case kKeyLeft:
        case kKeyDown: StepByUnits(ctrl ? -1 : -10, false); return 1;
        case kKeyUp:
        case kKeyRight: StepByUnits(ctrl ? 1 : 10, false); return 1;
        default: break;
        }
        break;
    // Releases of the handled keys are consumed like their presses, so YControl does not see half
    // of a key stroke.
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
            if (IsDragging()) return 1;
            break;
        default: break;
        }
        break;
    case M::kMouseLeave:
    // The drag ends, but the message still reaches YControl below.
    case kMessageFocusLost: EndDrag(); break;
    default: break;
    }
    return YControl::OnMessage(message);
}

int32_t YRotaryControl::GetHitArea(YPoint point) {
    if (flags & kTextEntry) {
        YControl* window = GetWindow();
        const bool shift = (GetInputState() & M::kShift) != 0;
        if ((window && window->HasSystemWindow() && shift) || IsOnValueText(point)) return kCursorHand;
    }
    return IsDragging() ? kCursorHidden : kCursorVerticalResize;
}

// --- Knob and rotator ---

YKnob::YKnob(YControl* parent, const YString& name, YValue* value, bool ownsValue)
    : YRotaryControl(parent, name, value, ownsValue) {
    flags |= kHorizontalBar;
    SetControlType(kKnob);
    layoutRatioX = 100;
    layoutRatioY = 0;
}

void YKnob::LoadDescription(const YXMLItem& item) {
    YValueControl::LoadDescription(item);
    // The label is optional; a description without one leaves the current label as it is.
    if (const YVariant* label = controlattributes::Find(item, "label")) {
        YSharedText text;
        YSharedText::CreateFromXMLValue(text, label->ToText(), YValue::kCaptionFlags);
        SetLabel(text);
    }
}

void YKnob::GetContentSize(int32_t& width, int32_t& height) {
    // The style knows the fonts of the knob's name and value; sizing by the caption alone cut the
    // bold name at the knob's edge.
    width = height = 0;
    // Without a style the size stays 0 by 0.
    if (YStyle* style = GetCommonStyle()) style->GetRotaryMetrics(*this, width, height);
}

void YKnob::SetLabel(const YSharedText& label) {
    m_label = label;
    m_label.Edit().alignmentFlags = 25;
    Invalidate();
}

bool YKnob::IsOnValueText(YPoint point) {
    const int32_t height = IsCollapsed() ? collapsedSize.height : GetSize().height;
    // The knob is taken as a square at the left, as wide as the control is high, with the text to
    // its right. At a height of 40 a point at x = 41 is on the text and one at x = 40 is not.
    return point.x > height && Holds(GetContentRect(), point);
}

void YKnob::SaveHelpText(YXMLItem& item) {
    YValueControl::SaveHelpText(item);
    WriteHelp(item, "Knob", "Knob simulates physical knobs used to edit various values.");
}

// --- Value button ---

YValueButton::YValueButton(YControl* parent, const YString& name, YValue* value, bool ownsValue)
    : YRotaryControl(parent, name, value, ownsValue) {
    flags |= kHorizontalBar;
    SetControlType(kValue);
    layoutRatioY = 0;
    barAlpha = -1;
    textAlphaIndex = 43;
    textTintIndex = 47;
    alpha = 180;
}

void YValueButton::SaveHelpText(YXMLItem& item) {
    YValueControl::SaveHelpText(item);
    WriteHelp(item, "Value button",
              "Value button is an alternative to the knobs and its main advantage is that it is very small. In some "
              "cases the button simply serves as a clickable item and a menu is shown when clicked. However the mouse "
              "wheel and other controls still do work.");
}

// --- Vertical slider ---

YVerticalSlider::YVerticalSlider(YControl* parent, const YString& name, YValue* value, bool ownsValue)
    : YRotaryControl(parent, name, value, ownsValue) {
    // Replaces the divisor that the base constructor took from the step count. Drags then pass
    // their units on undivided, and Enter goes to the text entry, since its menu needs a divisor
    // of at least 2.
    divisor = 1;
    SetControlType(kVTracker);
    layoutRatioX = 0;
    minClientSize.height = 80;
}

bool YVerticalSlider::IsOnValueText(YPoint point) {
    // Only a textured style knows where the value's text is drawn; with another style no point
    // counts as on it.
    auto* style = dynamic_cast<YTexturedStyle*>(&GetStyle());
    return style && Holds(style->GetTrackerValueButtonRect(*this, true), point);
}

void YVerticalSlider::SaveHelpText(YXMLItem& item) {
    YValueControl::SaveHelpText(item);
    WriteHelp(item, "Vertical slider",
              "Vertical slider is used in special cases, where the value has vertical meaning. It's operated the same "
              "way as knobs and value buttons, mainly using vertical dragging.");
}

// --- Knobs made in code ---

YKnob* CreateKnob(YControl* parent, const YString& label, const YString& name, YValue* value, bool ownsValue) {
    auto* knob = new YKnob(parent, name, value, ownsValue);
    knob->SetLabel(YSharedText(label, YValue::kCaptionFlags));
    return knob;
}

YKnob* AddKnob(YControl& control, const YString& label, const YString& name, YValue* value, bool ownsValue) {
    YKnob* knob = CreateKnob(&control, label, name, value, ownsValue);
    YLayout* layout = control.GetCurrentLayout();
    if (!layout) layout = new YGridLayout(&control, 2);
    knob->hSpan = 2;
    layout->AddChild(knob);
    return knob;
}
