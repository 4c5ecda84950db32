/*
 * Loads font faces and turns character codes into cached glyphs and text measurements. A YFont
 * holds a face that is borrowed or, when loaded from a stream, owned. The face sits on an open
 * font file, which system faces of several sizes can share, renders a glyph the first time it is
 * asked for and keeps it until the face is destroyed. Measuring runs through PixelAdvance, which
 * answers known codes below 256 from an atomic table and otherwise asks GetGlyph, where rendering
 * happens under the face's lock.
 */
#include "gui/drawing/fonts/YFont.h"

#include "core/YException.h"
#include "core/format/YFormatter.h"
#include "core/streams/YStream.h"
#include "gui/drawing/fonts/YFontList.h"
#include "gui/drawing/fonts/YFreeType.h"
#include "system/files/YFile.h"
#include "system/streams/YFileStream.h"

#include <algorithm>
#include <mutex>

// --- Glyph map ---

YGlyph* YGlyphMapBucket::Find(uint32_t code) const {
    // Relies on the entries being sorted by code, which Insert keeps up. Among 300, 400 and 500 a
    // search for 500 tries 400, then 500. With no entries high starts at -1 and the loop is
    // skipped.
    int32_t low = 0;
    int32_t high = GetCount() - 1;
    while (low <= high) {
        const int32_t middle = (low + high) / 2;
        const uint32_t key = m_entries[static_cast<size_t>(middle)].code;
        if (key == code) return m_entries[static_cast<size_t>(middle)].glyph.get();
        if (key < code)
            low = middle + 1;
        else
            high = middle - 1;
    }
    return nullptr;
}

int32_t YGlyphMapBucket::Insert(uint32_t code, std::unique_ptr<YGlyph> glyph) {
    // Finds the first entry not below code, so the order holds without a sort. Duplicates aren't
    // refused here: GetGlyph calls Find first, under the same lock.
    const auto at = std::lower_bound(m_entries.begin(), m_entries.end(), code,
                                     [](const Entry& entry, uint32_t key) { return entry.code < key; });
    const auto position = static_cast<int32_t>(at - m_entries.begin());
    m_entries.insert(at, Entry{code, std::move(glyph)});
    return position;
}

// --- Face ---

namespace {

std::vector<uint8_t> ReadWholeFile(const YString& path) {
    YFileStream stream(path, YFileStream::kRead);
    const int64_t size = stream.GetSize();
    std::vector<uint8_t> bytes(static_cast<size_t>(size > 0 ? size : 0));
    // A short read empties the result, so the caller gets the whole file or no bytes.
    if (size > 0 && stream.Read(bytes.data(), size) != size) bytes.clear();
    return bytes;
}

char16_t UpperCased(char16_t code, bool upperCase) {
    return upperCase && code >= u'a' && code <= u'z' ? static_cast<char16_t>(code - 32) : code;
}

bool AddsNothing(char16_t code) { return code < 32 && code != u'\t'; }

// The open font files by path and face index, shared by the faces of every size made from them
// while any of those lives. A file whose size or time changed since is opened afresh.
class YOpenFontFiles {
public:
    std::shared_ptr<yfreetype::YFreeTypeFile> Open(const YString& path, int32_t index) {
        const int64_t size = YFile::GetFileSize(path);
        const int64_t time = FontFileTime(path);
        std::lock_guard lock(m_lock);
        // The entries hold weak pointers, so a file goes away with its last face; what is left of
        // it in the list is dropped here.
        std::erase_if(m_files, [](const Entry& entry) { return entry.file.expired(); });
        // The weak pointer can still turn out empty, because a face may let go of the file without
        // holding m_lock; the search then goes on and the file is read again.
        for (const Entry& entry : m_files)
            if (entry.index == index && entry.size == size && entry.time == time &&
                SameFontText(entry.path, path))
                if (auto file = entry.file.lock()) return file;
        // Read while m_lock is held, so two threads that want the same file don't both load it.
        auto bytes = std::make_shared<const std::vector<uint8_t>>(ReadWholeFile(path));
        auto file = std::make_shared<yfreetype::YFreeTypeFile>(std::move(bytes), index);
        m_files.push_back(Entry{path, index, size, time, file});
        return file;
    }

private:
    struct Entry {
        YString path;
        int32_t index = 0;
        int64_t size = 0;
        int64_t time = 0;
        std::weak_ptr<yfreetype::YFreeTypeFile> file;
    };
    std::mutex m_lock;
    std::vector<Entry> m_files;
};

YOpenFontFiles& OpenFontFiles() {
    static YOpenFontFiles files;
    return files;
}

} // namespace

YFontFace::YFontFace(const YSystemFontDescriptor& descriptor, int32_t height, int32_t width, bool shear)
    : m_path(descriptor.path), m_index(descriptor.index), m_height(height), m_width(width), m_shear(shear) {
    ForgetAdvances();
    Open(OpenFontFiles().Open(descriptor.path, descriptor.index));
}

YFontFace::YFontFace(std::vector<uint8_t> bytes, int32_t index, int32_t height, int32_t width, bool shear)
    : m_index(index), m_height(height), m_width(width), m_shear(shear) {
    ForgetAdvances();
    Open(std::make_shared<yfreetype::YFreeTypeFile>(std::make_shared<const std::vector<uint8_t>>(std::move(bytes)),
                                                    index));
}

YFontFace::YFontFace() { ForgetAdvances(); }

void YFontFace::ForgetAdvances() {
    // Control codes other than tab get 0 at once and need no rendering to be measured; the rest
    // are marked as not yet measured.
    for (char16_t code = 0; code < 256; ++code)
        m_pixelAdvances[code].store(AddsNothing(code) ? 0 : kUnknownAdvance, std::memory_order_relaxed);
}

uint64_t YFontFace::NextMetricsStamp() {
    // Stamp 0 is never handed out: it stands for no measurement kept.
    static std::atomic<uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}
YFontFace::~YFontFace() = default;

void YFontFace::Open(std::shared_ptr<yfreetype::YFreeTypeFile> file) {
    m_face = std::make_unique<yfreetype::YFreeTypeFace>(std::move(file));
    if (!m_face->SetPixelSizes(m_width, m_height)) throw YException("Could not set the font size.");
    m_face->SetShear(m_shear);
    int32_t ascender = 0;
    int32_t descender = 0;
    int32_t height = 0;
    m_face->GetSizeMetrics(ascender, descender, height);
    // FreeType gives these in 1/64 pixel, with the descender negative below the baseline. 960,
    // -256 and 1200 become an ascent of 15, a descent of 4 and a line height of 19, since 1200 /
    // 64 gives only 18.
    m_ascent = ascender / 64;
    m_descent = -(descender / 64);
    m_lineHeight = std::max(m_ascent + m_descent, height / 64);
}

std::unique_ptr<YGlyph> YFontFace::Render(uint32_t code) {
    auto glyph = std::make_unique<YGlyph>();
    if (!m_face) return glyph;
    yfreetype::YFreeTypeFace::Rendered rendered;
    m_face->Render(code, rendered);
    if (!rendered.loaded) return glyph;
    // advance stays in 1/64 pixel and MeasureAdvance divides it later; verticalAdvance is stored
    // in whole pixels.
    glyph->advance = rendered.advanceX;
    glyph->verticalAdvance = rendered.advanceY / 64;
    glyph->leftBearing = rendered.left;
    glyph->topBearing = rendered.top;
    if (rendered.columns > 0 && rendered.rows > 0) {
        glyph->mask = std::make_unique<YAlphaMask>();
        glyph->mask->SetSize(YSize{rendered.columns, rendered.rows});
        std::copy(rendered.coverage.begin(), rendered.coverage.end(), glyph->mask->GetBytes());
    }
    return glyph;
}

const YGlyph& YFontFace::GetGlyph(uint32_t code) {
    // The acquire load pairs with the release store below, so a thread that sees the pointer also
    // sees the finished glyph, without taking the lock.
    if (code < 256)
        if (const YGlyph* ready = m_ready[code].load(std::memory_order_acquire)) return *ready;
    std::lock_guard lock(m_lock);
    if (code < 256) {
        std::unique_ptr<YGlyph>& slot = m_direct[code];
        // Tested again under the lock, since another thread may have rendered the code in the
        // meantime. A failed load is stored as a blank glyph and not tried again.
        if (!slot) {
            slot = Render(code);
            m_ready[code].store(slot.get(), std::memory_order_release);
        }
        return *slot;
    }
    YGlyphMapBucket& bucket = m_buckets[code & kBucketMask];
    if (YGlyph* found = bucket.Find(code)) return *found;
    std::unique_ptr<YGlyph> glyph = Render(code);
    // The reference is taken before the move and stays valid, because the bucket moves only the
    // unique_ptr and not the glyph itself.
    const YGlyph& result = *glyph;
    bucket.Insert(code, std::move(glyph));
    return result;
}

// A glyph's advance never changes once rendered, so the first answer for a code stays valid;
// two threads asking at once store the same value.
int32_t YFontFace::PixelAdvance(char16_t code) {
    if (code < 256) {
        const int32_t known = m_pixelAdvances[code].load(std::memory_order_relaxed);
        if (known != kUnknownAdvance) return known;
    }
    return MeasureAdvance(code);
}

int32_t YFontFace::MeasureAdvance(char16_t code) {
    if (AddsNothing(code)) return 0;
    // The fraction is dropped for each character: 610 / 64 gives 9.
    const int32_t advance = GetGlyph(code).advance / 64;
    if (code < 256) m_pixelAdvances[code].store(advance, std::memory_order_relaxed);
    return advance;
}

int32_t YFontFace::GetAdvance(char16_t code, bool upperCase) { return PixelAdvance(UpperCased(code, upperCase)); }

int32_t YFontFace::GetTextWidth(const YString& text, bool upperCase) {
    return text.VisitText([&](const auto* chars, int32_t length) {
        int32_t width = 0;
        if (upperCase)
            for (int32_t i = 0; i < length; ++i) width += PixelAdvance(UpperCased(chars[i], true));
        else
            for (int32_t i = 0; i < length; ++i) width += PixelAdvance(chars[i]);
        return width;
    });
}

void YFontFace::MeasureText(YSize& size, const YString& text, bool upperCase) {
    int32_t widest = 0;
    // Starts at 1, so an empty text is one line high, and a line feed at the end adds a further
    // line.
    int32_t lines = 1;
    int32_t width = 0;
    for (int32_t i = 0; i < text.GetLength(); ++i) {
        const char16_t code = text.GetAt(i);
        if (code == u'\n') {
            widest = std::max(widest, width);
            width = 0;
            ++lines;
            continue;
        }
        width += GetAdvance(code, upperCase);
    }
    size.width = std::max(widest, width);
    size.height = lines * m_lineHeight;
}

int32_t YFontFace::GetFittingLength(const YString& text, int32_t width, int32_t& usedWidth, bool upperCase) {
    usedWidth = 0;
    for (int32_t i = 0; i < text.GetLength(); ++i) {
        const char16_t code = text.GetAt(i);
        if (code == u'\n') return i + 1;
        const int32_t advance = GetAdvance(code, upperCase);
        // A character that ends exactly at width still fits. With advances of 7 and a width of 20
        // the result is 2 and usedWidth 14; it is 0 when even the first is too wide, so a caller's
        // loop has to cope with no progress.
        if (usedWidth + advance > width) return i;
        usedWidth += advance;
    }
    return text.GetLength();
}

int32_t YFontFace::GetWrappedLength(const YString& text, int32_t width, int32_t& usedWidth, bool upperCase) {
    usedWidth = 0;
    int32_t lastBlank = -1;
    int32_t widthAtBlank = 0;
    for (int32_t i = 0; i < text.GetLength(); ++i) {
        const char16_t code = text.GetAt(i);
        if (code == u'\n') return i + 1;
        const int32_t advance = GetAdvance(code, upperCase);
        if (usedWidth + advance > width) {
            if (lastBlank < 0) return i;
            usedWidth = widthAtBlank;
            return lastBlank + 1;
        }
        if (code == u' ' || code == u'\t') {
            lastBlank = i;
            // Taken before the blank's own advance is added, so usedWidth leaves the blank out
            // while the length counts it. In "ab cd" with advances of 7 and a width of 30, d
            // doesn't fit: the result is 3 and usedWidth 14.
            widthAtBlank = usedWidth;
        }
        usedWidth += advance;
    }
    return text.GetLength();
}

// --- Font ---

YFont::~YFont() { Clear(); }

void YFont::SetFace(YFontFace* face) {
    // An owned face is freed first, so face must not be that one. The new face is borrowed and has
    // to outlive its use here.
    m_ownedFace.reset();
    m_face = face;
    m_hasDescription = false;
}

void YFont::Clear() {
    m_face = nullptr;
    m_ownedFace.reset();
    m_hasDescription = false;
}

void YFont::LoadFromStream(YStream& stream, bool boldFace, bool italicFace, int32_t height, int32_t width) {
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    for (;;) {
        const int64_t read = stream.Read(chunk, sizeof chunk);
        if (read <= 0) break;
        bytes.insert(bytes.end(), chunk, chunk + read);
    }
    // Built before Clear, so the font keeps its old face when the constructor throws.
    auto face = std::make_unique<YFontFace>(std::move(bytes), 0, height, width, false);
    Clear();
    m_ownedFace = std::move(face);
    m_face = m_ownedFace.get();
    bold = boldFace ? 1 : 0;
    italic = italicFace ? 1 : 0;
}

void YFont::SetDescription(const YFontDescription& description) {
    // m_loaded may be left from before SetFace or Clear, so it counts only while m_hasDescription
    // is set.
    if (m_face && m_hasDescription && m_loaded.bold == description.bold && m_loaded.italic == description.italic &&
        m_loaded.height == description.height && m_loaded.width == description.width &&
        m_loaded.faceName.CompareNoCase(description.faceName) == 0)
        return;
    YFontFace* face = YFontList::GetSystemFontFace(description);
    Clear();
    m_face = face;
    m_loaded = description;
    m_hasDescription = true;
    faceName = description.faceName;
    bold = description.bold;
    italic = description.italic;
}

void YFont::ReScanSystemFonts() { YFontList::GetSystem().Rescan(); }
