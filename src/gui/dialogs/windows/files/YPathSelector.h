#pragma once

#include "core/text/YString.h"
#include "gui/control/YControl.h"
#include "gui/controls/YPanel.h"

class YDirectoryTree;
class YEdit;

// The modal window in which the user picks a folder in a directory tree. Its name is "Directory_"
// and the caller's name, under which it remembers the tree's root and the chosen folder. On modal
// value 1 the folder is GetChosenPath.
class YPathSelector : public YControl {
public:
    YPathSelector(YControl* parent, const YString& name, const YString& title, const YString& rootPath,
                  bool withDialogButtons);

    YDirectoryTree* GetTree() const { return m_tree; }
    YControl* GetCustomContainer() const { return m_custom; }
    // The selected folder, or the tree's root when none is selected.
    YString GetChosenPath() const;

    bool SaveWindowState(YXMLItem& item) override;
    void LoadWindowState(const YXMLItem& item) override;

private:
    YDirectoryTree* m_tree = nullptr;
    YControl* m_custom = nullptr;
};

// An edit line with a folder path and a "search" button that opens the path selector and writes
// the chosen folder back, relative to the root path (full paths with an empty root path). Its
// change notification follows the edit's and the button's choice.
class YPathEdit : public YPanel {
public:
    YPathEdit(YControl* parent, const YString& name, const YString& rootPath);

    YEdit* GetEdit() const { return m_edit; }
    YControl* GetSelectButton() const { return m_select; }
    const YString& GetRootPath() const { return m_rootPath; }
    // The select button's click.
    void OnSelect();

    void OnCollapsedChanged() override;
    void LoadWindowState(const YXMLItem& item) override;

private:
    YEdit* m_edit = nullptr;
    YString m_rootPath;
    YControl* m_select = nullptr;
};
