#pragma once

#include <cstdint>
#include <memory>
#include <vector>

// The font library, started once per process and counted: the module starts it, every face holds a
// reference, and the last release ends it.
namespace yfreetype {

void StartLibrary();
void EndLibrary();
int32_t GetLibraryReferences();

// One face of a font file held in memory (the bytes stay alive as long as the face).
class YFreeTypeFace {
public:
    // Opens face `index` of the bytes; throws when the library cannot read them.
    YFreeTypeFace(std::shared_ptr<const std::vector<uint8_t>> bytes, int32_t index);
    YFreeTypeFace(const YFreeTypeFace&) = delete;
    YFreeTypeFace& operator=(const YFreeTypeFace&) = delete;
    ~YFreeTypeFace();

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
    std::shared_ptr<const std::vector<uint8_t>> m_bytes;
    void* m_face = nullptr;
};

} // namespace yfreetype
