/*
 * Keeps the single OpenGL state record of the process, hands the window system its drawer maker,
 * and takes everything down at the end. Textures put themselves on the record's live list and
 * leave their GL names in its delete queue when they die; DeletePendingGLTextures empties that
 * queue under a current context. ShutdownOpenGL depends on this order: textures die first and
 * queue their names, the names are deleted through the shared context, and only then do the
 * context, the device surface and the background window go.
 */
#include "gui/opengl/YOpenGLState.h"

#include "gui/drawing/images/YImageResources.h"
#include "gui/drawing/raster/YAlphaMask.h"
#include "gui/drawing/raster/YBitmap.h"
#include "gui/opengl/YDrawerOpenGL.h"
#include "gui/opengl/YOpenGLTexture.h"
#include "gui/window/YWindows.h"
#include "platform/window/GLPlatform.h"

#include <GL/glew.h>

#include <algorithm>

YOpenGLGlobals& GetOpenGLGlobals() {
    static YOpenGLGlobals globals;
    return globals;
}

// An override of 0 or less means none, and one above the GPU's limit has no effect: with a GPU
// limit of 8192, an override of 64 gives 64 and one of 10000 gives 8192.
int32_t GetEffectiveMaxTextureSize() {
    const YOpenGLGlobals& gl = GetOpenGLGlobals();
    return gl.maxTextureSizeOverride > 0 ? std::min(gl.maxTextureSizeOverride, gl.maxTextureSize)
                                         : gl.maxTextureSize;
}

void SetOpenGLPlatform(std::shared_ptr<platform::window::GLPlatform> platform) {
    GetOpenGLGlobals().platform = std::move(platform);
}

namespace {
std::unique_ptr<YGPUDrawer> MakeOpenGLDrawer() { return std::make_unique<YDrawerOpenGL>(); }
} // namespace

void InstallOpenGLDrawer(YWindows& windows) { windows.SetOpenGLDrawerMaker(&MakeOpenGLDrawer, &ShutdownOpenGL); }

// The lock is held across the GL call, so a texture dying on another thread cannot add a name
// between the deletion and the clear, which would lose it.
void DeletePendingGLTextures() {
    YOpenGLGlobals& gl = GetOpenGLGlobals();
    YLockGuard lock(&gl.pendingLock);
    if (gl.pendingDeletes.empty()) return;
    glDeleteTextures(static_cast<GLsizei>(gl.pendingDeletes.size()), gl.pendingDeletes.data());
    gl.pendingDeletes.clear();
}

namespace {
// Detaches and deletes the raster's own texture when it holds one; false when it holds none.
bool DropAttachedTexture(const YRaster* raster) {
    // A raster may carry an attached object of another type; the cast leaves such an object in
    // place.
    if (!raster || !dynamic_cast<YOpenGLTexture*>(raster->GetAttachedObject())) return false;
    const_cast<YRaster*>(raster)->SetAttachedObject(nullptr);
    return true;
}

// The lock ends with this call because the texture's destructor takes the same lock when the
// caller deletes it.
YOpenGLTexture* LastTexture(YOpenGLGlobals& gl) {
    YLockGuard lock(&gl.textureListLock);
    return gl.textureList.empty() ? nullptr : gl.textureList.back();
}
} // namespace

void ShutdownOpenGL() {
    YOpenGLGlobals& gl = GetOpenGLGlobals();
    YImageResources::GetInstance().ForEachLoaded(
        [](const YString&, YBitmap& bitmap) { DropAttachedTexture(&bitmap); });
    // The list is read anew on each pass, since deleting one texture may remove its sub-textures
    // from the list as well.
    while (YOpenGLTexture* texture = LastTexture(gl)) {
        const YRaster* owner = texture->sourceBitmap ? static_cast<const YRaster*>(texture->sourceBitmap)
                                                     : static_cast<const YRaster*>(texture->sourceMask);
        // A sub-texture names the bitmap whose own texture holds it: deleting that one takes it too.
        if (!DropAttachedTexture(owner)) delete texture;
    }
    platform::window::GLPlatform* platform = gl.platform.get();
    if (gl.sharedContext) {
        if (platform && !platform->IsLost() && platform->MakeCurrent(gl.backgroundDC, gl.sharedContext)) {
            DeletePendingGLTextures();
            platform->MakeCurrent(0, 0);
        }
        if (platform) platform->DeleteContext(gl.sharedContext);
        gl.sharedContext = 0;
    }
    {
        // Names are still queued here when the context was lost or could not be made current; they
        // are dropped so that they are not deleted in a later context, where the same numbers may
        // belong to other textures.
        YLockGuard lock(&gl.pendingLock);
        gl.pendingDeletes.clear();
    }
    if (gl.backgroundDC) {
        if (platform) platform->ReleaseWindowSurface(gl.backgroundWindow, gl.backgroundDC);
        gl.backgroundDC = 0;
    }
    if (gl.backgroundWindow) {
        if (platform) platform->DestroyBackgroundSurface(gl.backgroundWindow);
        gl.backgroundWindow = 0;
    }
    gl.pixelFormat = -1;
}
