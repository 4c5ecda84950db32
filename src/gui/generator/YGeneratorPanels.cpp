// The children of the signal generator editor: the mode buttons, the Normal panel with its knobs,
// quick shape buttons and wave viewer, and the Harmonics panel with its bar graphs.

#include "gui/generator/YSignalGeneratorEditor.h"

#include "audio/shapes/YBuiltInShapes.h"
#include "graph/editors/YGraphEditor.h"
#include "gui/control/layouts/YLayout.h"
#include "gui/control/names/YNameTables.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YPanel.h"
#include "gui/controls/YStatic.h"
#include "gui/controls/YZoomer.h"
#include "gui/generator/YParaAttachment.h"
#include "gui/generator/YSignalWaveViewer.h"
#include "gui/settings/YGlobalSettings.h"
#include "gui/values/YNumericValue.h"
#include "gui/values/controls/YRotaryControl.h"
#include "system/module/YFrameworkGlobals.h"
#include "system/events/YParaObject.h"
#include "system/module/YSystem.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t kTextFlags = 24;

// The button documents the window it opens; the introduction document leaves those windows out.
void AddDocumentationHook(YButton& button, YSignalGeneratorEditor& editor,
                          void (YSignalGeneratorEditor::*document)(YDocumentationContext&)) {
    // The handler holds the editor by reference, so the editor has to exist for as long as the
    // button can be asked for its documentation.
    if (GetGlobalSettings().doc == 2) return;
    button.AddDocumentationHandler(
        [&editor, document](YControl&, YDocumentationContext& context) { (editor.*document)(context); });
}

// The knob of a panel above the panel's "bottom" row of buttons, so that the panel measures it.
void PlaceAbove(YControl* panel, YControl* knob) {
    (new YSideLayout(panel, YSideLayout::kTop))->AddChild(knob);
}

// Quick shape buttons: the built-in shape positions of "Sine", "Triangle", "Rectangle" and "Saw".
constexpr int32_t kSineShape = 5;
constexpr int32_t kTriangleShape = 1;
constexpr int32_t kRectangleShape = 11;
constexpr int32_t kSawShape = 13;

// One period of a wave, drawn as a 32 x 22 coverage mask with a two-pixel line.
template <class Wave> void DrawIcon(YAlphaMask& mask, Wave wave) {
    constexpr int32_t kWidth = 32, kHeight = 22;
    mask.SetSize({kWidth, kHeight});
    mask.Fill(0);
    // With 22 rows the middle is 10.5 and the amplitude 7.5, so a wave value of 1 lands on row 3
    // and -1 on row 18. The second pixel of the line then reaches row 19, still inside the mask.
    const double middle = (kHeight - 1) / 2.0, amplitude = middle - 3;
    auto rowOf = [&](int32_t x) {
        // The wave is sampled at pixel centres, from 1/64 to 63/64, so it is not asked for the
        // ends of the period. The value is subtracted because rows count downwards.
        return static_cast<int32_t>(std::lround(middle - amplitude * wave((x + 0.5) / kWidth)));
    };
    // Starting from the first column's own row keeps that column free of a vertical stroke.
    int32_t previous = rowOf(0);
    for (int32_t x = 0; x < kWidth; ++x) {
        const int32_t row = rowOf(x);
        // Fills every row between the previous column and this one, so that jumps stay connected:
        // the rectangle's drop in column 16 is drawn as a stroke from row 3 down to 19.
        for (int32_t y = std::min(row, previous); y <= std::max(row, previous); ++y)
            for (int32_t dy = 0; dy < 2; ++dy)
                if (y + dy >= 0 && y + dy < kHeight) mask.ByteAt(x, y + dy) = 255;
        previous = row;
    }
}

YSharedText Text(const char* text) { return YSharedText(YString::FromCString(text), kTextFlags); }

// A caption of only the style's icon of that name.
YSharedText IconText(const char* icon) {
    YSharedText text;
    MakeSharedIconText(text, StdIconNameTable().Find(YString::FromCString(icon)), 0);
    return text;
}

// A text with the style's icon of that name before it.
YSharedText TextWithIcon(const char* caption, const char* icon) {
    YSharedText text;
    MakeSharedTextWithIcon(text, YString::FromCString(caption), StdIconNameTable().Find(YString::FromCString(icon)), 0);
    return text;
}

// The caption receives the mask by address, and YText keeps its picture as a plain pointer, so the
// mask must outlive the caption. The callers here pass the editor's own icons.
YSharedText MaskText(const YAlphaMask& mask) {
    YSharedText text;
    YSharedText::CreateWithMask(text, &mask, 1, 0);
    return text;
}

} // namespace

// Puts the button into the parent's current layout, so the caller has to create the wanted layout
// first; a parent without one gets the button unplaced. A null help leaves the help text unset.
YButton* YSignalGeneratorEditor::AddButton(YControl* parent, const char* name, const YSharedText& caption,
                                           const char* help) {
    auto* button = new YButton(parent, YString::FromCString(name), caption);
    if (help) button->SetHelpText(YString::FromCString(help));
    if (YLayout* layout = parent->GetCurrentLayout()) layout->AddChild(button);
    return button;
}

// Makes a knob for a value the caller has already bound to the edited settings, and wires it to
// the editor, to one of the generator's value events and to the host. The knob is not put into a
// layout here: callers do that with PlaceAbove or AddChild.
YKnob* YSignalGeneratorEditor::AddGeneratorKnob(YControl* panel, const char* label, const char* name, YValue* value,
                                                double* member, int32_t valueEvent, const char* help) {
    (void)member;
    YKnob* knob = CreateKnob(panel, YString::FromCString(label), YString::FromCString(name), value, false);
    knob->enableUpperCase = false;
    // The knob's content is its value text; the dial the style paints needs room above it.
    knob->minClientSize = {64, 64};
    knob->SetHelpText(YString::FromCString(help));
    // OnEdit runs before the event goes out, so listeners hear of the change once the editor has
    // dealt with it. The sender they see is the editor, not the knob.
    knob->GetNotifyEvent(kOnChange).Add([this, valueEvent](YControl&) {
        OnEdit();
        YNotifyEventArgs args;
        args.sender = this;
        m_generator->GetValueEvent(valueEvent).ExecuteImmediately(args);
    });
    // Comes after the change handler is added, because attaching sends the host's value at once.
    AttachHostParameter(*knob, valueEvent);
    return knob;
}

// Ties a knob to the host parameter that belongs to its value event. Without a host, with an empty
// parameter slot or for an event outside the table, the knob stays purely local.
void YSignalGeneratorEditor::AttachHostParameter(YKnob& knob, int32_t valueEvent) {
    const YSignalGeneratorHost* host = m_generator->hostObject;
    if (!host) return;
    // Pairs each value event with its slot in the host's parameter array; a new automatable knob
    // needs its pair here.
    const std::pair<int32_t, int32_t> slots[] = {
        {YSignalGenerator::kShapePositionChanged, YSignalGeneratorHost::kShapePosition},
        {YSignalGenerator::kEnvelopeDepthChanged, YSignalGeneratorHost::kEnvelopeDepth},
        {YSignalGenerator::kStepDepthChanged, YSignalGeneratorHost::kStepDepth},
        {YSignalGenerator::kSmoothnessChanged, YSignalGeneratorHost::kSmoothness}};
    for (const auto& [event, slot] : slots) {
        YParaObject* parameter = host->parameters[slot];
        if (event != valueEvent || !parameter) continue;
        AttachParaObjectToWindow(*parameter, knob);
        // The knob starts from the host's value.
        parameter->NotifyChange(YChangeNotice::Immediate);
    }
}

// Both mode panels call this, so each gets its own pair of buttons working on the same preset
// manager. The buttons join the panel's current layout, which must exist by then.
void YSignalGeneratorEditor::AddPresetButtons(YControl* panel) {
    AddButton(panel, "Presets", IconText("presets"), nullptr)->GetClickEvent(kClick).Add([this](YControl&) {
        OpenGeneratorPresets(*this, m_generator->GetPresetManager());
    });
    // Randomizes through the preset manager, unlike the "Random" button of the Harmonics panel,
    // which calls OnRandomizeClick.
    AddButton(panel, "Randomize", IconText("randomize"), nullptr)->GetClickEvent(kClick).Add([this](YControl&) {
        m_generator->GetPresetManager().RunRandomizer();
    });
}

// The order of the steps matters. The icons are drawn before BuildNormalPanel hands them to its
// captions, the mode buttons go into the side layout before the overlay layout is created, and the
// panels are built after that, since they are added to the overlay.
void YSignalGeneratorEditor::BuildPanels() {
    tabStop = false;
    useParentHelp = false;

    // The slots hold sine, rectangle, triangle and saw in this order, which differs from the order
    // of the quick shape buttons; BuildNormalPanel maps one to the other.
    DrawIcon(m_icons[0], [](double t) { return std::sin(2 * M_PI * t); });
    DrawIcon(m_icons[1], [](double t) { return t < 0.5 ? 1.0 : -1.0; });
    // Three straight pieces that meet: up from 0 to 1 at a quarter, down through 0 at the half to
    // -1 at three quarters, and back up to 0.
    DrawIcon(m_icons[2], [](double t) { return t < 0.25 ? 4 * t : t < 0.75 ? 2 - 4 * t : 4 * t - 4; });
    DrawIcon(m_icons[3], [](double t) { return 1 - 2 * t; });

    AddGeneratorPresetBar(*this, m_generator->GetPresetManager());
    m_generator->GetPresetManager().OnPresetLoaded.Connect<&YSignalGeneratorEditor::OnPresetLoaded>(this);

    // Current layout for the three buttons that follow, as AddButton places each one in the layout
    // it finds on its parent.
    new YSideLayout(this, YSideLayout::kLeft);
    normalButton = AddButton(this, "ModeShape", YSharedText(YString(), kTextFlags),
                             "<name>Normal</name> button switches the generator into the normal mode, which lets you "
                             "edit the shape of the oscillator. This is especially advantageous for low-frequency "
                             "oscillators, where the shape matters even though it doesn't have any physical meaning.");
    convertButton = AddButton(this, "ConvertToHarmonics", IconText("down"),
                              "<name><img icon=downthick> Convert</name> button converts the current shape into "
                              "harmonic-based representation. Please note that since the number of harmonics is "
                              "limited, the result will not perfectly resemble the original shape.");
    harmonicsButton = AddButton(this, "ModeHarmonics", YSharedText(YString(), kTextFlags),
                                "<name>Harmonics</name> button switches the generator into the harmonics mode, which "
                                "lets you edit the levels and phases of individual harmonics. This is especially "
                                "advantageous for high-frequency oscillators, hence sound generators.");
    // The two mode buttons were made with empty captions and are given their icons by name here,
    // while the convert button got its icon through its caption.
    normalButton->SetIconName(YString("Normal"), 1);
    harmonicsButton->SetIconName(YString("Harmonics"), 1);
    convertButton->layoutRatioY = 0;
    // Both buttons share one handler; userValue carries the mode, 0 for normal and 1 for
    // harmonics, and the sender tells which button was used. The convert button is left out, as it
    // acts on a click and does not hold a mode.
    for (auto [button, mode] : {std::pair{normalButton, 0}, std::pair{harmonicsButton, 1}}) {
        button->flagsA |= YButton::kSwitchable;
        button->SetStyleVariant(1);
        button->userValue = mode;
        button->GetNotifyEvent(kOnChange).Add([this](YControl& sender) { OnModeButton(sender); });
    }
    convertButton->GetClickEvent(kClick).Add([this](YControl&) { OnConvertClick(); });
    // From here on the editor's current layout is the overlay, which receives both mode panels.
    // BuildHarmonicsPanel fetches it by its index 1, so a layout inserted before it would shift
    // that index.
    new YOverlayLayout(this);

    BuildNormalPanel();
    BuildHarmonicsPanel();

    // Covers repaint events 0 to 4; event 5 is connected in BuildNormalPanel, next to the wave
    // viewer.
    for (int32_t i = 0; i < 5; ++i)
        m_generator->GetRepaintEvent(i).Connect<&YSignalGeneratorEditor::RefreshData>(this);
    // The envelopes have redraw events of their own, so they are connected one by one to the same
    // refresh.
    for (YEnvelope* envelope : {&m_generator->Envelope, &m_generator->Transform, &m_generator->AmplitudeTransform})
        envelope->redraw.Connect<&YSignalGeneratorEditor::RefreshData>(this);
    // Runs last, when the mode buttons and both panels exist.
    UpdateModeControls();
}

// Builds a column of nested panels for the knobs and gives the wave viewer the client place. The
// values are bound straight to fields of the generator's editedSettings, so a knob writes there
// without a copy in between.
void YSignalGeneratorEditor::BuildNormalPanel() {
    YSignalShapeSettings& edited = m_generator->editedSettings;
    normalPanel = new YPanel(this, YString("ModeNormal"), false);
    GetCurrentLayout()->AddChild(normalPanel);
    normalPanel->SetHelpText(GetSystem().GetNamedText(YString("F_SignalGenerator_Normal")));
    new YSideLayout(normalPanel, YSideLayout::kTop);

    auto* trackers = new YPanel(normalPanel, YString("Trackers"), false);
    normalPanel->GetCurrentLayout()->AddChild(trackers);
    new YSideLayout(trackers, YSideLayout::kTop);

    auto* shapePanel = new YPanel(trackers, YString("Shape"), false);
    trackers->GetCurrentLayout()->AddChild(shapePanel);
    new YSideLayout(shapePanel, YSideLayout::kBottom);
    // Must come before the knob is made: AddGeneratorKnob may send the host's value at once, and
    // it has to find the value bound. The other knobs keep to the same order.
    m_shapeValue->BindTo(&edited.value);
    shapeKnob = AddGeneratorKnob(shapePanel, "Shape", "Shape", m_shapeValue.get(), &edited.value,
                                 YSignalGenerator::kShapePositionChanged,
                                 "<name>Shape</name> controls the main shape used by the signal generator. There are "
                                 "several predefined shapes: exponential, triangle, sine power 8, sine power 4, sine "
                                 "square, sine, harmonics, more harmonics, disharmonics, sine square root, sine 4 root, "
                                 "rectangle, rect-saw, saw, noise and mess. You can choose any of them or interpolate "
                                 "between any 2 adjacent shapes using this control.");
    shapeKnob->layoutPlacement = 4;
    // The shape's name is the knob's value text; typing a number in would hide it.
    shapeKnob->flags = static_cast<uint8_t>(shapeKnob->flags & ~YValueControl::kTextEntry);
    // A double click here and a right click in the wave viewer lead to the same OnSignalTypeClick.
    shapeKnob->GetClickEvent(kDoubleClick).Add([this](YControl&) { OnSignalTypeClick(); });
    const std::pair<const char*, int32_t> quick[] = {
        {"sin", kSineShape}, {"tri", kTriangleShape}, {"rect", kRectangleShape}, {"saw", kSawShape}};
    // Runs parallel to the quick list: index i takes a name, a shape position and a mask together.
    // The triangle is in icon slot 2 and the rectangle in slot 1, hence the crossed indices.
    const YAlphaMask* masks[] = {&m_icons[0], &m_icons[2], &m_icons[1], &m_icons[3]};
    for (int32_t i = 0; i < 4; ++i) {
        YButton* button = AddButton(shapePanel, quick[i].first, MaskText(*masks[i]), nullptr);
        // Carries the built-in shape position, for example 11 for the rectangle, so one handler
        // serves all four buttons through its sender.
        button->userValue = quick[i].second;
        button->GetClickEvent(kClick).Add([this](YControl& sender) { OnShapeButton(sender); });
    }
    // Comes after the buttons, because PlaceAbove gives the panel a further layout, and AddButton
    // would put later buttons into whichever layout is current.
    PlaceAbove(shapePanel, shapeKnob);

    auto* column = new YPanel(trackers, YString(), false);
    column->layoutRatioX = 0;
    trackers->GetCurrentLayout()->AddChild(column);
    // The column takes the custom, step, smooth and advanced parts in the order in which they are
    // added below.
    new YSideLayout(column, YSideLayout::kTop);

    auto* customPanel = new YPanel(column, YString("Custom"), false);
    column->GetCurrentLayout()->AddChild(customPanel);
    new YSideLayout(customPanel, YSideLayout::kBottom);
    m_customDepthValue->BindTo(&edited.EnvelopeDepth);
    customKnob = AddGeneratorKnob(customPanel, "Custom", "CustomShapeDepth", m_customDepthValue.get(),
                                  &edited.EnvelopeDepth, YSignalGenerator::kEnvelopeDepthChanged,
                                  "<name>Custom</name> controls the amount of the custom shape that is blended into "
                                  "the main shape.");
    YButton* customEdit = AddButton(customPanel, "edit", TextWithIcon("Edit", "graph"),
              "<name><img icon=graph> Edit</name> button shows the custom shape editor.");
    customEdit->GetClickEvent(kClick).Add([this](YControl&) { OnCustomEditClick(); });
    AddDocumentationHook(*customEdit, *this, &YSignalGeneratorEditor::DocumentCustomShape);
    PlaceAbove(customPanel, customKnob);

    auto* stepPanel = new YPanel(column, YString("Step"), false);
    column->GetCurrentLayout()->AddChild(stepPanel);
    new YSideLayout(stepPanel, YSideLayout::kBottom);
    m_stepDepthValue->BindTo(&edited.StepDepth);
    stepKnob = AddGeneratorKnob(stepPanel, "Step", "StepDepth", m_stepDepthValue.get(), &edited.StepDepth,
                                YSignalGenerator::kStepDepthChanged,
                                "<name>Step</name> controls the amount of the step sequencer shape that is blended "
                                "into the main shape (which has already been blended with the custom shape).");
    YButton* stepEdit = AddButton(stepPanel, "edit", TextWithIcon("Edit", "stepsequencer"),
              "<name><img icon=analyse> Edit</name> button shows the step sequencer editor.");
    stepEdit->GetClickEvent(kClick).Add([this](YControl&) { OnStepEditClick(); });
    AddDocumentationHook(*stepEdit, *this, &YSignalGeneratorEditor::DocumentStepSequencer);
    PlaceAbove(stepPanel, stepKnob);

    m_smoothnessValue->BindTo(&edited.Smoothness);
    // This knob has no button row of its own, so it goes straight into the column instead of into
    // a panel of its own with PlaceAbove.
    smoothKnob = AddGeneratorKnob(column, "Smooth", "Smooth", m_smoothnessValue.get(), &edited.Smoothness,
                                  YSignalGenerator::kSmoothnessChanged,
                                  "<name>Smooth</name> controls the amount of smoothing. Many shapes, especially those "
                                  "produced by the step sequencer, have rough jagged edges, which may be advantageous, "
                                  "but when used to modulate certain parameters, the output may be clicking or causing "
                                  "other artifacts. Smoothness helps it by smoothing the whole signal shape out and "
                                  "removing these rough edges.");
    smoothKnob->layoutPlacement = 4;
    column->GetCurrentLayout()->AddChild(smoothKnob);

    auto* advancedPanel = new YPanel(column, YString("Advanced"), false);
    column->GetCurrentLayout()->AddChild(advancedPanel);
    new YSideLayout(advancedPanel, YSideLayout::kBottom);
    YButton* advanced = AddButton(advancedPanel, "Advanced", Text("Advanced"),
                                  "<name>Advanced</name> button displays an additional window with more advanced "
                                  "settings for post-processing the signal shape, such as harmonics or custom "
                                  "transformations.");
    // The Advanced button also becomes the client control of its panel; the preset buttons are
    // added afterwards to the same panel.
    advancedPanel->SetClientControl(advanced);
    advanced->GetClickEvent(kClick).Add([this](YControl&) { OnAdvancedClick(); });
    AddDocumentationHook(*advanced, *this, &YSignalGeneratorEditor::DocumentAdvancedSettings);
    AddPresetButtons(advancedPanel);

    m_viewer = new YSignalWaveViewer(normalPanel, YString("Viewer"), m_generator.get());
    m_viewer->enableUpperCase = false;
    // The viewer works on the phase setting itself, which is why its change is handled below like
    // that of a knob.
    m_viewer->SetPhaseBinding(&edited.Phase);
    m_generator->GetRepaintEvent(5).ConnectUnique<&YSignalGeneratorEditor::RefreshData>(this);
    normalPanel->SetClientControl(m_viewer);
    // Follows the pattern of the knobs: first the editor handles the edit, then the generator's
    // phase event goes out with the editor as sender.
    m_viewer->GetNotifyEvent(kOnChange).Add([this](YControl&) {
        OnPhaseEdit();
        YNotifyEventArgs args;
        args.sender = this;
        m_generator->GetValueEvent(YSignalGenerator::kPhaseChanged).ExecuteImmediately(args);
    });
    m_viewer->GetClickEvent(kRightClick).Add([this](YControl&) { OnSignalTypeClick(); });

    // Other controls bound to the same settings follow the generator's value events.
    const std::pair<int32_t, YKnob*> followers[] = {{YSignalGenerator::kShapePositionChanged, shapeKnob},
                                                    {YSignalGenerator::kEnvelopeDepthChanged, customKnob},
                                                    {YSignalGenerator::kStepDepthChanged, stepKnob},
                                                    {YSignalGenerator::kSmoothnessChanged, smoothKnob}};
    // These are the events that the knobs raise themselves, so an edit made in this editor also
    // comes back through RefreshData.
    for (const auto& follower : followers)
        m_generator->GetValueEvent(follower.first).Connect<&YSignalGeneratorEditor::RefreshData>(this);
}

// The row of count, generator, random and preset controls is filled first; the two graphs then go
// into a second, stacked layout. The graphs are linked only after both have been made.
void YSignalGeneratorEditor::BuildHarmonicsPanel() {
    harmonicsPanel = new YPanel(this, YString("ModeHarmonics"), false);
    // Takes the overlay by index instead of asking for the current layout, so both mode panels
    // share the same area.
    GetLayouts()[1]->AddChild(harmonicsPanel);
    harmonicsPanel->SetHelpText(GetSystem().GetNamedText(YString("F_SignalGenerator_Harmonics")));
    new YSideLayout(harmonicsPanel, YSideLayout::kLeft);

    // Documents may hold any count; the rotator and the tables take 1 to 256.
    int32_t& count = m_generator->harmonicCount;
    const int32_t clamped = std::clamp(count, 1, kMaxHarmonics);
    auto* countValue = new YInt32Value(YBinding<int32_t>::To(count), 1, kMaxHarmonics);
    countValue->SetDefaultValue(32);
    // The value is bound to the count itself, so writing the count here is enough for it to show
    // the new number. A stored 0 becomes 1 and a stored 300 becomes 256, and the value is marked
    // as changed.
    if (clamped != count) {
        count = clamped;
        countValue->SetChanged(true);
    }
    harmonicsRotator = new YValueButton(harmonicsPanel, YString("Harmonics"), countValue, true);
    harmonicsRotator->layoutBorderX = 8;
    harmonicsPanel->AddLabelToLayout(Text("Harmonics"), harmonicsRotator);
    harmonicsRotator->GetNotifyEvent(kOnChange).Add([this](YControl&) { OnHarmonicCountChange(); });

    // An empty control that only keeps a gap of 8 by 8 between the count and the buttons. It takes
    // no keyboard focus.
    auto* spacer = new YControl(harmonicsPanel, YString());
    spacer->tabStop = false;
    spacer->minClientSize = {8, 8};
    spacer->layoutRatioX = spacer->layoutRatioY = 0;
    harmonicsPanel->GetCurrentLayout()->AddChild(spacer);
    YButton* generatorButton = AddButton(harmonicsPanel, "Generator", Text("Generator"),
              "<name>Generator</name> button shows a powerful harmonics generator, which can create unlimited number "
              "of various timbres and even analyze a sample and extract harmonics from it.");
    generatorButton->minClientSize.width = 32;
    generatorButton->GetClickEvent(kClick).Add([this](YControl&) { OnGeneratorClick(); });
    AddDocumentationHook(*generatorButton, *this, &YSignalGeneratorEditor::DocumentHarmonicGenerator);
    // The newest child is still the generator button here; creating another control before this
    // line would change the wrong one.
    harmonicsPanel->GetChildren().back()->layoutRatioY = 0;
    // The chained call uses the returned button only for its click event and keeps no pointer to
    // it, so the line after it has to reach the button as the panel's last child.
    AddButton(harmonicsPanel, "Random", IconText("randomize"),
              "<name><img icon=randomize> Randomize</name> button selects random parameters for the harmonics "
              "generator, so you can use it to get a random sound character instantly. Hold <control>Ctrl</control> "
              "to slightly modify existing generator settings instead of completely changing them.")
        ->GetClickEvent(kClick)
        .Add([this](YControl&) { OnRandomizeClick(); });
    harmonicsPanel->GetChildren().back()->layoutRatioY = 0;

    auto* presets = new YPanel(harmonicsPanel, YString(), false);
    presets->layoutRatioY = 0;
    harmonicsPanel->GetCurrentLayout()->AddChild(presets);
    // Created before AddPresetButtons, which places its buttons through the panel's current
    // layout.
    new YSideLayout(presets, YSideLayout::kTop);
    AddPresetButtons(presets);

    // Has to stay behind the controls of the row above and before the graphs, because
    // AddHarmonicGraph adds each editor to the layout that is current at that moment.
    new YStackLayout(harmonicsPanel, YStackLayout::kVertical);
    const char* graphHelp = " The highlighted bars are octaves, thus the 1st, 2nd, 4th, 8th harmonic etc.";
    // The joined help string is a temporary that lives until the call ends; that is long enough,
    // since AddHarmonicGraph makes a YString from it before returning.
    m_graphs.magnitudesEditor =
        AddHarmonicGraph(harmonicsPanel, "Magnitudes", m_graphs.magnitudes, m_generator->editedHarmonics.magnitudes,
                         YSignalGenerator::kMagnitudesChanged, "Level",
                         (std::string("<name>Magnitudes graph</name> contains the levels of the individual harmonics.") +
                          graphHelp).c_str());
    m_graphs.phasesEditor =
        AddHarmonicGraph(harmonicsPanel, "Phases", m_graphs.phases, m_generator->editedHarmonics.phases,
                         YSignalGenerator::kPhasesChanged, "Phase",
                         (std::string("<name>Phases graph</name> contains the phases of the individual harmonics.") +
                          graphHelp).c_str());

    // One scroll bar, below the phases, moves both graphs.
    YGraphEditor* magnitudes = m_graphs.magnitudesEditor;
    YGraphEditor* phases = m_graphs.phasesEditor;
    // Each axis is linked only when both editors have a zoomer for it, as the getters may return
    // null.
    if (phases->GetZoomerX() && magnitudes->GetZoomerX()) phases->GetZoomerX()->LinkTo(*magnitudes->GetZoomerX());
    if (phases->GetZoomerY() && magnitudes->GetZoomerY()) phases->GetZoomerY()->LinkTo(*magnitudes->GetZoomerY());
    for (auto [from, to] : {std::pair{magnitudes, phases}, std::pair{phases, magnitudes}}) {
        // The target is captured as a plain pointer copy, because the loop's pair is gone when the
        // handler runs. Both editors are children of the same panel.
        from->GetNotifyEvent(kOnChange).Add([this, to = to](YControl&) {
            // The other editor's view change comes back here: one pass is enough.
            if (m_linkingViews) return;
            // One flag serves both directions: a change in the magnitudes sets it, the phases' own
            // handler then returns early, and it is cleared once the other editor has been
            // updated.
            m_linkingViews = true;
            to->OnViewChanged();
            to->Invalidate();
            m_linkingViews = false;
        });
    }
    // Hides the upper graph's bar only after the linking, which skips an axis without zoomers. The
    // layout is then updated for the changed flags.
    magnitudes->flags1 = static_cast<uint8_t>(magnitudes->flags1 & ~YGraphEditor::kShowZoomerX);
    magnitudes->UpdateLayout();
    // Needs both editors, so it comes at the end.
    UpdateHarmonicGrid();
}

// Builds one bar graph editor around a graph object owned by the caller. The two graphs differ
// only in their table, event, icon and help, so what is changed here applies to magnitudes and
// phases alike.
YGraphEditor* YSignalGeneratorEditor::AddHarmonicGraph(YControl* panel, const char* name, YHarmonicBarGraph& graph,
                                                       float* table, int32_t graphEvent, const char* icon,
                                                       const char* help) {
    auto* editor = new YGraphEditor(panel, YString::FromCString(name));
    // Switches horizontal zooming on and vertical zooming and the horizontal labels off, leaving
    // the other bits as the editor set them. The cast is needed because the bit operations yield
    // an int.
    editor->flags1 = static_cast<uint8_t>((editor->flags1 | YGraphEditor::kZoomX) &
                                          ~(YGraphEditor::kZoomY | YGraphEditor::kLabelsX));
    editor->UpdateLayout();
    // Both editors bind the same zoom object of the generator, so they start from the same view.
    editor->BindView(m_generator->Zoom);
    editor->SetControlType(kNoBackground);
    editor->SetHelpText(YString::FromCString(help));
    // The graph gets pointers to the generator's table and count, not copies: a changed count
    // reaches both graphs, and the generator must outlive them.
    graph.values = table;
    graph.count = &m_generator->harmonicCount;
    // A change of a bar goes two ways: to this editor's own handler and, forwarded, to the
    // generator's event for this table.
    graph.changeEvent.Connect<&YSignalGeneratorEditor::OnHarmonicGraphChange>(this);
    graph.changeEvent.ConnectUnique<&YEvent32B::ForwardToEvent>(&m_generator->GetGraphEvent(graphEvent));
    // The graph is passed by address and must stay in place while the editor uses it; here it is a
    // member of the signal generator editor.
    editor->AddGraph(&graph, true);
    // The editor joins the panel's layout, while the label added below belongs to the left layout
    // of the editor itself.
    panel->GetCurrentLayout()->AddChild(editor);
    new YSideLayout(editor, YSideLayout::kLeft);
    auto* label = new YStatic(editor, YString("GraphName"), YSharedText(YString(), kTextFlags), false);
    // The label has no text; the icon of the given name, "Level" or "Phase", tells the two graphs
    // apart.
    label->SetIconName(YString::FromCString(icon), 1);
    editor->GetCurrentLayout()->AddChild(label);
    return editor;
}
