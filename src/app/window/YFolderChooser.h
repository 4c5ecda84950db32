#pragma once

#include "core/text/YString.h"
#include "gui/control/YControl.h"

class YDirectoryTree;

// A modal window with the folder tree and "Ok" and "Cancel": the user picks one folder.
class YFolderChooserWindow : public YControl {
public:
    YFolderChooserWindow(YControl* owner, const YString& name, const YString& title, const YString& start);
    YDirectoryTree* GetTree() const { return m_tree; }
    YString GetFolder() const;

private:
    YDirectoryTree* m_tree = nullptr;
};

// Runs the chooser (through the dialog run, which tests script); true with the folder after OK.
bool RunFolderChooser(YControl* owner, const YString& name, const YString& title, YString& folder);

// Whether a folder may hold plug-ins or content: never the program's own data folder ("Downloader",
// with the package cache, the settings and the state documents) or anything inside it, since the
// program empties and rewrites those places itself.
bool IsAllowedContentFolder(const YString& folder, const YString& dataFolder);
