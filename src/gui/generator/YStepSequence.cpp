/*
 * Builds and runs the step sequence window over a count and an array of 32 values that belong to
 * the caller, and for a signal generator over its step types too. The constructor hands the same
 * pointers to the graph, so edits land in the caller's storage at once; the snapshot taken there
 * is what a cancel writes back. Changes to the whole sequence go through ApplyToGenerator, which
 * updates the generator first and reports the steps afterwards, while a single bar edit is passed
 * on by OnStepEvent. UpdateGrids derives axes, grids and quantization from the current state, and
 * needs the graph editor to exist.
 */
#include "gui/generator/YStepSequence.h"

#include "audio/generator/YNumberedLists.h"
#include "audio/generator/YSignalGenerator.h"
#include "audio/shapes/YBuiltInShapes.h"
#include "core/values/YRandomState.h"
#include "graph/YEnvelope.h"
#include "graph/editors/YGraphEditor.h"
#include "gui/control/YCaptionButton.h"
#include "gui/control/layouts/YLayout.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YPanel.h"
#include "gui/control/YStyleBase.h"
#include "gui/control/names/YNameTables.h"
#include "gui/drawing/drawer/YPointArray.h"
#include "gui/drawing/raster/YBitmap.h"
#include "gui/drawing/text/YText.h"
#include "gui/softdraw/drawer/YDrawerToYBitmap.h"
#include "gui/generator/YSignalGeneratorEditor.h"
#include "gui/values/controls/YRotaryControl.h"
#include "xml/YXMLItem.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Gives a value from 0 up to but not including 1: the one output that would divide to exactly 1,
// 0xFFFFFFFF, is turned into 0.
double RandomUnit() {
    const uint32_t output = GetRandomState().Draw();
    return output == 0xFFFFFFFFu ? 0.0 : output / 4294967295.0;
}

// A grid that takes a strip of its own height from the top of the area instead of all of it, so
// that the layouts after it and the client control (the graph) keep the rest.
class YKnobGridStrip final : public YGridLayout {
public:
    using YGridLayout::YGridLayout;

    // Heights add up because the strip stands above the rest, while the width is shared: a need of
    // 300 x 200 and a strip of 240 x 60 give 300 x 260.
    void AddMinimalSize(YSize& need) override {
        const YSize own = OwnSize();
        need.height += own.height;
        need.width = std::max(need.width, own.width);
    }

    // Rectangles include their last row, hence the -1: with top 10 and height 60 the strip covers
    // rows 10 to 69 and the remaining area starts at 70.
    void Arrange(YRect& area) override {
        const int32_t height = OwnSize().height;
        YRect strip = area;
        strip.bottom = area.top + height - 1;
        YGridLayout::Arrange(strip);
        area.top += height;
    }

private:
    // Measures the grid alone by starting from zero. The call must name the base class, since the
    // override above calls this method and would recurse without end.
    YSize OwnSize() {
        YSize own{0, 0};
        YGridLayout::AddMinimalSize(own);
        return own;
    }
};

} // namespace

YSpecialIntValue::YSpecialIntValue(int32_t specialValue, const YString& specialText)
    : m_special(specialValue), m_specialText(specialText) {}

void YSpecialIntValue::GetDisplayText(YString& out) const {
    if (Get() == m_special)
        out = m_specialText;
    else
        YInt32Value::GetDisplayText(out);
}

// Tests the value that the given position stands for, not the current one, so a position can be
// described without being set.
void YSpecialIntValue::FormatPosition(YString& out, double position) const {
    if (PositionToValue(position) == m_special)
        out = m_specialText;
    else
        YInt32Value::FormatPosition(out, position);
}

// Both pointers must be valid and values must have room for 32 entries, whatever the count. A null
// generator gives the envelope form, without types panel, quantization knob or random buttons. The
// count is clamped in place, so the caller's variable can change just by opening the window.
YStepSequence::YStepSequence(YControl* parent, const YString& name, const YString& title, int32_t* count,
                             double* values, YSignalGenerator* generator)
    : YControl(WindowTag{}, parent ? parent->GetWindow() : nullptr, name), m_count(count), m_values(values),
      m_generator(generator) {
    SetControlType(kWindow);
    SetCaption(title, 2);
    saveSubControlState = false;
    if (parent && parent->GetWindow()) SetStyle(&parent->GetWindow()->GetWindowStyle());
    *m_count = std::clamp(*m_count, 2, kMaxSteps);
    // These ranges are provisional: UpdateGrids at the end of the constructor numbers the steps
    // from the real count and sets the percent lines when that grid is in use.
    m_stepGrid.SetNumberedCells(0, 10, 1);
    m_percentGrid.SetNumberedLines(0, 100, 20);

    m_graph.values = m_values;
    m_graph.count = m_count;
    m_graph.generator = m_generator;
    // Taken after the clamp, so a count of 40 comes back from a cancel as 32. All 32 values are
    // kept, not just those in use, because raising the count brings further ones into play.
    m_savedCount = *m_count;
    std::copy(m_values, m_values + kMaxSteps, m_savedValues.begin());
    if (m_generator) std::copy(m_generator->Types, m_generator->Types + kMaxSteps, m_savedTypes.begin());

    m_graph.stepEvent.Connect<&YStepSequence::OnStepEvent>(this);
    // Another window or a host that changes the generator's steps repaints this one.
    if (m_generator) m_generator->GetRepaintEvent(2).Connect<&YStepSequence::OnGeneratorRepaint>(this);
    if (m_generator) {
        auto* base = new YCaptionButton(YString("StepBaseLowest"), YSharedText(YString("Base on 0%"), 24), true,
                                        YBinding<bool>::To(m_generator->StepBaseLowest));
        AddCaptionButton(base);
        // The flag moves the lower end of the axis as well as the generator's output, so it takes
        // the same route as a changed count.
        base->events[0].Add([this](YControl&) { OnStepsChanged(); });
    }

    YControl* ok = nullptr;
    YControl* cancel = AddDialogButtons(0, &ok, YSharedText(), YSharedText());
    // Edits are already in the caller's storage, so a cancel has to undo them; accepting needs no
    // copying.
    if (cancel) cancel->GetClickEvent(kClick).Add([this](YControl&) { OnCancel(); });
    m_presetManager.SetTarget(this, YString("YStepSequence"), this, YString());
    m_presetManager.CreateRandomButton(*this, true, true);
    m_presetManager.CreatePresetBar(*this, 1, false, true, true);
    m_presetManager.CreateClipboardButtons(*this);
    if (m_generator) BuildTypesPanel();

    // The knob grid stands as a strip above the graph, the randomize buttons below it.
    new YKnobGridStrip(this, m_generator ? 4 : 2);
    auto* countValue = new YInt32Value(YBinding<int32_t>::To(*m_count), 2, kMaxSteps);
    // The knob's default is the count the window opened with, not a fixed number.
    countValue->SetDefaultValue(*m_count);
    m_countKnob = AddKnob(*this, YString("Number of steps"), YString("Count"), countValue, true);
    m_countKnob->minClientSize = {56, 56};
    m_countKnob->GetNotifyEvent(kOnChange).Add([this](YControl&) { OnStepsChanged(); });
    if (m_generator) {
        // Brought into range before the value is bound to it, so the knob starts from 1 to 100.
        // The setting 1 means no snapping and is shown as "Off".
        m_generator->StepQuantization = std::clamp(m_generator->StepQuantization, 1, 100);
        auto* quantization = new YSpecialIntValue(1, YString("Off"));
        quantization->SetRange(1, 100);
        quantization->SetDefaultValue(1);
        quantization->Bind(m_generator->StepQuantization);
        m_quantizationKnob =
            AddKnob(*this, YString("Quantization"), YString("Quantization"), quantization, true);
        m_quantizationKnob->minClientSize = {56, 56};
        m_quantizationKnob->GetNotifyEvent(kOnChange).Add([this](YControl&) { OnQuantizationChanged(); });
        new YPlacementLayout(this, 0, 8, 0, 0);
        auto* row = new YSideLayout(this, YSideLayout::kTop);
        const auto withIcon = [](const char* text) {
            YSharedText caption;
            MakeSharedTextWithIcon(caption, YString::FromCString(text), StdIconNameTable().Find(YString("randomize")),
                                   0);
            return caption;
        };
        auto* randomValues = new YButton(this, YString("RandomValues"), withIcon("Random values"));
        auto* randomShapes = new YButton(this, YString("RandomShapes"), withIcon("Random shapes"));
        randomValues->SetHelpText(YString("<name><img icon=randomize> Random values</name> button generates random "
                                          "sequence of values, but keeps the shape of each step."));
        randomShapes->SetHelpText(YString("<name><img icon=randomize> Random shapes</name> button generates random "
                                          "sequence of shapes, but keeps the values of each step."));
        row->AddChild(randomValues);
        row->AddChild(randomShapes);
        randomValues->GetClickEvent(kClick).Add([this](YControl&) { RandomizeValues(); });
        randomShapes->GetClickEvent(kClick).Add([this](YControl&) { RandomizeShapes(); });
    }

    m_editor = new YGraphEditor(this, YString("graph"));
    m_editor->AddGraph(&m_graph, true);
    m_editor->minClientSize = {300, 200};
    // Clears the two zoomer bits and leaves the other flags as they are.
    m_editor->flags1 = static_cast<uint8_t>(m_editor->flags1 & ~(YGraphEditor::kShowZoomerX | YGraphEditor::kShowZoomerY));
    m_editor->UpdateLayout();
    SetClientControl(m_editor);
    // Has to come after the editor is created, because it writes to m_editor without a null check.
    UpdateGrids();
}

// Edits the generator's own count and edited step values directly; the types are reached through
// the generator pointer.
YStepSequence::YStepSequence(YSignalGeneratorEditor& editor)
    : YStepSequence(&editor, YString("SignalGenerator_StepSequencer"), YString("Step sequencer"),
                    &editor.GetGenerator().StepItemCount, editor.GetGenerator().editedSettings.StepValues,
                    &editor.GetGenerator()) {
    SetHelpText(YString("<name>Signal generator step sequencer editor</name> controls the step sequencer shape. You "
                        "can have various numbers of steps each with a different value and shape. Note that for "
                        "classic rectangular shapes the output can be very rough, hence it may be worth considering "
                        "using <reference>Smoothness</reference> parameter to smooth out the resulting shape. This "
                        "will use additional CPU power of course, but that should be negligible unless you modulate "
                        "any of the signal generator parameters."));
}

// The body runs before the members are destroyed, so the editor is deleted while m_graph still
// exists. The loop relies on a deleted control leaving its parent's list.
YStepSequence::~YStepSequence() {
    autoSaveState = false;
    // The graph editor lists the embedded step graph: the controls go first.
    while (!GetChildren().empty()) delete GetChildren().back();
    DeleteLayouts();
}

// Forwards the one edited step with this window as sender, unlike ApplyToGenerator, which reports
// every step in use. The change notification also goes out without a generator.
void YStepSequence::OnStepEvent(YEventArgs& arguments) {
    if (m_generator) {
        YEventArgs args;
        args.sender = this;
        args.data[1] = arguments.data[1];
        m_generator->GetIndexedEvent(YSignalGenerator::kStepValueChanged).ExecuteImmediately(args);
    }
    ExecuteOnChange();
}

void YStepSequence::OnGeneratorRepaint(YNotifyEventArgs& /*arguments*/) {
    Invalidate();
    // The event is connected before the editor is created, so a repaint can arrive while the
    // pointer is still null.
    if (m_editor) m_editor->Invalidate();
}

// Null for a type outside 0 to 36, and for every type in the envelope form, which never draws the
// pictures.
const YBitmap* YStepSequence::GetStepPicture(int32_t type) const {
    return type >= 0 && type < kStepTypes ? m_stepPictures[static_cast<size_t>(type)].get() : nullptr;
}

// Plots every 32nd sample of the shape, up to index 992, into a 32 x 32 picture, with 0 on the
// bottom row and 1 on the top one. A sample of 0.5 gives h = 15.5: the line passes at y 15.5 and
// rows 16 to 31 are filled.
void YStepSequence::DrawStepPicture(YBitmap& picture, int32_t type) {
    constexpr int32_t kSize = 32;
    YControlDrawerToYBitmap drawer(&picture, this, GetPaintState(), dynamic_cast<YDrawerStyle*>(&GetStyle()), false, 0);
    YColor c;
    drawer.GetColor(c, 1);
    // The area under the step in the line's colour brightened to full, or black under a bright line.
    YColor under = c;
    // The peak comes from c, which stays unchanged while the channels of under are overwritten. A
    // line of (100, 50, 0) has peak 100 and gives (255, 127, 0); a black line gives white, which
    // also avoids dividing by zero.
    const uint8_t peak = std::max({c.red, c.green, c.blue});
    for (uint8_t* channel : {&under.red, &under.green, &under.blue})
        *channel = peak >= 128 ? 0 : peak == 0 ? 255 : static_cast<uint8_t>(*channel * 255 / peak);
    YColor clear = c;
    clear.alpha = 0;
    std::fill(picture.GetPixels(), picture.GetPixels() + kSize * kSize, clear);
    const float* shape = GetStepShape(type);
    YPointArrayF line;
    for (int32_t x = 0; x < kSize; ++x) {
        const double h = (kSize - 1) * static_cast<double>(shape[kSize * x]);
        const int32_t top = kSize - 1 - static_cast<int32_t>(h);
        // A sample of -0.1 gives h = -3.1 and top 34, below the picture, so nothing is filled.
        // Samples above 1 make top negative and are cut at row 0 below.
        if (top <= kSize - 1) {
            YRect column{x, std::max(top, 0), x, kSize - 1};
            drawer.FillRectangle(column, under, kModeOverlay);
        }
        line.Add({static_cast<double>(x), kSize - 1 - h});
    }
    // Ends the outline in the bottom right corner, so the last column drops to the base line.
    line.Add({kSize - 1.0, kSize - 1.0});
    drawer.PolyLineF(line, YLineStyle{c, 1, kModeOverlay}, YPoint{0, 0});
}

// Makes one switchable button per step type, with type 0 in a layout of its own above the grid of
// the others. The window owns the pictures, and each button carries its type in userValue, where
// the click handler reads it back.
void YStepSequence::BuildTypesPanel() {
    auto* panel = new YPanel(this, YString("Types"), false);
    (new YSideLayout(this, YSideLayout::kLeft))->AddChild(panel);
    auto* first = new YSideLayout(panel, YSideLayout::kTop);
    auto* grid = new YGridLayout(panel, 4);
    m_graph.selectedType = -1;
    for (int32_t i = 0; i < kStepTypes; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "Type%d", i);
        auto& picture = m_stepPictures[static_cast<size_t>(i)];
        picture = std::make_unique<YBitmap>(32, 32);
        DrawStepPicture(*picture, i);
        YSharedText caption;
        MakeSharedBitmapText(caption, picture.get(), 0);
        auto* button = new YButton(panel, YString::FromCString(name), caption);
        button->flagsA |= YButton::kSwitchable;
        button->userValue = i;
        (i == 0 ? static_cast<YLayout*>(first) : grid)->AddChild(button);
        button->GetClickEvent(kClick).Add([this, panel](YControl& sender) {
            const auto type = static_cast<int32_t>(sender.userValue);
            // Pressing the selected type again leaves the edits without a type.
            m_graph.selectedType = m_graph.selectedType == type ? -1 : type;
            // Sets the state of every button anew, so at most one is on; with -1 none matches and
            // all go off.
            for (YControl* child : panel->GetChildren())
                if (auto* b = dynamic_cast<YButton*>(child)) b->SetSwitched(b->userValue == m_graph.selectedType);
            Invalidate();
        });
    }
}

void YStepSequence::SetValueRange(double minimum, double maximum, double baseValue) {
    // A range without width (or not a number) would divide every placement by zero.
    if (!(maximum > minimum) || !std::isfinite(minimum) || !std::isfinite(maximum)) return;
    m_valueMinimum = minimum;
    m_valueMaximum = maximum;
    // A base outside the range moves to the nearer end, so 2 in a range of 0 to 1 becomes 1; one
    // that is not finite becomes the minimum. A rejected range returns earlier and leaves the
    // former one in force.
    m_baseValue = std::isfinite(baseValue) ? std::clamp(baseValue, minimum, maximum) : minimum;
    m_graph.valueMinimum = minimum;
    m_graph.valueMaximum = maximum;
    UpdateGrids();
}

// Call this after any change of count, range, base flag or quantization: it copies the current
// state into the graph and the editor's axes.
void YStepSequence::UpdateGrids() {
    // The upper bound is one past the last step: 8 steps are passed as 1 to 9.
    m_stepGrid.SetNumberedCells(1, *m_count + 1, 1);
    m_editor->xGrid = &m_stepGrid;
    m_graph.defaultValue = m_baseValue;
    const bool lowest = m_generator && m_generator->StepBaseLowest;
    m_editor->leftYLow = lowest ? 0.0 : m_valueMinimum;
    m_editor->leftYHigh = m_valueMaximum;
    // With a generator its StepQuantization is the master and overwrites m_quantization here, so a
    // new setting must reach the generator before this call. The envelope form keeps its own.
    const int32_t q = m_generator ? m_generator->StepQuantization : m_quantization;
    m_quantization = q;
    m_graph.quantization = q;
    if (q <= 1) {
        // Rounds instead of truncating, since 0.29 * 100 falls just below 29 in floating point and
        // would become 28.
        const auto percent = [](double v) { return static_cast<int32_t>(std::lround(v * 100)); };
        m_percentGrid.SetNumberedLines(lowest ? 0 : percent(m_valueMinimum), percent(m_valueMaximum), 20);
        m_editor->leftYGrid = &m_percentGrid;
    } else {
        // The lines number the levels instead of percent: a quantization of 5 gives 0 to 4.
        m_levelGrid.SetIntegerLines(0, q - 1, 1);
        m_editor->leftYGrid = &m_levelGrid;
    }
    m_editor->Invalidate();
}

// The generator applies its settings and regenerates before any event is sent, so listeners meet
// the new output. Each step in use sends a value and a type event, 16 for 8 steps, whichever of
// them changed. Without a generator just the change notification and the repaint remain.
void YStepSequence::ApplyToGenerator() {
    if (m_generator) {
        m_generator->ApplySettings();
        m_generator->Regenerate();
        for (int32_t i = 0; i < *m_count; ++i)
            for (int32_t event : {YSignalGenerator::kStepValueChanged, YSignalGenerator::kStepTypeChanged}) {
                YEventArgs args;
                args.data[1] = i;
                m_generator->GetIndexedEvent(event).ExecuteImmediately(args);
            }
    }
    ExecuteOnChange();
    m_editor->Invalidate();
}

void YStepSequence::OnStepsChanged() {
    UpdateGrids();
    ApplyToGenerator();
}

// Leaves the stored values alone, so nothing is regenerated; the new level count matters to the
// grid and to later edits.
void YStepSequence::OnQuantizationChanged() {
    UpdateGrids();
    m_editor->Invalidate();
}

// Restores all 32 values, the count and, with a generator, the types before applying, so the
// generator regenerates once from the complete old sequence.
void YStepSequence::OnCancel() {
    std::copy(m_savedValues.begin(), m_savedValues.end(), m_values);
    *m_count = m_savedCount;
    if (m_generator) std::copy(m_savedTypes.begin(), m_savedTypes.end(), m_generator->Types);
    ApplyToGenerator();
}

// Fills the steps in use and leaves the values beyond the count as they are.
void YStepSequence::RandomizeValues() {
    const int32_t q = m_quantization;
    const int32_t n = std::clamp(*m_count, 2, kMaxSteps);
    for (int32_t i = 0; i < n; ++i) {
        const double r = RandomUnit();
        if (q >= 2) {
            // Picks one of q evenly spaced levels from -1 to 1. With q = 5, r = 0.6 gives 2.4, so
            // k = 2 and the value 0; r = 0.9 gives k = 4 and the value 1. The test for q >= 2
            // keeps q - 1 from being a zero divisor.
            const double k = std::nearbyint(r * (q - 1));
            m_values[i] = static_cast<double>(static_cast<float>(2 * k / (q - 1)) - 1.0f);
        } else {
            m_values[i] = static_cast<double>(static_cast<float>(r * 2 - 1));
        }
    }
    ApplyToGenerator();
}

// The remainder by 37 keeps each type within 0 to 36; the step values are not touched.
void YStepSequence::RandomizeShapes() {
    if (!m_generator) return;
    const int32_t n = std::clamp(*m_count, 2, kMaxSteps);
    for (int32_t i = 0; i < n; ++i)
        m_generator->Types[i] = static_cast<int32_t>(GetRandomState().Draw() % kStepTypes);
    ApplyToGenerator();
}

bool YStepSequence::SavePreset(YXMLItem& preset, int32_t index, YControl* parentWindow, bool quiet,
                               const YString& name) {
    // The base class goes first, and if it fails no step attributes are written.
    if (!YPresetTarget::SavePreset(preset, index, parentWindow, quiet, name)) return false;
    YVariant v;
    v.SetInt32(*m_count);
    preset.SetAttribute("Count", v);
    if (m_quantization != 1) {
        v.SetInt32(m_quantization);
        preset.SetAttribute("Quantization", v);
    } else {
        // The default of 1 is stored as a missing attribute, which LoadPreset reads as 1. Removing
        // it matters when the preset item already carries another quantization.
        preset.RemoveAttribute("Quantization");
    }
    // Writes all 32 values as Item0 to Item31, while the types below are written just for the
    // steps in use.
    for (int32_t i = 0; i < kMaxSteps; ++i) {
        char key[16];
        std::snprintf(key, sizeof key, "Item%d", i);
        v.SetDouble(m_values[i]);
        preset.SetAttribute(YString::FromCString(key), v);
    }
    if (m_generator) SerializeIntArray(YArchive{1, &preset}, m_generator->Types, *m_count, "Types", 0, 0);
    return true;
}

// The count is read first because it decides how many types are read further down.
bool YStepSequence::LoadPreset(YXMLItem& preset, YControl* /*parentWindow*/) {
    // A stored count outside 2..32 would run the steps past their 32 values.
    if (preset.HasAttribute("Count")) *m_count = std::clamp(preset.GetCachedAttribute().ToInt32(), 2, kMaxSteps);
    m_quantization = preset.HasAttribute("Quantization") ? std::clamp(preset.GetCachedAttribute().ToInt32(), 1, 100) : 1;
    // Must precede UpdateGrids, which copies the generator's quantization back into m_quantization
    // and would otherwise bring back the one from before the load.
    if (m_generator) m_generator->StepQuantization = m_quantization;
    SerializeDoubleArray(YArchive{0, &preset}, m_values, kMaxSteps, "Item", 0, 0.0);
    if (m_generator) {
        SerializeIntArray(YArchive{0, &preset}, m_generator->Types, *m_count, "Types", 0, 0);
        // A type names one of the step shapes; a damaged preset must not index past them.
        for (int32_t i = 0; i < kMaxSteps; ++i) m_generator->Types[i] = std::clamp(m_generator->Types[i], 0, kStepTypes - 1);
    }
    ApplyToGenerator();
    UpdateGrids();
    // The count was changed behind the knob's back, through the bound variable, so the knob has to
    // be refreshed.
    if (m_countKnob) m_countKnob->Actualise();
    // The preset sets the quantization as well: its knob must not go on showing the old one.
    if (m_quantizationKnob) m_quantizationKnob->Actualise();
    return true;
}

YControl* MakeStepSequencerWindow(YSignalGeneratorEditor& editor) { return new YStepSequence(editor); }

// Edits the caller's count and values in place while the modal loop runs; Cancel writes the old
// ones back. The result is true just for the Ok code.
bool RunEnvelopeStepSequencer(YControl& owner, const YEnvelope& envelope, int32_t& count, double* values) {
    YStepSequence window(&owner, YString("EnvelopeStepSequencerEditor"), YString("Step sequencer"), &count, values,
                         nullptr);
    // Replaces the constructor's default range of -1 to 1 before the window is laid out and shown.
    // An envelope range without width is ignored and that default stays.
    window.SetValueRange(envelope.MinY, envelope.MaxY, envelope.baseValue);
    window.LayoutWindow();
    return window.ExecuteModal() == YControl::kModalOk;
}
