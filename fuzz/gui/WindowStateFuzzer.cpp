// libFuzzer target for window state files ("Window_<name>.winstate"): the input is the file, read
// by a window with saved size and sub-control state and named children, some keeping their own
// state. A damaged file must leave the defaults; whatever is read must save again. Built by
// scripts/fuzz only.

#include "FuzzSupport.h"
#include "core/YException.h"
#include "core/streams/YMemoryStream.h"
#include "gui/control/YControl.h"
#include "xml/YXMLItem.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

// A window of the shape real ones have: a collapsable panel holding a child with its own state.
struct StateWindow {
    std::unique_ptr<YControl> window;
    StateWindow() {
        window = std::make_unique<YControl>(&YControl::GetRoot(), YString("Fuzzed"));
        window->saveWindowSize = true;
        window->saveSubControlState = true;
        window->collapsable = true;
        auto* panel = new YControl(window.get(), YString("panel"));
        panel->enableSaveState = true;
        panel->collapsable = true;
        auto* inner = new YControl(panel, YString("inner"));
        inner->enableSaveState = true;
        inner->collapsable = true;
        new YControl(window.get(), YString("plain"));
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::Scratch::Get();
    StateWindow state;
    const std::string path = fuzzsupport::Utf8(state.window->GetWindowStatePath());
    fuzzsupport::WriteBytes(path, std::string_view(reinterpret_cast<const char*>(data), size));
    try {
        if (state.window->LoadWindowStateFile()) {
            YXMLItem saved(YString("WindowState"));
            state.window->SaveWindowState(saved);
        }
    } catch (const YException&) {
    }
    return 0;
}
