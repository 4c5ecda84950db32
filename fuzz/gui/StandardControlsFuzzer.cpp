// libFuzzer target for GUI descriptions of the standard controls (buttons, edits, lists, menus,
// trees, splitters, tab sets and the rest the standard registry knows) and the window state file
// they restore from: the input holds a description (any stored form) and a "Window_<name>.winstate"
// file, cut by "\n%%\n", and a last part whose first byte picks which named controls keep a state
// of their own. The description is built into a window by the type registry, its state file read,
// the window laid out, then its state saved again. A description
// may be refused only with a YException; a damaged state file leaves the defaults. Built by
// scripts/fuzz only.

#include "FuzzSupport.h"
#include "core/YException.h"
#include "core/streams/YMemoryStream.h"
#include "gui/control/YControl.h"
#include "gui/control/YGUITypeRegistry.h"
#include "gui/controls/YStandardControls.h"
#include "xml/YXMLItem.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

// Every named control below the window, the window's own children first; each keeps a state of
// its own when the option bit for its place says so.
void MarkStates(YControl& control, uint8_t options, int32_t& index) {
    for (YControl* each : control.GetChildren()) {
        YControl& child = *each;
        if (!child.GetName().IsEmpty()) child.enableSaveState = (options >> (index++ % 8) & 1) != 0;
        MarkStates(child, options, index);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::Scratch::Get();
    RegisterStandardControls();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto parts = fuzzsupport::Parts(data, size, 3);
    const uint8_t options = parts[2].empty() ? 0xFF : static_cast<uint8_t>(parts[2][0]);
    YMemoryStream stream;
    stream.AttachBuffer(reinterpret_cast<const uint8_t*>(parts[0].data()), static_cast<int64_t>(parts[0].size()));
    YXMLItem item;
    try {
        item.LoadFromStream(stream);
    } catch (const YException&) {
        return 0;
    }
    auto window = std::make_unique<YControl>(&YControl::GetRoot(), YString("Fuzzed"));
    window->saveWindowSize = true;
    window->saveSubControlState = true;
    window->collapsable = true;
    try {
        if (!YGUITypeRegistry::CreateFromDescription(EnsureTypeRegistry(), window.get(), item)) return 0;
        int32_t index = 0;
        MarkStates(*window, options, index);
        fuzzsupport::WriteBytes(fuzzsupport::Utf8(window->GetWindowStatePath()), parts[1]);
        window->LoadWindowStateFile();
        window->SetSize({320, 240});
        window->LayoutWindow();
        YXMLItem state(YString("WindowState"));
        window->SaveWindowState(state);
        const YSize minimal = window->GetMinimalSize();
        volatile int32_t sink = minimal.width + minimal.height;
        (void)sink;
    } catch (const YException&) {
    }
    return 0;
}
