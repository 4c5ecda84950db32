#include "app/YApplicationSide.h"

#include "app/YApplicationLog.h"
#include "app/window/YEngineProgressViews.h"
#include "app/window/YMainWindow.h"
#include "core/YException.h"
#include "delivery/YDelivery.h"
#include "gui/control/YWindowsModule.h"
#include "gui/window/YWin32WindowSystem.h"
#include "gui/window/YWindows.h"
#include "platform/window/WindowCore.h"
#include "system/files/YFile.h"

YApplicationSide::YApplicationSide(YMainWindowHost& application) : m_application(application) {
    Attach(application.GetEngine());
}

// The engine keeps no log file of its own here: its lines go to the program's log.
void YApplicationSide::OnLogLine(const YString& text) { WriteLogLine(text); }
bool YApplicationSide::TakesLogLines() const { return GetApplicationLog().IsOpen(); }

void YApplicationSide::UpdatePluginRow(YPluginEntry& entry) {
    if (YMainWindow* window = m_application.GetMainWindow())
        window->UpdateRow(entry);
    else
        m_application.WritePluginState(entry);
}

void YApplicationSide::OnControlsEnabled(bool enabled) {
    if (YMainWindow* window = m_application.GetMainWindow()) window->RequestEnableControls(enabled);
}

void YApplicationSide::RelayoutMainWindow() {
    if (YMainWindow* window = m_application.GetMainWindow()) window->RequestRelayout();
}

void YApplicationSide::OnGPUSettingsSaved() {
    // The content packs save from the worker, where the window system's timer may not be touched;
    // their saves change only the sample root, not the rate.
    if (OnWindowThread()) YWindowsModule::RestartTickAtSavedRate();
}

void YApplicationSide::ApplyOfflineMode() { m_application.ApplyOfflineMode(); }

void YApplicationSide::CheckForPackageUpdates(bool newData) { m_application.CheckForPackageUpdates(newData); }

bool YApplicationSide::CheckVST64Folder() {
    const YString& folder = m_application.GetEngine().GetVSTFolder();
    if (folder.IsEmpty()) {
        WriteLogLine("VST64 bit path is empty!");
        return false;
    }
    if (YFile::DirectoryExists(folder)) return true;
    try {
        YFile::CreatePath(folder);
        return true;
    } catch (const YException&) {
        return false;
    }
}

bool YApplicationSide::OnWindowThread() {
    YWindows* windows = GetWindows();
    YWin32WindowSystem* backEnd = windows ? windows->GetBackEnd() : nullptr;
    return backEnd && backEnd->GetGUIThread() == platform::window::CurrentThreadId();
}

std::unique_ptr<YProgressWindowView> YApplicationSide::CreateProgressWindow(const YString& title) {
    if (!m_application.ShowsWindows()) return nullptr;
    // The worker reports through the status line; a window made there would never be served.
    if (!OnWindowThread()) return nullptr;
    return std::make_unique<YEngineProgressWindow>(m_application.GetMainWindow(), title);
}
