// The texture cache: one texture per raster, uploaded when it is new or the raster was modified,
// and sorted sub-textures for repeated parts and parts of rasters too large for one texture.

#include "gui/opengl/YOpenGLTexture.h"

#include "core/YException.h"
#include "core/YLockGuard.h"
#include "gui/drawing/raster/YAlphaMask.h"
#include "gui/drawing/raster/YBitmap.h"
#include "gui/opengl/YDrawerOpenGL.h"
#include "gui/opengl/YOpenGLState.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Errors left by earlier calls of the frame would otherwise be blamed on the upload. The loop is
// bounded: a lost context may report its loss on every call.
void DrainGLErrors() {
    for (int32_t i = 0; i < 32 && glGetError() != GL_NO_ERROR; ++i) {
    }
}


// Rows are passed without padding, hence the unpack alignment of 1. The counter goes up before the
// caller checks for errors, so an image that GL refuses counts too, and an upload that falls back
// to a power-of-two size counts twice.
void SendImage(GLint internalFormat, int32_t width, int32_t height, GLenum format, const void* pixels) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, width, height, 0, format, GL_UNSIGNED_BYTE, pixels);
    ++GetOpenGLGlobals().uploads;
}

} // namespace

// Insertion and search both rely on this order, and it must stay strict: two keys of which neither
// is below the other are equal in all four sides. {0,0,9,9} is below {0,0,19,4}, because the right
// side decides before the bottom is looked at.
bool KeyBelow(const YRect& a, const YRect& b) {
    if (a.left != b.left) return a.left < b.left;
    if (a.top != b.top) return a.top < b.top;
    if (a.right != b.right) return a.right < b.right;
    return a.bottom < b.bottom;
}

// 3 gives 4, 4 stays 4 and 100 gives 128. The shift stops at 2^30, which keeps it from
// overflowing; larger values also return 2^30.
int32_t RoundUpToPowerOfTwo(int32_t value) {
    if (value <= 2) return value;
    int32_t power = 4;
    while (power < value && power < (1 << 30)) power <<= 1;
    return power;
}

// glGenTextures needs a current context, which is why the lookups turn away a drawer that is
// outside its frame before they reach this point.
YOpenGLTexture::YOpenGLTexture() {
    glGenTextures(1, &name);
    YOpenGLGlobals& gl = GetOpenGLGlobals();
    // Textures die wherever their rasters do, so the list is guarded although the GUI thread makes
    // them all.
    YLockGuard lock(&gl.textureListLock);
    gl.textureList.push_back(this);
}

// The GL name is queued rather than deleted here, because this may run on a thread or at a time
// with no current context. Without a shared context the name is not queued at all. The
// sub-textures go last, when neither lock is held, since their destructors take the same locks.
YOpenGLTexture::~YOpenGLTexture() {
    YOpenGLGlobals& gl = GetOpenGLGlobals();
    try {
        {
            YLockGuard lock(&gl.textureListLock);
            auto it = std::find(gl.textureList.begin(), gl.textureList.end(), this);
            if (it != gl.textureList.end()) gl.textureList.erase(it);
        }
        if (gl.sharedContext && name) {
            YLockGuard lock(&gl.pendingLock);
            gl.pendingDeletes.push_back(name);
        }
    } catch (...) {
        // Both locks are waited for and cannot fail; a destructor throws nothing either way.
    }
    subTextures.clear();
}

// The result and the out parameter are read together: true means the texture needs an upload,
// false with a texture set means an unmodified raster already had one, and false with the pointer
// untouched means an empty raster or a failed creation. Callers therefore start with a null
// pointer. A modified raster keeps its texture object and GL name, but loses its sub-textures,
// which hold copies of the old pixels.
bool YOpenGLTexture::CreateDescriptor(const YRaster& constRaster, YDrawerOpenGL* /*drawer*/,
                                      YOpenGLTexture*& texture) {
    if (constRaster.GetWidth() < 1 || constRaster.GetHeight() < 1) return false;
    // The texture is a cache of the raster's pixels: keeping it does not change the raster.
    YRaster& raster = const_cast<YRaster&>(constRaster);
    auto* attached = dynamic_cast<YOpenGLTexture*>(raster.GetAttachedObject());
    if (raster.IsModified()) {
        // From here on the missing kUploaded flag, not the raster's modified mark, records that an
        // upload is due.
        raster.ClearModified();
    } else if (attached) {
        texture = attached;
        return false;
    }
    if (!attached) {
        bool made = false;
        RunGuarded("YOpenGLTexture::CreateDescriptor", [&] {
            auto owned = std::make_unique<YOpenGLTexture>();
            attached = owned.get();
            raster.SetAttachedObject(owned.release());
            made = true;
        });
        if (!made) return false;
    }
    texture = attached;
    // Right and bottom are inclusive: a raster of 100 by 50 gets the key {0,0,99,49}.
    attached->key = YRect{0, 0, raster.GetWidth() - 1, raster.GetHeight() - 1};
    attached->flags &= static_cast<uint8_t>(~kUploaded);
    attached->subTextures.clear();
    attached->subTextures.shrink_to_fit();
    return true;
}

namespace {
// Outside a frame no context is current: an upload would reach no texture and yet count as done.
bool OutsideFrame(const YDrawerOpenGL* drawer) { return drawer && !drawer->IsInFrame(); }
} // namespace

YOpenGLTexture* YOpenGLTexture::CreateTexture(const YBitmap& bitmap, YDrawerOpenGL* drawer, bool repeat) {
    if (OutsideFrame(drawer)) return nullptr;
    YOpenGLTexture* texture = nullptr;
    const bool fresh = CreateDescriptor(bitmap, drawer, texture);
    if (!texture) return nullptr;
    // Being known is not enough: Get may have made the descriptor without sending an image, or an
    // earlier upload may have failed. Either way the flag is missing and the upload runs now.
    if (!fresh && (texture->flags & kUploaded)) return texture;
    texture->sourceBitmap = &bitmap;
    RunGuarded("YOpenGLTexture::Get (create texture)", [&] { Upload(*texture, bitmap, repeat); });
    // A failed upload leaves the texture unmarked: nothing is drawn from it, and the next draw tries
    // again instead of showing whatever GL holds under its name.
    return (texture->flags & kUploaded) ? texture : nullptr;
}

// Chooses between the bitmap's own texture and a cached sub-texture. The own one serves the whole
// bitmap, and also any part that is not repeated while the bitmap fits the size limit; the
// rectangle then stays in bitmap coordinates. Otherwise the part is looked up among the own
// texture's sub-textures, and copied out and uploaded if it is new.
YOpenGLTexture* YOpenGLTexture::Get(const YBitmap& bitmap, YRect& rect, YDrawerOpenGL* drawer, bool repeat) {
    if (OutsideFrame(drawer)) return nullptr;
    const int32_t width = bitmap.GetWidth();
    const int32_t height = bitmap.GetHeight();
    // This test comes first, so a repeated whole bitmap uses its own texture and needs no copy.
    if (rect == YRect{0, 0, width - 1, height - 1}) return CreateTexture(bitmap, drawer, repeat);
    const int32_t maxSize = GetEffectiveMaxTextureSize();
    if (!repeat && width <= maxSize && height <= maxSize) return CreateTexture(bitmap, drawer, false);
    YOpenGLTexture* result = nullptr;
    RunGuarded("YOpenGLTexture::Get", [&] {
        YOpenGLTexture* own = nullptr;
        CreateDescriptor(bitmap, drawer, own);
        // The own texture names its bitmap even when no sub-texture is made below: shutting GL
        // down finds a texture's raster through its source and must detach it there.
        if (own) own->sourceBitmap = &bitmap;
        if (!own || rect.IsEmpty() || !YBitmap::IsAcceptableSize(rect.GetWidth(), rect.GetHeight())) return;
        const int32_t count = static_cast<int32_t>(own->subTextures.size());
        const int32_t found = FindSubTexture(0, count - 1, own->subTextures, rect);
        YOpenGLTexture* sub = nullptr;
        if (found >= 0) {
            sub = own->subTextures[static_cast<size_t>(found)].get();
        } else {
            auto made = std::make_unique<YOpenGLTexture>();
            sub = made.get();
            sub->sourceBitmap = &bitmap;
            // The key must be set before the insertion, which sorts by it.
            sub->key = rect;
            own->InsertSubTexture(std::move(made));
            YBitmap part(rect.GetWidth(), rect.GetHeight());
            part.CopyRectangle(YRect{0, 0, rect.GetWidth() - 1, rect.GetHeight() - 1}, bitmap, YPoint{rect.left, rect.top});
            Upload(*sub, part, repeat);
        }
        if (!(sub->flags & kUploaded)) return;
        // The sub-texture holds just the part, so a request for {300,0,399,49} comes back as
        // {0,0,99,49}. A repeated rectangle is left as it was.
        if (!repeat) rect = YRect{0, 0, sub->contentWidth - 1, sub->contentHeight - 1};
        result = sub;
    });
    return result;
}

// Tries the bitmap's exact size first and falls back to power-of-two sides when GL reports an
// error. kUploaded is cleared at the start and set again only by FinishUpload, so an exception on
// the way leaves the texture marked as unusable.
void YOpenGLTexture::Upload(YOpenGLTexture& texture, const YBitmap& bitmap, bool repeat) {
    YOpenGLGlobals& gl = GetOpenGLGlobals();
    DrainGLErrors();
    texture.flags &= static_cast<uint8_t>(~kUploaded);
    glBindTexture(GL_TEXTURE_2D, texture.name);
    texture.flags = static_cast<uint8_t>((texture.flags & ~kSmooth) | (bitmap.GetFlags() & YRaster::kSmooth));
    const int32_t width = bitmap.GetWidth();
    const int32_t height = bitmap.GetHeight();
    texture.contentWidth = texture.textureWidth = width;
    texture.contentHeight = texture.textureHeight = height;
    texture.texScaleX = texture.texScaleY = 1.0;
    if (gl.nonPowerOfTwo) {
        SendImage(GL_RGBA, width, height, GL_BGRA, bitmap.GetPixels());
        if (glGetError() == GL_NO_ERROR) {
            FinishUpload(texture, repeat);
            return;
        }
        // The switch is process-wide: after one refusal, later bitmap uploads go straight to the
        // power-of-two path.
        gl.nonPowerOfTwo = false;
    }
    const int32_t textureWidth = RoundUpToPowerOfTwo(width);
    const int32_t textureHeight = RoundUpToPowerOfTwo(height);
    texture.textureWidth = textureWidth;
    texture.textureHeight = textureHeight;
    YBitmap image;
    // A repeated image has to fill the whole texture, because GL wraps at the texture's edge and
    // padding would show up between the tiles. It is stretched instead, and the scales stay at
    // 1.0.
    if (repeat) {
        image.ResampleFrom(bitmap, YSize{textureWidth, textureHeight}, 1);
    } else {
        // Edge extension, not resampling: texels keep their one-to-one mapping with pixels.
        image.SetSize(textureWidth, textureHeight);
        for (int32_t y = 0; y < textureHeight; ++y) {
            // Rows below the content repeat its last row, and the fill below does the same for
            // columns. With 100 by 50 pixels in a 128 by 64 texture, row 60 copies row 49, and
            // columns 100 to 127 take the colour of column 99. Linear filtering at the content's
            // edge thus blends with the same colour.
            const YColor* row = bitmap.GetPixels() + static_cast<int64_t>(std::min(y, height - 1)) * width;
            YColor* out = image.GetPixels() + static_cast<int64_t>(y) * textureWidth;
            std::memcpy(out, row, static_cast<size_t>(width) * sizeof(YColor));
            std::fill(out + width, out + textureWidth, row[width - 1]);
        }
        // The share of the texture that the content covers: 100 of 128 gives 0.78125.
        texture.texScaleX = static_cast<double>(width) / textureWidth;
        texture.texScaleY = static_cast<double>(height) / textureHeight;
    }
    SendImage(GL_RGBA, textureWidth, textureHeight, GL_BGRA, image.GetPixels());
    FinishUpload(texture, repeat);
}

// Masks go straight to padded power-of-two sides of at least 4, without trying the exact size. A
// mask 1 pixel wide gets a texture 4 wide and a horizontal scale of 0.25. Each texel is one alpha
// byte, and the last column and row are extended as for bitmaps.
void YOpenGLTexture::UploadAlphaMask(YOpenGLTexture& texture, const YAlphaMask& mask) {
    DrainGLErrors();
    texture.flags &= static_cast<uint8_t>(~kUploaded);
    glBindTexture(GL_TEXTURE_2D, texture.name);
    texture.flags = static_cast<uint8_t>((texture.flags & ~kSmooth) | (mask.GetFlags() & YRaster::kSmooth));
    const int32_t width = mask.GetWidth();
    const int32_t height = mask.GetHeight();
    texture.contentWidth = width;
    texture.contentHeight = height;
    texture.textureWidth = std::max(RoundUpToPowerOfTwo(width), 4);
    texture.textureHeight = std::max(RoundUpToPowerOfTwo(height), 4);
    texture.texScaleX = static_cast<double>(width) / texture.textureWidth;
    texture.texScaleY = static_cast<double>(height) / texture.textureHeight;
    std::vector<uint8_t> buffer(static_cast<size_t>(texture.textureWidth) * texture.textureHeight);
    for (int32_t y = 0; y < texture.textureHeight; ++y) {
        const uint8_t* row = mask.GetBytes() + static_cast<int64_t>(std::min(y, height - 1)) * width;
        uint8_t* out = buffer.data() + static_cast<int64_t>(y) * texture.textureWidth;
        std::memcpy(out, row, static_cast<size_t>(width));
        std::fill(out + width, out + texture.textureWidth, row[width - 1]);
    }
    SendImage(GL_ALPHA, texture.textureWidth, texture.textureHeight, GL_ALPHA, buffer.data());
    FinishUpload(texture, false);
}

// Expects the texture to be bound still and its image just sent, as it reads the error of that
// call and sets parameters on the bound texture. Both ways out unbind it. The exception ends in
// the RunGuarded call around the upload, and the caller then finds kUploaded missing.
void YOpenGLTexture::FinishUpload(YOpenGLTexture& texture, bool repeat) {
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        glBindTexture(GL_TEXTURE_2D, 0);
        YString message("Error loading OpenGL texture: ");
        message.Append(YString::FromCString(reinterpret_cast<const char*>(gluErrorString(error))));
        throw YException(message, YErrorCode::General);
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // GL's default minification filter reads mipmaps; only level 0 is sent, so the texture would
    // be incomplete without this line.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    const GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    glBindTexture(GL_TEXTURE_2D, 0);
    texture.flags |= kUploaded;
}

// Follows the same steps as CreateTexture, but records the mask as the source, through which
// ShutdownOpenGL finds the raster to detach the texture from.
YOpenGLTexture* YOpenGLTexture::GetAlphaMaskTexture(const YAlphaMask& mask, YDrawerOpenGL* drawer) {
    if (OutsideFrame(drawer)) return nullptr;
    YOpenGLTexture* texture = nullptr;
    const bool fresh = CreateDescriptor(mask, drawer, texture);
    if (!texture) return nullptr;
    if (!fresh && (texture->flags & kUploaded)) return texture;
    texture->sourceMask = &mask;
    RunGuarded("YOpenGLTexture::Get (create texture alphamask)", [&] { UploadAlphaMask(*texture, mask); });
    return (texture->flags & kUploaded) ? texture : nullptr;
}

// The list must be sorted by KeyBelow. An empty list arrives as the range 0 to -1 and gives -1 at
// once.
int32_t YOpenGLTexture::FindSubTexture(int32_t first, int32_t last,
                                       const std::vector<std::unique_ptr<YOpenGLTexture>>& list, const YRect& key) {
    if (last < first) return -1;
    while (last > first) {
        const int32_t middle = first + (last - first) / 2;
        const YRect& probe = list[static_cast<size_t>(middle)]->key;
        if (probe == key) return middle;
        if (KeyBelow(probe, key))
            first = middle + 1;
        else
            last = middle - 1;
    }
    // The loop ends with one candidate left or with a crossed range. With two entries and a key
    // below the first, middle is 0 and last becomes -1, so the range is empty and no entry may be
    // read.
    if (first < 0 || last < first) return -1;
    return list[static_cast<size_t>(first)]->key == key ? first : -1;
}

// Takes ownership and returns the index of the new entry. An equal key would go behind the
// existing one; Get inserts only after a failed search, so its keys stay unique.
int32_t YOpenGLTexture::InsertSubTexture(std::unique_ptr<YOpenGLTexture> texture) {
    const YRect key = texture->key;
    auto position = std::upper_bound(subTextures.begin(), subTextures.end(), key,
                                     [](const YRect& k, const std::unique_ptr<YOpenGLTexture>& entry) {
                                         return KeyBelow(k, entry->key);
                                     });
    const auto index = static_cast<int32_t>(position - subTextures.begin());
    subTextures.insert(position, std::move(texture));
    return index;
}
