#pragma once

#include "graph/YEnvelope.h"
#include "gui/control/YControl.h"
#include "gui/drawing/raster/YAlphaMask.h"
#include "presets/YPresetManager.h"

#include <cstdint>
#include <functional>
#include <vector>

class YButton;
class YCaptionButton;
class YCheckBox;
class YEnvelopeGraph;
class YItemSelector;
class YSampleBuffer;

// The context menu of an envelope graph: a small modal window built for one showing. Switches and
// tool buttons act at once; "Insert points" and "Clear points" close it and are carried out by
// ExecuteMenu. The actions edit the target points (the caller's list) or the whole envelope.
class YEnvelopeGraphMenu : public YControl {
public:
    static constexpr int32_t kModalInsert = 10;
    static constexpr int32_t kModalClear = 12;

    YEnvelopeGraphMenu(YControl* ownerControl, YEnvelopeGraph& graph, const YPoint* clickPosition,
                       std::vector<YEnvelopePoint*>& targetPoints, bool insert);
    ~YEnvelopeGraphMenu() override;

    // Shows the menu at the cursor and carries out "Insert points" or "Clear points".
    void ExecuteMenu();
    // What ExecuteMenu does after the modal run ended with the result.
    void FinishMenu(int32_t result);

    // --- Actions ---
    void OnGlobalChange();
    // Asks for the grid units of the axis (0 = X) in a pop-up, then stores them.
    void OnSnapUnits(int32_t axis);
    void OnSnapUnits(int32_t axis, int32_t chosen);
    void OnLockChange();
    void OnDistribute();
    void OnRandomize();
    void OnInvertX();
    void OnInvertY();
    void OnCurvatureChange();
    void OnClearCurvature();
    void OnIntegralCurvature();
    void OnLockSidesChange();
    void OnProportionalChange();
    void OnSmoothnessCheckChange();
    void OnClearSmoothing();
    // Rebuilds the envelope from the graph's step settings as "Stairs" points (after the step window
    // ended with OK).
    void ApplySteps();
    void OnStepSequencer();
    void OnExportCSV();
    void OnImportCSV();
    void OnExpressionEvaluator();
    void OnAnalyseAudio();

    // The step window's editor is another library's; the program installs it. It edits the count
    // and values in place and answers true for OK.
    using StepEditor = std::function<bool(YEnvelopeGraphMenu& menu, int32_t& count, double* values)>;
    static StepEditor& GetStepEditor();

    // The file windows of the CSV tools (saving asks for a new name; the import also asks whether
    // to replace the points).
    struct YCSVChoice {
        YString path;
        bool replace = true;
    };
    using CSVFileChooser = std::function<bool(YEnvelopeGraphMenu& menu, bool saving, YCSVChoice& choice)>;
    static CSVFileChooser& GetCSVFileChooser();
    // Reads the file into the envelope; the number of points read. Throws YException, the envelope
    // unchanged, when the file cannot be read or holds more points than an envelope may.
    int32_t ImportCSV(const YString& path, bool replace);
    // The expression and audio level windows, run modally by the program's own windows.
    using ToolRunner = std::function<void(YEnvelopeGraphMenu& menu)>;
    static ToolRunner& GetExpressionRunner();
    static ToolRunner& GetAnalyserRunner();
    // The targets again from the graph (its selection, or all points), after a tool replaced the
    // points.
    void RefreshTargets();

    YControl* ownerControl;
    YEnvelope* envelope;
    YEnvelopeGraph* envelopeGraph;
    std::vector<YEnvelopePoint*>* targetPoints;
    YPoint clickPosition;
    int32_t lockedCount = 0;
    // The states of the switches, toggles and the curve type selector, bound to their controls.
    int8_t locked = 0;
    int8_t snapX = 0;
    int8_t snapY = 0;
    bool integralCurvature = false;
    bool lockSides = false;
    bool proportional = false;
    bool fasterSmoothing = false;
    int32_t curveType = 0;
    bool hasPointPanels = false;
    YCheckBox* snapXSwitch = nullptr;
    YCheckBox* snapYSwitch = nullptr;
    YCheckBox* lockedSwitch = nullptr;
    YItemSelector* modeSelector = nullptr;
    YItemSelector* curveTypeSelector = nullptr;
    YCaptionButton* integralCurvatureButton = nullptr;
    YCaptionButton* proportionalButton = nullptr;
    YCaptionButton* lockSidesButton = nullptr;
    YCaptionButton* fasterSmoothingButton = nullptr;
    std::vector<YControl*> pointGroup;
    YAlphaMask curveIcons[13];
    YPresetManager presets;

private:
    template <class Edit> void LockedEdit(const YString& context, Edit edit, bool globalAfter = false);
    void Notify();
    void Build(bool insert);
    void BuildSwitches();
    void BuildButtons(bool insert);
    void BuildCurvaturePanel();
    void BuildSmoothingPanel();
    YButton* AddButton(YControl* parent, const char* name, const char* caption, const char* help,
                       void (YEnvelopeGraphMenu::*action)());
    void EnablePointGroup();
    void OnPresetLoaded(YNotifyEventArgs& args);
};

// Replaces the envelope's points by the peak levels of channel 0 between start and end (seconds),
// one point per detail seconds, the loudest on MaxY.
void AnalyseSampleLevels(YEnvelope& envelope, const YSampleBuffer& sample, double start, double end, double detail);

// A push button whose caption is a bold title followed by a description.
YButton* CreateDescribedButton(YControl* parent, const YString& name, const YString& title, const YString& description);
