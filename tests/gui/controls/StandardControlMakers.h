#pragma once

// The makers and presenters that RegisterStandardControls installs for the whole process (the
// buttons and labels of the control base, the scroll bars of lists and edits, the pop-up menus),
// cleared again so that the control base's plain stand-ins are back. A suite that registers the
// standard controls clears them when it ends; one that paints or measures the stand-ins clears
// them when it starts, whatever ran before it in the same process.

#include "gui/control/YContextMenu.h"
#include "gui/control/YControlButtons.h"
#include "gui/controls/YEdit.h"
#include "gui/controls/YListScroller.h"
#include "gui/controls/YStandardControls.h"
#include "gui/controls/tabset/YTabSet.h"

#include <gtest/gtest.h>

inline void ClearStandardControlMakers() {
    SetButtonMaker({});
    SetLabelMaker({});
    SetContextMenuPresenter({});
    SetEditMenuPresenter({});
    SetTabSetMenuPresenter({});
    SetListScrollerMaker({});
    SetEditScrollBarMaker({});
}

// A test of the control base's stand-ins over the test base: none of the standard makers before
// it, none after it.
template <class Base = ::testing::Test> class WithoutStandardControls : public Base {
protected:
    void SetUp() override {
        ClearStandardControlMakers();
        Base::SetUp();
    }
    void TearDown() override {
        Base::TearDown();
        ClearStandardControlMakers();
    }
};
