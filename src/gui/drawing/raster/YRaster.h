#pragma once

#include "core/values/YRect.h"
#include "core/containers/YTaggedEntryTable.h"

#include <cstdint>
#include <memory>

// The base of bitmaps and alpha masks: the size, the inclusive clip rectangle (kept inside the
// raster), a flag byte, the oversampling factor, a table of eight tagged cache entries for derived
// objects and the one attached object the OpenGL code keeps its texture in.
class YRaster {
public:
    // Flag bits.
    static constexpr uint8_t kModified = 1;   // set by pixel-changing operations, cleared by consumers
    static constexpr uint8_t kSmooth = 2;     // magnified draws take the nearest pixel
    static constexpr uint8_t kDrawScaled = 4; // the size is in unscaled units; text painting scales it

    YRaster() = default;
    YRaster(const YRaster&) = delete;
    YRaster& operator=(const YRaster&) = delete;
    virtual ~YRaster();

    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }
    YSize GetSize() const { return {m_width, m_height}; }
    const YRect& GetClip() const { return m_clip; }

    uint8_t GetFlags() const { return m_flags; }
    void SetFlags(uint8_t flags) { m_flags = flags; }
    bool IsModified() const { return (m_flags & kModified) != 0; }
    void MarkModified() { m_flags |= kModified; }
    void ClearModified() { m_flags &= static_cast<uint8_t>(~kModified); }
    void SetFlag(uint8_t flag, bool on) {
        m_flags = on ? static_cast<uint8_t>(m_flags | flag) : static_cast<uint8_t>(m_flags & ~flag);
    }

    uint8_t GetOversampling() const { return m_oversampling; }
    void SetOversampling(uint8_t factor) { m_oversampling = factor; }

    YTaggedEntryTable<8>& GetCache() { return m_cache; }

    // The object attached by the OpenGL code; owned, deleted with the raster and whenever the raster
    // drops its derived data.
    YSlotObject* GetAttachedObject() const { return m_attached.get(); }
    void SetAttachedObject(YSlotObject* object) { m_attached.reset(object); }

    // Size 0 x 0 and the clip rectangle of a raster without pixels.
    void ResetGeometry() {
        m_width = 0;
        m_height = 0;
        m_clip = YRect{};
    }

    // Intersects the rectangle with the clip rectangle in place; true when nothing is left.
    bool ClipRectangle(YRect& rect) const;
    // Cuts a blit's destination to the clip rectangle and its source to the source raster's size
    // (source point moved with it), so that source pixel (u, v) still lands on (left - source x + u,
    // top - source y + v); true when nothing is left to draw.
    bool ClipBlit(YRect& dest, const YRaster& source, YPoint& sourcePoint) const;

protected:
    void SetGeometry(int32_t width, int32_t height) {
        m_width = width;
        m_height = height;
        m_clip = YRect{0, 0, width - 1, height - 1};
    }
    void SetClip(const YRect& clip) { m_clip = clip; }
    void DropAttachedObject() { m_attached.reset(); }

private:
    int32_t m_width = 0;
    int32_t m_height = 0;
    YRect m_clip;
    uint8_t m_flags = 0;
    uint8_t m_oversampling = 1;
    YTaggedEntryTable<8> m_cache;
    std::unique_ptr<YSlotObject> m_attached;
};
