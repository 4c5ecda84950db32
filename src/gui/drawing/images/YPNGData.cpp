/*
 * Reads a PNG file into memory, walks its chunks and keeps the bytes undecoded with the size the
 * header declares. Both LoadFromFile overloads go through AssignWholeFile to Assign, where
 * CheckStructure decides and the members are filled. Decode later hands the kept bytes to the PNG
 * decoder.
 */
#include "gui/drawing/images/YPNGData.h"

#include "core/YException.h"
#include "gui/drawing/images/ImageReaders.h"
#include "gui/drawing/images/ImageSupport.h"
#include "gui/drawing/raster/YBitmap.h"
#include "kernels/hash/DigestKernels.h"
#include "platform/File.h"
#include "system/files/HostPath.h"
#include "system/streams/YFileStream.h"


#include <cstring>
#include <utility>

namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

uint32_t ReadBigEndian32(const uint8_t* bytes) {
    return (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) | bytes[3];
}

bool IsChunk(const uint8_t* type, const char* name) { return std::memcmp(type, name, 4) == 0; }

bool IsLetter(uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Bit 5 of the first letter clear: a chunk a reader must understand.
bool IsCritical(const uint8_t* type) { return (type[0] & 0x20) == 0; }

// Depths below 8 go only with grey (0) and palette (3) pictures, and a palette index has no 16-bit
// form.
bool IsValidDepth(uint8_t colorType, uint8_t depth) {
    switch (colorType) {
    case 0:
        return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case 3:
        return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case 2:
    case 4:
    case 6:
        return depth == 8 || depth == 16;
    default:
        return false;
    }
}

struct PNGHeader {
    uint32_t width = 0;
    uint32_t height = 0;
    uint8_t colorType = 0;
};

bool ReadHeader(const uint8_t* data, uint32_t length, int64_t fileSize, PNGHeader& header) {
    // Checked first, because the reads below go up to data[12].
    if (length != 13) return false;
    header.width = ReadBigEndian32(data);
    header.height = ReadBigEndian32(data + 4);
    const uint8_t depth = data[8];
    header.colorType = data[9];
    // The file reader's own limits: a declared size the bytes cannot plausibly hold is refused
    // before any pixel memory.
    constexpr int64_t kPNGBytesPerInputByte = 1100 * 32;
    // Compression and filter method must be 0, the one value PNG defines for each; interlace is 0
    // or 1.
    return images::IsPlausibleSize(header.width, header.height, fileSize, kPNGBytesPerInputByte) &&
           IsValidDepth(header.colorType, depth) && data[10] == 0 && data[11] == 0 && data[12] <= 1;
}

// The two bytes that open a zlib stream: deflate, a window of at most 32 KiB, no preset
// dictionary, and the check bits.
bool IsZlibHeader(uint8_t cmf, uint8_t flg) {
    // The common opening 78 9C passes: the low four bits are 8, the window field is 7, bit 5 of 9C
    // is clear, and 0x789C = 30876 = 31 x 996.
    return (cmf & 0x0F) == 8 && (cmf >> 4) <= 7 && (flg & 0x20) == 0 && ((cmf << 8) | flg) % 31 == 0;
}

// The structure check of the whole file. Only what the reader itself refuses is refused here:
// a damaged ancillary chunk, which the reader skips, passes.
bool CheckStructure(const std::vector<uint8_t>& bytes, PNGHeader& header) {
    const int64_t size = static_cast<int64_t>(bytes.size());
    if (size < 8 || std::memcmp(bytes.data(), kSignature, 8) != 0) return false;
    int64_t position = 8;
    bool first = true;
    bool palette = false;
    uint8_t streamStart[2] = {};
    int32_t streamBytes = 0;
    while (true) {
        // Twelve bytes are the length, type and checksum of an empty chunk. A file that ends
        // without an end chunk fails here, which is also what bounds the loop.
        if (size - position < 12) return false;
        const uint8_t* chunk = bytes.data() + position;
        const uint32_t length = ReadBigEndian32(chunk);
        const uint8_t* type = chunk + 4;
        const uint8_t* data = chunk + 8;
        // The test above keeps the right side from going negative. In a 100-byte file with a chunk
        // at 33, at most 100 - 33 - 12 = 55 data bytes fit, so the checksum after the data can be
        // read too.
        if (length > 0x7FFFFFFFu || int64_t{length} > size - position - 12) return false;
        for (int i = 0; i < 4; ++i)
            if (!IsLetter(type[i])) return false;
        if (IsCritical(type)) {
            const uint32_t stored = ReadBigEndian32(data + length);
            // The type and the data lie one after the other.
            if (stored != Crc32(0, type, int64_t{length} + 4)) return false;
        }
        // The pointers taken above still refer to the current chunk; only the next round uses the
        // new position. After the header chunk it is 8 + 12 + 13 = 33.
        position += 12 + int64_t{length};
        // One comparison covers two rules: the first chunk must be IHDR, and no later one may be.
        if (first != IsChunk(type, "IHDR")) return false;
        if (first) {
            if (!ReadHeader(data, length, size, header)) return false;
            first = false;
        } else if (IsChunk(type, "PLTE")) {
            // Entries are three bytes each, at most 256 of them, and must come before the image
            // data that refers to them. For other colour types the chunk's contents are not
            // examined.
            if (header.colorType == 3 && (length == 0 || length % 3 != 0 || length > 3 * 256 || streamBytes > 0))
                return false;
            palette = true;
        } else if (IsChunk(type, "IDAT")) {
            if (header.colorType == 3 && !palette) return false;
            // The compressed stream may be split anywhere between chunks, even after its first
            // byte, so the count carries over from one IDAT to the next and empty chunks add
            // nothing.
            for (uint32_t i = 0; i < length && streamBytes < 2; ++i) streamStart[streamBytes++] = data[i];
        } else if (IsChunk(type, "IEND")) {
            // Bytes after the end chunk are never read.
            return streamBytes == 2 && IsZlibHeader(streamStart[0], streamStart[1]);
        } else if (IsCritical(type)) {
            // Ancillary chunks match no branch and are passed over.
            return false;
        }
    }
}

// The data of a whole-file read; anything but a regular file is read as a stream from the path.
bool AssignWholeFile(YPNGData& data, platform::WholeFileRead read, std::vector<uint8_t> bytes, const YString& path) {
    switch (read) {
    case platform::WholeFileRead::Read: return data.Assign(std::move(bytes));
    case platform::WholeFileRead::TooLarge:
    case platform::WholeFileRead::Failed: return false;
    case platform::WholeFileRead::NotRegular: break;
    }
    try {
        YFileStream stream(path, YFileStream::kRead);
        images::YPixelBlock block;
        int64_t size = 0;
        // The same limit as for a regular file applies, since such a source may not tell its
        // length beforehand.
        if (!images::ReadWholeStream(stream, block, size, YBitmap::kMaxPixelBytes)) return false;
        const auto* start = static_cast<const uint8_t*>(block.Get());
        bytes.assign(start, start + size);
    } catch (const YException&) {
        return false;
    }
    return data.Assign(std::move(bytes));
}

} // namespace

bool YPNGData::LoadFromFile(const YString& path) {
    // Cleared here as well as in Assign, because a read that fails or is too large returns without
    // getting that far.
    Clear();
    std::vector<uint8_t> bytes;
    const platform::WholeFileRead read =
        platform::ReadWholeRegularFile(ToHostPath(path), static_cast<size_t>(YBitmap::kMaxPixelBytes), bytes);
    return AssignWholeFile(*this, read, std::move(bytes), path);
}

bool YPNGData::LoadFromFile(const YString& path, const platform::OpenFolder& folder, const std::string& name) {
    Clear();
    std::vector<uint8_t> bytes;
    const platform::WholeFileRead read =
        platform::ReadWholeRegularFile(folder, name, static_cast<size_t>(YBitmap::kMaxPixelBytes), bytes);
    // The fallback for something other than a regular file opens the path and not the folder's
    // name, so both arguments must lead to the same file.
    return AssignWholeFile(*this, read, std::move(bytes), path);
}

bool YPNGData::Assign(std::vector<uint8_t> bytes) {
    Clear();
    PNGHeader header;
    // The header is filled in as the check runs, so it stays local until the whole file has
    // passed.
    if (!CheckStructure(bytes, header)) return false;
    m_bytes = std::move(bytes);
    m_width = static_cast<int32_t>(header.width);
    m_height = static_cast<int32_t>(header.height);
    return true;
}

void YPNGData::Clear() {
    m_bytes.clear();
    // Clearing a vector keeps its capacity; this asks for the file's memory to be given back.
    m_bytes.shrink_to_fit();
    m_width = 0;
    m_height = 0;
}

bool YPNGData::Decode(YBitmap& bitmap) const {
    return !m_bytes.empty() &&
           images::DecodePNGMemory(bitmap, m_bytes.data(), static_cast<int64_t>(m_bytes.size()));
}
