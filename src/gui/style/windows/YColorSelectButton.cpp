/*
 * Shows a bound colour on a button, keeps it as hexadecimal text in descriptions and window
 * states, and lets the user pick another one. A click runs a colour editor as a modal dialog; each
 * edit comes back through SetColor and PostChange, so listeners follow it live. When the dialog
 * ends, the same two calls deliver either the result or the colour from before the click.
 */
#include "gui/style/windows/YColorSelectButton.h"

#include "core/values/YVariant.h"
#include "gui/control/YGUITypeRegistry.h"
#include "gui/control/layouts/YLayout.h"
#include "gui/style/YStyle.h"
#include "gui/control/YStyleBase.h"
#include "gui/dialogs/windows/YMessageBox.h"
#include "gui/drawing/drawer/YDrawer.h"
#include "gui/style/windows/YColorEditor.h"
#include "gui/values/YValue.h"
#include "xml/YXMLItem.h"

#include <memory>

namespace {

const YHashedString& ColorKey() {
    static const YHashedString key("color");
    return key;
}

// "color" of a description or a state, or the fallback text when there is none.
YColor ReadColor(const YXMLItem& item, YColor fallback) {
    YString text;
    // The fallback takes the same route as a stored value, to hexadecimal text and back, so there
    // is a single parse for both cases.
    ColorToHexText(fallback, text);
    if (const YVariant* value = FindValueAttribute(item, "color")) text = value->ToText();
    YColor color;
    HexTextToColor(color, text);
    return color;
}

} // namespace

YColorSelectButton::YColorSelectButton(YControl* parent, const YString& name, const YBinding<YColor>& color)
    : YButton(parent, name, YSharedText(YString(), 24)) {
    m_color.Take(color);
}

void YColorSelectButton::SetColor(YColor color) {
    // Compared before the store, because afterwards the old colour is gone and no change could be
    // detected.
    const bool changed = m_color.Get() != color;
    m_color.Set(color);
    if (changed) Invalidate();
}

void YColorSelectButton::LoadDescription(const YXMLItem& item) {
    YButton::LoadDescription(item);
    // Without a "color" attribute the binding is left untouched, so a description that omits it
    // does not mark the colour as set.
    if (FindValueAttribute(item, "color")) SetColor(ReadColor(item, m_color.Get()));
}

void YColorSelectButton::GetContentSize(int32_t& width, int32_t& height) {
    auto* style = dynamic_cast<YStyle*>(&GetStyle());
    width = style ? style->ScaleX(32) : 32;
    height = style ? style->ScaleY(16) : 16;
}

void YColorSelectButton::PaintContent(YDrawer& drawer) {
    const YRect r = GetContentArea();
    YColor shape;
    drawer.GetColor(shape, 1);
    // The insets are plain pixels: on a 32 x 16 content area the frame is 24 x 8 and the fill
    // inside it 22 x 6. A button too small for them skips that part.
    YRect outline{r.left + 4, r.top + 4, r.right - 4, r.bottom - 4};
    if (!outline.IsEmpty()) drawer.Rectangle(outline, shape, kModeAlphaBlend);
    // The colour's own alpha is not shown: a half-transparent colour stays visible on the button.
    const YColor color = m_color.Get();
    YRect inner{r.left + 5, r.top + 5, r.right - 5, r.bottom - 5};
    if (!inner.IsEmpty())
        drawer.FillRectangle(inner, YColor{color.blue, color.green, color.red, shape.alpha}, kModeAlphaBlend);
}

bool YColorSelectButton::SaveWindowState(YXMLItem& item) {
    YButton::SaveWindowState(item);
    YString text;
    ColorToHexText(m_color.Get(), text);
    YVariant value;
    value.SetText(text);
    item.SetAttribute(ColorKey(), value);
    return true;
}

void YColorSelectButton::LoadWindowState(const YXMLItem& item) {
    YButton::LoadWindowState(item);
    SetColor(ReadColor(item, m_color.Get()));
}

void YColorPickButton::Click(YPoint point) {
    // Click handlers and the modal run below can destroy this button, so the token is checked
    // after each before any member is used.
    const std::weak_ptr<char> alive = GetAliveToken();
    YButton::Click(point);
    if (alive.expired()) return;
    const YColor old = GetColor();
    YColorEditor editor(&YControl::GetRoot(), YString("ColorEditor"), YBinding<YColor>());
    YControl* ok = nullptr;
    editor.AddDialogButtons(0, &ok, YSharedText("Ok", 24), YSharedText("Cancel", 24));
    editor.SetCaptionType(2);
    editor.SetCaption(YString("Select a color"));
    // Loaded before the handler is attached, so that filling the editor does not come back as a
    // user's change.
    editor.SetColor(YBinding<YColor>(old), true, true);
    // The button follows the editor while the dialog is open, so that whatever listens to the
    // button (a style applied at once) shows the colour being edited.
    editor.GetNotifyEvent(kOnChange).Add([this, alive](YControl& sender) {
        if (alive.expired()) return;
        SetColor(static_cast<YColorEditor&>(sender).GetChannels());
        PostChange();
    });
    const int32_t result = ExecuteDialog(editor);
    if (alive.expired()) return;
    // Any result but kModalOk restores the old colour. The notification follows either way, since
    // listeners may still hold a colour from the live edits.
    SetColor(result == kModalOk ? editor.GetChannels() : old);
    PostChange();
}

namespace {

YControl* MakeColorSelectButton(YControl* parent, const YXMLItem& item, bool add) {
    auto* button = new YColorPickButton(parent, YString(), YBinding<YColor>());
    button->LoadDescription(item);
    // With add false, or when the parent has no current layout, the button is only a child of the
    // parent and is not placed by a layout here.
    if (add)
        if (YLayout* layout = parent->GetCurrentLayout()) layout->AddChild(button);
    return button;
}

} // namespace

void RegisterColorSelectButton(YGUITypeRegistry& registry) {
    registry.RegisterElement(YString("colorselectbutton"), &MakeColorSelectButton);
}
