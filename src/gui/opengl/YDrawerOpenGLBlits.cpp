// Blits and text: each operation asks the texture cache for its source's texture and draws one
// textured primitive; the drawing mode only picks the blend function.

#include "gui/drawing/fonts/YFont.h"
#include "gui/drawing/raster/YBitmap.h"
#include "gui/drawing/text/YTextLineIterator.h"
#include "core/YLockGuard.h"
#include "gui/opengl/YDrawerOpenGL.h"
#include "gui/opengl/YOpenGLState.h"
#include "gui/opengl/YOpenGLTexture.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>

namespace {


// Works on whichever texture is bound, so call it between glBindTexture and glBegin. GL_NEAREST
// takes both a caller asking for it and the texture's kSmooth flag; in every other case both
// filters become GL_LINEAR.
void SetFilter(const YOpenGLTexture& texture, bool nearest) {
    const GLint filter = (nearest && (texture.flags & YOpenGLTexture::kSmooth)) ? GL_NEAREST : GL_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
}

// Texture coordinates of a quad's edges: s runs from left to right, t from top to bottom.
struct TexCoords {
    float s0, s1, t0, t1;
};

TexCoords CoordsOf(const YOpenGLTexture& texture, const YRect& r) {
    const double su = texture.texScaleX / texture.contentWidth;
    const double sv = texture.texScaleY / texture.contentHeight;
    return {static_cast<float>(r.left * su), static_cast<float>((r.right + 1.0) * su),
            static_cast<float>(r.top * sv), static_cast<float>((r.bottom + 1.0) * sv)};
}

// Takes outer edges, not pixel indices: callers have already widened the rectangle by half a
// pixel. The quad is tinted by the current GL colour, so that must be set beforehand.
void TexturedQuad(const TexCoords& c, float left, float top, float right, float bottom) {
    glBegin(GL_QUADS);
    glTexCoord2f(c.s0, c.t0);
    glVertex2f(left, top);
    glTexCoord2f(c.s1, c.t0);
    glVertex2f(right, top);
    glTexCoord2f(c.s1, c.t1);
    glVertex2f(right, bottom);
    glTexCoord2f(c.s0, c.t1);
    glVertex2f(left, bottom);
    glEnd();
}

// The rectangle is inclusive, so "difference < maxSize" means "width <= maxSize": with a limit of
// 2048, 0 to 2047 fits and 0 to 2048 does not. The subtraction is done in 64 bits so that
// far-apart coordinates cannot overflow.
bool FitsOneTexture(const YRect& r) {
    const int32_t maxSize = GetEffectiveMaxTextureSize();
    return int64_t{r.right} - r.left < maxSize && int64_t{r.bottom} - r.top < maxSize;
}

} // namespace

// Draws a texture region onto an inclusive pixel rectangle. A null texture draws nothing. The
// colour and alpha are whatever the caller last passed to glColor4ub.
void YDrawerOpenGL::PaintGLTexture(const YRect& dest, const YRect& texRect, const YOpenGLTexture* texture,
                                   int32_t mode) {
    if (!texture) return;
    // An open strip has to be finished under the scissor and blend state it was begun with, so it
    // is closed before either changes.
    CloseStrip();
    ApplyScissor();
    SetGLBlendForMode(mode);
    glBindTexture(GL_TEXTURE_2D, texture->name);
    // Nearest filtering is requested only if the picture grows in both directions. Both
    // differences leave out the same +1, so comparing them is comparing the sizes.
    SetFilter(*texture, (texRect.right - texRect.left) < (dest.right - dest.left) &&
                            (texRect.bottom - texRect.top) < (dest.bottom - dest.top));
    // BeginFrame shifts the model view by half a pixel, which puts pixel centres at whole
    // coordinates. The edges therefore lie half a pixel outside the first and last pixel: 10 to 19
    // becomes 9.5 to 19.5 and covers exactly ten pixels.
    TexturedQuad(CoordsOf(*texture, texRect), dest.left - 0.5f, dest.top - 0.5f, dest.right + 0.5f,
                 dest.bottom + 0.5f);
    // GL_TEXTURE_2D stays enabled for the whole frame, so a texture left bound would also colour
    // the untextured shapes drawn next.
    glBindTexture(GL_TEXTURE_2D, 0);
}

// The variant for fractional destinations. It follows the same steps and the same half-pixel
// widening, but the edges stay in double until the last conversion, so neighbouring tiles can meet
// between pixels.
void YDrawerOpenGL::PaintGLTexture(double left, double top, double right, double bottom, const YRect& texRect,
                                   const YOpenGLTexture* texture, int32_t mode) {
    if (!texture) return;
    CloseStrip();
    ApplyScissor();
    SetGLBlendForMode(mode);
    glBindTexture(GL_TEXTURE_2D, texture->name);
    SetFilter(*texture, (right - left) > (texRect.right - texRect.left + 1.0) &&
                            (bottom - top) > (texRect.bottom - texRect.top + 1.0));
    TexturedQuad(CoordsOf(*texture, texRect), static_cast<float>(left - 0.5), static_cast<float>(top - 0.5),
                 static_cast<float>(right + 0.5), static_cast<float>(bottom + 0.5));
    glBindTexture(GL_TEXTURE_2D, 0);
}

// Draws a source region of any size, with all edges inclusive. While the region fits one texture,
// floating selects the overload: false casts the edges back to int32_t, which loses nothing for
// callers that passed whole numbers. The tiled path uses the fractional overload in either case.
void YDrawerOpenGL::PaintBitmapTiles(double left, double top, double right, double bottom, const YBitmap& source,
                                     YRect sourceRect, int32_t mode, bool floating) {
    if (FitsOneTexture(sourceRect)) {
        // The rectangle goes to Get first and is read for the coordinates afterwards; keep that
        // order, so that both work from the same values.
        YOpenGLTexture* texture = YOpenGLTexture::Get(source, sourceRect, this, false);
        if (floating)
            PaintGLTexture(left, top, right, bottom, sourceRect, texture, mode);
        else
            PaintGLTexture(YRect{static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(right),
                                 static_cast<int32_t>(bottom)},
                           sourceRect, texture, mode);
        return;
    }
    // A region larger than one texture may be is drawn in tiles of the largest size, each tile
    // onto its share of the destination (edges measured from pixel edges).
    const int32_t tile = GetEffectiveMaxTextureSize();
    // Destination pixels per source pixel, counted over inclusive sizes: 5000 source columns onto
    // destination 0 to 2499 give 2500 / 5000 = 0.5.
    const double scaleX = (right - left + 1.0) / (int64_t{sourceRect.right} - sourceRect.left + 1);
    const double scaleY = (bottom - top + 1.0) / (int64_t{sourceRect.bottom} - sourceRect.top + 1);
    // The counters are 64 bits wide because the step past the last tile may exceed int32_t, which
    // would otherwise overflow and keep the loop from ending properly.
    for (int64_t y = sourceRect.top; y <= sourceRect.bottom; y += tile) {
        for (int64_t x = sourceRect.left; x <= sourceRect.right; x += tile) {
            // The last tile of a row or column is cut at the source's edge: with a tile of 2048
            // and columns 0 to 4999, the parts are 0 to 2047, 2048 to 4095 and 4096 to 4999.
            YRect part{static_cast<int32_t>(x), static_cast<int32_t>(y),
                       static_cast<int32_t>(std::min<int64_t>(x + tile - 1, sourceRect.right)),
                       static_cast<int32_t>(std::min<int64_t>(y + tile - 1, sourceRect.bottom))};
            // Each edge is computed from the region's origin and not added up from tile to tile,
            // so one tile's right edge equals the next one's left edge. At scale 0.5 and left 0,
            // the first tile ends at -0.5 + 2048 * 0.5 = 1023.5, where the second begins.
            const double l = left - 0.5 + (x - sourceRect.left) * scaleX;
            const double t = top - 0.5 + (y - sourceRect.top) * scaleY;
            const double r = left - 0.5 + (part.right + 1.0 - sourceRect.left) * scaleX;
            const double b = top - 0.5 + (part.bottom + 1.0 - sourceRect.top) * scaleY;
            YOpenGLTexture* texture = YOpenGLTexture::Get(source, part, this, false);
            // PaintGLTexture widens its rectangle by half a pixel on each side; moving the edges
            // inward by as much here makes the quad end exactly at l, t, r and b.
            PaintGLTexture(l + 0.5, t + 0.5, r - 0.5, b - 0.5, part, texture, mode);
        }
    }
}

// Fills dest with the pattern at its own size, beginning at dest's top left corner.
void YDrawerOpenGL::PatBlt(YRect& dest, const YBitmap& pattern, YRect& source, uint8_t alpha, int32_t mode) {
    RunGuarded("YDrawerOpenGL::PatBlt", [&] {
        // An upload inside an open line strip would fail: the strip ends first.
        CloseStrip();
        // Sized like the destination and not like the pattern, so the coordinates run past the
        // content and the texture has to repeat. With a 16 pixel wide pattern, texScaleX 1 and
        // dest 0 to 39, s1 is 40 / 16 = 2.5, two and a half copies.
        const YRect texRect{0, 0, dest.right - dest.left, dest.bottom - dest.top};
        // The frame's texture mode is GL_MODULATE: white leaves the texture's colours as they are,
        // and alpha scales its opacity.
        glColor4ub(255, 255, 255, alpha);
        YOpenGLTexture* texture = YOpenGLTexture::Get(pattern, source, this, true);
        PaintGLTexture(dest, texRect, texture, mode);
    });
}

// Copies without scaling. The destination shrinks to what the source holds right of and below
// sourcePoint.
void YDrawerOpenGL::BitBlt(const YRect& destIn, const YBitmap& source, const YPoint& sourcePoint, uint8_t alpha,
                           int32_t mode) {
    RunGuarded("YDrawerOpenGL::BitBlt", [&] {
        // An upload inside an open line strip would fail: the strip ends first.
        CloseStrip();
        YRect dest = destIn;
        // With a source 100 wide, sourcePoint.x 90 and dest 10 to 50, the right edge becomes
        // min(50, 10 + 100 - 1 - 90) = 19, and columns 90 to 99 are drawn.
        dest.right = std::min(dest.right, dest.left + source.GetWidth() - 1 - sourcePoint.x);
        dest.bottom = std::min(dest.bottom, dest.top + source.GetHeight() - 1 - sourcePoint.y);
        // An empty remainder draws nothing; GL would fill a quad with reversed corners.
        if (dest.IsEmpty()) return;
        // Built from the trimmed destination, so both rectangles have the same size and the blit
        // stays one to one.
        const YRect sourceRect{sourcePoint.x, sourcePoint.y, sourcePoint.x + dest.right - dest.left,
                               sourcePoint.y + dest.bottom - dest.top};
        glColor4ub(255, 255, 255, alpha);
        PaintBitmapTiles(dest.left, dest.top, dest.right, dest.bottom, source, sourceRect, mode, false);
    });
}

// Paints a colour through a mask, one to one, trimmed to the mask's extent in the same way as
// BitBlt.
void YDrawerOpenGL::AlphaMask(const YRect& destIn, const YAlphaMask& mask, const YPoint& maskPoint,
                              const YColor& color, int32_t mode) {
    RunGuarded("YDrawerOpenGL::AlphaMask", [&] {
        // An upload inside an open line strip would fail: the strip ends first.
        CloseStrip();
        YRect dest = destIn;
        // Leaves before any texture is requested if the destination misses the clip, which spares
        // work for masks out of view. With the clip ending at 99 and dest 100 to 110, min(110, 99)
        // = 99 is less than 100, so nothing is drawn.
        if (std::min(dest.right, m_clip.right) < std::max(dest.left, m_clip.left) ||
            std::min(dest.bottom, m_clip.bottom) < std::max(dest.top, m_clip.top))
            return;
        dest.right = std::min(dest.right, dest.left + mask.GetWidth() - 1 - maskPoint.x);
        dest.bottom = std::min(dest.bottom, dest.top + mask.GetHeight() - 1 - maskPoint.y);
        if (dest.IsEmpty()) return;
        const YRect maskRect{maskPoint.x, maskPoint.y, maskPoint.x + dest.right - dest.left,
                             maskPoint.y + dest.bottom - dest.top};
        // The mask's texture is modulated by this colour, so one texture per mask serves any text
        // colour.
        glColor4ub(color.red, color.green, color.blue, color.alpha);
        // The texture is requested for the whole mask; maskRect then selects the part through the
        // coordinates.
        PaintGLTexture(dest, maskRect, YOpenGLTexture::GetAlphaMaskTexture(mask, this), mode);
    });
}

void YDrawerOpenGL::StretchBlt(YRect& dest, const YBitmap& source, const YRect& sourceRect, uint8_t alpha,
                               int32_t mode) {
    RunGuarded("YDrawerOpenGL::StretchBlt", [&] {
        // An upload inside an open line strip would fail: the strip ends first.
        CloseStrip();
        glColor4ub(255, 255, 255, alpha);
        PaintBitmapTiles(dest.left, dest.top, dest.right, dest.bottom, source, sourceRect, mode, false);
    });
}

// Passes floating as true, so fractional edges survive where StretchBlt works on whole pixels.
void YDrawerOpenGL::StretchBltF(double left, double top, double right, double bottom, const YBitmap& source,
                                const YRect& sourceRect, uint8_t alpha, int32_t mode) {
    RunGuarded("YDrawerOpenGL::StretchBlt", [&] {
        // An upload inside an open line strip would fail: the strip ends first.
        CloseStrip();
        glColor4ub(255, 255, 255, alpha);
        PaintBitmapTiles(left, top, right, bottom, source, sourceRect, mode, true);
    });
}

// Stretches the source across the width of dest and repeats it down the height.
void YDrawerOpenGL::StretchBltH(YRect& dest, const YBitmap& source, const YRect& sourceRect, uint8_t alpha,
                                int32_t mode) {
    RunGuarded("YDrawerOpenGL::StretchBltH", [&] {
        // An upload inside an open line strip would fail: the strip ends first.
        CloseStrip();
        // Source width by destination height: a source 8 rows high on a destination of 24 rows
        // gives t1 = 24 / 8 = 3 with texScaleY 1, three copies below each other, while s spans the
        // source once.
        const YRect texRect{0, 0, sourceRect.right - sourceRect.left, dest.bottom - dest.top};
        glColor4ub(255, 255, 255, alpha);
        YRect rect = sourceRect;
        PaintGLTexture(dest, texRect, YOpenGLTexture::Get(source, rect, this, true), mode);
    });
}

// The counterpart of StretchBltH: repeats across the width and stretches down the height.
void YDrawerOpenGL::StretchBltV(YRect& dest, const YBitmap& source, const YRect& sourceRect, uint8_t alpha,
                                int32_t mode) {
    RunGuarded("YDrawerOpenGL::StretchBltV", [&] {
        // An upload inside an open line strip would fail: the strip ends first.
        CloseStrip();
        const YRect texRect{0, 0, dest.right - dest.left, sourceRect.bottom - sourceRect.top};
        glColor4ub(255, 255, 255, alpha);
        YRect rect = sourceRect;
        PaintGLTexture(dest, texRect, YOpenGLTexture::Get(source, rect, this, true), mode);
    });
}

// Stretches the source to dest's size and turns it about dest's centre. The angle is in radians
// and, as y grows downward, positive angles turn counterclockwise on the screen. The turned
// corners may lie outside dest; the scissor still bounds them.
void YDrawerOpenGL::RotatedBlt(YRect& dest, const YBitmap& source, const YRect& sourceRectIn, float angle,
                               uint8_t alpha, int32_t mode) {
    RunGuarded("YDrawerOpenGL::RotatedBlt", [&] {
        // An upload inside an open line strip would fail: the strip ends first.
        CloseStrip();
        glColor4ub(255, 255, 255, alpha);
        YRect sourceRect = sourceRectIn;
        YOpenGLTexture* texture = YOpenGLTexture::Get(source, sourceRect, this, false);
        if (!texture) return;
        CloseStrip();
        ApplyScissor();
        SetGLBlendForMode(mode);
        glBindTexture(GL_TEXTURE_2D, texture->name);
        SetFilter(*texture, (sourceRect.right - sourceRect.left) < (dest.right - dest.left) &&
                                (sourceRect.bottom - sourceRect.top) < (dest.bottom - dest.top));
        const double s = std::sin(static_cast<double>(angle));
        const double c = std::cos(static_cast<double>(angle));
        const double cx = (dest.left + dest.right) / 2.0;
        const double cy = (dest.top + dest.bottom) / 2.0;
        // Half of the inclusive size, so an angle of 0 gives the same edges as PaintGLTexture:
        // dest 0 to 9 has its centre at 4.5 and hw 5, hence -0.5 to 9.5.
        const double hw = (dest.right - dest.left + 1) / 2.0;
        const double hh = (dest.bottom - dest.top + 1) / 2.0;
        const TexCoords t = CoordsOf(*texture, sourceRect);
        // Rotates an offset from the centre. At a quarter turn (s = 1, c = 0) the offset (1, 0)
        // lands at (0, -1): what was on the right is now on top.
        auto corner = [&](double dx, double dy, float u, float v) {
            glTexCoord2f(u, v);
            glVertex2f(static_cast<float>(cx + dx * c + dy * s), static_cast<float>(cy - dx * s + dy * c));
        };
        glBegin(GL_QUADS);
        corner(-hw, -hh, t.s0, t.t0);
        corner(hw, -hh, t.s1, t.t0);
        corner(hw, hh, t.s1, t.t1);
        corner(-hw, hh, t.s0, t.t1);
        glEnd();
        glBindTexture(GL_TEXTURE_2D, 0);
    });
}

namespace {

struct ArcPoint {
    double x; // fractions of the rectangle's width and height
    double y;
};

// Finds where a ray from the centre meets the rectangle's border. Dividing by the larger of |sin|
// and |cos| pushes the point from the circle onto the square. Angle 0 gives (0.5, 1), the middle
// of the bottom edge, and π/2 gives (0, 0.5), the middle of the left edge, so angles run clockwise
// on the screen.
ArcPoint ArcFractions(double a) {
    double s = std::sin(a);
    double c = std::cos(a);
    // On a diagonal, rounding could choose either side; both values snap to their signs, so the
    // point is exactly a corner. π/4 gives (0, 1), bottom left.
    if (std::fabs(std::fabs(s) - std::fabs(c)) < 1e-8) {
        s = (s > 0) - (s < 0);
        c = (c > 0) - (c < 0);
    } else if (std::fabs(s) < std::fabs(c)) {
        s /= std::max(std::fabs(c), 1e-10);
        c = (c > 0) - (c < 0);
    } else {
        c /= std::max(std::fabs(s), 1e-10);
        s = (s > 0) - (s < 0);
    }
    return {0.5 - 0.5 * s, 0.5 + 0.5 * c};
}

// The octant of an angle, 0 to 7: angles below 0 (and NaN) lie in the first, angles from 2π on in
// the last. Clamped before the conversion, which is undefined for values outside int32.
int32_t OctantOf(double a) {
    // The factor is 4/π, making an octant 45 degrees: 2.0 * 1.2732 = 2.546, octant 2.
    const double octant = std::floor(a * 1.2732395447351628);
    if (!(octant > 0)) return 0;
    return octant >= 7 ? 7 : static_cast<int32_t>(octant);
}

} // namespace

// Draws the sector of the stretched source between two angles, measured as in ArcFractions. The
// angles may come in either order; the sector always runs from the smaller to the larger, so it
// cannot pass through 0.
void YDrawerOpenGL::StretchBltArc(YRect& dest, const YBitmap& source, const YRect& sourceRectIn, double startAngle,
                                  double endAngle, uint8_t alpha, int32_t mode) {
    RunGuarded("YDrawerOpenGL::StretchBltArc", [&] {
        // An upload inside an open line strip would fail: the strip ends first.
        CloseStrip();
        glColor4ub(255, 255, 255, alpha);
        YRect sourceRect = sourceRectIn;
        YOpenGLTexture* texture = YOpenGLTexture::Get(source, sourceRect, this, false);
        if (!texture) return;
        CloseStrip();
        ApplyScissor();
        SetGLBlendForMode(mode);
        const double lo = std::min(startAngle, endAngle);
        const double hi = std::max(startAngle, endAngle);
        if (std::fabs(lo - hi) < 1e-10) return;
        const int32_t startOctant = OctantOf(lo);
        const int32_t endOctant = OctantOf(hi);
        const TexCoords t = CoordsOf(*texture, sourceRect);
        const float u0 = t.s0;
        const float uw = t.s1 - t.s0;
        const float v0 = t.t0;
        const float vh = t.t1 - t.t0;
        const double L = dest.left;
        const double T = dest.top;
        const double R = dest.right;
        const double B = dest.bottom;
        // The same fractions place a point in the texture and in the destination, so a sector
        // reveals its part of the whole stretched picture without distorting it.
        auto vertex = [&](double fx, double fy, double x, double y) {
            glTexCoord2f(static_cast<float>(u0 + uw * fx), static_cast<float>(v0 + vh * fy));
            glVertex2f(static_cast<float>(x), static_cast<float>(y));
        };
        // The octant names the side the point lies on: 7 and 0 bottom, 1 and 2 left, 3 and 4 top,
        // 5 and 6 right. The coordinate across that side is fixed and moved half a pixel outward
        // to cover the border pixels.
        auto edgePoint = [&](double a, int32_t octant) {
            const ArcPoint p = ArcFractions(a);
            switch (octant) {
            case 0:
            case 7: vertex(p.x, 1, L + (R - L) * p.x + 0.5, B + 0.5); break;
            case 1:
            case 2: vertex(0, p.y, L - 0.5, T + (B - T) * p.y + 0.5); break;
            case 3:
            case 4: vertex(p.x, 0, L + (R - L) * p.x - 0.5, T - 0.5); break;
            default: vertex(1, p.y, R + 0.5, T + (B - T) * p.y - 0.5); break;
            }
        };
        // Row k is the border point where octant k ends, at angle (k + 1) * π/4: corners alternate
        // with the middles of the sides. The columns are the x and y fractions, then the outward
        // half-pixel offsets.
        static constexpr double kCorners[8][4] = {{0, 1, -0.5, 0.5},  {0, 0.5, -0.5, 0}, {0, 0, -0.5, -0.5},
                                                  {0.5, 0, 0, -0.5},  {1, 0, 0.5, -0.5}, {1, 0.5, 0.5, 0},
                                                  {1, 1, 0.5, 0.5},   {0.5, 1, 0, 0.5}};
        glBindTexture(GL_TEXTURE_2D, texture->name);
        SetFilter(*texture, (sourceRect.right - sourceRect.left) < (dest.right - dest.left) &&
                                (sourceRect.bottom - sourceRect.top) < (dest.bottom - dest.top));
        // Every border point is visible from the centre, so a fan around it fills the sector
        // correctly even beyond half a turn.
        glBegin(GL_TRIANGLE_FAN);
        vertex(0.5, 0.5, L + (R - L) * 0.5, T + (B - T) * 0.5);
        edgePoint(lo, startOctant);
        // Adds the border points between the two ends, without which the fan would cut across
        // corners. Angles 0.5 and 2.0 lie in octants 0 and 2, so rows 0 and 1 are added: the
        // bottom left corner and the middle of the left side. Ends in the same octant need none
        // and give a single triangle.
        for (int32_t k = startOctant; k < endOctant; ++k) {
            const double* c = kCorners[k];
            vertex(c[0], c[1], L + (R - L) * c[0] + c[2], T + (B - T) * c[1] + c[3]);
        }
        edgePoint(hi, endOctant);
        glEnd();
        glBindTexture(GL_TEXTURE_2D, 0);
    });
}

// Lays the text out in rect and paints it glyph by glyph as masks in the given colour. A font
// without a face draws nothing.
void YDrawerOpenGL::PaintAlignedText(const YFont& font, YRect& rect, const YString& text, uint8_t flags,
                                     const YColor& color, int32_t mode) {
    RunGuarded("YDrawerOpenGL::AlignedTextOut", [&] {
        if (!font.GetFace()) return;
        // The character source only reads the font; it takes it by reference for its glyph records.
        YCharacterSource source(text, const_cast<YFont&>(font));
        YTextLineIterator iterator(rect, source, flags);
        YGlyphRecord record;
        while (iterator.NextGlyph(record)) {
            // A glyph without a mask has nothing to paint, but the glyphs after it still do, so
            // the loop goes on.
            if (!record.mask) continue;
            // Inclusive edges sized from the mask itself, so each glyph is drawn unscaled: a mask
            // 7 wide at x 20 covers 20 to 26.
            const YRect glyph{record.x, record.y, record.x + record.mask->GetWidth() - 1,
                              record.y + record.mask->GetHeight() - 1};
            AlphaMaskCopy(glyph, *record.mask, YPoint{0, 0}, color, mode);
        }
    });
}
