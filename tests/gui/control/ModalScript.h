#pragma once

// Scripting a modal run on the headless window layer (a menu, a message box): the test posts the
// script key to the main window and enters the run; the probe, focused in that window, receives the
// key from inside the run and acts on the innermost modal window.

#include "gui/control/YControl.h"
#include "gui/window/YControlMessage.h"

#include <cstdint>
#include <functional>
#include <utility>

namespace modalscript {

inline constexpr uint32_t kScriptKey = 0xE9;

// Runs its script once, when the script key reaches it.
class ScriptProbe : public YControl {
public:
    using YControl::YControl;
    int32_t OnMessage(YControlMessage& message) override {
        if (message.type == YControlMessage::kKeyDown && message.key == kScriptKey && script) {
            auto run = std::move(script);
            script = nullptr;
            run(CurrentModalWindow());
            return 1;
        }
        return YControl::OnMessage(message);
    }
    std::function<void(YControl* modal)> script;
};

} // namespace modalscript
