// GIF through giflib: the first picture of the file on its logical screen, colour-mapped by its
// local or the global colour table, with the transparent index of the graphic control block before
// it. Pixels of the screen outside the picture stay transparent. giflib reads the file's blocks;
// the picture's LZW codes are decoded here, to the indices giflib's own decoder gives.

#include "gui/drawing/images/GIFPicture.h"
#include "gui/drawing/images/ImageReaders.h"
#include "gui/drawing/images/ImageSupport.h"
#include "gui/drawing/raster/YBitmap.h"
#include "core/streams/YStream.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

namespace {

int ReadGIFData(GifFileType* gif, GifByteType* buffer, int count) {
    const int64_t got = images::ReadNoThrow(*static_cast<YStream*>(gif->UserData), buffer, count);
    return got < 0 ? 0 : static_cast<int>(got);
}

struct GIFCloser {
    void operator()(GifFileType* gif) const {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};

// Colours of a line's indices, eight pixels for each word of indices read.
void MapLine(const uint8_t* indices, YColor* out, const YColor* palette, int count) {
    int x = 0;
    for (; x + 8 <= count; x += 8) {
        uint64_t word;
        std::memcpy(&word, indices + x, 8);
        for (int i = 0; i < 8; ++i, word >>= 8) out[x + i] = palette[word & 0xFF];
    }
    for (; x < count; ++x) out[x] = palette[indices[x]];
}

// The picture's LZW data: its sub-blocks joined, as giflib hands them over, with a word of zeros
// after them so that the code reader may load eight bytes at any byte of the data. False when a
// block is cut short or the terminating empty block is missing.
bool ReadCodeData(GifFileType* gif, int64_t fileSize, int& rootBits, std::vector<uint8_t>& data) {
    GifByteType* block = nullptr;
    if (DGifGetCode(gif, &rootBits, &block) == GIF_ERROR) return false;
    if (fileSize > 0) data.reserve(static_cast<size_t>(fileSize));
    while (block) {
        data.insert(data.end(), block + 1, block + 1 + block[0]);
        if (DGifGetCodeNext(gif, &block) == GIF_ERROR) return false;
    }
    data.resize(data.size() + 8, 0);
    return true;
}

// The picture's colour indices from its LZW codes, in the order the file gives its rows. Every
// stream, damaged ones too, gives the indices and the failures that giflib's own decoder gives,
// so that a file reads the same as it always did. A sound stream takes the quick path: a code's
// string is a copy of earlier output (the string of the code before it where that was written,
// plus one index), so each code costs one short copy. The first code that names an entry not made
// yet, which only a damaged stream has, hands the rest of the picture to giflib's way of following
// each string back through the table, with its results for such entries.
class LZWDecoder {
public:
    LZWDecoder(const std::vector<uint8_t>& data, int rootBits, size_t total)
        : m_data(data.data()), m_bitEnd(uint64_t{data.size() - 8} * 8), m_total(total), m_rootBits(rootBits),
          m_clear(1 << rootBits), m_firstCapacity(std::min(total, (data.size() - 8) * 1024) + kSlack),
          m_tables(std::make_unique<Tables>()) {
        std::fill(std::begin(m_tables->prefix), std::end(m_tables->prefix), kNoCode);
        ResetTable(m_cursor);
    }

    // Decodes until at least `count` indices (at most the picture's) are out; false when the
    // stream fails first.
    bool DecodeTo(size_t count) {
        count = std::min(count, m_total);
        if (!m_damaged && !DecodeSound(count)) return false;
        return !m_damaged || DecodeByTable(count);
    }
    const uint8_t* Indices() const { return static_cast<const uint8_t*>(m_out.Get()); }

private:
    // Codes are at most 12 bits; an empty entry's prefix is giflib's "no such code", whose low
    // byte is what giflib gives as the first index of a string that runs into an empty entry.
    static constexpr int kMaxCode = 4095;
    static constexpr uint16_t kNoCode = 4098;
    // Room after the written indices for one more string (at most 4095 indices) and the 16-byte
    // stores of the copies.
    static constexpr size_t kSlack = 4096 + 32;

    struct Tables {
        uint16_t prefix[kMaxCode + 1];
        uint8_t suffix[kMaxCode + 1];
        // Where each entry's string was first written, and its length: the quick path's copies.
        uint32_t position[kMaxCode + 1];
        uint16_t length[kMaxCode + 1];
        uint8_t stack[kMaxCode + 1];
    };

    // Where the decoding stands. The quick path works on a local copy, which the compiler keeps in
    // registers although the indices it writes are bytes that could alias anything.
    struct Cursor {
        uint64_t bitPosition = 0;
        int runningCode = 0, runningBits = 0, maxCode1 = 0;
        int last = kNoCode;
        size_t lastPosition = 0, lastLength = 0;
        size_t written = 0;
    };

    void ResetTable(Cursor& c) const {
        c.runningCode = m_clear + 2;
        c.runningBits = m_rootBits + 1;
        c.maxCode1 = 1 << c.runningBits;
        c.last = kNoCode;
    }

    // The next code, or -1 when the data ends first. The code width grows as giflib grows it: by
    // the count of codes read since the last clear code, the first one included.
    int ReadCode(Cursor& c) const {
        if (c.bitPosition + static_cast<uint64_t>(c.runningBits) > m_bitEnd) return -1;
        uint64_t word;
        std::memcpy(&word, m_data + (c.bitPosition >> 3), 8);
        const int code = static_cast<int>((word >> (c.bitPosition & 7)) & ((uint64_t{1} << c.runningBits) - 1));
        c.bitPosition += static_cast<uint64_t>(c.runningBits);
        if (c.runningCode < kMaxCode + 2 && ++c.runningCode > c.maxCode1 && c.runningBits < 12) {
            c.maxCode1 <<= 1;
            ++c.runningBits;
        }
        return code;
    }

    // Room for one more string after `written` indices.
    bool Reserve(size_t written) {
        if (written + kSlack <= m_capacity) return true;
        const size_t capacity =
            std::min(std::max({m_capacity * 2, written + kSlack, m_firstCapacity}), m_total + kSlack);
        void* grown = std::realloc(m_out.Get(), capacity);
        if (!grown) return false;
        m_out.Release();
        m_out.Reset(grown);
        m_capacity = capacity;
        return true;
    }

    // Copies count indices from earlier output in 16-byte steps. The source ends at or before the
    // target starts, and the stores past the end land on indices that later strings overwrite.
    static void CopyString(uint8_t* to, const uint8_t* from, size_t count) {
        for (size_t i = 0; i < count; i += 16) {
            uint8_t step[16];
            std::memcpy(step, from + i, 16);
            std::memcpy(to + i, step, 16);
        }
    }

    bool DecodeSound(size_t count) {
        Cursor c = m_cursor;
        const bool decoded = DecodeSound(c, count);
        m_cursor = c;
        return decoded;
    }

    bool DecodeSound(Cursor& c, size_t count) {
        Tables& t = *m_tables;
        auto* out = static_cast<uint8_t*>(m_out.Get());
        while (c.written < count) {
            if (c.written + kSlack > m_capacity) {
                if (!Reserve(c.written)) return false;
                out = static_cast<uint8_t*>(m_out.Get());
            }
            const int code = ReadCode(c);
            if (code < 0 || code == m_clear + 1) return false;
            if (code == m_clear) {
                std::fill(t.prefix + m_clear + 2, t.prefix + kMaxCode + 1, kNoCode);
                ResetTable(c);
                continue;
            }
            size_t length;
            if (code < m_clear) {
                out[c.written] = static_cast<uint8_t>(code);
                length = 1;
            } else if (t.prefix[code] != kNoCode) {
                length = t.length[code];
                CopyString(out + c.written, out + t.position[code], length);
            } else if (code == c.runningCode - 2 && c.last != kNoCode) {
                // The entry this code makes: the string before it and that string's first index.
                CopyString(out + c.written, out + c.lastPosition, c.lastLength);
                out[c.written + c.lastLength] = out[c.lastPosition];
                length = c.lastLength + 1;
            } else {
                m_damaged = true;
                m_pending = code;
                return true;
            }
            const int slot = c.runningCode - 2;
            if (c.last != kNoCode && t.prefix[slot] == kNoCode) {
                t.prefix[slot] = static_cast<uint16_t>(c.last);
                t.suffix[slot] = out[c.written];
                t.position[slot] = static_cast<uint32_t>(c.lastPosition);
                t.length[slot] = static_cast<uint16_t>(c.lastLength + 1);
            }
            c.last = code;
            c.lastPosition = c.written;
            c.lastLength = length;
            c.written += length;
        }
        return true;
    }

    // The first index of a code's string as giflib finds it: by following prefixes, giving up on
    // an empty entry or after as many steps as the table has entries.
    int FirstIndex(int code) const {
        for (int steps = 0; code > m_clear && steps <= kMaxCode; ++steps) {
            if (code > kMaxCode) return kNoCode;
            code = m_tables->prefix[code];
        }
        return code;
    }

    // One code the way giflib decodes it: its string pushed index by index from the end back to
    // its first, then written out in order. False where giflib finds the stream defective.
    bool DecodeCodeByTable(int code, size_t& length) {
        Tables& t = *m_tables;
        const Cursor& c = m_cursor;
        auto* out = static_cast<uint8_t*>(m_out.Get());
        if (code < m_clear) {
            out[c.written] = static_cast<uint8_t>(code);
            length = 1;
            return true;
        }
        int depth = 0;
        int prefix = code;
        if (t.prefix[code] == kNoCode) {
            prefix = c.last;
            const int first = FirstIndex(code == c.runningCode - 2 ? c.last : code);
            t.suffix[c.runningCode - 2] = t.stack[depth++] = static_cast<uint8_t>(first);
        }
        while (depth < kMaxCode && prefix > m_clear && prefix <= kMaxCode) {
            t.stack[depth++] = t.suffix[prefix];
            prefix = t.prefix[prefix];
        }
        if (depth >= kMaxCode || prefix > kMaxCode) return false;
        t.stack[depth++] = static_cast<uint8_t>(prefix);
        for (int i = 0; i < depth; ++i) out[c.written + static_cast<size_t>(i)] = t.stack[depth - 1 - i];
        length = static_cast<size_t>(depth);
        return true;
    }

    bool DecodeByTable(size_t count) {
        Tables& t = *m_tables;
        Cursor& c = m_cursor;
        while (c.written < count) {
            if (!Reserve(c.written)) return false;
            const int code = m_pending >= 0 ? m_pending : ReadCode(c);
            m_pending = -1;
            if (code < 0 || code == m_clear + 1) return false;
            if (code == m_clear) {
                std::fill(std::begin(t.prefix), std::end(t.prefix), kNoCode);
                ResetTable(c);
                continue;
            }
            size_t length = 0;
            if (!DecodeCodeByTable(code, length)) return false;
            const int slot = c.runningCode - 2;
            if (c.last != kNoCode && t.prefix[slot] == kNoCode) {
                t.prefix[slot] = static_cast<uint16_t>(c.last);
                t.suffix[slot] = static_cast<uint8_t>(FirstIndex(code == slot ? c.last : code));
            }
            c.last = code;
            c.written += length;
        }
        return true;
    }

    const uint8_t* m_data;
    uint64_t m_bitEnd;
    size_t m_total;
    int m_rootBits;
    int m_clear;
    Cursor m_cursor;
    size_t m_capacity = 0;
    // Space for the whole picture unless its data is too short to fill it (a damaged header).
    size_t m_firstCapacity;
    bool m_damaged = false;
    int m_pending = -1;
    images::YPixelBlock m_out;
    std::unique_ptr<Tables> m_tables;
};

// The picture's row that each line of the file fills: interlaced pictures come in four passes.
std::vector<int> RowsInFileOrder(int height, bool interlaced) {
    std::vector<int> rows;
    rows.reserve(static_cast<size_t>(height));
    static const int kStart[4] = {0, 4, 2, 1};
    static const int kStep[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < (interlaced ? 4 : 1); ++pass)
        for (int row = interlaced ? kStart[pass] : 0; row < height; row += interlaced ? kStep[pass] : 1) rows.push_back(row);
    return rows;
}

bool DecodeGIF(GifFileType* gif, int64_t fileSize, images::YPixelBlock& block, int32_t& width, int32_t& height) {
    images::YGIFPictureHead head;
    if (!images::ReadGIFPictureHead(gif, fileSize, head)) return false;
    const GifImageDesc& desc = gif->Image;
    width = head.width;
    height = head.height;
    const YColor* palette = head.palette;

    int rootBits = 0;
    std::vector<uint8_t> data;
    if (!ReadCodeData(gif, fileSize, rootBits, data) || rootBits > 8) return false;

    // Only a screen that the picture leaves partly uncovered needs its pixels cleared first.
    const bool covered = desc.Left <= 0 && desc.Top <= 0 && int64_t{desc.Left} + desc.Width >= width &&
                         int64_t{desc.Top} + desc.Height >= height;
    const size_t count = static_cast<size_t>(width) * height;
    block.Reset(covered ? std::malloc(count * 4) : std::calloc(count, 4));
    if (!block.Get()) return false;
    auto* pixels = static_cast<YColor*>(block.Get());
    // The picture's columns that lie on the screen.
    const int firstColumn = static_cast<int>(std::max<int64_t>(0, -int64_t{desc.Left}));
    const int endColumn = static_cast<int>(std::min<int64_t>(desc.Width, int64_t{width} - desc.Left));
    const std::vector<int> rows = RowsInFileOrder(desc.Height, desc.Interlace);
    const auto lineLength = static_cast<size_t>(desc.Width);
    LZWDecoder decoder(data, rootBits, lineLength * static_cast<size_t>(desc.Height));
    // Lines are coloured a few at a time, while their indices are still in the cache.
    const size_t linesPerStep = std::max<size_t>(1, 16384 / lineLength);
    for (size_t line = 0; line < rows.size();) {
        const size_t end = std::min(rows.size(), line + linesPerStep);
        if (!decoder.DecodeTo(end * lineLength)) return false;
        for (; line < end; ++line) {
            const int64_t y = int64_t{desc.Top} + rows[line];
            if (y < 0 || y >= height) continue;
            MapLine(decoder.Indices() + line * lineLength + firstColumn, pixels + y * width + desc.Left + firstColumn,
                    palette, endColumn - firstColumn);
        }
    }
    return true;
}

} // namespace

namespace images {

void ReadGIFImage(YBitmap& bitmap, YStream& stream) {
    int error = 0;
    std::unique_ptr<GifFileType, GIFCloser> gif(DGifOpen(&stream, ReadGIFData, &error));
    if (!gif) ThrowLoadError(stream);
    YPixelBlock pixels;
    int32_t width = 0, height = 0;
    if (!DecodeGIF(gif.get(), StreamSizeOrUnknown(stream), pixels, width, height)) ThrowLoadError(stream);
    bitmap.AdoptPixels(pixels.Release(), width, height);
}

} // namespace images
