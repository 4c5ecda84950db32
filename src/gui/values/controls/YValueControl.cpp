// The value control base: binding, caption and bar, window state, and the editing operations that
// the concrete controls' input handlers call.

#include "gui/values/controls/YValueControl.h"

#include "gui/control/YGUITypeRegistry.h"
#include "gui/controls/YDescriptionAttributes.h"
#include "gui/controls/YPopupMenu.h"
#include "gui/drawing/drawer/YDrawer.h"
#include "gui/settings/YGlobalSettings.h"
#include "gui/style/YStyle.h"
#include "gui/values/YValue.h"
#include "gui/values/YValueObjects.h"
#include "gui/window/YWin32WindowSystem.h"
#include "gui/window/YWindows.h"
#include "platform/window/WindowCore.h"
#include "xml/YXMLItem.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr int32_t kCaptionAlignment = 25;

// With the default rounding mode halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4.
int32_t RoundEven(double x) { return static_cast<int32_t>(std::nearbyint(x)); }

// Alt or Shift held along with Ctrl makes this false, so Ctrl + Shift counts the same as no Ctrl
// at all.
bool HasCtrlOnly(const YControlMessage& m) {
    return (m.inputState & YControlMessage::kControl) && !(m.inputState & (YControlMessage::kAlt | YControlMessage::kShift));
}
} // namespace

// The inequality works as an exclusive or. With the setting at 0, Ctrl alone gives true and a bare
// click false; with the setting nonzero, Ctrl alone gives false and a bare click true.
bool RightClickSetsDefault(const YControlMessage& message) {
    return HasCtrlOnly(message) != (GetGlobalSettings().rightClickDefault != 0);
}

// One clock serves all controls, so a press measured on one control can be finished by a release
// on another. It holds the tick count of the pending press, and MeasureTap sets and clears it.
int64_t& YValueControl::TapClock() {
    static int64_t clock = 0;
    return clock;
}

// The default flags contain neither ownership bit, so ownership comes from the two arguments
// alone. During construction the virtual calls below reach this class's own versions, not those of
// a derived control. Without a value the caption stays the empty text passed to the base.
YValueControl::YValueControl(YControl* parent, const YString& name, YValue* value, bool ownsValue,
                             YValue* maxValue, bool ownsMaxValue)
    : YCaptionControl(parent, name, YSharedText(YString(), YValue::kCaptionFlags)),
      m_value(value),
      m_maxValue(maxValue) {
    flags = static_cast<uint8_t>(kDefaultFlags | (ownsValue ? kOwnsValue : 0) | (ownsMaxValue ? kOwnsMaxValue : 0));
    if (m_value) {
        Invalidate();
        UpdateFromValue();
    }
}

// The entry dialog and the value menu are dropped while the values still exist; the owned values
// go last.
YValueControl::~YValueControl() {
    ReplaceEntryDialog(nullptr);
    ReplaceValueMenu(nullptr);
    DeleteOwnedValues();
}

// Borrowed values are neither deleted nor unbound, so the control keeps showing them. Nulling the
// owned pointers makes a repeated call harmless, since deleting null does nothing. The ownership
// bits themselves stay set.
void YValueControl::DeleteOwnedValues() {
    if (flags & kOwnsValue) delete m_value;
    if (flags & kOwnsMaxValue) delete m_maxValue;
    if (flags & kOwnsValue) m_value = nullptr;
    if (flags & kOwnsMaxValue) m_maxValue = nullptr;
}

void StripValueItems(const YXMLItem& item, YXMLItem& copy) {
    copy.Assign(item);
    // The next item is fetched before the current one may be removed, because a removed item can
    // no longer lead to its successor. Only direct children are looked at, and the case of their
    // names does not matter.
    for (YXMLItem* sub = copy.GetFirstSubItem(); sub;) {
        YXMLItem* next = sub->GetNext();
        if (sub->GetName().CompareNoCase(YString("value")) == 0 || sub->GetName().CompareNoCase(YString("maxvalue")) == 0)
            copy.RemoveSubItem(sub, false);
        sub = next;
    }
}

void YValueControl::LoadDescription(const YXMLItem& item) {
    {
        // The value items describe values, not child controls.
        YXMLItem controls;
        StripValueItems(item, controls);
        YCaptionControl::LoadDescription(controls);
    }
    // Owned values go even when the description brings no replacement, which leaves that side
    // unbound. This happens after the base has read its part, so a base read that throws leaves
    // the old values in place.
    DeleteOwnedValues();
    // Only what the description makes becomes the control's: a value bound by code that the
    // description does not replace stays its owner's and is never deleted here.
    if (const YXMLItem* sub = item.FindSubItem(YString("value"))) {
        m_value = CreateValueObject(*sub).release();
        flags |= kOwnsValue;
    }
    if (const YXMLItem* sub = item.FindSubItem(YString("maxvalue"))) {
        m_maxValue = CreateValueObject(*sub).release();
        flags |= kOwnsMaxValue;
    }
    Actualise();
}

// The size comes from the caption, so the caption is brought up to date first; otherwise the
// layout would measure the text of an earlier value.
void YValueControl::GetContentSize(int32_t& width, int32_t& height) {
    UpdateFromValue();
    YCaptionControl::GetContentSize(width, height);
}

void YValueControl::Actualise() {
    Invalidate();
    UpdateFromValue();
}

void YValueControl::SetValue(YValue* value, bool owned) {
    // Binding the same pointer again must not delete it. That case changes only the ownership, for
    // example when the caller takes the value back by passing the current pointer with owned
    // false. The max value is not touched, and no change notification is sent.
    if ((flags & kOwnsValue) && m_value != value) delete m_value;
    m_value = value;
    flags = static_cast<uint8_t>(owned ? flags | kOwnsValue : flags & ~kOwnsValue);
    Actualise();
}

YSharedText YValueControl::GetNameText() const { return YSharedText(YString(), YValue::kCaptionFlags); }

void YValueControl::GetNameText(YString& out) const { GetNameText().GetText(out); }

// Reads the caption as the last UpdateFromValue left it and does not refresh it from the value.
void YValueControl::GetValueText(YString& out) const {
    const_cast<YValueControl*>(this)->GetCaptionHandle()->GetText(out);
}

// A linked label decides the name even when both of its captions are empty; the control's own name
// text is used only when there is no label.
YString YValueControl::GetParameterName() const {
    YString name;
    if (YControl* label = GetLinkedLabel()) {
        YSharedText caption;
        label->GetCaptionText(caption);
        caption.GetText(name);
        if (name.IsEmpty()) name = label->GetCaption();
        return name;
    }
    GetNameText().GetText(name);
    return name;
}

YStyle* YValueControl::GetCommonStyle() const { return dynamic_cast<YStyle*>(&GetStyle()); }

// A scale of zero or less is replaced by 1, so callers can multiply or divide by the result.
double YValueControl::GetScale() const {
    const double scale = GetStyle().GetScaleFactor();
    return scale > 0 ? scale : 1.0;
}

// Rebuilds the caption from the bound values, then applies the text colour and the alignment. It
// runs on every paint and every measurement as well as after edits, so the reordering of an
// interval below can also be set off by a paint. Without a main value the caption becomes empty,
// even if a max value is bound.
void YValueControl::UpdateFromValue() {
    if (!m_value) {
        SetCaption(YSharedText(YString(), YValue::kCaptionFlags));
        return;
    }
    YSharedText caption;
    if (m_maxValue) {
        const double low = m_value->GetPosition();
        const double high = m_maxValue->GetPosition();
        // Crossed limits exchange their positions: 0.7 and 0.3 become 0.3 and 0.7. Both are
        // written before the notification, because its handlers run at once and would otherwise
        // see a half-swapped interval. With kKeepOrder set the limits stay as they are.
        if (low > high && !(flags & kKeepOrder)) {
            m_value->SetPosition(high);
            m_maxValue->SetPosition(low);
            NotifyChange();
        }
        YString text;
        YString maxText;
        m_value->GetDisplayText(text);
        m_maxValue->GetDisplayText(maxText);
        text.Append(YString(" .. "));
        text.Append(maxText);
        // An interval starts from the current caption and replaces its text with both display
        // texts joined, such as "20 .. 80". Clearing the provider and its user pointer leaves this
        // plain text as the caption's only source.
        GetCaption(caption, nullptr, {});
        YText& own = caption.Edit();
        own.SetText(text);
        own.textProvider = nullptr;
        own.textProviderUser = nullptr;
    } else {
        m_value->GetDisplayCaption(caption);
    }
    YText& text = caption.Edit();
    YStyle* style = GetCommonStyle();
    if (textColorFlags & 1) {
        // A style index of 0 or more takes the alpha from the style's metric, limited to 0..255 so
        // that the cast cannot wrap. A negative index, or a style that is not the common one,
        // leaves the control's own textAlpha in force.
        const uint8_t alpha = style && textAlphaIndex >= 0
                                  ? static_cast<uint8_t>(std::clamp(style->GetMetric(textAlphaIndex), 0, 255))
                                  : textAlpha;
        text.textAlpha = alpha;
        text.iconAlpha = alpha;
        if (style && textTintIndex >= 0) {
            const uint8_t state = GetPaintState();
            YColor base;
            style->GetColor(base, 1, this, state);
            YColor tint;
            style->GetValueButtonColor(tint, *this, state, barTint, barAlpha);
            // The tint is the colour PaintContent gives the bar, so text and bar can match. The
            // metric is scaled by the tint's alpha: alpha 255 and metric 128 give 256 * 128 >> 8 =
            // 128. A base red of 200 and a tint red of 100 then give (200 * 127 + 100 * 128) >> 8
            // = 149. At 255 or more the tint is copied whole, and at 0 or less the base stays.
            const int32_t a = ((tint.alpha + 1) * style->GetMetric(textTintIndex)) >> 8;
            YColor result = base;
            if (a >= 255) {
                result.red = tint.red, result.green = tint.green, result.blue = tint.blue;
            } else if (a > 0) {
                result.red = static_cast<uint8_t>((base.red * (255 - a) + tint.red * a) >> 8);
                result.green = static_cast<uint8_t>((base.green * (255 - a) + tint.green * a) >> 8);
                result.blue = static_cast<uint8_t>((base.blue * (255 - a) + tint.blue * a) >> 8);
            }
            text.colorIndex = -1;
            text.color = result;
        }
    }
    // Set last, so it replaces any alignment that came with the value's caption.
    text.alignmentFlags = kCaptionAlignment;
    SetCaption(caption);
}

// The bar spans from the value's origin to its stepped position and is filled before the base
// paints, so the caption lies on top of it. For an interval it still follows the main value only.
// A barAlpha of 0, or a style that is not the common one, leaves the bar out.
void YValueControl::PaintContent(YDrawer& drawer) {
    UpdateFromValue();
    if (m_value && barAlpha != 0) {
        const double origin = m_value->GetOriginPosition();
        const double current = m_value->GetSteppedPosition();
        YRect content = GetContentRect();
        YRect bar = content;
        if (flags & kHorizontalBar) {
            // With content from 10 to 110, an origin of 0.5 and a position of 0.25, a is 60 and b
            // is 35, so the bar covers 35 to 60. Taking the minimum and maximum keeps left before
            // right on either side of the origin, and the clamps keep the bar inside the content.
            const int32_t w = content.right - content.left;
            const int32_t a = std::clamp(content.left + RoundEven(origin * w), content.left, content.right);
            const int32_t b = std::clamp(content.left + RoundEven(current * w), content.left, content.right);
            bar.left = std::min(a, b);
            bar.right = std::max(a, b);
        } else {
            // The vertical bar is measured upwards from the bottom: with content from 0 to 200,
            // origin 0 and position 0.25, it covers 150 to 200.
            const int32_t h = content.bottom - content.top;
            const int32_t a = std::clamp(content.bottom - RoundEven(origin * h), content.top, content.bottom);
            const int32_t b = std::clamp(content.bottom - RoundEven(current * h), content.top, content.bottom);
            bar.top = std::min(a, b);
            bar.bottom = std::max(a, b);
        }
        if (YStyle* style = GetCommonStyle()) {
            YColor color;
            style->GetValueButtonColor(color, *this, GetPaintState(), barTint, barAlpha);
            drawer.FillRectangle(bar, color, 1);
        }
    }
    YCaptionControl::PaintContent(drawer);
}

// Index 0 is the main value and any other index the max value; an unbound one reads as 0.
double YValueControl::GetNormalizedValue(int32_t index) const {
    const YValue* value = index == 0 ? m_value : m_maxValue;
    return value ? std::clamp(value->GetPosition(), 0.0, 1.0) : 0.0;
}

int32_t YValueControl::NotifyChange() {
    ExecuteOnChange();
    return 1;
}

// --- Editing operations ---

void YValueControl::StepByUnits(int32_t units, bool which) {
    YValue* value = ValueOf(which);
    if (!value || units == 0) return;
    // StepFine's result decides only whether the caption is refreshed; the notification follows
    // either way. A missing value or zero units end above without it.
    if (value->StepFine(units)) Actualise();
    NotifyChange();
}

void YValueControl::SetPosition(double position, bool which) {
    YValue* value = ValueOf(which);
    // NaN is refused here because std::clamp would let it through: its comparisons with both
    // bounds are false. Other positions out of range are limited, so 1.3 becomes 1.
    if (!value || std::isnan(position)) return;
    if (value->SetPosition(std::clamp(position, 0.0, 1.0))) Actualise();
    NotifyChange();
}

// A press stores the time, and the matching release turns the elapsed time into a value. The
// argument given at the release picks the limit that receives it. Without a value there, the call
// ends early and a pending press stays pending.
void YValueControl::MeasureTap(bool pressed, bool which) {
    YValue* value = ValueOf(which);
    if (!value) return;
    int64_t& clock = TapClock();
    const int64_t now = platform::window::GetTickCount();
    if (pressed) {
        // 0 means no press, so a clock that reads 0 counts from 1.
        clock = now > 0 ? now : 1;
        return;
    }
    // A release without a pending press changes nothing, and clearing the clock below lets each
    // press be used once.
    if (clock <= 0) return;
    // The clock is 32 bits wide: the difference wraps with it.
    const double elapsed = static_cast<double>(static_cast<uint32_t>(now - clock)) * 0.001;
    clock = 0;
    if (value->SetFromInterval(elapsed)) Actualise();
    NotifyChange();
}

void YValueControl::CycleStep(int32_t delta) {
    // Only a single integer value with a known number of steps can cycle; intervals and continuous
    // values are left alone without a notification.
    if (!m_value || m_maxValue || !m_value->IsInteger()) return;
    const int64_t n = m_value->GetStepCount();
    if (n <= 0) return;
    // The current step is worked back from the position. With 5 steps and position 0.5 it is 2,
    // and a delta of -3 then gives -1, which the modulo below turns into step 4.
    const int64_t i = n >= 2 ? std::llround(std::nearbyint(m_value->GetPosition() * static_cast<double>(n - 1))) : 0;
    // 64-bit and a true modulo: wraps in both directions whatever the delta.
    const int64_t next = ((static_cast<int64_t>(delta) + i) % n + n) % n;
    m_value->SetStep(static_cast<int32_t>(next));
    NotifyChange();
    // The text of the new step can differ in size, so the control is laid out again as well as
    // redrawn.
    Relayout();
    Actualise();
}

// With a message, the modifier keys choose between the default value and the menu; a null message
// goes straight to the default. The menu path returns true whatever was chosen, and sends no
// notification from here.
bool YValueControl::HandleRightClick(const YControlMessage* message) {
    bool changed = false;
    if (message && m_value) {
        if (RightClickSetsDefault(*message)) {
            changed = m_value->SetDefault();
        } else {
            ShowParameterMenu();
            return true;
        }
    } else if (m_value) {
        changed = m_value->SetDefault();
    }
    // SetDefault stands first in the expression so that it is called even when the main value has
    // already changed; the other way round, the short circuit would skip the max value.
    if (m_maxValue) changed = m_maxValue->SetDefault() || changed;
    NotifyChange();
    if (changed) Actualise();
    return changed;
}

// --- Window state ---

bool YValueControl::SaveWindowState(YXMLItem& item) {
    const bool saved = YControl::SaveWindowState(item);
    // The value writes into a sub-item of its own. If it leaves neither attributes nor children
    // there, the sub-item is removed again, so that an empty entry does not count as saved state.
    const auto save = [&item](YValue* value, const char* key) {
        if (!value) return false;
        YXMLItem& sub = item.GetOrAddSubItem(YString::FromCString(key));
        value->Serialize(YValueState{YValueState::kSave, &sub});
        if (sub.GetAttributes().GetCount() != 0 || sub.GetFirstSubItem()) return true;
        item.RemoveSubItem(&sub, false);
        return false;
    };
    // Both saves run before the results are combined, because || would skip the second one after a
    // successful first.
    const bool value = save(m_value, "Value");
    const bool maxValue = save(m_maxValue, "MaxValue");
    return value || maxValue || saved;
}

void YValueControl::LoadWindowState(const YXMLItem& item) {
    YControl::LoadWindowState(item);
    int32_t selected = 0;
    // A "selected" attribute gives the state as a plain step number; it then replaces the
    // sub-items, and the max value is not changed.
    if (controlattributes::ReadInt(item, "selected", selected)) {
        if (m_value) m_value->SetStep(selected);
    } else {
        if (m_value) {
            // Without a "Value" sub-item the value reads its state from the control's item itself.
            const YXMLItem* sub = item.FindSubItem(YString("Value"));
            m_value->Serialize(YValueState{0, const_cast<YXMLItem*>(sub ? sub : &item)});
        }
        // The max value gets an empty item when its own is missing, not the control's item, which
        // would hand it the state meant for the main value.
        if (m_maxValue) {
            YXMLItem empty;
            const YXMLItem* sub = item.FindSubItem(YString("MaxValue"));
            m_maxValue->Serialize(YValueState{0, const_cast<YXMLItem*>(sub ? sub : &empty)});
        }
    }
    Actualise();
    NotifyStateChange();
}

// Like loading, a reset ends in the state notification and not in the change notification.
void YValueControl::ResetState() {
    YControl::ResetState();
    if (m_value) m_value->SetDefault();
    if (m_maxValue) m_maxValue->SetDefault();
    Actualise();
    NotifyStateChange();
}

void YValueControl::NotifyStateChange() {
    GetNotifyEvent(kOnStateChange).FireGuarded(*this, YString("YEvent::ExecuteImmediately"));
}

// --- Input helpers ---

void YValueControl::TrackButtons(const YControlMessage& message) {
    switch (message.type) {
    case YControlMessage::kLeftDown:
    case YControlMessage::kLeftDoubleClick: heldButtons |= YControlMessage::kLeftButton; break;
    case YControlMessage::kRightDown:
    case YControlMessage::kRightDoubleClick: heldButtons |= YControlMessage::kRightButton; break;
    case YControlMessage::kMiddleDown:
    case YControlMessage::kMiddleDoubleClick: heldButtons |= YControlMessage::kMiddleButton; break;
    default: break;
    }
}

// Only the released button's bit is cleared: with left and right held, a left release returns true
// and leaves right set. A message that is not a release matches no bit, returns false and changes
// nothing.
bool YValueControl::TakeHeld(const YControlMessage& message) {
    uint8_t bit = 0;
    if (message.type == YControlMessage::kLeftUp) bit = YControlMessage::kLeftButton;
    if (message.type == YControlMessage::kRightUp) bit = YControlMessage::kRightButton;
    if (message.type == YControlMessage::kMiddleUp) bit = YControlMessage::kMiddleButton;
    const bool held = (heldButtons & bit) != 0;
    heldButtons = static_cast<uint8_t>(heldButtons & ~bit);
    return held;
}

YPoint YValueControl::NextAnchor(const YControlMessage& message, YPoint anchor, YPoint point) {
    // A pointer that has not moved needs no repositioning, so the anchor is returned before the
    // window system is asked.
    if (point.x == anchor.x && point.y == anchor.y) return anchor;
    YWin32WindowSystem* backEnd = GetWindows() ? GetWindows()->GetBackEnd() : nullptr;
    YControl* window = GetWindow();
    // Touch, tablets and windows without a pointer of their own cannot hold the pointer in place:
    // the drag then follows it.
    if (message.finger != 0 || GetGlobalSettings().tabletMode || !backEnd || !backEnd->AreCursorMovesAllowed() ||
        !window || !window->HasSystemWindow())
        return point;
    return SetMousePosition(anchor, point, false);
}

// --- Help ---

void YValueControl::SaveHelpText(YXMLItem& item) {
    controlattributes::SetText(item, "info", GetHelpText());
    // Each call appends one "controlitem", so the help lines appear in the order of the calls
    // below.
    const auto line = [&item](const char* text) {
        item.AppendSubItem(YString("controlitem")).GetValue().SetText(YString::FromCString(text));
    };
    line("<control>Click and drag using the left mouse button</control> to change the value.");
    line("<control>Right mouse button</control> shows a menu with additional options. Hold <control>ctrl/cmd</control> to "
         "select the default value.");
    line("<control>Mouse wheel</control>, <control>arrow keys</control> and vertical drag using <control>middle mouse "
         "button</control> or using <control>left mouse button while holding Ctrl</control> modifies the value more "
         "precisely.");
    line("<control>Home key</control> configures the minimal possible value, conversely <control>end key</control> "
         "setups the maximal one.");
    line("<control>Esc or Backspace keys</control> restore the original value when either one is pressed during "
         "dragging.");
    // The line on text editing appears only for controls that allow it, which the default flags
    // do.
    if (flags & kTextEntry)
        line("<control>Shift + left mouse button</control> or <control>double-click using left mouse button</control> "
             "lets you edit the value as text. You can use the virtual keyboard or type on your computer keyboard. In "
             "some cases this shows a menu with all possible values instead.");
    line("<control>Alt + press then release</control> measures the time between the press and the release and applies "
         "it as time/frequency tap. Usable only for certain values of course.");
}
