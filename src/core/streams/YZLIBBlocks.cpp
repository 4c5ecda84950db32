#include "core/streams/YZLIBBlocks.h"

#include "core/YException.h"
#include "core/streams/YZLIBStream.h"

#include <zlib.h>

#include <algorithm>

namespace zlibblocks {
namespace {

[[noreturn]] void ThrowCompressionFailed() {
    throw YException("Data could not be compressed.", YErrorCode::ReadWrite);
}

// zlib takes its counts as 32-bit values.
constexpr int64_t kLargestChunk = int64_t{1} << 30;

// Frees the deflate state on every way out.
struct RawDeflater {
    explicit RawDeflater(int32_t level) {
        // Negative window bits: raw deflate data, neither header nor trailer; the memory level of
        // deflateInit, so that the blocks match what one stream would find.
        if (deflateInit2(&stream, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) ThrowCompressionFailed();
    }
    ~RawDeflater() { deflateEnd(&stream); }
    RawDeflater(const RawDeflater&) = delete;
    RawDeflater& operator=(const RawDeflater&) = delete;
    z_stream stream{};
};

} // namespace

void Header(int32_t quality, uint8_t out[2]) {
    const int32_t level = CompressionLevelForQuality(quality);
    // The level flags and check bits that deflateInit writes for a 32 KiB window.
    const uint32_t flags = level < 2 ? 0 : level < 6 ? 1 : level == 6 ? 2 : 3;
    uint32_t header = (Z_DEFLATED + ((15 - 8) << 4)) << 8 | flags << 6;
    header += 31 - header % 31;
    out[0] = static_cast<uint8_t>(header >> 8);
    out[1] = static_cast<uint8_t>(header);
}

void DeflateBlock(const uint8_t* dictionary, int64_t dictionarySize, const uint8_t* data, int64_t size, bool last,
                  int32_t quality, std::vector<uint8_t>& out) {
    RawDeflater deflater(CompressionLevelForQuality(quality));
    z_stream& stream = deflater.stream;
    if (dictionarySize > 0) {
        const int64_t used = std::min(dictionarySize, kDictionarySize);
        if (deflateSetDictionary(&stream, dictionary + dictionarySize - used, static_cast<uInt>(used)) != Z_OK)
            ThrowCompressionFailed();
    }
    const size_t start = out.size();
    // Room for the whole block in one go: what deflateBound promises plus the flush marker.
    out.resize(start + deflateBound(&stream, static_cast<uLong>(std::min(size, kLargestChunk))) + 16);
    stream.next_out = out.data() + start;
    stream.avail_out = static_cast<uInt>(out.size() - start);
    for (int64_t done = 0;;) {
        const int64_t chunk = std::min(size - done, kLargestChunk);
        stream.next_in = const_cast<uint8_t*>(data + done);
        stream.avail_in = static_cast<uInt>(chunk);
        done += chunk;
        const int flush = done < size ? Z_NO_FLUSH : last ? Z_FINISH : Z_FULL_FLUSH;
        for (;;) {
            const int result = deflate(&stream, flush);
            if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) ThrowCompressionFailed();
            if (stream.avail_out > 0 && (result == Z_STREAM_END || (flush != Z_FINISH && stream.avail_in == 0)))
                break;
            // Out of room: grow and go on where deflate stopped.
            const size_t written = static_cast<size_t>(stream.next_out - out.data());
            out.resize(out.size() * 2);
            stream.next_out = out.data() + written;
            stream.avail_out = static_cast<uInt>(std::min<size_t>(out.size() - written, kLargestChunk));
        }
        if (done >= size) break;
    }
    out.resize(static_cast<size_t>(stream.next_out - out.data()));
}

uint32_t Adler32(const uint8_t* data, int64_t size) {
    uLong adler = adler32(0, nullptr, 0);
    for (int64_t done = 0; done < size;) {
        const int64_t chunk = std::min(size - done, kLargestChunk);
        adler = adler32(adler, data + done, static_cast<uInt>(chunk));
        done += chunk;
    }
    return static_cast<uint32_t>(adler);
}

uint32_t CombineAdler32(uint32_t first, uint32_t second, int64_t secondSize) {
    return static_cast<uint32_t>(adler32_combine64(first, second, static_cast<z_off64_t>(secondSize)));
}

void Trailer(uint32_t adler, uint8_t out[4]) {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(adler >> (24 - 8 * i));
}

} // namespace zlibblocks
