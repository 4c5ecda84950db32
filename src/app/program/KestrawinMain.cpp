// The kestrawin program: the application's module behind the framework's entry function, with the
// X11 display driver for its window and the textured styles for its look.

#include "app/YKestrawinModule.h"
#include "gui/style/YTexturedStyle.h"
#include "platform/x11/X11Driver.h"

namespace {

std::shared_ptr<platform::window::DisplayDriver> OpenX11Display() { return platform::x11::X11Driver::Open(nullptr); }

} // namespace

int main(int argc, char** argv) {
    SetApplicationModuleFactory(&CreateKestrawinModule);
    YKestrawinModule::SetDisplayOpener(&OpenX11Display);
    InstallTexturedStyleMakers();
    return RunProgram(argc, argv);
}
