/*
 * Edits a style through windows that write changes into the live style at once and can take them
 * back. The base keeps a snapshot of the settings from construction, moves the window off a shared
 * style before changing it, and refreshes the windows after a change. The colour window binds its
 * controls to its own members; a change in one of them runs ApplyChanges, which turns the members
 * into style attributes and applies them. A loaded preset goes the other way, from the style back
 * into the members. Ok keeps what is already applied, Cancel puts the snapshot back.
 */
#include "gui/style/windows/YStyleConfiguration.h"

#include "core/values/YVariant.h"
#include "gui/control/YCaptionButton.h"
#include "gui/control/YGUITypeRegistry.h"
#include "gui/control/layouts/YLayout.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YPanel.h"
#include "gui/controls/selector/YItemSelector.h"
#include "gui/style/YTexturedStyle.h"
#include "gui/style/windows/YColorEditor.h"
#include "gui/style/windows/YColorSelectButton.h"
#include "gui/window/YWindows.h"

#include <algorithm>
#include <cmath>

namespace {

// The root control yields null, so a configuration window opened from it is built without a parent
// window.
YControl* OwnerWindowOf(YControl& owner) { return owner.IsRoot() ? nullptr : owner.GetWindow(); }

void SetAttribute(YXMLItem& item, const char* key, const YVariant& value) {
    item.SetAttribute(YHashedString(key), value);
}

} // namespace

// --- The base ---

YBaseStyleConfiguration::YBaseStyleConfiguration(YControl& owner, YStyle& style)
    : YControl(WindowTag{}, OwnerWindowOf(owner), YString("YBaseStyleConfiguration")) {
    SetCaption(YString("Style configuration"));
    saveWindowSize = false;
    saveSubControlState = false;
    autoSaveState = true;
    saveWindowPos = true;
    SetStyle(&style);
    // The snapshot that Cancel restores. It has to be taken here, before a control or preset can
    // alter the style.
    style.SaveSettings(m_savedSettings);
    m_presets.style = &style;
    m_presets.OnPresetLoaded.Connect<&YBaseStyleConfiguration::OnPresetLoaded>(this);
}

YBaseStyleConfiguration::~YBaseStyleConfiguration() = default;

// Null when the window's style is not a YStyle; callers test for this before they use the result.
YStyle* YBaseStyleConfiguration::GetConfiguredStyle() const { return dynamic_cast<YStyle*>(&GetWindowStyle()); }

// Passes presetLoaded, so that ApplyChanges keeps the settings the style now has and does not
// write the window's older values over them.
void YBaseStyleConfiguration::OnPresetLoaded(YNotifyEventArgs&) { ApplyChanges(false, true); }

// Replaces a shared default style by a copy of its own, so that later edits do not reach the other
// users of the shared one. It does nothing without a YWindows, for a style that is not in the
// list, or when no different style comes back, so it can be called before each change.
void YBaseStyleConfiguration::MakeDefaultStyleUnique() {
    YWindows* windows = GetWindows();
    YStyleBase& current = GetDefaultStyle();
    if (!windows) return;
    const std::vector<YSharedStyle*> shared = windows->GetStyleList();
    // Only a registered style is shared by others; the plain style and a test's own are not.
    if (std::find(shared.begin(), shared.end(), &current) == shared.end()) return;
    auto* unique = dynamic_cast<YStyleBase*>(windows->MakeStyleUnique(&current));
    if (!unique || unique == &current) return;
    // The window moves to the copy only if it was using the shared style itself; a window with
    // another style keeps that one. The test needs the old style, so it comes before the default
    // is replaced.
    if (&GetWindowStyle() == &current) SetStyle(unique);
    SetDefaultStyle(unique);
}

// Makes changed settings visible: the style reads its definition again, then the windows are told
// to update. The caller must have applied the settings already. The presets window keeps at least
// its former size, and it or this window is activated at the end.
void YBaseStyleConfiguration::RefreshStyle(bool makeUnique) {
    if (makeUnique) MakeDefaultStyleUnique();
    YStyle* style = GetConfiguredStyle();
    if (!style) return;
    YControl* presetsWindow = m_presets.GetPresetsWindow();
    const auto qualifies = [](YControl* window) {
        return window && window->IsShownInTree() && window->GetSize().width > 0 && window->GetSize().height > 0;
    };
    YSize remembered{0, 0};
    const bool keepPresets = qualifies(presetsWindow);
    // Measured before the update, which may resize the window. For a collapsed window
    // collapsedSize is taken in place of its current size.
    if (keepPresets) remembered = presetsWindow->IsCollapsed() ? presetsWindow->collapsedSize : presetsWindow->GetSize();
    style->ReadDefinition(style->owner);
    m_changed = true;
    if (YWindows* windows = GetWindows()) windows->UpdateStyle(style);
    YControl* front = this;
    // Checked a second time because the update may have hidden the window or left it without a
    // size.
    if (keepPresets && qualifies(presetsWindow)) {
        // A style change never shrinks the presets window the user is working in.
        const YSize now = presetsWindow->GetSize();
        // Width and height are compared separately: 500 x 400 before and 450 x 420 after the
        // update give 500 x 420.
        presetsWindow->SetSize({std::max(now.width, remembered.width), std::max(now.height, remembered.height)});
        presetsWindow->LayoutWindow();
        front = presetsWindow;
    }
    if (front->HasSystemWindow()) front->ActivateWindow();
}

void YBaseStyleConfiguration::Cancel() {
    // The copy is made first, otherwise the old settings would be written into a style that others
    // share. The run ends last, after the windows have been refreshed with the restored settings.
    MakeDefaultStyleUnique();
    if (YStyle* style = GetConfiguredStyle()) style->ApplySettings(m_savedSettings);
    RefreshStyle(true);
    EndModal(kModalCancel);
}

// --- The colour settings window ---

namespace {

constexpr const char* kMainColorCaptions[] = {"Background", "Title & border", "Text & shapes", "Highlights",
                                              "Inactive window overlay"};

constexpr const char* kColorsHelp =
    "<name>Color settings panel</name> contains additional visual settings for the selected style, mainly colors. "
    "This way you can alter the appearance of the selected style. The presets available here are the color schemes "
    "(palettes) available for the style. You can organise them into folders, manage them, export and import them. "
    "<p>When you first look at the schemes for a particular style you will see 8 color schemes contained in the Root "
    "folder. There may be more or there may be some in sub-folders. These first 8 (remember that they run across, "
    "then down) have a special use. When the default style is selected for a plugin then the color scheme to be used "
    "is chosen from these 8 presets, depending on the category into which the software falls (with one or two "
    "exceptions).The recommended conventions for the color schemes are:<p>Blue - dynamics<p>Green - equalization, "
    "filtering<p>Brown - reverb, delay<p>Grey/blue - modulation<p>Red - limiting, saturation, distortion<p>Cyan/yellow "
    "- stereo<p>Purple/pink - time, pitch, unison...<p>Grey - utilities, tools<p>in that order. For some styles (e.g. "
    "Slatewood) the distinguishing color is the Background color (the first of the 4 or 5); for others (e.g. Ember) "
    "it is the Highlights color (the fourth of the 4 or 5) and for others (e.g. Glacier) both are used.";

YSharedText Caption(const char* text) { return YSharedText(text, 24); }

} // namespace

// Maps a scale factor to a row of the size table by its rounded percentage. Each limit is
// exclusive: 0.85 gives 85, which is below 91, so index 3; 1.0 gives 100, below 101, so index 4;
// 1.1 gives index 5. From 301 % upwards no limit fits and the result is index 4, as it is for a
// factor that is not finite.
int32_t YColorSettingsWindow::SizeIndexOf(double resize) {
    // Clamping before the multiplication keeps the rounded value at 100,000,000 or less, which
    // fits a 32-bit long.
    const auto percent = static_cast<int64_t>(std::lround(std::isfinite(resize) ? std::clamp(resize, 0.0, 1e6) * 100 : 100));
    static constexpr int32_t kLimits[kSizeCount] = {61, 71, 81, 91, 101, 121, 141, 161, 181, 201, 251, 301};
    for (int32_t i = 0; i < kSizeCount; ++i)
        if (percent < kLimits[i]) return i;
    return 4;
}

YColorSettingsWindow::YColorSettingsWindow(YControl& owner, YTexturedStyle& configured)
    : YBaseStyleConfiguration(owner, configured), style(&configured) {
    auto* bottom = new YSideLayout(this, YSideLayout::kBottom);
    auto* content = new YStackLayout(this, YStackLayout::kVertical);

    configured.ListStyles(styleNames);
    const auto count = static_cast<int32_t>(styleNames.GetCount());
    stylesSelector = new YItemSelector(this, YString("Styles"), nullptr, false, false);
    // An empty list still gets one column: the selector divides by the count.
    stylesSelector->columns = std::max(1, std::min(static_cast<int32_t>(std::sqrt(static_cast<double>(count))), 4));
    stylesSelector->flags |= YItemSelector::kGridMode;
    stylesSelector->minClientSize = {300, 200};
    stylesSelector->SetFontIndex(5);
    int32_t selected = 0;
    for (int32_t i = 0; i < count; ++i) {
        stylesSelector->AddItem(YSharedText(styleNames[i], 24));
        // Item positions equal positions in styleNames, which GetChosenStyleName relies on. If no
        // name matches, the first item stays selected.
        if (styleNames[i].CompareNoCase(configured.GetStyleName()) == 0) selected = i;
    }
    // Selected before the handler is attached, so that building the window does not apply a style.
    // The size selector below follows the same order.
    stylesSelector->SetSelected(YBinding<int32_t>(selected), false);
    content->AddChild(stylesSelector);
    stylesSelector->GetNotifyEvent(kOnChange).Add(
        [this](YControl&) { ApplyChanges(true, false); });

    auto* size = new YPanel(this, YString("size"), true);
    size->SetCaption(YString("Size"), 2);
    size->layoutRatioY = 0;
    content->AddChild(size);
    new YGridLayout(size, 2);
    sizeIndex = SizeIndexOf(configured.resize);
    auto* resize = new YItemSelector(size, YString("Resize"), nullptr, false, false);
    for (const int32_t percent : kSizePercents) {
        YString text = YString::FromInteger(percent);
        text.Append(YString("%"));
        resize->AddItem(YSharedText(text, 24));
    }
    // Bound to sizeIndex itself, not to a copy, so ApplyChanges can read the chosen row from the
    // member.
    resize->SetSelected(YBinding<int32_t>::To(sizeIndex), false);
    size->AddLabelToLayout(Caption("Resize"), resize);
    resize->GetNotifyEvent(kOnChange).Add([this](YControl&) { ApplyChanges(false, false); });

    auto* colors = new YPanel(this, YString("colors"), true);
    colors->SetCaption(YString("Color settings"), 2);
    colors->layoutRatioY = 0;
    colors->SetHelpText(YString::FromCString(kColorsHelp));
    content->AddChild(colors);
    GetPresets().CreatePresetBar(*colors, 1, false, false, true);
    // Whoever watches the window hears of a colour scheme loaded, after it has been applied.
    GetPresets().OnPresetLoaded.ConnectIfAbsent<&YColorSettingsWindow::PostChangeOnPreset>(this);

    // Fills the members before the colour buttons and switches are bound to them, so that they
    // start with the style's values.
    TakeStyleValues();
    new YGridLayout(colors, 4);
    for (int32_t i = 0; i < 5; ++i) {
        YString name("maincoloreditor");
        name.Append(YString::FromInteger(i));
        // Each button edits its entry of mainColors in place. The handler therefore passes no
        // colour: ApplyChanges finds it in the array, during live editing in the dialog too.
        auto* button = new YColorPickButton(colors, name, YBinding<YColor>::To(mainColors[static_cast<size_t>(i)]));
        colors->AddLabelToLayout(Caption(kMainColorCaptions[i]), button);
        button->SetHelpText(YString("<name>Color</name> button shows a color editor to configure particular color."));
        button->minClientSize.height = 32;
        button->enableSaveState = false;
        button->GetNotifyEvent(kOnChange).Add([this](YControl&) { ApplyChanges(false, false); });
    }
    // The state must be a member of the window, as the button stays bound to it after this
    // constructor returns.
    const auto addSwitch = [this, colors](const char* name, const char* caption, bool& state, const char* help) {
        auto* button = new YCaptionButton(YString::FromCString(name), Caption(caption), true, YBinding<bool>::To(state));
        button->helpText = YString::FromCString(help);
        button->events[0].Add([this](YControl&) { ApplyChanges(false, false); });
        colors->AddCaptionButton(button);
    };
    addSwitch("InvertColors", "Invert", invertColors,
              "<name>Invert</name> button toggles between the normal and inverted state, where bright colors become "
              "dark and vice versa.");
    addSwitch("EnableUpperCase", "Upper-case", enableUpperCase,
              "<name>Upper-case</name> button enables the upper-case transformation, which makes most labels "
              "displayed in upper-case.");

    auto* ok = new YButton(YButton::KindTag{}, this, YString("ok"), YButton::kOk);
    ok->minClientSize.height = 24;
    ok->modalValue = kModalOk;
    ok->SetHelpText(YString("<name><img icon=ok> Ok</name> button accepts the settings and closes the window."));
    bottom->AddChild(ok);
    auto* cancel = new YButton(YButton::KindTag{}, this, YString("cancel"), YButton::kCancel);
    cancel->minClientSize.height = 24;
    // Cancel restores the settings before it ends the run: the button's own modal value would end
    // it first.
    cancel->modalValue = kModalNone;
    cancel->SetHelpText(YString("<name><img icon=cancel> Cancel</name> button cancels any changes."));
    cancel->GetClickEvent(kClick).Add([this](YControl&) { Cancel(); });
    bottom->AddChild(cancel);

    // Comes after the list is filled and selected, because the name is read from both.
    GetPresets().SetStyleName(GetChosenStyleName());
}

void YColorSettingsWindow::PostChangeOnPreset(YNotifyEventArgs&) { PostChange(); }

// Gives an empty name when there is no selector yet or its index lies outside the list, as with a
// style that lists no names.
YString YColorSettingsWindow::GetChosenStyleName() const {
    const int32_t index = stylesSelector ? stylesSelector->GetSelected() : 0;
    if (index < 0 || index >= static_cast<int32_t>(styleNames.GetCount())) return YString();
    return styleNames[index];
}

void YColorSettingsWindow::TakeStyleValues() {
    mainColors = style->mainColors;
    invertColors = style->invertColors;
    enableUpperCase = style->enableUpperCase;
}

// Writes the window's values into the style and refreshes the windows. With setDefaultColors the
// style is asked for its default colours and the window's five are left out; with presetLoaded
// nothing from the window is written. In both cases the members are then read back from the style.
void YColorSettingsWindow::ApplyChanges(bool setDefaultColors, bool presetLoaded) {
    YStyle* current = GetConfiguredStyle();
    if (!current) return;
    YXMLItem item(YString("Style"));
    // Starts from the complete current settings, so that those this window does not edit survive.
    // They are collected before the style may be replaced below, and so carry over to the copy.
    current->SaveSettings(item);
    const YString chosen = GetChosenStyleName();
    if (!presetLoaded) {
        YVariant value;
        value.SetText(chosen);
        SetAttribute(item, "Style", value);
        if (!setDefaultColors)
            for (int32_t i = 0; i < 5; ++i) {
                YString key("MainColor");
                key.Append(YString::FromInteger(i));
                YString text;
                ColorToHexText(mainColors[static_cast<size_t>(i)], text);
                value.SetText(text);
                item.SetAttribute(YHashedString(key), value);
            }
        // The selectors keep the index inside the table; anything else reads as 100 %.
        const int32_t index = sizeIndex >= 0 && sizeIndex < kSizeCount ? sizeIndex : 4;
        // The table holds percentages and the style a factor: 100 becomes 1.0, which SizeIndexOf
        // maps back to index 4.
        value.SetDouble(kSizePercents[index] * 0.01);
        SetAttribute(item, "Resize", value);
        value.SetInt8(invertColors ? 1 : 0);
        SetAttribute(item, "InvertColors", value);
        value.SetInt8(enableUpperCase ? 1 : 0);
        SetAttribute(item, "EnableUpperCase", value);
        if (setDefaultColors) {
            value.SetInt8(1);
            SetAttribute(item, "SetDefaultColors", value);
        }
    }
    MakeDefaultStyleUnique();
    // Fetched again because the call above may have given the window a different style object. The
    // style member moves along with it, since TakeStyleValues reads from there.
    current = GetConfiguredStyle();
    if (auto* textured = dynamic_cast<YTexturedStyle*>(current)) style = textured;
    current->ApplySettings(item);
    // No request for a copy here: that was done before the settings were applied.
    RefreshStyle(false);
    if (presetLoaded || setDefaultColors) {
        // The members change behind the bound buttons without a call to their SetColor, so nothing
        // has asked for a repaint. The children of the "colors" panel are therefore invalidated
        // one by one.
        TakeStyleValues();
        Invalidate();
        for (YControl* child : GetChildren())
            if (YControl* colors = child->GetName().CompareNoCase(YString("colors")) == 0 ? child : nullptr)
                for (YControl* button : colors->GetChildren()) button->Invalidate();
    }
    // Uses the name read at the start, so the presets follow the style chosen in the list, after a
    // preset load as well.
    GetPresets().SetStyleName(chosen);
}

// --- Installation ---

namespace {

// The caller owns the window that is returned.
std::unique_ptr<YControl> MakeSettingsWindow(YControl& owner, YTexturedStyle& style) {
    return std::make_unique<YColorSettingsWindow>(owner, style);
}

} // namespace

// Hands over the function that builds the settings window, so the style code can open one without
// knowing its class. RegisterStyleWindows is separate and makes the colour controls available to
// descriptions.
void InstallStyleWindows() { SetStyleSettingsWindowMaker(&MakeSettingsWindow); }

void RegisterStyleWindows(YGUITypeRegistry& registry) {
    RegisterColorSelectButton(registry);
    RegisterColorEditor(registry);
}
