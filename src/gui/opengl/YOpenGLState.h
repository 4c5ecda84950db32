#pragma once

#include "core/YLockGuard.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace platform::window {
class GLPlatform;
}
class YOpenGLTexture;
class YWindows;

// The process-wide OpenGL state: the system's contexts, the background surface with its pixel format
// and the shared context, the texture limits, every live texture and the texture names waiting for
// deletion. All of it is used on the GUI thread, except the two lists, which textures destroyed
// elsewhere touch under their locks.
struct YOpenGLGlobals {
    std::shared_ptr<platform::window::GLPlatform> platform;
    bool libraryLoaded = false;
    uint64_t backgroundWindow = 0;
    uint64_t backgroundDC = 0;
    int32_t pixelFormat = -1;
    uint64_t sharedContext = 0;
    int32_t maxTextureSize = 0x7FFFFFFF;
    // A lower limit than the GPU's, for tests that need textures to be split.
    int32_t maxTextureSizeOverride = 0;
    bool nonPowerOfTwo = true;
    YCriticalSection pendingLock;
    std::vector<uint32_t> pendingDeletes;
    YCriticalSection textureListLock;
    std::vector<YOpenGLTexture*> textureList;
    // Texture images sent to GL so far, for the benchmark and the tests.
    int64_t uploads = 0;
};
YOpenGLGlobals& GetOpenGLGlobals();
// The largest texture side the drawer uses: the GPU's, or the lower override.
int32_t GetEffectiveMaxTextureSize();

// The system's rendering contexts that the drawers use; the program sets them after opening the
// display. Without them every context creation fails and windows paint in software.
void SetOpenGLPlatform(std::shared_ptr<platform::window::GLPlatform> platform);
// Gives every new window of the window system an OpenGL drawer, and the window system's end the
// end of the OpenGL state.
void InstallOpenGLDrawer(YWindows& windows);

// Deletes the queued texture names; needs a current context that shares with the shared one.
void DeletePendingGLTextures();
// Ends the process-wide OpenGL state: every texture, the shared context, the background surface.
void ShutdownOpenGL();
