#pragma once

#include "core/text/YString.h"
#include "core/text/YStringArray.h"
#include "gui/control/YControl.h"

class YListBox;

// A small modal window that offers a list of names and lets the user pick some of them: the list
// "List" fills the window, with "Ok" and "Cancel" (or "Ok" alone) at the bottom. A double click on
// a row confirms the window like "Ok".
class YListSelectionWindow : public YControl {
public:
    YListSelectionWindow(YControl* owner, const YString& name, const YString& title, bool withCancel);

    YListBox* GetList() const { return m_list; }
    // One row per name, nothing selected or checked, each with its own check box.
    void AddRow(const YString& name);
    // Several rows selectable and a check box per row, as both callers want them.
    void AllowSeveralWithChecks();
    // The rows that are selected or checked, in list order.
    YStringArray GetChosen() const;

private:
    YListBox* m_list = nullptr;
};

// The whole exchange: builds the window, fills it, runs it (through the dialog run, which tests
// script) and answers whether it ended with OK; chosen gets the picked names then.
bool RunListSelection(YControl* owner, const YString& name, const YString& title, const YStringArray& names,
                      bool saveState, YStringArray& chosen);
