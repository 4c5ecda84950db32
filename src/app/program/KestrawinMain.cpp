// The kestrawin program: the application's module behind the framework's entry function, with the
// X11 display driver for its window and the OpenGL drawer over GLX on the same display.

#include "app/YKestrawinModule.h"
#include "gui/control/YWindowsModule.h"
#include "gui/opengl/YOpenGLState.h"
#include "platform/glx/GLXPlatform.h"
#include "platform/x11/X11Driver.h"

namespace {

std::shared_ptr<platform::window::DisplayDriver> OpenX11Display() {
    std::shared_ptr<platform::window::DisplayDriver> driver = platform::x11::X11Driver::Open(nullptr);
    // The OpenGL contexts live on the same display; without GLX there the windows paint in software.
    if (driver) SetOpenGLPlatform(platform::glx::GLXPlatform::Open(nullptr));
    return driver;
}

} // namespace

int main(int argc, char** argv) {
    SetApplicationModuleFactory(&CreateKestrawinModule);
    YKestrawinModule::SetDisplayOpener(&OpenX11Display);
    YWindowsModule::SetOpenGLInstaller(&InstallOpenGLDrawer);
    return RunProgram(argc, argv);
}
