// The rows of dialog buttons and the labels that the control base adds to windows.

#include "gui/control/YControlButtons.h"

#include "gui/control/YControl.h"
#include "gui/control/layouts/YLayout.h"
#include "gui/drawing/text/YText.h"

#include <algorithm>

namespace {
// The function-local static is constructed on first use, so a maker can be installed even while
// another source file's statics are still being initialised.
YButtonMaker& ButtonMaker() {
    static YButtonMaker maker;
    return maker;
}

YLabelMaker& LabelMaker() {
    static YLabelMaker maker;
    return maker;
}

// Fallback for both makers. It turns the tab stop off, which suits a label, so MakeButton has to
// turn it on again afterwards.
YControl* MakePlain(YControl* parent, const YString& name, const YSharedText& caption, int32_t type) {
    auto* control = new YControl(parent, name);
    control->tabStop = false;
    control->SetControlType(type);
    YString text;
    caption.GetText(text);
    control->SetCaption(text);
    return control;
}

// The button's own caption: its standard icon and text, unless the given caption shows something.
YSharedText ButtonCaption(const YSharedText& given, const char* text, int32_t icon) {
    // A given caption replaces the standard one whole: one with only an icon also drops the
    // standard text.
    if (CaptionShowsSomething(given)) return given;
    YSharedText caption;
    MakeSharedTextWithIcon(caption, YString::FromCString(text), icon, 0);
    return caption;
}
} // namespace

void SetButtonMaker(YButtonMaker maker) { ButtonMaker() = std::move(maker); }
void SetLabelMaker(YLabelMaker maker) { LabelMaker() = std::move(maker); }
const YButtonMaker& GetButtonMaker() { return ButtonMaker(); }
const YLabelMaker& GetLabelMaker() { return LabelMaker(); }

YControl* MakeButton(YControl* parent, const YString& name, const YSharedText& caption) {
    // An empty std::function tests false and leads to the plain control; an installed maker's
    // result is returned untouched, so the maker sets the tab stop itself.
    if (const YButtonMaker& maker = ButtonMaker()) return maker(parent, name, caption);
    YControl* button = MakePlain(parent, name, caption, YControl::kButton);
    button->tabStop = true;
    return button;
}

YControl* MakeLabel(YControl* parent, const YString& name, const YSharedText& caption) {
    if (const YLabelMaker& maker = LabelMaker()) return maker(parent, name, caption);
    return MakePlain(parent, name, caption, YControl::kStatic);
}

bool CaptionShowsSomething(const YSharedText& caption) {
    const YText* text = caption.Get();
    if (!text) return false;
    return text->hasIcon || text->icon || text->markup || text->formatted || !text->GetShownText().IsEmpty();
}

// The button is remembered on this control, but its message hook goes to the window, or to this
// control when it has no window. Passing null only removes the previous default.
void YControl::SetDefaultButton(YControl* button) {
    YControl* window = m_window ? m_window : this;
    // Unhooking comes before m_defaultButton is overwritten, as the previous button could not be
    // found later. It also keeps a button that is set twice from being hooked twice.
    if (YControl* previous = GetDefaultButton()) std::erase(window->m_messageHooks, previous);
    m_defaultButton = button;
    m_defaultButtonAlive = button ? button->GetAliveToken() : std::weak_ptr<char>();
    if (button) window->AddMessageHook(button);
}

void YControl::MoveLayoutToFront(YLayout* layout) {
    const auto it = std::find(m_layouts.begin(), m_layouts.end(), layout);
    if (it == m_layouts.end()) return;
    // Only the given layout changes its rank: A, B, C with C moved becomes C, A, B. LayoutChildren
    // arranges in this order, each layout taking its share from the area the earlier ones left.
    std::rotate(m_layouts.begin(), it, it + 1);
}

YControl* YControl::AddCloseButton(const YSharedText& caption) {
    auto* row = new YSideLayout(this, YSideLayout::kBottom);
    // The button row takes its strip before the other layouts share what is left.
    MoveLayoutToFront(row);
    YControl* button = MakeButton(this, YString("Close"), ButtonCaption(caption, "Close", kStdIconClose));
    // Close ends with the same modal value as Ok, so a caller cannot tell the two apart by it.
    button->modalValue = kModalOk;
    row->AddChild(button);
    SetDefaultButton(button);
    Relayout();
    return button;
}

// Returns the Cancel button; the Ok button is handed out only through firstButton, which may be
// null.
YControl* YControl::AddDialogButtons(int32_t flags, YControl** firstButton, const YSharedText& firstCaption,
                                     const YSharedText& secondCaption) {
    auto* row = new YSideLayout(this, YSideLayout::kBottom);
    MoveLayoutToFront(row);
    YControl* ok = MakeButton(this, YString("Ok"), ButtonCaption(firstCaption, "Ok", kStdIconOk));
    ok->modalValue = kModalOk;
    row->AddChild(ok);
    YControl* cancel =
        MakeButton(this, YString("Cancel"), ButtonCaption(secondCaption, "Cancel", kStdIconCancel));
    cancel->modalValue = kModalCancel;
    row->AddChild(cancel);
    // Only the value 1 makes Cancel the default; any other flags choose Ok.
    SetDefaultButton(flags == 1 ? cancel : ok);
    if (firstButton) *firstButton = ok;
    Relayout();
    return cancel;
}

YControl* YControl::AddLabelToLayout(const YSharedText& caption, YControl* control) {
    if (!control) return nullptr;
    YSharedText labelCaption = caption;
    // This overrides whatever alignment the given caption carried.
    labelCaption.Edit().alignment = kLabelTextAlignment;
    YString name = control->GetName();
    // A control named "Width" gets a label named "WidthLabel".
    name.Append(YString("Label"));
    YControl* label = MakeLabel(this, name, labelCaption);
    // A ratio above zero makes PlaceInRectangle give the label the full width; placement 0 sets no
    // edge bit, so a label lower than its cell is centred vertically.
    label->layoutRatioX = 100;
    label->layoutPlacement = 0;
    label->m_enabled = control->m_enabled;
    label->m_visible = control->m_visible;
    control->m_linkedLabel = label;
    // The token shows when the label has been destroyed, since the plain pointer beside it would
    // dangle unnoticed.
    control->m_linkedLabelAlive = label->GetAliveToken();
    YLayout* layout = GetCurrentLayout();
    if (!layout) layout = new YGridLayout(this, 2);
    // The label goes in before its control, so it comes first in the layout's order.
    layout->AddChild(label);
    layout->AddChild(control);
    Relayout();
    return label;
}
