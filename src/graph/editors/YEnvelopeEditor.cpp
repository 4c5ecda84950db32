/*
 * Hosts an envelope graph in two ways, as a control inside another layout and as a window of its
 * own with a cancel button. Both put the graph into a YGraphEditor child, make it the target of
 * the presets and listen to the envelope through relays, which turn its events into repaints and
 * change events. The control can swap its envelope later and falls back to an own, disabled one,
 * while the window works on the caller's envelope and keeps a backup.
 */
#include "graph/editors/YEnvelopeEditor.h"

#include "graph/editors/YGraphEditor.h"
#include "gui/control/YGUITypeRegistry.h"
#include "gui/controls/ControlFactory.h"
#include "presets/YPresetManager.h"

#include <cmath>

namespace {

// Rounds instead of cutting off: 100 * 0.29 comes out just below 29 in binary and would otherwise
// give 28.
int32_t Percent(double v) { return static_cast<int32_t>(std::lround(100 * v)); }

void SetGrids(YGraphGrid& gridX, YGraphGrid& gridY, const YEnvelope* e) {
    gridX.SetNumberedLines(e ? Percent(e->MinX) : 0, e ? Percent(e->MaxX) : 100, 20);
    gridY.SetNumberedLines(e ? Percent(e->MinY) : 0, e ? Percent(e->MaxY) : 100, 20);
}

YControl* MakeEnvelopeEditor(YControl* parent, const YXMLItem& item, bool add) {
    // Both numbers are 0, so an editor made from an element starts without a minimum size.
    return CreateDescribed(parent, item, add,
                           [](YControl* p) { return new YEnvelopeEditor(p, YString(), 0, 0); });
}

} // namespace

void CreateEnvelopePresetBar(YPresetManager& presets, YControl& window, int32_t showName, bool clipboardButtons) {
    if (!presets.CreatePresetBar(window, showName, false, true, true)) return;
    if (clipboardButtons) presets.CreateClipboardButtons(window);
}

void ConnectEnvelopePresets(YPresetManager& presets, YEnvelopeGraph& graph, YControl* owner) {
    presets.SetTarget(&graph, YString("yenvelope"), owner, YString());
}

// Set editor before calling this: redraw is connected only for a relay that has one. A relay
// without an editor hears point changes alone.
void YEnvelopeRelay::Attach(YEnvelope& envelope) {
    envelope.pointChanged.ConnectUnique<&YEnvelopeRelay::OnPointChanged>(this);
    if (editor) envelope.redraw.ConnectUnique<&YEnvelopeRelay::OnRedraw>(this);
}

void YEnvelopeRelay::Detach(YEnvelope& envelope) {
    envelope.pointChanged.DisconnectTarget(this);
    envelope.redraw.DisconnectTarget(this);
}

// The control splits the two jobs between two relays, one with an editor and relayChanges off, the
// other the reverse. The window's single relay does both, repainting before the owner's change
// event fires.
void YEnvelopeRelay::OnPointChanged(YEventArgs&) {
    if (editor) editor->Invalidate();
    if (relayChanges) m_owner.ExecuteOnChange();
}

void YEnvelopeRelay::OnRedraw(YNotifyEventArgs&) {
    if (editor) editor->Invalidate();
}

YEnvelopeEditor::YEnvelopeEditor(YControl* parent, const YString& name, YEnvelope* envelope, const YString& title,
                                 int32_t minimumSize, int32_t showPresetName)
    : YControl(parent, name) {
    SetControlType(5);
    SetGrids(gridX, gridY, envelope);
    if (!title.IsEmpty()) SetCaption(title, 1);
    editor = new YGraphEditor(this, YString("EnvelopeEditorGraph"));
    editor->SetControlType(1);
    if (minimumSize > 0) editor->minClientSize = {minimumSize, minimumSize};
    if (envelope) {
        editor->xGrid = &gridX;
        editor->leftYGrid = &gridY;
    }
    SetClientControl(editor);
    m_changeRelay.relayChanges = true;
    m_repaintRelay.relayChanges = false;
    m_repaintRelay.editor = editor;
    // Relies on the lines above: SetEnvelope invalidates the editor, and the repaint relay must
    // know its editor before it is attached. A null envelope leaves the graph with its own one and
    // the control disabled.
    SetEnvelope(envelope);
    if (envelope) m_changeRelay.Attach(*envelope);
    editor->AddGraph(&graph, true);
    ConnectEnvelopePresets(presets, graph, this);
    CreateEnvelopePresetBar(presets, *this, showPresetName, false);
}

// The element's own caption attribute names the editor; the first number gives no title.
YEnvelopeEditor::YEnvelopeEditor(YControl* parent, const YString& name, int32_t /*a*/, int32_t b)
    : YEnvelopeEditor(parent, name, nullptr, YString(), b, 0) {
    // The constructor delegated to got a null envelope and therefore disabled the control, so it
    // is enabled again here.
    Enable(true);
    graph.GetEnvelope()->ResetToLine(0, 1);
}

YEnvelopeEditor::~YEnvelopeEditor() {
    // The graph editor (a child) goes with the control base; the graph leaves it first.
    if (YEnvelope* e = graph.GetEnvelope()) {
        // An envelope passed in by the caller can outlive this control, so it must not keep
        // connections to the relays.
        m_repaintRelay.Detach(*e);
        m_changeRelay.Detach(*e);
    }
}

void YEnvelopeEditor::SetEnvelope(YEnvelope* envelope) {
    YEnvelope* current = graph.GetEnvelope();
    if (envelope && envelope == current) return;
    // Must come before the graph takes the new envelope, because the graph deletes the current one
    // if it owns it.
    if (current) m_repaintRelay.Detach(*current);
    if (envelope)
        graph.SetEnvelope(envelope, false);
    else
        graph.CreateOwnEnvelope();
    Enable(envelope != nullptr);
    m_repaintRelay.Attach(*graph.GetEnvelope());
    editor->Invalidate();
}

YEnvelopeEditorWindow::YEnvelopeEditorWindow(YControl* owner, const YString& name, const YString& title,
                                             YEnvelope& envelope)
    : YControl(WindowTag{}, owner, name) {
    SetGrids(gridX, gridY, &envelope);
    graphRef = &graph;
    graph.SetEnvelope(&envelope, false);
    Build();
    // The system window takes its first size from the children: it comes after them.
    CreateWindow(title, {0, 0});
}

YEnvelopeEditorWindow::~YEnvelopeEditorWindow() {
    if (YEnvelope* e = graph.GetEnvelope()) m_relay.Detach(*e);
}

void YEnvelopeEditorWindow::Build() {
    saveSubControlState = false;
    SetCaptionType(2);
    // The graph must have its envelope before Build runs, since it is used here without a check.
    YEnvelope& envelope = *graph.GetEnvelope();
    // Taken before the editor exists, so the backup holds the state from before the first edit.
    backup.CopyFrom(envelope);
    editor = new YGraphEditor(this, YString("EnvelopeEditorGraph"));
    editor->SetHelpText(YString("<name>Graph editor</name> lets you edit the envelope graph."));
    editor->AddGraph(&graph, true);
    editor->minClientSize = {400, 400};
    editor->xGrid = &gridX;
    editor->leftYGrid = &gridY;
    SetClientControl(editor);
    m_relay.editor = editor;
    m_relay.relayChanges = true;
    m_relay.Attach(envelope);
    YControl* cancel = AddDialogButtons(0, nullptr, YSharedText(), YSharedText());
    cancel->GetClickEvent(kClick).Add([this](YControl&) { OnCancel(); });
    ConnectEnvelopePresets(presets, graph, this);
    CreateEnvelopePresetBar(presets, *this, 1, true);
}

void YEnvelopeEditorWindow::OnCancel() {
    YEnvelope& envelope = *graph.GetEnvelope();
    // Copies into the same object instead of swapping pointers, so the graph and the caller keep
    // referring to a valid envelope.
    envelope.CopyFrom(backup);
    envelope.Validate();
    envelope.AdvanceStamp();
    ExecuteOnChange();
}

void RegisterEnvelopeEditor(YGUITypeRegistry& registry) {
    registry.RegisterElement(YString("grapheditor"), &MakeEnvelopeEditor);
}

void RegisterEnvelopeControls() { RegisterEnvelopeEditor(EnsureTypeRegistry()); }
