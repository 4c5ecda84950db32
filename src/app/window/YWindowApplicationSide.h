#pragma once

#include "app/YApplicationSide.h"

class YControl;

// The program's side of the engine's interface in a window run: the folder chooser, the text
// viewer and the addon selection open their windows over the main window, and the 64-bit VST
// folder and content folder checks tell the user what is missing. Attaching it makes it the
// engine's application; the rest is the headless side's.
class YWindowApplicationSide : public YApplicationSide {
public:
    // The main window is the owner of every window opened here (null: none yet).
    YWindowApplicationSide(YKestrawin& application, YControl* mainWindow);

    void SetMainWindow(YControl* window) { m_mainWindow = window; }

    void ShowTextViewer(const YString& title, const YString& text) override;
    bool ChooseFolder(const YString& name, const YString& title, YString& folder) override;
    void ChooseAddons(const YStringArray& names, YStringArray& chosen) override;
    bool CheckVST64Folder() override;
    bool CheckContentPaths(int32_t addonIndex) override;

private:
    YKestrawin& m_application;
    YControl* m_mainWindow;
};
