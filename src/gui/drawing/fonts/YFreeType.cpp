/*
 * Wraps FreeType so that several sizes of a font can share one open file. A YFreeTypeFile holds
 * the font bytes, the FreeType face and one reference to the library, which starts with the first
 * reference and ends with the last. Each YFreeTypeFace adds its own size object and shear flag,
 * and selects them on the shared face before it sets a size or renders. The library mutex guards
 * starting, ending, opening and closing, while the file's lock guards work on its face.
 */
#include "gui/drawing/fonts/YFreeType.h"

#include "core/YException.h"
#include "system/module/YSystem.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SIZES_H

#include <cstring>
#include <mutex>

namespace yfreetype {
namespace {

std::mutex g_libraryMutex;
FT_Library g_library = nullptr;
// One for each open YFreeTypeFile and one for each start through the system hooks.
int32_t g_references = 0;

FT_Face AsFace(void* face) { return static_cast<FT_Face>(face); }

// The module starts and ends the library through the system object's hooks.
const bool g_hooksInstalled = (YSystem::SetFontLibraryHooks(&StartLibrary, &EndLibrary), true);

} // namespace

// The count rises only after a successful start, so a failed one can be tried again.
void StartLibrary() {
    std::lock_guard lock(g_libraryMutex);
    if (g_references == 0 && FT_Init_FreeType(&g_library) != 0) {
        g_library = nullptr;
        throw YException("Could not start the font library.");
    }
    ++g_references;
}

void EndLibrary() {
    std::lock_guard lock(g_libraryMutex);
    if (g_references == 0) return;
    if (--g_references == 0) {
        FT_Done_FreeType(g_library);
        g_library = nullptr;
    }
}

int32_t GetLibraryReferences() {
    std::lock_guard lock(g_libraryMutex);
    return g_references;
}

// FreeType reads from the given memory without copying it, so m_bytes must live as long as the
// face.
YFreeTypeFile::YFreeTypeFile(std::shared_ptr<const std::vector<uint8_t>> bytes, int32_t index)
    : m_bytes(std::move(bytes)) {
    StartLibrary();
    FT_Face face = nullptr;
    FT_Error error;
    {
        // Opening faces shares the library object, which FreeType does not guard itself.
        std::lock_guard lock(g_libraryMutex);
        error = FT_New_Memory_Face(g_library, m_bytes->data(), static_cast<FT_Long>(m_bytes->size()), index, &face);
    }
    if (error != 0 || !face) {
        // The destructor does not run after a throwing constructor, so the reference is given back
        // here, once the mutex EndLibrary needs is free.
        EndLibrary();
        throw YException("Could not read the font file.");
    }
    m_face = face;
}

// The face must go before the library reference, and the inner scope frees the mutex that
// EndLibrary locks again.
YFreeTypeFile::~YFreeTypeFile() {
    {
        std::lock_guard lock(g_libraryMutex);
        FT_Done_Face(AsFace(m_face));
    }
    EndLibrary();
}

YFreeTypeFace::YFreeTypeFace(std::shared_ptr<const std::vector<uint8_t>> bytes, int32_t index)
    : YFreeTypeFace(std::make_shared<YFreeTypeFile>(std::move(bytes), index)) {}

YFreeTypeFace::YFreeTypeFace(std::shared_ptr<YFreeTypeFile> file) : m_file(std::move(file)) {
    std::lock_guard lock(m_file->GetLock());
    FT_Size size = nullptr;
    if (FT_New_Size(AsFace(m_file->GetFace()), &size) != 0) throw YException("Could not read the font file.");
    m_size = size;
}

YFreeTypeFace::~YFreeTypeFace() {
    std::lock_guard lock(m_file->GetLock());
    FT_Done_Size(static_cast<FT_Size>(m_size));
}

// Call with the file's lock held. Size and transform are state of the shared face, so another
// YFreeTypeFace may have changed them; a null transform clears a shear left behind.
void YFreeTypeFace::Select() const {
    FT_Face face = AsFace(m_file->GetFace());
    FT_Activate_Size(static_cast<FT_Size>(m_size));
    // About 12 degrees, the usual slant of an oblique face.
    FT_Matrix shear{0x10000, 0x0366A, 0, 0x10000};
    FT_Set_Transform(face, m_shear ? &shear : nullptr, nullptr);
}

int32_t YFreeTypeFace::GetFaceCount() const { return static_cast<int32_t>(AsFace(m_file->GetFace())->num_faces); }
const char* YFreeTypeFace::GetFamilyName() const {
    const char* name = AsFace(m_file->GetFace())->family_name;
    return name ? name : "";
}
bool YFreeTypeFace::IsBold() const { return (AsFace(m_file->GetFace())->style_flags & FT_STYLE_FLAG_BOLD) != 0; }
bool YFreeTypeFace::IsItalic() const { return (AsFace(m_file->GetFace())->style_flags & FT_STYLE_FLAG_ITALIC) != 0; }
bool YFreeTypeFace::IsScalable() const { return FT_IS_SCALABLE(AsFace(m_file->GetFace())); }

// FreeType takes a zero side from the other one: 0 by 16 gives 16 by 16.
bool YFreeTypeFace::SetPixelSizes(int32_t width, int32_t height) {
    std::lock_guard lock(m_file->GetLock());
    Select();
    return FT_Set_Pixel_Sizes(AsFace(m_file->GetFace()), static_cast<FT_UInt>(width < 0 ? 0 : width),
                              static_cast<FT_UInt>(height < 0 ? 0 : height)) == 0;
}

void YFreeTypeFace::SetShear(bool shear) { m_shear = shear; }

// Values are in 1/64 pixel, so 832 means 13 pixels. They come from this object's own size, so no
// Select is needed.
void YFreeTypeFace::GetSizeMetrics(int32_t& ascender, int32_t& descender, int32_t& height) const {
    const FT_Size_Metrics& metrics = static_cast<FT_Size>(m_size)->metrics;
    ascender = static_cast<int32_t>(metrics.ascender);
    descender = static_cast<int32_t>(metrics.descender);
    height = static_cast<int32_t>(metrics.height);
}

// The lock stays until the copy is done, because the next load on the face overwrites the glyph
// slot. A missing glyph leaves loaded false; a blank one has loaded and its advance set but no
// coverage.
void YFreeTypeFace::Render(uint32_t code, Rendered& out) {
    out = Rendered{};
    std::lock_guard lock(m_file->GetLock());
    Select();
    FT_Face face = AsFace(m_file->GetFace());
    const FT_UInt index = FT_Get_Char_Index(face, code);
    if (index == 0) return;
    constexpr FT_Int32 kLoadFlags = 36; // FT_LOAD_RENDER | FT_LOAD_FORCE_AUTOHINT
    if (FT_Load_Glyph(face, index, kLoadFlags) != 0) return;
    const FT_GlyphSlot slot = face->glyph;
    out.loaded = true;
    out.advanceX = static_cast<int32_t>(slot->advance.x);
    out.advanceY = static_cast<int32_t>(slot->advance.y);
    out.left = slot->bitmap_left;
    out.top = slot->bitmap_top;
    const FT_Bitmap& bitmap = slot->bitmap;
    if (bitmap.rows == 0 || bitmap.width == 0 || bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) return;
    out.columns = static_cast<int32_t>(bitmap.width);
    out.rows = static_cast<int32_t>(bitmap.rows);
    out.coverage.resize(static_cast<size_t>(out.columns) * static_cast<size_t>(out.rows));
    // Source rows may be padded, so they are copied singly: with 5 columns and a pitch of 8, row 2
    // goes from byte 16 to byte 10.
    for (int32_t y = 0; y < out.rows; ++y)
        std::memcpy(out.coverage.data() + static_cast<size_t>(y) * static_cast<size_t>(out.columns),
                    bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch, static_cast<size_t>(out.columns));
}

} // namespace yfreetype
