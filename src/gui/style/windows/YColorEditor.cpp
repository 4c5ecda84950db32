/*
 * Builds a colour editing panel around one colour held in m_color and mirrored by seven slider
 * values, a colour area, a hex field and two colour boxes. Clicks, sliders, typed hex text and
 * random picks are each turned into a colour and handed to SetColor, which brings the other views
 * into line, and PostChange then tells the outside. Descriptions, window state and presets also go
 * through SetColor, but post no change there. Red, green, blue and alpha in the slider values are
 * what gets saved, while hue, saturation and value are kept beside them because a black or grey
 * colour cannot carry them.
 */
#include "gui/style/windows/YColorEditor.h"

#include "core/values/YRandomState.h"
#include "core/values/YVariant.h"
#include "gui/control/YCaptionButton.h"
#include "gui/control/YGUITypeRegistry.h"
#include "gui/control/layouts/YLayout.h"
#include "gui/style/YStyle.h"
#include "gui/control/layouts/YLayout.h"
#include "gui/controls/YEdit.h"
#include "gui/controls/YStatic.h"
#include "gui/style/YColorArea.h"
#include "gui/style/windows/YColorSelectButton.h"
#include "gui/values/controls/YTracker.h"
#include "gui/drawing/raster/YBitmap.h"
#include "gui/drawing/text/YText.h"
#include "xml/YXMLItem.h"

#include <memory>

namespace {

// The order must follow the component indexes, since the constructor uses one index for this table
// and for m_values. The names also become control names: a tracker takes the plain name and its
// label the name with "label" added.
constexpr const char* kComponentNames[] = {"Red", "Green", "Blue", "Alpha", "Hue", "Saturation", "Value"};

YString Named(const char* name, const char* suffix = "") {
    YString text = YString::FromCString(name);
    text.Append(YString::FromCString(suffix));
    return text;
}

YString HexOf(YColor color) {
    YString text;
    ColorToHexText(color, text);
    return text;
}

YColor ColorOf(const YString& text) {
    YColor color;
    HexTextToColor(color, text);
    return color;
}

} // namespace

YColorEditor::YColorEditor(YControl* parent, const YString& name, const YBinding<YColor>& color)
    : YPanel(parent, name, true) {
    // GetChannels casts these values to bytes, so the range must stay within 0 to 255.
    for (YInt32Value& value : m_values) {
        value.SetRange(0, 255);
        value.Store(255);
        value.SetDefaultValue(128);
        value.UpdateIncrements();
    }
    m_color.Take(color);
    tabStop = false;
    saveSubControlState = false;

    const auto addRandom = [this](const char* buttonName, const char* caption, const char* help, bool withAlpha) {
        auto* button = new YCaptionButton(YString::FromCString(buttonName), YSharedText(caption, 24), false);
        button->helpText = YString::FromCString(help);
        button->flags2 |= YCaptionButton::kSpacerAfter;
        // withAlpha is captured by value because the handler runs long after addRandom has
        // returned.
        button->events[0].Add([this, withAlpha](YControl&) { Randomize(withAlpha); });
        AddCaptionButton(button);
    };
    addRandom("Random", "Random",
              "<name><img icon=randomize> Random</name> button generates a random color, it does not change the alpha "
              "channel.",
              false);
    addRandom("RandomizeWithAlpha", "Random with alpha",
              "<name><img icon=randomize> Random</name> button generates a random color, it modifies alpha channel as "
              "well as all color components.",
              true);

    m_presets.SetTarget(this, YString("mcolor"), this, YString());
    // The bar shows the preset list and steps through it; the editor's own buttons make random colours.
    m_presets.CreatePresetBar(*this, 1, false, false, true);
    m_presets.CreateClipboardButtons(*this);
    m_presets.OnPresetLoaded.ConnectIfAbsent<&YColorEditor::OnPresetLoaded>(this);

    auto* greys = new YSideLayout(this, YSideLayout::kTop);
    for (int32_t i = 0; i <= 8; ++i) {
        // Multiplication comes before the shift, so the nine greys run evenly from 0 to 255: step
        // 4 gives 1020 >> 3 = 127, and multiplying by 0x010101 copies that into all three channels
        // as 0x7F7F7F.
        const auto g = static_cast<uint32_t>(i * 255 >> 3);
        AddColorButton(*this, *greys, YColor::FromArgb(0xFF000000u + g * 0x010101u));
    }
    // The palette, the area with the sliders, and the colour boxes each keep to their own part of
    // the editor: a grid takes all the room it is given, so each stands in a panel of its own.
    auto* paletteRow = new YSideLayout(this, YSideLayout::kTop);
    auto* palettePanel = new YPanel(this, YString("palette"), false);
    palettePanel->layoutRatioY = 0;
    paletteRow->AddChild(palettePanel);
    // The 21 columns are ten saturated hues, one spacer and ten paler hues, so each of the four
    // brightness values fills exactly one row. Changing the number of hues means changing the
    // column count too.
    auto* palette = new YGridLayout(palettePanel, 21);
    for (const int32_t value : {255, 191, 127, 63}) {
        for (const int32_t saturation : {255, 127}) {
            for (int32_t j = 0; j < 10; ++j) {
                YColor color{0, 0, 0, 255};
                // The ten hues are 0, 25, 51 and so on up to 229. The scale is a circle, so a step
                // at 255 would nearly repeat the red at 0.
                HSVToColor(color, static_cast<uint8_t>(j * 255 / 10), static_cast<uint8_t>(saturation),
                           static_cast<uint8_t>(value));
                AddColorButton(*palettePanel, *palette, color);
            }
            if (saturation == 255) {
                auto* spacer = new YControl(palettePanel, YString());
                spacer->tabStop = false;
                spacer->minClientSize = {20, 1};
                spacer->layoutRatioX = spacer->layoutRatioY = 0;
                palette->AddChild(spacer);
            }
        }
    }

    new YPlacementLayout(this, 0, 10, 0, 0);
    auto* left = new YSideLayout(this, YSideLayout::kLeft);
    m_area = new YColorArea(this, YString("field"));
    left->AddChild(m_area);
    m_area->GetNotifyEvent(kOnChange).Add([this](YControl&) { TakeAreaColor(); });

    auto* rest = new YStackLayout(this, YStackLayout::kVertical);
    auto* values = new YPanel(this, YString("values"), false);
    rest->AddChild(values);
    auto* grid = new YGridLayout(values, 2);
    for (int32_t i = 0; i < kComponentCount; ++i) {
        const char* component = kComponentNames[i];
        YControl* label;
        if (i < kHue) {
            label = new YLabel(values, Named(component, "label"), YSharedText(component, 24));
        } else {
            // The last three components get check boxes that choose the area's mode: 0 for hue, 1
            // for saturation, 2 for value. The starting tick is read from m_area, so the area must
            // be created before this loop.
            auto* box = new YCheckBox(values, Named(component, "label"), YSharedText(component, 24),
                                      YBinding<int8_t>(static_cast<int8_t>(i - kHue == m_area->mode ? 1 : 0)));
            box->layoutRatioX = 0;
            box->userValue = i - kHue;
            m_modeGroup.Add(box);
            box->GetNotifyEvent(kOnChange).Add([this](YControl&) {
                if (YCheckBox* current = m_modeGroup.GetCurrent()) SelectMode(static_cast<int32_t>(current->userValue));
            });
            label = box;
        }
        grid->AddChild(label);
        // The tracker works on the address of the value in m_values, so the value must outlive it
        // and must not move.
        auto* tracker = new YTracker(values, Named(component), &m_values[static_cast<size_t>(i)], false, nullptr, false);
        tracker->minClientSize.width = 64;
        tracker->GetNotifyEvent(kOnChange).Add([this, i](YControl&) {
            if (i < kHue)
                TakeChannelSliders();
            else
                TakeHSVSliders();
        });
        grid->AddChild(tracker);
        m_trackers.push_back(tracker);
    }
    m_hex = new YEdit(values, YString("hex"), YString(), true);
    values->AddLabelToLayout(YSharedText("Hex", 24), m_hex);
    m_hex->GetEnterEvent().Add([this](YControl&) { TakeHexText(); });

    auto* boxesPanel = new YPanel(this, YString("boxes"), false);
    boxesPanel->layoutRatioY = 0;
    rest->AddChild(boxesPanel);
    new YPlacementLayout(boxesPanel, 10, 10, 10, 10);
    auto* boxes = new YStackLayout(boxesPanel, YStackLayout::kHorizontal);
    m_colorBox = new YColorLabel(boxesPanel, YString("ColorBox"));
    m_previousBox = new YColorLabel(boxesPanel, YString("ColorBoxPrevious"));
    // Both boxes start with the same colour. Afterwards m_colorBox follows each SetColor call,
    // while m_previousBox changes only when updatePrevious is set.
    for (YColorLabel* box : {m_colorBox, m_previousBox}) {
        box->color = m_color.Get();
        box->layoutBorderX = box->layoutBorderY = 0;
        box->minClientSize = {48, 32};
        boxes->AddChild(box);
    }
    m_previousBox->flags |= YColorLabel::kLinkCursor;
    // Colour labels leave the mouse to what lies under them; this one is clicked.
    m_previousBox->hitTestsToParent = false;
    m_previousBox->GetClickEvent(kClick).Add([this](YControl&) {
        // updatePrevious is false here, so the clicked box keeps its colour and can be used to
        // return to it again.
        SetColor(YBinding<YColor>(m_previousBox->color), true, false);
        PostChange();
    });
}

YColorEditor::~YColorEditor() = default;

void YColorEditor::AddColorButton(YControl& parent, YLayout& layout, YColor color) {
    auto* button = new YColorSelectButton(&parent, YString(), YBinding<YColor>(color));
    button->minClientSize.height = 32;
    button->SetLookKind(false);
    button->GetClickEvent(kClick).Add([this](YControl& sender) {
        // The cast holds because this handler is attached only to the colour button made above.
        // The colour is read from the button at the time of the click.
        SetColor(YBinding<YColor>(static_cast<YColorSelectButton&>(sender).GetColor()), true, false);
        PostChange();
    });
    layout.AddChild(button);
}

// The braces fill YColor in the order blue, green, red, alpha, not in the order of the sliders.
YColor YColorEditor::GetChannels() const {
    return {static_cast<uint8_t>(GetComponent(kBlue)), static_cast<uint8_t>(GetComponent(kGreen)),
            static_cast<uint8_t>(GetComponent(kRed)), static_cast<uint8_t>(GetComponent(kAlpha))};
}

// The value is marked as changed even when it already equals the new one; only the store is
// skipped.
void YColorEditor::SetChannel(int32_t index, int32_t value) {
    YInt32Value& target = m_values[static_cast<size_t>(index)];
    target.SetChanged(true);
    if (target.Get() != value) target.Store(value);
}

// The strip and field are redrawn for the area's present mode, hue, saturation and value, so set
// those before calling this.
void YColorEditor::RefillArea() {
    m_area->FillStrip();
    m_area->FillField();
    m_area->Invalidate();
}

// Central path for a new colour. A binding that is neither outside nor holding a value makes the
// editor fall back to its own colour. Pass updateArea as false when the area itself is the source,
// so that its position is not replaced by one worked out again from rounded bytes.
void YColorEditor::SetColor(const YBinding<YColor>& binding, bool updateArea, bool updatePrevious) {
    if (binding.IsOutside() || binding.HasValue())
        m_color.Take(binding);
    else
        m_color.UseOwn();
    m_color.Edit();
    const YColor c = m_color.Get();
    SetChannel(kRed, c.red);
    SetChannel(kGreen, c.green);
    SetChannel(kBlue, c.blue);
    SetChannel(kAlpha, c.alpha);
    // Black has no hue or saturation and grey no hue: the sliders keep what they showed.
    uint8_t h = 0, s = 0, v = 0;
    ColorToHSV(c, h, s, v);
    SetChannel(kValue, v);
    // For example, with hue 85 and saturation 255, dragging the value slider to 0 gives black, and
    // only the value slider is written. Dragging it up again finds 85 and 255 still there, so the
    // old hue returns. For grey, saturation is written as 0 but hue stays.
    if (v != 0) {
        SetChannel(kSaturation, s);
        if (s != 0) SetChannel(kHue, h);
    }
    // The values were written straight into m_values, so the trackers are brought up to date here.
    for (YTracker* tracker : m_trackers) tracker->Actualise();
    if (updateArea) {
        // For black or grey, the area takes over the hue and saturation that the sliders kept, so
        // both show the same position.
        m_area->hue = static_cast<uint8_t>(GetComponent(kHue));
        m_area->saturation = static_cast<uint8_t>(GetComponent(kSaturation));
        m_area->value = v;
        if (v != 0) {
            m_area->saturation = s;
            if (s != 0) m_area->hue = h;
        }
        RefillArea();
    }
    m_hex->SetText(HexOf(c));
    m_colorBox->color = c;
    m_colorBox->Invalidate();
    if (updatePrevious) {
        m_previousBox->color = c;
        m_previousBox->Invalidate();
    }
    Invalidate();
}

void YColorEditor::Randomize(bool withAlpha) {
    YRandomState& random = GetRandomState();
    YColor color = GetChannels();
    const auto draw = [&random] { return static_cast<uint8_t>(random.Draw()); };
    // Alpha is drawn before the test, so both random buttons take four numbers from the shared
    // generator.
    const uint8_t alpha = draw();
    if (withAlpha) color.alpha = alpha;
    color.blue = draw();
    color.green = draw();
    color.red = draw();
    SetColor(YBinding<YColor>(color), true, false);
    PostChange();
}

void YColorEditor::TakeAreaColor() {
    // The sliders are set before SetColor because it would not pass everything on: picking hue 170
    // at value 0 gives black, from which SetColor writes only the value slider.
    SetChannel(kHue, m_area->hue);
    SetChannel(kSaturation, m_area->saturation);
    SetChannel(kValue, m_area->value);
    YColor color = GetChannels();
    HSVToColor(color, m_area->hue, m_area->saturation, m_area->value);
    SetColor(YBinding<YColor>(color), false, false);
    PostChange();
}

void YColorEditor::TakeChannelSliders() {
    SetColor(YBinding<YColor>(GetChannels()), true, false);
    PostChange();
}

void YColorEditor::TakeHSVSliders() {
    // The red, green and blue read here are still the old ones and are replaced by the conversion;
    // the call is needed for alpha, which the hue sliders do not hold.
    YColor color = GetChannels();
    HSVToColor(color, static_cast<uint8_t>(GetComponent(kHue)), static_cast<uint8_t>(GetComponent(kSaturation)),
               static_cast<uint8_t>(GetComponent(kValue)));
    SetColor(YBinding<YColor>(color), true, false);
    PostChange();
}

// SetColor writes the field again from the parsed colour, so the text ends up in the form HexOf
// produces.
void YColorEditor::TakeHexText() {
    SetColor(YBinding<YColor>(ColorOf(m_hex->GetText())), true, false);
    PostChange();
}

// The mode changes only how the area shows the colour, not the colour itself, so no change is
// posted.
void YColorEditor::SelectMode(int32_t mode) {
    m_area->mode = mode;
    RefillArea();
}

void YColorEditor::LoadDescription(const YXMLItem& item) {
    YPanel::LoadDescription(item);
    // Without a color attribute the editor keeps its present colour. A loaded colour also goes to
    // the previous box, making it the one a click there returns to.
    if (const YVariant* value = FindValueAttribute(item, "color"))
        SetColor(YBinding<YColor>(ColorOf(value->ToText())), true, true);
}

void YColorEditor::GetContentSize(int32_t& width, int32_t& height) {
    // Without a YStyle to scale by, the size stays at a plain 32 by 32.
    auto* style = dynamic_cast<YStyle*>(&GetStyle());
    width = style ? style->ScaleX(32) : 32;
    height = style ? style->ScaleY(32) : 32;
}

bool YColorEditor::SaveWindowState(YXMLItem& item) {
    YPanel::SaveWindowState(item);
    YVariant value;
    value.SetText(HexOf(GetChannels()));
    item.SetAttribute(YHashedString("color"), value);
    return true;
}

void YColorEditor::LoadWindowState(const YXMLItem& item) {
    YPanel::LoadWindowState(item);
    // The constructor turns this flag off, so a saved colour is restored only where it has been
    // switched on since. SaveWindowState writes the colour either way.
    if (!saveSubControlState) return;
    // The present colour is the fallback, so a state without the attribute still runs through
    // SetColor and makes that colour the previous one.
    YString text = HexOf(GetChannels());
    if (const YVariant* value = FindValueAttribute(item, "color")) text = value->ToText();
    SetColor(YBinding<YColor>(ColorOf(text)), true, true);
    // SetColor has already drawn the area, but in its old mode, so it is filled again after the
    // mode is taken from the ticked box.
    if (YCheckBox* current = m_modeGroup.GetCurrent()) m_area->mode = static_cast<int32_t>(current->userValue);
    RefillArea();
}

// LoadPreset posts no change itself; it is posted here.
void YColorEditor::OnPresetLoaded(YNotifyEventArgs&) { PostChange(); }

bool YColorEditor::GetPresetCaption(YXMLItem& preset, YSharedText& caption, YControl*) {
    YString text;
    preset.GetAttributeText(text, YHashedString("value"), YString());
    auto* style = dynamic_cast<YStyle*>(&GetStyle());
    auto swatch = std::make_unique<YBitmap>();
    swatch->SetSize(style ? style->ScaleX(48) : 48, style ? style->ScaleY(24) : 24);
    // The rectangle's corners are inclusive, hence the minus one: a swatch 48 wide is filled from
    // 0 to 47.
    YRect whole{0, 0, swatch->GetWidth() - 1, swatch->GetHeight() - 1};
    swatch->FillRectangle(whole, ColorOf(text));
    caption.Edit().AttachBitmap(std::move(swatch));
    return true;
}

// The "value" attribute is the one LoadPreset and GetPresetCaption read, so the three must keep
// the same name and hex form.
bool YColorEditor::SavePreset(YXMLItem& preset, int32_t, YControl*, bool, const YString&) {
    YVariant value;
    value.SetText(HexOf(GetChannels()));
    preset.SetAttribute(YHashedString("value"), value);
    return true;
}

bool YColorEditor::LoadPreset(YXMLItem& preset, YControl*) {
    YString text;
    preset.GetAttributeText(text, YHashedString("value"), YString());
    // The previous box is left alone, so a click on it still leads back from a preset.
    SetColor(YBinding<YColor>(ColorOf(text)), true, false);
    return true;
}

namespace {

// The description is read before the editor joins the layout. A parent without a current layout is
// accepted: the editor is then returned without being placed.
YControl* MakeColorEditor(YControl* parent, const YXMLItem& item, bool add) {
    auto* editor = new YColorEditor(parent, YString(), YBinding<YColor>());
    editor->LoadDescription(item);
    if (add)
        if (YLayout* layout = parent->GetCurrentLayout()) layout->AddChild(editor);
    return editor;
}

} // namespace

void RegisterColorEditor(YGUITypeRegistry& registry) {
    registry.RegisterElement(YString("coloreditor"), &MakeColorEditor);
}
