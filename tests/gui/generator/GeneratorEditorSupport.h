#pragma once

// The signal generator editor in a styled headless window, with helpers to click its named
// controls through the window layer and to run the window system's tick (buttons queue their
// clicks); mouse messages at a control's points, and where the golden pictures lie.

#include "gui/controls/StandardControlsBSupport.h"

#include "gui/control/YGUITypeRegistry.h"
#include "gui/control/layouts/YLayout.h"
#include "gui/generator/YSignalGeneratorEditor.h"
#include "gui/window/YWindows.h"
#include "support/TestPaths.h"
#include "support/WindowSystemTick.h"

#include <string>

namespace generatortest {

// A message of the type at a point of the control's own coordinates.
inline YControlMessage MessageAt(YControl& control, int32_t type, YPoint point, uint8_t state = 0) {
    YControlMessage message;
    message.type = type;
    message.inputState = state;
    const YPoint origin = control.GetPositionInWindow();
    message.position = {origin.x + point.x, origin.y + point.y};
    return message;
}

// The kept picture of that name in the suite's data folder.
inline std::string GoldenPath(const char* name) {
    return std::string(KW_TEST_DATA_DIR) + "/" + name + ".png";
}

class GeneratorEditors : public ctlb::StandardControls {
protected:
    void SetUp() override {
        ctlb::StandardControls::SetUp();
        ::setenv("KW_USER_DATA_DIR", "/tmp/kw-gen-tests", 1);
        ::setenv("KW_COMMON_DATA_DIR", "/tmp/kw-gen-tests", 1);
        // The program's GUI module runs the tick from its start: clicks and queued events reach
        // their handlers there.
        GetWindows()->StartTick();
    }
    void TearDown() override {
        if (window) window->autoSaveState = false;
        ctlb::StandardControls::TearDown();
    }
    // A window holding one editor, laid out and shown.
    YSignalGeneratorEditor& OpenEditor(YSize size = {640, 420}) {
        window = MakeStyledWindow("generator", size);
        window->SetControlType(YControl::kWindow);
        new YSideLayout(window, YSideLayout::kTop);
        editor = new YSignalGeneratorEditor(window, YString("Editor"));
        window->SetClientControl(editor);
        Open(window);
        return *editor;
    }
    YControl* Find(YControl* from, const char* name) {
        YControl* found = from->FindChild(YString::FromCString(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    YPoint CentreOf(YControl* control) {
        const YRect r = control->GetRectInWindow();
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    // A left click on the control, then the queued clicks and changes.
    void ClickOn(YControl* control) {
        Click(window, CentreOf(control));
        Pump();
        Tick();
    }
    // A few ticks of the window system: a handler run at one tick may queue more for the next.
    void Tick() {
        for (int32_t i = 0; i < 4; ++i) kwtest::RunWindowSystemTick();
    }

    YControl* window = nullptr;
    YSignalGeneratorEditor* editor = nullptr;
};

} // namespace generatortest
