// The drawer state: the clip rectangle and the GL scissor box, the blend function of each drawing
// mode, single pixels, and the common start of every drawing operation.

#include "core/YLockGuard.h"
#include "gui/opengl/YDrawerOpenGL.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>

void SetGLBlendForMode(int32_t mode) {
    switch (mode) {
    case 3: glBlendFunc(GL_ZERO, GL_SRC_COLOR); break;
    case 12: glBlendFunc(GL_ONE, GL_ZERO); break;
    case 14: glBlendFunc(GL_ONE_MINUS_DST_COLOR, GL_ZERO); break;
    case 15: glBlendFunc(GL_SRC_ALPHA, GL_ONE); break;
    case 16: glBlendFunc(GL_ZERO, GL_ONE_MINUS_SRC_COLOR); break;
    default: glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA); break;
    }
}

void YDrawerOpenGL::SetClipRectangle(const YRect& rect) {
    if (rect == m_clip) return;
    m_clip = rect;
    m_scissorDirty = true;
}

void YDrawerOpenGL::ApplyScissor() {
    if (!m_scissorDirty) return;
    m_scissorDirty = false;
    int32_t left = m_clip.left;
    int32_t top = m_clip.top;
    int32_t right = m_clip.right;
    int32_t bottom = m_clip.bottom;
    if (!m_framebuffer && m_scaled) {
        left = static_cast<int32_t>(std::lrint(left * m_scaleX));
        right = static_cast<int32_t>(std::lrint(right * m_scaleX));
        top = static_cast<int32_t>(std::lrint(top * m_scaleY));
        bottom = static_cast<int32_t>(std::lrint(bottom * m_scaleY));
    }
    const int32_t surfaceHeight = m_framebuffer ? m_logicalHeight : m_physicalHeight;
    // A reversed clip rectangle is an empty one: GL would refuse a negative size and keep the old
    // box, drawing where nothing may be drawn.
    const int64_t width = std::max<int64_t>(0, int64_t{right} - left + 1);
    const int64_t height = std::max<int64_t>(0, int64_t{bottom} - top + 1);
    glScissor(left, surfaceHeight - 1 - bottom, static_cast<GLsizei>(std::min<int64_t>(width, INT32_MAX)),
              static_cast<GLsizei>(std::min<int64_t>(height, INT32_MAX)));
}

void YDrawerOpenGL::CloseStrip() {
    if (m_stripCount == 0) return;
    m_stripCount = 0;
    glEnd();
}

void YDrawerOpenGL::Prelude(const YColor& color, int32_t mode) {
    CloseStrip();
    ApplyScissor();
    glColor4ub(color.red, color.green, color.blue, color.alpha);
    SetGLBlendForMode(mode);
}

void YDrawerOpenGL::SetPixel(const YPoint& point, const YColor& color) {
    RunGuarded("YDrawerOpenGL::SetPixel", [&] {
        if (!m_inFrame) return;
        CloseStrip();
        ApplyScissor();
        glColor4ub(color.red, color.green, color.blue, color.alpha);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        // A smoothed point of size 1 is rasterised over the neighbouring pixels as well (Mesa
        // lights three at full strength); the plain point covers exactly the pixel it is centred on.
        glDisable(GL_POINT_SMOOTH);
        glBegin(GL_POINTS);
        glVertex2i(point.x, point.y);
        glEnd();
        glEnable(GL_POINT_SMOOTH);
    });
}
