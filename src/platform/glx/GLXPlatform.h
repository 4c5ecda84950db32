#pragma once

#include "platform/window/GLPlatform.h"

#include <memory>

namespace platform::glx {

// The rendering contexts of an X display through GLX, on a connection of their own (the display
// driver's connection belongs to its event thread). Surfaces are X windows: the driver's windows
// for the layer's windows, and a hidden one of ours for the background. A pixel format is the id
// of an X visual that GLX draws double buffered RGBA into.
class GLXPlatform final : public window::GLPlatform {
public:
    // Connects to the named display (null: the DISPLAY variable); null when there is none or it
    // has no GLX.
    static std::shared_ptr<GLXPlatform> Open(const char* displayName);
    ~GLXPlatform() override;

    bool LoadLibrary() override;
    uint64_t CreateBackgroundSurface() override;
    void DestroyBackgroundSurface(uint64_t surface) override;
    uint64_t GetWindowSurface(uint64_t layerWindow) override;
    void ReleaseWindowSurface(uint64_t layerWindow, uint64_t surface) override;
    int32_t ChoosePixelFormat(uint64_t surface) override;
    bool SetPixelFormat(uint64_t surface, int32_t format) override;
    uint64_t CreateContext(uint64_t surface, uint64_t shareWith) override;
    void DeleteContext(uint64_t context) override;
    bool MakeCurrent(uint64_t surface, uint64_t context) override;
    void SwapBuffers(uint64_t surface) override;
    bool IsLost() override;
    std::string GetLastErrorText() override;

    struct State;

private:
    GLXPlatform();
    std::unique_ptr<State> m_state;
};

} // namespace platform::glx
