#pragma once

#include "gui/controls/YPopupMenu.h"

#include <cstdint>

// The list a combo edit opens to offer its texts: a pop-up list of text rows that sizes, paints,
// answers keys and ends as a pop-up menu does, but opens at the pointer and, shown without a
// modal loop, leaves the keyboard focus where it was.
class YComboDropDownList : public YPopupList {
public:
    YComboDropDownList(YControl* owner, const YString& name);

    // Opened at the pointer and run: 1 when a row was chosen, 2 otherwise.
    int32_t ExecuteModal() override;
    // Opened at the pointer as a running window that does not take the activation; its end comes
    // through the close notification.
    void ShowModeless() override;
    // Takes the style source's window style (when given), moves the window to the pointer kept
    // inside the work area there, sizes it to its rows and places it again, and forgets any
    // earlier choice.
    void PlaceAtPointer(YControl* styleSource);

    // The chosen row's position in the list, -1 when the list ended without a choice.
    int32_t GetChosenIndex();
    // The chosen row's text; empty when none was chosen.
    YString GetChosenText();
};
