// Opens the signal generator editor on a fresh generator in a window of its own on the X display
// ($DISPLAY), with the shipped "Charcoal" style; the program ends when the window is closed.
//
//   build/test/examples/generator_editor/generator_editor [style folder]

#include "core/values/YVariant.h"
#include "gui/control/YControl.h"
#include "gui/control/YStyleBase.h"
#include "gui/control/layouts/YLayout.h"
#include "gui/generator/YSignalGeneratorEditor.h"
#include "gui/program/YProgramGUI.h"
#include "gui/style/YTexturedStyle.h"
#include "gui/window/YWin32WindowSystem.h"
#include "gui/window/YWindows.h"
#include "platform/window/WindowCore.h"
#include "platform/x11/X11Driver.h"
#include "xml/YXMLItem.h"

#include <cstdio>
#include <memory>

int main(int argc, char** argv) {
    std::shared_ptr<platform::x11::X11Driver> driver = platform::x11::X11Driver::Open(nullptr);
    if (!driver) {
        std::fprintf(stderr, "generator_editor: no X display (set DISPLAY)\n");
        return 1;
    }
    platform::window::InstallDriver(driver);
    InstallControlServices();
    auto windows = std::make_unique<YWindows>();
    windows->SetBackEnd();
    GetMessagePumpCounter() = 1;
    // The same makers, presenters and settings as the program's windows: menus, dialogs, the edits'
    // keyboard, the preset bar and its windows.
    InstallProgramGUI();

    auto style = std::make_unique<YTexturedStyle>();
    style->styleFolder = YString::FromCString(argc > 1 ? argv[1] : KW_SOURCE_DIR "/data/styles");
    YXMLItem settings;
    YVariant value;
    value.SetText(YString("Charcoal"));
    settings.SetAttribute(YHashedString("Style"), value);
    style->ApplySettings(settings);
    style->ReadDefinition(nullptr);
    // Windows that name no style of their own (menus, the presets window) take the program's, as
    // they do under the GUI module.
    SetDefaultStyle(style.get());

    int32_t result = 0;
    {
        YControl window(YControl::WindowTag{}, nullptr, YString("GeneratorEditorDemo"));
        window.SetStyle(style.get());
        window.SetControlType(YControl::kWindow);
        window.resizableX = window.resizableY = true;
        new YSideLayout(&window, YSideLayout::kTop);
        auto* editor = new YSignalGeneratorEditor(&window, YString("Editor"));
        // The editor's presets live on its caption bar, which a host gives it.
        editor->SetCaptionType(2);
        window.SetClientControl(editor);
        window.CreateWindow(YString("Signal generator"), {720, 460});
        windows->StartTick();
        result = window.ExecuteModal();
    }
    SetDefaultStyle(nullptr);
    windows.reset();
    platform::window::RemoveDriver();
    return result < 0 ? 1 : 0;
}
