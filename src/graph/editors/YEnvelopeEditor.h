#pragma once

#include "graph/YEnvelope.h"
#include "graph/editors/YEnvelopeGraph.h"
#include "graph/editors/YGraphGrid.h"
#include "gui/control/YControl.h"
#include "presets/YPresetManager.h"

#include <cstdint>
#include <functional>

class YGraphEditor;
class YGUITypeRegistry;

// Puts the preset buttons (and with clipboard set, "Copy" and "Paste") into a window's caption bar
// for a manager. Without the presets' GUI installed the manager makes nothing.
void CreateEnvelopePresetBar(YPresetManager& presets, YControl& window, int32_t showName, bool clipboardButtons);

// Makes the graph the manager's target for the envelope presets ("yenvelope").
void ConnectEnvelopePresets(YPresetManager& presets, YEnvelopeGraph& graph, YControl* owner);

// Listens to an envelope's events for an editor: every point change repaints the graph editor and
// fires the editor's change event.
class YEnvelopeRelay : public YEventTarget {
public:
    explicit YEnvelopeRelay(YControl& owner) : m_owner(owner) {}
    ~YEnvelopeRelay() override { DisconnectAllEvents(); }
    void Attach(YEnvelope& envelope);
    void Detach(YEnvelope& envelope);
    void OnPointChanged(YEventArgs& args);
    void OnRedraw(YNotifyEventArgs& args);

    YGraphEditor* editor = nullptr;
    bool relayChanges = true;

private:
    YControl& m_owner;
};

// The envelope editor control: a graph editor with one envelope graph, percentage grids and the
// envelope presets. Disabled while it has no envelope.
class YEnvelopeEditor : public YControl {
public:
    YEnvelopeEditor(YControl* parent, const YString& name, YEnvelope* envelope, const YString& title,
                    int32_t minimumSize, int32_t showPresetName);
    // The form of the "grapheditor" element: an enabled editor showing a line from 0 to 1.
    YEnvelopeEditor(YControl* parent, const YString& name, int32_t a, int32_t b);
    ~YEnvelopeEditor() override;

    void SetEnvelope(YEnvelope* envelope);
    YEnvelopeGraph& GetGraph() { return graph; }
    YGraphEditor* GetEditor() const { return editor; }
    YPresetManager& GetPresets() { return presets; }

    YEnvelopeGraph graph;
    YGraphEditor* editor = nullptr;
    YPresetManager presets;
    YGraphGrid gridX;
    YGraphGrid gridY;

private:
    YEnvelopeRelay m_changeRelay{*this};
    YEnvelopeRelay m_repaintRelay{*this};
};

// The window that edits one envelope: edits apply at once, "Cancel" restores the envelope as it was
// when the window was opened.
class YEnvelopeEditorWindow : public YControl {
public:
    YEnvelopeEditorWindow(YControl* owner, const YString& name, const YString& title, YEnvelope& envelope);
    ~YEnvelopeEditorWindow() override;

    void Build();
    void OnCancel();

    YEnvelope backup;
    YGraphGrid gridX;
    YGraphGrid gridY;
    YPositionLineGraph positionLine;
    YEnvelopeGraph* graphRef = nullptr;
    YEnvelopeGraph graph;
    YGraphEditor* editor = nullptr;
    YPresetManager presets;

private:
    YEnvelopeRelay m_relay{*this};
};

void RegisterEnvelopeEditor(YGUITypeRegistry& registry);
// Registers the envelope controls ("grapheditor") with the program's type registry.
void RegisterEnvelopeControls();
