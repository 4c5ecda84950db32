#pragma once

#include "installer/YHeadlessApplication.h"

class YMainWindowHost;

// The program's side of the engine's interface, in one place: where the engine reports a log line,
// a row or a control state, or asks a question, the program answers here. Until the main window's
// pages exist, a row is the plug-in's settings node and the questions go to the dialog presenter
// (a silent run logs them and takes the safe answer).
class YApplicationSide : public YHeadlessApplication {
public:
    explicit YApplicationSide(YMainWindowHost& application);

    void OnLogLine(const YString& text) override;
    bool TakesLogLines() const override;
    void UpdatePluginRow(YPluginEntry& entry) override;
    void OnControlsEnabled(bool enabled) override;
    void RelayoutMainWindow() override;
    void ApplyOfflineMode() override;
    void CheckForPackageUpdates(bool newData) override;
    bool CheckVST64Folder() override;
    // A window over the main window (or on its own before there is one) in a run that shows
    // windows, made on the GUI thread only; null otherwise.
    std::unique_ptr<YProgressWindowView> CreateProgressWindow(const YString& title) override;
    // "GPU.xml" was written: the window system's tick takes up its saved rate.
    void OnGPUSettingsSaved() override;

private:
    // Whether the caller runs on the window system's thread (false without a window system).
    static bool OnWindowThread();

    YMainWindowHost& m_application;
};
