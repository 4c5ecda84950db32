/*
 * Runs the editing panel of a signal generator that the editor itself owns. The edit handlers
 * change the generator's settings, then apply and regenerate at once or post an apply request for
 * a host, and end by raising the editor's own change event. The advanced and harmonics windows are
 * kept between openings, while the step and custom shape windows are built anew each time.
 * Controls and sub-windows refer to the generator and the value objects, so they have to be
 * destroyed first. A saved window state can carry the generator's data, and loading it applies the
 * data before the controls refresh.
 */
#include "gui/generator/YSignalGeneratorEditor.h"

#include "gui/dialogs/windows/docs/YDocumentationSections.h"

#include "graph/editors/YEnvelopeGraphMenu.h"
#include "graph/editors/YGraphEditor.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YPopupMenu.h"
#include "gui/generator/YOscillatorAdvancedSettings.h"
#include "gui/generator/YOscillatorHarmonicGenerator.h"
#include "gui/generator/YSignalWaveViewer.h"
#include "gui/generator/YStepSequence.h"
#include "gui/drawing/raster/YBitmap.h"
#include "gui/control/YGUITypeRegistry.h"
#include "gui/control/layouts/YLayout.h"
#include "system/module/YFrameworkGlobals.h"
#include "system/module/YSystem.h"

#include <algorithm>
#include "gui/values/controls/YRotaryControl.h"
#include "kernels/shapes/ShapeKernels.h"
#include "xml/YXMLItem.h"

// The generator and the value objects exist before BuildPanels runs, because the child controls
// point at them. When something throws, this class's destructor does not run and the members would
// go before the base with its children, so the catch block deletes the children itself.
YSignalGeneratorEditor::YSignalGeneratorEditor(YControl* parent, const YString& name) : YControl(parent, name) {
    SetControlType(kDisplay);
    // F1 over the editor shows the help of its panels and buttons.
    helpTransparent = true;
    tabStop = false;
    resizableX = resizableY = true;
    try {
        m_generator = std::make_unique<YSignalGenerator>();
        m_shapeValue = std::make_unique<YGeneratorBoundValue<YSignalGeneratorShapeValue>>();
        m_shapeValue->Store(5.0);
        // All three values run from 0 to 1 and start from a default of 0, so the two increments
        // are 1/4000 and 1/400 of the full range.
        for (auto* value : {&m_customDepthValue, &m_stepDepthValue, &m_smoothnessValue}) {
            *value = std::make_unique<YGeneratorBoundValue<YPercentsValue>>();
            (*value)->SetRange(0.0, 1.0);
            (*value)->SetDefaultValue(0.0);
            (*value)->SetIncrements(0.00025, 0.0025);
        }
        BuildPanels();
    } catch (...) {
        // The children point into the generator and the values: they go first.
        while (!GetChildren().empty()) delete GetChildren().back();
        throw;
    }
}

// Teardown runs from the outside in: popup menu, sub-windows, child controls, layouts, event
// connections, then the pictures. The member objects are destroyed only after this body, which is
// what keeps the generator alive for all of these steps.
YSignalGeneratorEditor::~YSignalGeneratorEditor() {
    if (m_signalTypeMenu) {
        m_signalTypeMenu->HideWindow();
        m_signalTypeMenu.reset();
    }
    // The sub-windows point at the generator: they go before it, hidden first.
    for (std::unique_ptr<YGeneratorWindow>* window : {&m_harmonicsWindow})
        if (*window) {
            (*window)->HideWindow();
            window->reset();
        }
    DestroyWindow(m_stepWindow);
    DestroyWindow(m_customShapeWindow);
    if (m_advancedWindow) {
        m_advancedWindow->HideWindow();
        m_advancedWindow.reset();
    }
    // Every child control refers to the generator, the value objects or the bar graphs: the tree
    // comes down while they still live, not after them in the base's destructor.
    autoSaveState = false;
    while (!GetChildren().empty()) delete GetChildren().back();
    DeleteLayouts();
    DisconnectAllEvents();
    ReleaseShapePictures();
}

void YSignalGeneratorEditor::ReleaseShapePictures() {
    for (int32_t i = kShapePictures - 1; i >= 0; --i) m_shapePictures[static_cast<size_t>(i)].reset();
}

// With a host object and an assignable generator, the edit is only flagged and posted, and nothing
// is regenerated here. Otherwise the settings are applied first and the signal is regenerated from
// them. The harmonics flag is cleared because an ordinary edit does not ask for a harmonic
// rebuild, unlike OnRandomizeClick.
void YSignalGeneratorEditor::ApplyOrRequest() {
    YSignalGenerator& generator = *m_generator;
    if (generator.hostObject && generator.Assignable) {
        generator.applyPending = true;
        generator.harmonicsRebuildPending = false;
        generator.PostApplyRequest();
        return;
    }
    generator.ApplySettings();
    generator.Regenerate();
}

// The generator gets the edit before the change event goes out, so listeners run after it was
// applied or requested.
void YSignalGeneratorEditor::OnEdit() {
    ApplyOrRequest();
    Invalidate();
    ExecuteOnChange();
}

void YSignalGeneratorEditor::OnPhaseEdit() {
    ApplyOrRequest();
    // The phase shows in the wave alone: a drag step repaints the viewer, not the knobs and
    // buttons around it.
    m_viewer->Invalidate();
    ExecuteOnChange();
}

namespace {

// A window is laid out when it has a size (the collapsed size while collapsed).
bool IsLaidOut(const YControl& window) {
    // A collapsed window counts with the larger of its two widths and its collapsed height: a size
    // of 300 x 200 with a collapsed size of 120 x 20 is tested as 300 x 20.
    const YSize size = window.IsCollapsed()
                           ? YSize{std::max(window.GetSize().width, window.collapsedSize.width), window.collapsedSize.height}
                           : window.GetSize();
    return size.width > 0 && size.height > 0;
}

bool IsWindowOpen(const YControl& window) { return IsLaidOut(window) && window.IsShownInTree() && window.HasSystemWindow(); }

} // namespace

// Opens the window or hides it if it is open. Hiding keeps the object, so the next click shows the
// same instance again. The change handler is connected only on creation, which keeps one edit from
// reaching OnEdit several times after repeated openings.
template <class Window> void YSignalGeneratorEditor::ToggleKeptWindow(std::unique_ptr<YGeneratorWindow>& window) {
    if (window && IsWindowOpen(*window)) {
        window->HideWindow();
        return;
    }
    if (!window) {
        window = std::make_unique<Window>(*m_generator, this);
        window->GetNotifyEvent(kOnChange).Add([this](YControl&) { OnEdit(); });
    }
    window->OpenWindow();
}

// Hides and deletes the window and leaves the pointer null; a null pointer is accepted, so callers
// need no check of their own.
void YSignalGeneratorEditor::DestroyWindow(std::unique_ptr<YControl>& window) {
    if (!window) return;
    window->HideWindow();
    window->autoSaveState = false;
    window.reset();
}

// Toggles a window that is rebuilt for each opening. A window that exists but is not open is
// replaced by a new one, and a null result from the factory leaves nothing open.
void YSignalGeneratorEditor::ToggleFreshWindow(std::unique_ptr<YControl>& window,
                                               YControl* (*make)(YSignalGeneratorEditor&)) {
    // Read before DestroyWindow, which clears the pointer; afterwards there would be no way to
    // tell a closing click from an opening one.
    const bool wasOpen = window && IsWindowOpen(*window);
    DestroyWindow(window);
    if (wasOpen) return;
    window.reset(make(*this));
    if (!window) return;
    window->GetNotifyEvent(kOnChange).Add([this](YControl&) { OnEdit(); });
    if (!window->HasSystemWindow()) window->CreateWindow(window->GetCaption(), {0, 0}, false);
    window->ShowWindow();
}

void YSignalGeneratorEditor::OnAdvancedClick() { ToggleKeptWindow<YOscillatorAdvancedSettings>(m_advancedWindow); }

void YSignalGeneratorEditor::OnGeneratorClick() { ToggleKeptWindow<YOscillatorHarmonicGenerator>(m_harmonicsWindow); }

void YSignalGeneratorEditor::OnStepEditClick() { ToggleFreshWindow(m_stepWindow, &MakeStepSequencerWindow); }

void YSignalGeneratorEditor::OnCustomEditClick() { ToggleFreshWindow(m_customShapeWindow, &MakeCustomShapeWindow); }

namespace {

void DocumentTemporaryWindow(YControl& window, YDocumentationContext& context) {
    if (!window.HasSystemWindow()) window.CreateWindow(window.GetCaption(), {0, 0}, false);
    window.DocumentAsSubWindow(context, YString(), -1);
}

} // namespace

// Documents a temporary instance, separate from the kept window, so an open settings window is not
// disturbed. It has no change handler connected and is destroyed on return.
void YSignalGeneratorEditor::DocumentAdvancedSettings(YDocumentationContext& context) {
    YOscillatorAdvancedSettings window(*m_generator, this);
    DocumentTemporaryWindow(window, context);
}

void YSignalGeneratorEditor::DocumentHarmonicGenerator(YDocumentationContext& context) {
    YOscillatorHarmonicGenerator window(*m_generator, this);
    DocumentTemporaryWindow(window, context);
}

void YSignalGeneratorEditor::DocumentStepSequencer(YDocumentationContext& context) {
    const std::unique_ptr<YControl> window(MakeStepSequencerWindow(*this));
    if (window) DocumentTemporaryWindow(*window, context);
}

void YSignalGeneratorEditor::DocumentCustomShape(YDocumentationContext& context) {
    const std::unique_ptr<YControl> window(MakeCustomShapeWindow(*this));
    if (window) DocumentTemporaryWindow(*window, context);
}

void YSignalGeneratorEditor::OnRandomizeClick() {
    // Holding Control randomizes with an amount of 0.1 instead of 1.0.
    const bool slight = (GetInputState() & YControlMessage::kControl) != 0;
    m_generator->Randomize(slight ? 0.1 : 1.0);
    m_generator->BuildHarmonics(m_generator->editedHarmonics);
    m_generator->ApplySettings();
    // The host renders the new harmonics; the editor's own view follows the edited table.
    m_generator->applyPending = true;
    // Set to true here, unlike in ApplyOrRequest, because the randomized parameters produce a new
    // harmonic table. The flags are set before the request is posted.
    m_generator->harmonicsRebuildPending = true;
    m_generator->PostApplyRequest();
    Invalidate();
    ExecuteOnChange();
}

// Derives the buttons' and panels' state from the generator's Mode, so it has to run after every
// change of that field. Null checks let it run when some controls do not exist. Conversion is
// offered only in normal mode.
void YSignalGeneratorEditor::UpdateModeControls() {
    const bool normal = m_generator->Mode == YSignalGenerator::kModeNormal;
    const bool harmonics = m_generator->Mode == YSignalGenerator::kModeHarmonics;
    if (normalButton) normalButton->SetSwitched(normal);
    if (normalPanel) normalPanel->Show(normal);
    if (harmonicsButton) harmonicsButton->SetSwitched(harmonics);
    if (harmonicsPanel) harmonicsPanel->Show(harmonics);
    if (convertButton) convertButton->Enable(normal);
}

void YSignalGeneratorEditor::OnModeButton(YControl& sender) {
    // The sender's userValue is taken as the mode number, so each button wired to this handler
    // must carry one of the generator's mode constants.
    m_generator->Mode = static_cast<int32_t>(sender.userValue);
    m_generator->ApplySettings();
    m_generator->Regenerate();
    UpdateModeControls();
    Relayout();
    ExecuteOnChange();
}

void YSignalGeneratorEditor::OnConvertClick() {
    m_generator->ConvertToHarmonics();
    UpdateModeControls();
    Relayout();
    ExecuteOnChange();
}

// Stores the button's userValue as the shape position. Without a host object the settings are
// applied here; with one, the change is announced only through the events below.
void YSignalGeneratorEditor::OnShapeButton(YControl& sender) {
    m_generator->editedSettings.value = static_cast<double>(sender.userValue);
    if (!m_generator->hostObject) {
        m_generator->ApplySettings();
        m_generator->Regenerate();
    }
    Invalidate();
    YNotifyEventArgs args;
    args.sender = this;
    m_generator->GetValueEvent(YSignalGenerator::kShapePositionChanged).ExecuteImmediately(args);
    ExecuteOnChange();
}

void YSignalGeneratorEditor::OnPresetLoaded(YNotifyEventArgs& /*arguments*/) {
    UpdateHarmonicGrid();
    Refresh();
    Relayout();
    ExecuteOnChange();
}

void YSignalGeneratorEditor::OnHarmonicCountChange() {
    m_generator->ApplySettings();
    m_generator->Regenerate();
    UpdateHarmonicGrid();
    Invalidate();
    ExecuteOnChange();
}

// The request path needs the spectral flag too, a stricter test than in ApplyOrRequest: an
// assignable generator with a host but without that flag is still applied and regenerated here.
void YSignalGeneratorEditor::OnHarmonicGraphChange(YEventArgs& /*arguments*/) {
    YSignalGenerator& generator = *m_generator;
    if (generator.hostObject && generator.Assignable && generator.spectral) {
        generator.applyPending = true;
        generator.harmonicsRebuildPending = false;
        generator.PostApplyRequest();
    } else {
        generator.ApplySettings();
        generator.Regenerate();
    }
    Invalidate();
    ExecuteOnChange();
}

// Both graph editors are detached from the shared grid before its lines change and get it back,
// with its lock, afterwards. A count of 0 is clamped to 1, giving lines over 0 to 1, and a count
// above kMaxHarmonics is cut to that limit.
void YSignalGeneratorEditor::UpdateHarmonicGrid() {
    YGraphEditor* editors[] = {m_graphs.magnitudesEditor, m_graphs.phasesEditor};
    for (YGraphEditor* editor : editors)
        if (editor) editor->xGrid = nullptr;
    // A preset may hold any count; the grid shows at least the fundamental's cell.
    const int32_t n = std::clamp(m_generator->harmonicCount, 1, kMaxHarmonics);
    m_graphs.grid.SetIntegerLines(0, n, 1);
    for (YGraphEditor* editor : editors)
        if (editor) {
            editor->xGrid = &m_graphs.grid;
            editor->gridLock = &m_graphs.grid.GetLock();
        }
    Invalidate();
}

void YSignalGeneratorEditor::RefreshData(YNotifyEventArgs& /*arguments*/) { Refresh(); }

// Brings the display in line with the generator's current data. It raises no change event and does
// no relayout; callers such as OnPresetLoaded add those.
void YSignalGeneratorEditor::Refresh() {
    Invalidate();
    for (YRotaryControl* control : std::initializer_list<YRotaryControl*>{shapeKnob, customKnob, stepKnob, smoothKnob,
                                                                         harmonicsRotator})
        if (control) control->Actualise();
    if (m_viewer) m_viewer->Invalidate();
    for (YGraphEditor* editor : {m_graphs.magnitudesEditor, m_graphs.phasesEditor})
        if (editor) editor->Invalidate();
    UpdateModeControls();
}

void YSignalGeneratorEditor::OnStyleChanged() {
    UpdateModeControls();
    m_generator->GetPresetManager().UpdatePresetBar();
    Refresh();
}

// Forwards to RenderShapeMode, which takes the operation before the table, the reverse of the
// order here.
void ApplyPhaseTransform(const float* const* table, int32_t operation, float* output, const float* phases,
                         const float* parameters, int32_t parameterShift, int32_t count, int32_t flag) {
    RenderShapeMode(operation, table, output, phases, parameters, parameterShift, count, flag);
}

// The named text is appended only to an existing help text; an empty one stays empty, and the
// attribute is written in both cases.
void YSignalGeneratorEditor::SaveHelpText(YXMLItem& item) {
    YString text = GetHelpText();
    if (!text.IsEmpty()) text.Append(GetSystem().GetNamedText(YString("F_SignalGenerator")));
    YVariant value;
    value.SetText(text);
    item.SetAttribute(YHashedString("info"), value);
}

void YSignalGeneratorEditor::ResetForDocumentation() {
    YControl::ResetForDocumentation();
    m_generator->SetDefaults(true);
    // These values are set after SetDefaults, so that the defaults do not replace them.
    m_generator->editedSettings.EnvelopeDepth = 0.25;
    m_generator->editedSettings.StepDepth = 0.25;
    m_generator->editedSettings.Smoothness = 0.5;
    Refresh();
}

void YSignalGeneratorEditor::DocumentHarmonicsMode(YDocumentationContext& context) {
    m_generator->ConvertToHarmonics();
    Refresh();
    UpdateModeControls();
    // The panel is documented in place, inside the editor's window, which stays open; whatever
    // happens there, the editor goes back to its Normal page.
    const auto backToNormal = [this] {
        m_generator->Mode = YSignalGenerator::kModeNormal;
        Refresh();
        UpdateModeControls();
    };
    try {
        if (harmonicsPanel) {
            // The conversion has just switched panels, so the window is laid out before the
            // harmonics panel is documented.
            if (YControl* window = GetWindow()) window->LayoutWindow();
            DocumentSubWindow(*harmonicsPanel, context, YString("#"), 1, false);
        }
    } catch (...) {
        backToNormal();
        throw;
    }
    backToNormal();
}

namespace {

// An editor that is its own window keeps the generator only when the window keeps its controls'
// states.
bool KeepsGenerator(const YControl& editor) { return !editor.IsTopLevel() || editor.saveSubControlState; }

} // namespace

// The base state is always written; the generator goes into a "value" sub-item only if
// KeepsGenerator allows it. An embedded editor always qualifies. LoadWindowState makes the same
// test, and the two must stay in step.
bool YSignalGeneratorEditor::SaveWindowState(YXMLItem& item) {
    YControl::SaveWindowState(item);
    if (!KeepsGenerator(*this)) return true;
    YXMLItem& value = item.GetOrAddSubItem(YString("value"));
    m_generator->Serialize(YArchive{1, &value});
    return true;
}

void YSignalGeneratorEditor::LoadWindowState(const YXMLItem& item) {
    YControl::LoadWindowState(item);
    if (!KeepsGenerator(*this)) return;
    // A state without the generator's item loads the defaults.
    YXMLItem& value = const_cast<YXMLItem&>(item).GetOrAddSubItem(YString("value"));
    // Archive mode 0 reads where SaveWindowState's mode 1 writes. The loaded settings are then
    // applied and regenerated, and the grid is rebuilt because the harmonic count may have
    // changed.
    m_generator->Serialize(YArchive{0, &value});
    m_generator->ApplySettings();
    m_generator->Regenerate();
    UpdateHarmonicGrid();
    Refresh();
}

namespace {

// Builds the editor from its description and hands back the raw pointer. It joins the parent's
// current layout only when add is set and such a layout exists; otherwise placing it is left to
// the caller.
YControl* MakeSignalGeneratorEditor(YControl* parent, const YXMLItem& item, bool add) {
    auto* editor = new YSignalGeneratorEditor(parent, YString());
    editor->LoadDescription(item);
    if (add && parent)
        if (YLayout* layout = parent->GetCurrentLayout()) layout->AddChild(editor);
    return editor;
}

} // namespace

void RegisterSignalGeneratorEditor(YGUITypeRegistry& registry) {
    registry.RegisterElement(YString("signalgeneratoreditor"), &MakeSignalGeneratorEditor);
    // The envelope menu's step tool lives below this library; it gets the step window from here.
    YEnvelopeGraphMenu::GetStepEditor() = [](YEnvelopeGraphMenu& menu, int32_t& count, double* values) {
        // The menu's envelope is dereferenced here, so it has to be set before the step tool is
        // started.
        return RunEnvelopeStepSequencer(menu, *menu.envelope, count, values);
    };
}
