#pragma once

#include "audio/generator/YSignalGenerator.h"
#include "graph/editors/YGraphGrid.h"
#include "gui/control/YControl.h"
#include "gui/drawing/raster/YAlphaMask.h"
#include "gui/generator/YHarmonicBarGraph.h"
#include "gui/values/YDoubleValues.h"
#include "system/events/YEvent.h"

#include <array>
#include <memory>

class YButton;
class YGraphEditor;
class YGUITypeRegistry;
class YKnob;
class YValueButton;
class YPopupMenu;
class YSignalWaveViewer;
class YGeneratorWindow;

// Runs one phase operation of the generator over count phases: operation 0 reads the wave table at
// each phase (by the cubic when flag is set, else linearly), operations 1 to 29 bend each phase by the
// parameter at (index >> parameterShift) before reading; any other operation writes nothing. table
// points to the pointer of the generator's wave table (entry 0, with its guard samples around it).
void ApplyPhaseTransform(const float* const* table, int32_t operation, float* output, const float* phases,
                         const float* parameters, int32_t parameterShift, int32_t count, int32_t flag);

// The two bar graphs of the harmonics panel and the X grid their editors share.
class YHarmonicGraphSet {
public:
    YHarmonicBarGraph magnitudes;
    YHarmonicBarGraph phases;
    YGraphEditor* magnitudesEditor = nullptr;
    YGraphEditor* phasesEditor = nullptr;
    YGraphGrid grid;
};

// A value object that shows and edits a member of the generator in place.
template <class Base> class YGeneratorBoundValue : public Base {
public:
    using Base::Base;
    YGeneratorBoundValue() = default;
    void BindTo(double* member) {
        this->m_storage = member;
        this->SetChanged(true);
    }
    void SetIncrements(double increment, double maxIncrement) {
        this->m_inc = increment;
        this->m_maxInc = maxIncrement;
    }
};

// The control that owns one signal generator and lets the user edit it: two mode buttons, a Normal
// panel with the shape knobs, quick shape buttons and the wave viewer, and a Harmonics panel with
// the number of harmonics and the magnitudes and phases bar graphs. Its saved state carries the
// whole generator, so a GUI that contains it restores the last sound.
class YSignalGeneratorEditor : public YControl {
public:
    static constexpr int32_t kShapePictures = 16;
    static constexpr int32_t kMaxHarmonics = 256;

    YSignalGeneratorEditor(YControl* parent, const YString& name);
    ~YSignalGeneratorEditor() override;

    YSignalGenerator& GetGenerator() { return *m_generator; }
    YSignalWaveViewer* GetViewer() const { return m_viewer; }
    YHarmonicGraphSet& GetHarmonicGraphs() { return m_graphs; }
    YPopupMenu* GetSignalTypeMenu() const { return m_signalTypeMenu.get(); }

    // --- Children and their handlers ---
    void BuildPanels();
    // An edit of a knob, the viewer or a sub-window: applied and rendered, or left to the host.
    void OnEdit();
    // An edit of the phase by the wave viewer: as OnEdit, repainting the viewer only.
    void OnPhaseEdit();
    void OnModeButton(YControl& sender);
    void OnConvertClick();
    void OnShapeButton(YControl& sender);
    void OnPresetLoaded(YNotifyEventArgs& arguments);
    void OnHarmonicCountChange();
    void OnHarmonicGraphChange(YEventArgs& arguments);
    void UpdateHarmonicGrid();
    // The panels, mode buttons and convert button as the generator's mode says.
    void UpdateModeControls();

    // --- Sub-windows ---
    // The advanced settings and harmonics generator windows are kept between openings: a click
    // hides a shown window and shows a hidden one.
    void OnAdvancedClick();
    void OnGeneratorClick();
    // The step sequencer and custom shape windows are built anew at each opening: a click closes
    // and deletes a shown one, or opens a fresh one.
    void OnStepEditClick();
    void OnCustomEditClick();
    void OnRandomizeClick();
    // The documentation generator's pictures of the windows the buttons open: each from a
    // temporary window built as for showing; the editor's own windows stay as they are.
    void DocumentAdvancedSettings(YDocumentationContext& context);
    void DocumentHarmonicGenerator(YDocumentationContext& context);
    void DocumentStepSequencer(YDocumentationContext& context);
    void DocumentCustomShape(YDocumentationContext& context);
    YGeneratorWindow* GetAdvancedWindow() const { return m_advancedWindow.get(); }
    YGeneratorWindow* GetHarmonicsWindow() const { return m_harmonicsWindow.get(); }
    YControl* GetStepWindow() const { return m_stepWindow.get(); }
    YControl* GetCustomShapeWindow() const { return m_customShapeWindow.get(); }

    // --- Signal type menu ---
    // With Ctrl held the phase goes back to 0; otherwise the menu of the 16 shapes opens.
    void OnSignalTypeClick();
    void OnSignalTypeChosen(int64_t shape);
    // Opens the menu built by BuildSignalTypeMenu.
    void ShowSignalTypeMenu();
    // A new menu in place of the last one, with one row per built-in shape; answers it.
    YPopupMenu* BuildSignalTypeMenu();
    // The picture of a shape, drawn on first use and kept.
    YBitmap* GetShapePicture(int32_t shape);
    void ReleaseShapePictures();

    // --- Refresh, style, help, documentation, saved state ---
    void RefreshData(YNotifyEventArgs& arguments);
    void Refresh();
    void OnStyleChanged() override;
    void SaveHelpText(YXMLItem& item);
    bool HasBuiltInHelp() const override { return true; }
    // The settings that pictures of the editor show: defaults, with the custom shape, the steps and
    // the smoothing at work.
    void ResetForDocumentation();
    // The documentation's extra page: the harmonics of the current shape, after which the editor
    // goes back to Normal mode (the converted harmonics stay in the tables).
    void AddDocumentation(YDocumentationContext& context) override { DocumentHarmonicsMode(context); }
    void DocumentHarmonicsMode(YDocumentationContext& context);
    bool SaveWindowState(YXMLItem& item) override;
    void LoadWindowState(const YXMLItem& item) override;

    // The named controls, for the handlers and for tests.
    YControl* normalPanel = nullptr;
    YControl* harmonicsPanel = nullptr;
    YButton* normalButton = nullptr;
    YButton* harmonicsButton = nullptr;
    YButton* convertButton = nullptr;
    YKnob* shapeKnob = nullptr;
    YKnob* customKnob = nullptr;
    YKnob* stepKnob = nullptr;
    YKnob* smoothKnob = nullptr;
    YValueButton* harmonicsRotator = nullptr;

private:
    YButton* AddButton(YControl* parent, const char* name, const YSharedText& caption, const char* help);
    YKnob* AddGeneratorKnob(YControl* panel, const char* label, const char* name, YValue* value, double* member,
                            int32_t valueEvent, const char* help);
    void ApplyOrRequest();
    // With a host, its parameter object of the knob's setting follows the knob.
    void AttachHostParameter(YKnob& knob, int32_t valueEvent);
    void AddPresetButtons(YControl* panel);
    void BuildNormalPanel();
    void BuildHarmonicsPanel();
    YGraphEditor* AddHarmonicGraph(YControl* panel, const char* name, YHarmonicBarGraph& graph, float* table,
                                   int32_t graphEvent, const char* icon, const char* help);
    void DrawShapePicture(YBitmap& picture, int32_t shape);

    std::array<std::unique_ptr<YBitmap>, kShapePictures> m_shapePictures;
    YSignalWaveViewer* m_viewer = nullptr;
    std::array<YAlphaMask, 4> m_icons; // sine, rectangle, triangle, saw
    std::unique_ptr<YSignalGenerator> m_generator;
    std::unique_ptr<YGeneratorBoundValue<YSignalGeneratorShapeValue>> m_shapeValue;
    std::unique_ptr<YGeneratorBoundValue<YPercentsValue>> m_customDepthValue;
    std::unique_ptr<YGeneratorBoundValue<YPercentsValue>> m_stepDepthValue;
    std::unique_ptr<YGeneratorBoundValue<YPercentsValue>> m_smoothnessValue;
    YHarmonicGraphSet m_graphs;
    template <class Window> void ToggleKeptWindow(std::unique_ptr<YGeneratorWindow>& window);
    void ToggleFreshWindow(std::unique_ptr<YControl>& window, YControl* (*make)(YSignalGeneratorEditor&));
    void DestroyWindow(std::unique_ptr<YControl>& window);

    std::unique_ptr<YPopupMenu> m_signalTypeMenu;
    std::unique_ptr<YGeneratorWindow> m_advancedWindow;
    std::unique_ptr<YGeneratorWindow> m_harmonicsWindow;
    std::unique_ptr<YControl> m_stepWindow;
    std::unique_ptr<YControl> m_customShapeWindow;
    bool m_linkingViews = false;
};

// The windows that the editor builds anew at each opening; null when the tree has none.
YControl* MakeStepSequencerWindow(YSignalGeneratorEditor& editor);
YControl* MakeCustomShapeWindow(YSignalGeneratorEditor& editor);

// Gives "signalgeneratoreditor" its factory in the registry.
void RegisterSignalGeneratorEditor(YGUITypeRegistry& registry);

// The preset bar of the generator's preset manager in the editor's caption.
void AddGeneratorPresetBar(YSignalGeneratorEditor& editor, YPresetManager& manager);
// The "Presets" buttons: the presets window of the generator's presets (nothing without presets).
void OpenGeneratorPresets(YSignalGeneratorEditor& editor, YPresetManager& manager);
