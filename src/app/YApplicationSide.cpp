#include "app/YApplicationSide.h"

#include "app/YApplicationLog.h"
#include "app/window/YMainWindow.h"
#include "core/YException.h"
#include "delivery/YDelivery.h"
#include "gui/control/YWindowsModule.h"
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

void YApplicationSide::OnGPUSettingsSaved() { YWindowsModule::RestartTickAtSavedRate(); }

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
