#pragma once

#include "graph/editors/YGraphGrid.h"
#include "gui/generator/YStepGraph.h"
#include "gui/values/YNumericValue.h"
#include "presets/YPresetManager.h"
#include "presets/target/YPresetTarget.h"
#include "gui/control/YControl.h"

#include <array>
#include <memory>

class YBitmap;
class YEnvelope;
class YGraphEditor;
class YKnob;
class YSignalGeneratorEditor;

// An integer value that shows one special value as a fixed text ("Off").
class YSpecialIntValue : public YInt32Value {
public:
    YSpecialIntValue(int32_t specialValue, const YString& specialText);
    void GetDisplayText(YString& out) const override;
    void FormatPosition(YString& out, double position) const override;
    void Bind(int32_t& variable) { m_storage = &variable; }

private:
    int32_t m_special;
    YString m_specialText;
};

// The window in which a step sequence is edited: 2 to 32 steps of values between -1 and 1 and,
// for a signal generator, a step type of each. For a generator it edits the generator's own step
// members and reports every edit through its change event; for an envelope it edits the caller's
// count and values, which the caller takes only when the window ends with "Ok".
class YStepSequence : public YControl {
public:
    static constexpr int32_t kMaxSteps = 32;
    static constexpr int32_t kStepTypes = 37;

    YStepSequence(YControl* parent, const YString& name, const YString& title, int32_t* count, double* values,
                  YSignalGenerator* generator);
    explicit YStepSequence(YSignalGeneratorEditor& editor);
    ~YStepSequence() override;

    bool CaptionNeedsContent() override { return YPresetTarget::CaptionNeedsContent(); }
    bool GetPresetCaption(YXMLItem& preset, YString& caption, YControl* parentWindow) override {
        return YPresetTarget::GetPresetCaption(preset, caption, parentWindow);
    }
    bool SavePreset(YXMLItem& preset, int32_t index, YControl* parentWindow, bool quiet,
                    const YString& name) override;
    bool LoadPreset(YXMLItem& preset, YControl* parentWindow) override;
    void RandomizePreset() override {}

    // The range the steps take and the value a reset step returns to (an envelope's Y range and
    // base value); -1..1 and 0 unless set.
    void SetValueRange(double minimum, double maximum, double baseValue);
    void UpdateGrids();
    void ApplyToGenerator();
    void OnStepsChanged();
    void OnQuantizationChanged();
    void OnCancel();
    void RandomizeValues();
    void RandomizeShapes();

    // The picture that step type's button shows (generator form only).
    const YBitmap* GetStepPicture(int32_t type) const;

    YStepGraph& GetStepGraph() { return m_graph; }
    YGraphEditor* GetGraphEditor() const { return m_editor; }
    YGraphGrid& GetYGrid() { return m_quantization > 1 ? m_levelGrid : m_percentGrid; }
    int32_t GetQuantization() const { return m_quantization; }
    void SetQuantization(int32_t q) { m_quantization = q; }
    YPresetManager& GetPresetManager() { return m_presetManager; }

private:
    void BuildTypesPanel();
    void DrawStepPicture(YBitmap& picture, int32_t type);
    void OnStepEvent(YEventArgs& arguments);
    void OnGeneratorRepaint(YNotifyEventArgs& arguments);

    int32_t* m_count;
    double* m_values;
    YSignalGenerator* m_generator;
    int32_t m_savedCount;
    std::array<double, kMaxSteps> m_savedValues{};
    std::array<int32_t, kMaxSteps> m_savedTypes{};
    int32_t m_quantization = 1;
    double m_valueMinimum = -1.0;
    double m_valueMaximum = 1.0;
    double m_baseValue = 0.0;
    YGraphGrid m_stepGrid;
    YGraphGrid m_percentGrid;
    YGraphGrid m_levelGrid;
    std::array<std::unique_ptr<YBitmap>, kStepTypes> m_stepPictures;
    YStepGraph m_graph;
    YGraphEditor* m_editor = nullptr;
    YKnob* m_countKnob = nullptr;
    YKnob* m_quantizationKnob = nullptr;
    YPresetManager m_presetManager;
};

// Runs the step window modally for an envelope on the caller's count and 32 values, within the
// envelope's Y range; true when it ended with "Ok".
bool RunEnvelopeStepSequencer(YControl& owner, const YEnvelope& envelope, int32_t& count, double* values);
