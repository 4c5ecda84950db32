#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

// The font library, started once per process and counted: the module starts it, every open font
// file holds a reference, and the last release ends it.
namespace yfreetype {

void StartLibrary();
void EndLibrary();
int32_t GetLibraryReferences();

// One face of a font file held in memory, shared by every size made from it: the auto-hinter
// analyses a face once (its scripts and blue zones, unscaled) and scales that analysis for each
// size, so one face per file spares that work for every further size. The face holds a library
// reference and the bytes as long as it lives; its lock guards the glyph slot, the active size
// and the transform, which all the sizes share.
class YFreeTypeFile {
public:
    // Opens face `index` of the bytes; throws when the library cannot read them.
    YFreeTypeFile(std::shared_ptr<const std::vector<uint8_t>> bytes, int32_t index);
    YFreeTypeFile(const YFreeTypeFile&) = delete;
    YFreeTypeFile& operator=(const YFreeTypeFile&) = delete;
    ~YFreeTypeFile();

    void* GetFace() const { return m_face; }
    std::mutex& GetLock() { return m_lock; }

private:
    std::shared_ptr<const std::vector<uint8_t>> m_bytes;
    void* m_face = nullptr;
    std::mutex m_lock;
};

// One pixel size (and slant) of a font file's face.
class YFreeTypeFace {
public:
    // Opens face `index` of the bytes for itself; throws when the library cannot read them.
    YFreeTypeFace(std::shared_ptr<const std::vector<uint8_t>> bytes, int32_t index);
    // A size of its own on a face that others may share.
    explicit YFreeTypeFace(std::shared_ptr<YFreeTypeFile> file);
    YFreeTypeFace(const YFreeTypeFace&) = delete;
    YFreeTypeFace& operator=(const YFreeTypeFace&) = delete;
    ~YFreeTypeFace();

    const std::shared_ptr<YFreeTypeFile>& GetFile() const { return m_file; }

    int32_t GetFaceCount() const;
    const char* GetFamilyName() const;
    bool IsBold() const;
    bool IsItalic() const;
    bool IsScalable() const;

    // Pixel size; width 0 means the same as the height.
    bool SetPixelSizes(int32_t width, int32_t height);
    // A horizontal shear for a slanted face made from an upright one.
    void SetShear(bool shear);
    // Size metrics in 1/64 pixel.
    void GetSizeMetrics(int32_t& ascender, int32_t& descender, int32_t& height) const;

    struct Rendered {
        bool loaded = false;
        int32_t columns = 0;
        int32_t rows = 0;
        int32_t left = 0;
        int32_t top = 0;
        int32_t advanceX = 0; // 1/64 pixel
        int32_t advanceY = 0; // 1/64 pixel
        std::vector<uint8_t> coverage; // columns x rows bytes, top row first
    };
    // Renders the glyph of the code with load flags 36 (render, forced auto-hinting); `loaded` stays
    // false when the face has no glyph for it or loading fails.
    void Render(uint32_t code, Rendered& out);

private:
    // Makes this size the face's own for a load, under the file's lock.
    void Select() const;

    std::shared_ptr<YFreeTypeFile> m_file;
    void* m_size = nullptr;
    bool m_shear = false;
};

} // namespace yfreetype
