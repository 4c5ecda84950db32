// Contexts and frames of the OpenGL drawer: the process-wide shared context, the window's own
// context, the switch of a window to OpenGL, the frames that bracket its paints, screenshots and the
// release of the context.

#include "core/YException.h"
#include "gui/drawing/raster/YBitmap.h"
#include "gui/opengl/YDrawerOpenGL.h"
#include "gui/opengl/YOpenGLState.h"
#include "gui/opengl/YOpenGLTexture.h"
#include "gui/window/YControlServices.h"
#include "gui/window/YWindows.h"
#include "platform/window/GLPlatform.h"

#include <GL/glew.h>

#include <cmath>

namespace {

[[noreturn]] void Fail(const char* message, platform::window::GLPlatform* platform) {
    YString text = YString::FromCString(message);
    const std::string reason = platform ? platform->GetLastErrorText() : std::string("No error description available.");
    text.Append(YString::FromCString(reason.c_str()));
    throw YException(text, YErrorCode::General);
}

int32_t GPUSetting() {
    YWindows* windows = GetWindows();
    return windows ? windows->GetSettings().enable : 1;
}


int32_t FramebufferSide(int32_t value) { return std::max(RoundUpToPowerOfTwo(value), 64); }

} // namespace

YDrawerOpenGL::YDrawerOpenGL() = default;

YDrawerOpenGL::~YDrawerOpenGL() { ReleaseContext(); }

bool YDrawerOpenGL::CreateContext(uint64_t nativeWindow) {
    m_errorText = YString();
    YOpenGLGlobals& gl = GetOpenGLGlobals();
    platform::window::GLPlatform* platform = gl.platform.get();
    try {
        if (!gl.libraryLoaded) {
            if (!platform || !platform->LoadLibrary()) Fail("Error opening OpenGL library. ", platform);
            gl.libraryLoaded = true;
        }
        if (!gl.sharedContext) {
            if (!gl.backgroundWindow) gl.backgroundWindow = platform->CreateBackgroundSurface();
            if (!gl.backgroundWindow) throw YException("Could not create temporary background window.", YErrorCode::General);
            gl.backgroundDC = gl.backgroundWindow;
            gl.pixelFormat = platform->ChoosePixelFormat(gl.backgroundDC);
            if (gl.pixelFormat == 0) Fail("Error retrieving OpenGL pixel format. ", platform);
            if (!platform->SetPixelFormat(gl.backgroundDC, gl.pixelFormat))
                Fail("Error initializing global device context. ", platform);
            gl.sharedContext = platform->CreateContext(gl.backgroundDC, 0);
            if (!gl.sharedContext) Fail("Error creating global OpenGL context. ", platform);
        }
        m_window = nativeWindow;
        m_deviceContext = platform->GetWindowSurface(nativeWindow);
        if (!m_deviceContext || !platform->SetPixelFormat(m_deviceContext, gl.pixelFormat))
            Fail("Error initializing OpenGL pixel format. ", platform);
        // The system makes a context and joins it to the shared one in one step; a context that
        // can be made alone tells a refused join from a refused context.
        m_context = platform->CreateContext(m_deviceContext, gl.sharedContext);
        if (!m_context) {
            const uint64_t alone = platform->CreateContext(m_deviceContext, 0);
            if (!alone) Fail("Error creating OpenGL context. ", platform);
            platform->DeleteContext(alone);
            Fail("Error joining OpenGL context to global. ", platform);
        }
        return true;
    } catch (const YException& failure) {
        m_errorText = failure.GetMessage();
        if (m_context && platform) platform->DeleteContext(m_context);
        m_context = 0;
        if (m_deviceContext && platform) platform->ReleaseWindowSurface(m_window, m_deviceContext);
        m_deviceContext = 0;
        m_window = 0;
        return false;
    }
}

void YDrawerOpenGL::RequestFullRepaint() {
    YControlServices* services = GetControlServices();
    if (services && m_ownerWindow) services->RequestFullRepaint(m_ownerWindow);
}

void YDrawerOpenGL::AttachWindow(YControl* window) {
    YOpenGLGlobals& gl = GetOpenGLGlobals();
    m_ownerWindow = window;
    if (!m_context || !gl.platform->MakeCurrent(m_deviceContext, m_context)) return;
    DeletePendingGLTextures();
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    gl.maxTextureSize = maxSize;
    if (GetEffectiveMaxTextureSize() <= 2048) gl.nonPowerOfTwo = false;
    glewExperimental = GL_TRUE;
    if (glewInit() != GLEW_OK) {
        gl.nonPowerOfTwo = true;
        RequestFullRepaint();
    } else {
        RequestFullRepaint();
        if (GetEffectiveMaxTextureSize() > 4096 && GLEW_ARB_framebuffer_object && GPUSetting() != 2) {
            while (glGetError() != GL_NO_ERROR) {
            }
            glGenFramebuffers(1, &m_framebuffer);
            if (glGetError() != GL_NO_ERROR) {
                m_framebuffer = 0;
            } else {
                glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
                glGenTextures(1, &m_framebufferTexture);
                if (glGetError() != GL_NO_ERROR) {
                    glDeleteFramebuffers(1, &m_framebuffer);
                    m_framebuffer = 0;
                    m_framebufferTexture = 0;
                } else {
                    glBindTexture(GL_TEXTURE_2D, m_framebufferTexture);
                    if (UpdateFramebuffer() == 0) RequestFullRepaint();
                }
            }
        }
    }
    if (m_framebuffer) glBindFramebuffer(GL_FRAMEBUFFER, 0);
    gl.platform->MakeCurrent(0, 0);
}

int32_t YDrawerOpenGL::UpdateFramebuffer() {
    if (!m_framebuffer) return 0;
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    const bool anySize = GetOpenGLGlobals().nonPowerOfTwo;
    const int32_t width = anySize ? m_logicalWidth : FramebufferSide(m_logicalWidth);
    const int32_t height = anySize ? m_logicalHeight : FramebufferSide(m_logicalHeight);
    if (width == m_framebufferTextureWidth && height == m_framebufferTextureHeight) return 1;
    m_framebufferTextureWidth = width;
    m_framebufferTextureHeight = height;
    glBindTexture(GL_TEXTURE_2D, m_framebufferTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, width, height, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
    // A scaled frame is copied to the window with linear filtering, which at the window's edges
    // would otherwise reach round to the opposite edge of the picture.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_framebufferTexture, 0);
    const GLenum buffer = GL_COLOR_ATTACHMENT0;
    glDrawBuffers(1, &buffer);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) return 2;
    m_framebuffer = 0;
    m_framebufferTexture = 0;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return 0;
}

bool YDrawerOpenGL::CheckDisplay() {
    platform::window::GLPlatform* platform = GetOpenGLGlobals().platform.get();
    if (m_context && platform && !platform->IsLost()) return true;
    // The screen is gone with the context on it: the GL path ends here and the window goes on with
    // its software drawer, which repaints it in full.
    if (m_context) ReleaseContext();
    return false;
}

void YDrawerOpenGL::BeginFrame(int32_t width, int32_t height, const double scale[2]) {
    if (!CheckDisplay()) return;
    YOpenGLGlobals& gl = GetOpenGLGlobals();
    if (!gl.platform->MakeCurrent(m_deviceContext, m_context)) {
        ReleaseContext();
        return;
    }
    m_inFrame = true;
    DeletePendingGLTextures();
    m_logicalWidth = width;
    m_logicalHeight = height;
    m_scaleX = scale[0];
    m_scaleY = scale[1];
    m_scaled = std::fabs(m_scaleX - 1.0) >= 1e-10 || std::fabs(m_scaleY - 1.0) >= 1e-10;
    m_physicalWidth = static_cast<int32_t>(std::lrint(width * m_scaleX));
    m_physicalHeight = static_cast<int32_t>(std::lrint(height * m_scaleY));
    if (UpdateFramebuffer() != 1) RequestFullRepaint();
    m_clip = YRect{0, 0, width - 1, height - 1};
    m_scissorDirty = true;
    ApplyScissor();
    const int32_t surfaceWidth = m_framebuffer ? m_logicalWidth : m_physicalWidth;
    const int32_t surfaceHeight = m_framebuffer ? m_logicalHeight : m_physicalHeight;
    glViewport(0, 0, surfaceWidth, surfaceHeight);
    glScissor(0, 0, surfaceWidth, surfaceHeight);
    if (!m_framebuffer) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, width, height, 0, 0, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0.5f, 0.5f, 0.0f);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glEnable(GL_SCISSOR_TEST);
    glEnable(GL_BLEND);
    glEnable(GL_POINT_SMOOTH);
    glEnable(GL_LINE_SMOOTH);
    glDisable(GL_POLYGON_SMOOTH);
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    glHint(GL_POLYGON_SMOOTH_HINT, GL_NICEST);
    glEnable(GL_TEXTURE_2D);
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    m_scissorDirty = false;
}

void YDrawerOpenGL::EndFrame(const YColor& tint) {
    if (!m_inFrame) return;
    m_inFrame = false;
    CloseStrip();
    YOpenGLGlobals& gl = GetOpenGLGlobals();
    if (m_framebuffer) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, m_physicalWidth, m_physicalHeight);
        m_clip = YRect{0, 0, m_physicalWidth - 1, m_physicalHeight - 1};
        // The clip now addresses the window's own surface, which is physical and counted from its
        // own height: taken as a frame clip (logical height) a scaled window's tint would cover
        // only the part of the window that the logical frame spans.
        m_scissorDirty = false;
        glScissor(0, 0, m_physicalWidth, m_physicalHeight);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glBlendFunc(GL_ONE, GL_ZERO);
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_BLEND);
        glColor4ub(255, 255, 255, 255);
        glBindTexture(GL_TEXTURE_2D, m_framebufferTexture);
        const GLint filter = m_scaled ? GL_LINEAR : GL_NEAREST;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        const float u = static_cast<float>(m_logicalWidth) / static_cast<float>(m_framebufferTextureWidth);
        const float v = static_cast<float>(m_logicalHeight) / static_cast<float>(m_framebufferTextureHeight);
        glBegin(GL_QUADS);
        glTexCoord2f(0, v);
        glVertex2i(0, 0);
        glTexCoord2f(u, v);
        glVertex2i(m_logicalWidth, 0);
        glTexCoord2f(u, 0);
        glVertex2i(m_logicalWidth, m_logicalHeight);
        glTexCoord2f(0, 0);
        glVertex2i(0, m_logicalHeight);
        glEnd();
        glBindTexture(GL_TEXTURE_2D, 0);
        // The tint below is a fill of whole pixels, which needs pixel centres at whole
        // coordinates again; a fill half a pixel up and to the left misses the last column.
        glTranslatef(0.5f, 0.5f, 0.0f);
    }
    if (tint.alpha != 0) {
        glEnable(GL_SCISSOR_TEST);
        glEnable(GL_BLEND);
        if (!m_framebuffer) {
            // Drawn straight into the window, the frame ends under the clip of whatever was painted
            // last; the tint lies over the whole window all the same.
            m_clip = YRect{0, 0, m_physicalWidth - 1, m_physicalHeight - 1};
            m_scissorDirty = false;
            glScissor(0, 0, m_physicalWidth, m_physicalHeight);
        }
        YRect whole{0, 0, m_physicalWidth - 1, m_physicalHeight - 1};
        FillRectangle(whole, tint, kModeAlphaBlend);
        CloseStrip();
    }
    glFlush();
    gl.platform->SwapBuffers(m_deviceContext);
    gl.platform->MakeCurrent(0, 0);
    CheckDisplay();
    // Software drivers read the window's size again only after a swap: the first frame of a new
    // size (a window made small and then fitted to its content) went into buffers of the old size
    // and shows only their part. That frame is drawn once more, into buffers of the new size.
    if (m_physicalWidth != m_swappedWidth || m_physicalHeight != m_swappedHeight) {
        m_swappedWidth = m_physicalWidth;
        m_swappedHeight = m_physicalHeight;
        YControlServices* services = GetControlServices();
        if (services && m_ownerWindow) services->Invalidate(m_ownerWindow);
    }
}

void YDrawerOpenGL::GetScreenShot(YBitmap& target) {
    RunGuarded("YDrawerOpenGL::GetScreenShot", [&] {
        target.SetSize(YSize{m_physicalWidth, m_physicalHeight});
        if (!CheckDisplay()) return;
        YOpenGLGlobals& gl = GetOpenGLGlobals();
        if (!gl.platform->MakeCurrent(m_deviceContext, m_context)) return;
        DeletePendingGLTextures();
        // The off-screen picture at scale 1 is the frame itself; the window's back buffer is
        // kept after a swap by some drivers only.
        if (m_framebuffer && !m_scaled) glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, m_physicalWidth, m_physicalHeight, GL_BGRA, GL_UNSIGNED_BYTE, target.GetPixels());
        if (m_framebuffer) glBindFramebuffer(GL_FRAMEBUFFER, 0);
        gl.platform->MakeCurrent(0, 0);
        target.SetAlpha(255);
        target.FlipVertical();
    });
}

void YDrawerOpenGL::ReleaseContext() {
    YOpenGLGlobals& gl = GetOpenGLGlobals();
    platform::window::GLPlatform* platform = gl.platform.get();
    m_physicalWidth = m_physicalHeight = 0;
    m_stripCount = 0;
    m_framebuffer = 0;
    m_framebufferTexture = 0;
    m_framebufferTextureWidth = m_framebufferTextureHeight = 0;
    m_inFrame = false;
    if (platform && (m_context || m_deviceContext)) {
        platform->MakeCurrent(0, 0);
        if (m_context) platform->DeleteContext(m_context);
        if (m_deviceContext) platform->ReleaseWindowSurface(m_window, m_deviceContext);
    }
    m_context = 0;
    m_deviceContext = 0;
    m_window = 0;
}
