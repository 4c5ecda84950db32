#pragma once

#include "gui/control/Forward.h"
#include "system/module/YModule.h"

#include <cstdint>

// The module class of every GUI program: the first one alive creates the window-system object
// (which starts its tick), the last one deletes it. InitializeGUISubsystem gives the module its back
// end, its root control and its style; the destructor closes them again.
class YWindowsModule : public YModule {
public:
    YWindowsModule();
    ~YWindowsModule() override;

    // Starts the GUI: the window system's back end, a plain root control owned by the module, and
    // the given style. A later call for a module that has all three changes nothing. A failure shows
    // "Could not initialize the GUI subsystem.\n\nError: " with its message, removes what was made
    // and is thrown on.
    void InitializeGUISubsystem(YStyle* style);
    // Hides and deletes the root control, then lets go of the style; failures end it silently.
    void CloseYWindows();
    // Gives the module its style when none was handed in: without style files to read from, none
    // can be made and it throws.
    void CreateStyle();

    YControl* GetRootControl() const { return m_rootControl; }
    YStyle* GetStyle() const { return m_style; }
    // Modules alive.
    static int32_t GetUsageCount();

private:
    YControl* m_rootControl = nullptr;
    YStyle* m_style = nullptr;
};
