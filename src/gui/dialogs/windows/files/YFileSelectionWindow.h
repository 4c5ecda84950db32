#pragma once

#include "core/text/YString.h"
#include "gui/control/YControl.h"

class YFileNameFilter;
class YFileSelector;

// The modal window in which the user picks a file to load: the file selector in the middle, an
// empty "custom" area for the caller's controls, and OK and Cancel. Its name is "File_" and the
// caller's name. On modal value 1 the chosen file is GetFilePath.
class YFileSelectionWindow : public YControl {
public:
    YFileSelectionWindow(YControl* parent, const YString& name, const YString& title, YFileNameFilter* filter,
                         const YString& rootPath, uint16_t selectorOptions);

    YFileSelector* GetSelector() const { return m_selector; }
    YControl* GetCustomContainer() const { return m_custom; }
    // The selected row's name; empty without one.
    YString GetFileName() const;
    // The selected folder (or the root) combined with the file name.
    YString GetFilePath() const;
    // OK: ends the run with 1 when an existing file is chosen, else tells the user to choose one.
    void OnOk();

private:
    YFileSelector* m_selector = nullptr;
    YControl* m_custom = nullptr;
};

// Runs the window modally; true with the chosen file's path in path when the user chose one.
bool ShowFileSelectionWindow(YControl* parent, const YString& name, const YString& title, YFileNameFilter* filter,
                             const YString& rootPath, YString& path);
