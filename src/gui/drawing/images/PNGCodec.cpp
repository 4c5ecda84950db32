// PNG reading and writing through libpng. libpng reports errors by a long jump, so every function
// that calls it and may be jumped over holds only plain data (no object with a destructor) and does
// its own clean-up; the stream is reached through a callback that catches every exception and turns
// it into a libpng error.

#include "gui/drawing/images/ImageReaders.h"
#include "gui/drawing/images/ImageSupport.h"
#include "gui/drawing/images/PNGRowFilters.h"
#include "gui/drawing/raster/YBitmap.h"
#include "system/streams/YFileStream.h"
#include "core/streams/YStream.h"
#include "core/streams/YZLIBBlocks.h"
#include "core/YException.h"
#include "kernels/hash/DigestKernels.h"
#include "platform/ProcessorTopology.h"

#include <png.h>
#include <zlib.h>

#include <emmintrin.h>
#include <immintrin.h>
#include <tmmintrin.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// Deflate expands at most about 1032 times and a 1-bit pixel becomes 32 bits.
constexpr int64_t kPNGBytesPerInputByte = 1100 * 32;

struct PNGReadJob {
    YStream* stream;   // null: the bytes below
    const uint8_t* bytes;
    int64_t streamSize; // of the stream or the bytes (-1: unknown)
    int64_t bytesRead;
    uint8_t* pixels;   // malloc, handed to the caller on success
    png_bytep* rows;   // malloc
    uint8_t* line;     // malloc: one stored row of a plain RGB picture
    int32_t width;
    int32_t height;
};

void OnPNGError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void OnPNGWarning(png_structp, png_const_charp) {}

void ReadPNGData(png_structp png, png_bytep data, size_t length) {
    auto* job = static_cast<PNGReadJob*>(png_get_io_ptr(png));
    const auto wanted = static_cast<int64_t>(length);
    if (!job->stream) {
        if (job->streamSize - job->bytesRead < wanted) png_error(png, "short read");
        std::memcpy(data, job->bytes + job->bytesRead, length);
        job->bytesRead += wanted;
        return;
    }
    if (images::ReadNoThrow(*job->stream, data, wanted) != wanted) png_error(png, "short read");
}

// A stored row may be read this far past its end (the row buffer has the room).
constexpr size_t kRowSlack = 16;

// Pixels of eight-bit RGB widened to blue, green, red and an opaque alpha. Each is read as one
// word that takes the next pixel's first byte along: reversed, its bytes are that byte, blue,
// green and red, and the shift drops the stray byte for the alpha.
void WidenRGBPixels(const uint8_t* in, uint8_t* out, size_t count) {
    for (size_t i = 0; i < count; ++i, in += 3, out += 4) {
        uint32_t stored;
        std::memcpy(&stored, in, 4);
        const uint32_t pixel = (__builtin_bswap32(stored) >> 8) | 0xFF000000u;
        std::memcpy(out, &pixel, 4);
    }
}

// The same four pixels at a time by a byte shuffle, where the processor has one.
__attribute__((target("ssse3"))) void WidenRGBPixelsShuffled(const uint8_t* in, uint8_t* out, size_t count) {
    const __m128i order = _mm_setr_epi8(2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1);
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    size_t i = 0;
    for (; i + 4 <= count; i += 4, in += 12, out += 16) {
        const __m128i stored = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_or_si128(_mm_shuffle_epi8(stored, order), alpha));
    }
    WidenRGBPixels(in, out, count - i);
}

// Eight pixels at a time where the processor shuffles 32 bytes: each half of the register takes
// four stored pixels of its own.
__attribute__((target("avx2"))) void WidenRGBPixelsWide(const uint8_t* in, uint8_t* out, size_t count) {
    const __m256i order = _mm256_setr_epi8(2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1, 2, 1, 0, -1, 5, 4,
                                           3, -1, 8, 7, 6, -1, 11, 10, 9, -1);
    const __m256i alpha = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    size_t i = 0;
    for (; i + 8 <= count; i += 8, in += 24, out += 32) {
        const __m256i stored = _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(in + 12),
                                                   reinterpret_cast<const __m128i*>(in));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_or_si256(_mm256_shuffle_epi8(stored, order), alpha));
    }
    WidenRGBPixelsShuffled(in, out, count - i);
}

void WidenRGBRow(const uint8_t* in, uint8_t* out, png_uint_32 width) {
    static const bool wide = __builtin_cpu_supports("avx2");
    static const bool shuffles = __builtin_cpu_supports("ssse3");
    if (wide)
        WidenRGBPixelsWide(in, out, width);
    else if (shuffles)
        WidenRGBPixelsShuffled(in, out, width);
    else
        WidenRGBPixels(in, out, width);
}

// Pixels of eight-bit RGBA as blue, green, red and alpha; in and out may be the same row.
void SwapRedBluePixels(const uint8_t* in, uint8_t* out, size_t count) {
    for (size_t i = 0; i < count; ++i, in += 4, out += 4) {
        const uint8_t red = in[0], green = in[1], blue = in[2], alpha = in[3];
        out[0] = blue;
        out[1] = green;
        out[2] = red;
        out[3] = alpha;
    }
}

__attribute__((target("ssse3"))) void SwapRedBluePixelsShuffled(const uint8_t* in, uint8_t* out, size_t count) {
    const __m128i order = _mm_setr_epi8(2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15);
    size_t i = 0;
    for (; i + 4 <= count; i += 4, in += 16, out += 16) {
        const __m128i stored = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(stored, order));
    }
    SwapRedBluePixels(in, out, count - i);
}

void SwapRedBlueRow(const uint8_t* in, uint8_t* out, size_t width) {
    static const bool shuffles = __builtin_cpu_supports("ssse3");
    if (shuffles)
        SwapRedBluePixelsShuffled(in, out, width);
    else
        SwapRedBluePixels(in, out, width);
}

void SwapRedBlueInRow(png_structp, png_row_infop row, png_bytep data) { SwapRedBlueRow(data, data, row->width); }

// Eight-bit RGB and RGBA files of nothing but IHDR, IDAT and IEND chunks, not interlaced, are
// decoded here without libpng: zlib inflates the raw deflate data (its two-byte header is checked
// here as zlib checks it) and the Adler-32 of what it made is checked by the vector kernel, which
// costs a fraction of zlib's own. Whatever this path cannot vouch for (another chunk, a bad CRC,
// a header of another window size, a stream that ends early, late or with a wrong checksum, an
// unknown row filter) makes it give up, and libpng decodes the file from the start and decides,
// so every verdict stays libpng's.
namespace plainpng {

uint32_t ReadUInt32BE(const uint8_t* bytes) {
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
}

struct FreeDeleter {
    void operator()(void* block) const { std::free(block); }
};
using Block = std::unique_ptr<uint8_t, FreeDeleter>;

struct Chunk {
    const uint8_t* type;
    const uint8_t* data;
    uint32_t length;
};

// The chunk at offset, its CRC checked; false past the end or on a mismatch.
bool ReadChunk(const uint8_t* bytes, int64_t size, int64_t& offset, Chunk& chunk) {
    if (size - offset < 12) return false;
    chunk.length = ReadUInt32BE(bytes + offset);
    if (chunk.length > 0x7FFFFFFFu || size - offset - 12 < int64_t{chunk.length}) return false;
    chunk.type = bytes + offset + 4;
    chunk.data = chunk.type + 4;
    if (Crc32(0, chunk.type, int64_t{chunk.length} + 4) != ReadUInt32BE(chunk.data + chunk.length)) return false;
    offset += 12 + int64_t{chunk.length};
    return true;
}

bool IsType(const Chunk& chunk, const char* type) { return std::memcmp(chunk.type, type, 4) == 0; }

struct Header {
    uint32_t width;
    uint32_t height;
    int channels;
};

bool ReadHeader(const Chunk& chunk, int64_t streamSize, Header& header) {
    if (!IsType(chunk, "IHDR") || chunk.length != 13) return false;
    const uint8_t* data = chunk.data;
    header.width = ReadUInt32BE(data);
    header.height = ReadUInt32BE(data + 4);
    if (header.width == 0 || header.height == 0 || header.width > uint32_t{YBitmap::kMaxSide} ||
        header.height > uint32_t{YBitmap::kMaxSide})
        return false;
    if (data[8] != 8 || (data[9] != PNG_COLOR_TYPE_RGB && data[9] != PNG_COLOR_TYPE_RGB_ALPHA) || data[10] != 0 ||
        data[11] != 0 || data[12] != 0)
        return false;
    header.channels = data[9] == PNG_COLOR_TYPE_RGB ? 3 : 4;
    return images::IsPlausibleSize(header.width, header.height, streamSize, kPNGBytesPerInputByte);
}

// zlib's own test of a stream's first two bytes, narrowed to the 32 KiB window that raw inflation
// with 15 window bits matches exactly: deflate, no preset dictionary, a multiple of 31.
bool IsPlainZlibHeader(uint8_t method, uint8_t flags) {
    return (method & 0x0F) == Z_DEFLATED && (method >> 4) == 7 && (flags & 0x20) == 0 &&
           ((unsigned{method} << 8) + flags) % 31 == 0;
}

struct Inflater {
    z_stream stream{};
    bool ready = false;
    ~Inflater() {
        if (ready) inflateEnd(&stream);
    }
};

// The image data of the IDAT chunks, inflated a band of rows at a time so that the rows are
// undone while they are still in the cache, rather than the whole picture first.
class ImageData {
public:
    ImageData(const uint8_t* bytes, int64_t size, int64_t& offset, size_t inflatedSize)
        : m_bytes(bytes), m_size(size), m_offset(offset), m_inflatedSize(inflatedSize) {}

    // Starts on the first IDAT chunk, whose zlib header is checked here.
    bool Start(const Chunk& chunk) {
        if (chunk.length < 2 || !IsPlainZlibHeader(chunk.data[0], chunk.data[1])) return false;
        if (inflateInit2(&m_inflater.stream, -MAX_WBITS) != Z_OK) return false;
        m_inflater.ready = true;
        m_inflater.stream.next_in = const_cast<Bytef*>(chunk.data + 2);
        m_inflater.stream.avail_in = chunk.length - 2;
        return true;
    }

    // Inflates exactly the next size bytes of the rows into out; false when the stream ends or
    // fails before them.
    bool Read(uint8_t* out, size_t size) {
        z_stream& stream = m_inflater.stream;
        stream.next_out = out;
        stream.avail_out = static_cast<uInt>(size);
        for (;;) {
            if (m_ended) return false;
            if (!Inflate()) return false;
            if (stream.avail_out == 0) break;
            if (!m_ended && (stream.avail_in != 0 || NextChunk() != kMore)) return false;
        }
        m_adler = ::Adler32(m_adler, out, static_cast<int64_t>(size));
        return true;
    }

    // After the last row: the stream ends there, its checksum follows in the chunks (nothing
    // after it) and matches the rows; leaves the offset after the last IDAT chunk.
    bool Finish() {
        z_stream& stream = m_inflater.stream;
        for (;;) {
            if (!m_ended && !Inflate()) return false;
            if (m_ended) {
                const size_t take = std::min<size_t>(stream.avail_in, 4 - m_trailerHave);
                std::memcpy(m_trailer + m_trailerHave, stream.next_in, take);
                m_trailerHave += take;
                stream.next_in += take;
                stream.avail_in -= static_cast<uInt>(take);
                if (stream.avail_in != 0) return false; // data after the stream
            } else if (stream.avail_in != 0) {
                return false; // the picture is full and the stream goes on
            }
            const Next next = NextChunk();
            if (next == kFailed) return false;
            if (next == kNoMore) break;
        }
        return m_ended && m_trailerHave == 4 && m_adler == ReadUInt32BE(m_trailer);
    }

private:
    enum Next { kMore, kNoMore, kFailed };

    bool Inflate() {
        const int status = inflate(&m_inflater.stream, Z_NO_FLUSH);
        if (status == Z_STREAM_END) {
            m_ended = true;
            return true;
        }
        return status == Z_OK || status == Z_BUF_ERROR;
    }

    // The next chunk as input when it is an IDAT chunk; any other leaves the offset before it.
    Next NextChunk() {
        Chunk next;
        const int64_t nextOffset = m_offset;
        if (!ReadChunk(m_bytes, m_size, m_offset, next)) return kFailed;
        if (!IsType(next, "IDAT")) {
            m_offset = nextOffset;
            return kNoMore;
        }
        if (next.length > m_inflatedSize) return kFailed;
        m_inflater.stream.next_in = const_cast<Bytef*>(next.data);
        m_inflater.stream.avail_in = next.length;
        return kMore;
    }

    const uint8_t* m_bytes;
    int64_t m_size;
    int64_t& m_offset;
    size_t m_inflatedSize;
    Inflater m_inflater;
    bool m_ended = false;
    uint8_t m_trailer[4];
    size_t m_trailerHave = 0;
    uint32_t m_adler = 1;
};

// One pixel of kStep bytes in the low lanes. A three-byte pixel is read as four, the next byte
// along (readable: rows keep room after them) riding in a lane whose result is never stored.
__m128i LoadPixel(const uint8_t* at) {
    int32_t value;
    std::memcpy(&value, at, 4);
    return _mm_cvtsi32_si128(value);
}

template <size_t kStep>
void StorePixel(uint8_t* at, __m128i pixel) {
    const int32_t value = _mm_cvtsi128_si32(pixel);
    std::memcpy(at, &value, kStep);
}

// Undoes one row's filter in place; prior is the row above, already undone (zeros for the first).
// Sub, average and Paeth depend on the pixel to the left, so they go a pixel at a time, its bytes
// side by side in the lanes; up has no such chain and goes sixteen bytes at a time.
template <size_t kStep>
bool Unfilter(uint8_t filter, uint8_t* row, const uint8_t* prior, size_t length) {
    const __m128i zero = _mm_setzero_si128();
    switch (filter) {
    case 0:
        return true;
    case 1: {
        __m128i left = zero;
        for (size_t i = 0; i < length; i += kStep) {
            left = _mm_add_epi8(LoadPixel(row + i), left);
            StorePixel<kStep>(row + i, left);
        }
        return true;
    }
    case 2: {
        size_t i = 0;
        for (; i + 16 <= length; i += 16) {
            const __m128i sum = _mm_add_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i)),
                                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(prior + i)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i), sum);
        }
        for (; i < length; ++i) row[i] = uint8_t(row[i] + prior[i]);
        return true;
    }
    case 3: {
        // The rounded-down mean: the rounded-up one less the low bit of left ^ up.
        const __m128i one = _mm_set1_epi8(1);
        __m128i left = zero;
        for (size_t i = 0; i < length; i += kStep) {
            const __m128i up = LoadPixel(prior + i);
            const __m128i mean = _mm_sub_epi8(_mm_avg_epu8(left, up), _mm_and_si128(_mm_xor_si128(left, up), one));
            left = _mm_add_epi8(LoadPixel(row + i), mean);
            StorePixel<kStep>(row + i, left);
        }
        return true;
    }
    case 4: {
        __m128i left = zero, upLeft = zero; // sixteen-bit lanes
        for (size_t i = 0; i < length; i += kStep) {
            const __m128i up = _mm_unpacklo_epi8(LoadPixel(prior + i), zero);
            const __m128i predicted = pngfilters::PaethLanes(left, up, upLeft);
            const __m128i value = _mm_add_epi8(LoadPixel(row + i), _mm_packus_epi16(predicted, predicted));
            StorePixel<kStep>(row + i, value);
            left = _mm_unpacklo_epi8(value, zero);
            upLeft = up;
        }
        return true;
    }
    default:
        return false;
    }
}

// The rows this many bytes of them come to, inflated and undone as one band. zlib copies the last
// 32 KiB of each call's output into its own window, so a band is large beside that (a plug-in's
// picture is one band) and still small enough to stay in the processor's second-level cache.
constexpr size_t kBandBytes = 512 << 10;

// Inflates the rows a band at a time, undoes their filters and writes them as blue, green, red
// and alpha into pixels.
template <size_t kChannels>
bool WritePixels(const Header& header, ImageData& data, uint8_t* band, size_t bandRows, uint8_t* above,
                 uint8_t* pixels) {
    const size_t rowBytes = size_t{header.width} * kChannels;
    const size_t stride = rowBytes + 1;
    for (uint32_t y = 0; y < header.height;) {
        const size_t rows = std::min<size_t>(bandRows, header.height - y);
        if (!data.Read(band, rows * stride)) return false;
        const uint8_t* prior = above;
        for (size_t r = 0; r < rows; ++r, ++y) {
            uint8_t* row = band + r * stride;
            if (!Unfilter<kChannels>(row[0], row + 1, prior, rowBytes)) return false;
            uint8_t* out = pixels + size_t{y} * header.width * 4;
            if constexpr (kChannels == 3)
                WidenRGBRow(row + 1, out, header.width);
            else
                SwapRedBlueRow(row + 1, out, header.width);
            prior = row + 1;
        }
        // The band's last row is the one above the next band's first.
        std::memcpy(above, prior, rowBytes);
    }
    return true;
}

bool Decode(PNGReadJob* job) {
    const uint8_t* bytes = job->bytes;
    const int64_t size = job->streamSize;
    if (size < 8 || std::memcmp(bytes, "\x89PNG\r\n\x1a\n", 8) != 0) return false;
    int64_t offset = 8;
    Chunk chunk;
    Header header;
    if (!ReadChunk(bytes, size, offset, chunk) || !ReadHeader(chunk, size, header)) return false;
    if (!ReadChunk(bytes, size, offset, chunk) || !IsType(chunk, "IDAT")) return false;
    const size_t rowBytes = size_t{header.width} * header.channels;
    const size_t stride = rowBytes + 1;
    const size_t inflatedSize = stride * header.height;
    if (chunk.length > inflatedSize) return false;
    const size_t bandRows = std::clamp<size_t>(kBandBytes / stride, 1, header.height);
    // The band and the row above keep room after them: un-filtering and widening read a few
    // bytes past a row.
    Block band(static_cast<uint8_t*>(std::malloc(stride * bandRows + kRowSlack)));
    Block above(static_cast<uint8_t*>(std::calloc(rowBytes + kRowSlack, 1)));
    Block pixels(static_cast<uint8_t*>(std::malloc(size_t{header.width} * header.height * 4)));
    if (!band || !above || !pixels) return false;
    std::memset(band.get() + stride * bandRows, 0, kRowSlack);
    ImageData data(bytes, size, offset, inflatedSize);
    if (!data.Start(chunk)) return false;
    const bool written =
        header.channels == 3 ? WritePixels<3>(header, data, band.get(), bandRows, above.get(), pixels.get())
                             : WritePixels<4>(header, data, band.get(), bandRows, above.get(), pixels.get());
    if (!written || !data.Finish()) return false;
    if (!ReadChunk(bytes, size, offset, chunk) || !IsType(chunk, "IEND") || chunk.length != 0) return false;
    job->pixels = pixels.release();
    job->width = static_cast<int32_t>(header.width);
    job->height = static_cast<int32_t>(header.height);
    return true;
}

} // namespace plainpng

// Plain frame: only C data lives here across setjmp.
bool DecodePNG(PNGReadJob* job) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, job, OnPNGError, OnPNGWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, job, ReadPNGData);
    png_set_user_limits(png, YBitmap::kMaxSide, YBitmap::kMaxSide);
    // Ancillary chunks of any size are skipped rather than kept in memory.
    png_set_chunk_malloc_max(png, 8 << 20);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    if (!images::IsPlausibleSize(width, height, job->streamSize, kPNGBytesPerInputByte)) png_error(png, "size");
    const int colorType = png_get_color_type(png, info);
    // Eight-bit RGB, not interlaced and without a transparent colour, is the common picture: its
    // rows are taken as stored and widened here, a third of what libpng's general swap and
    // filler steps cost.
    if (colorType == PNG_COLOR_TYPE_RGB && png_get_bit_depth(png, info) == 8 &&
        png_get_interlace_type(png, info) == PNG_INTERLACE_NONE && !png_get_valid(png, info, PNG_INFO_tRNS)) {
        png_read_update_info(png, info);
        if (png_get_rowbytes(png, info) != static_cast<size_t>(width) * 3) png_error(png, "layout");
        job->pixels = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(width) * height * 4));
        // Zeroed: the last pixels read a few bytes past the row, whose values they drop.
        job->line = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(width) * 3 + kRowSlack, 1));
        if (!job->pixels || !job->line) png_error(png, "memory");
        for (png_uint_32 y = 0; y < height; ++y) {
            png_read_row(png, job->line, nullptr);
            WidenRGBRow(job->line, job->pixels + static_cast<size_t>(y) * width * 4, width);
        }
    } else if (colorType == PNG_COLOR_TYPE_RGB_ALPHA && png_get_bit_depth(png, info) == 8 &&
               png_get_interlace_type(png, info) == PNG_INTERLACE_NONE) {
        // Eight-bit RGBA has its red and blue swapped four pixels at a time in libpng's row, as
        // a transform of ours, rather than by libpng's byte-at-a-time swap step.
        png_set_read_user_transform_fn(png, SwapRedBlueInRow);
        png_read_update_info(png, info);
        if (png_get_rowbytes(png, info) != static_cast<size_t>(width) * 4) png_error(png, "layout");
        job->pixels = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(width) * height * 4));
        if (!job->pixels) png_error(png, "memory");
        for (png_uint_32 y = 0; y < height; ++y) png_read_row(png, job->pixels + static_cast<size_t>(y) * width * 4, nullptr);
    } else {
        // Every other kind goes through libpng's steps.
        png_set_expand(png);
        png_set_strip_16(png);
        if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
        png_set_bgr(png);
        png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
        png_set_interlace_handling(png);
        png_read_update_info(png, info);
        if (png_get_rowbytes(png, info) != static_cast<size_t>(width) * 4) png_error(png, "layout");
        job->pixels = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(width) * height * 4));
        job->rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * height));
        if (!job->pixels || !job->rows) png_error(png, "memory");
        for (png_uint_32 y = 0; y < height; ++y) job->rows[y] = job->pixels + static_cast<size_t>(y) * width * 4;
        png_read_image(png, job->rows);
    }
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    job->width = static_cast<int32_t>(width);
    job->height = static_cast<int32_t>(height);
    return true;
}

struct PNGWriteJob {
    int32_t width;
    int32_t height;
    const uint8_t* data; // the zlib stream of the filtered rows
    size_t dataSize;
    uint8_t* out; // malloc, grown by the write callback
    size_t size;
    size_t capacity;
};

void WritePNGData(png_structp png, png_bytep data, size_t length) {
    auto* job = static_cast<PNGWriteJob*>(png_get_io_ptr(png));
    if (job->size + length > job->capacity) {
        size_t capacity = job->capacity ? job->capacity : 65536;
        while (capacity < job->size + length) capacity *= 2;
        auto* bigger = static_cast<uint8_t*>(std::realloc(job->out, capacity));
        if (!bigger) png_error(png, "memory");
        job->out = bigger;
        job->capacity = capacity;
    }
    std::memcpy(job->out + job->size, data, length);
    job->size += length;
}

void FlushPNGData(png_structp) {}

// The image data goes out in IDAT chunks of at most this many bytes.
constexpr size_t kIDATBytes = 256 << 10;

// Plain frame, as DecodePNG. libpng writes the signature, the header and the chunks around the
// image data, which is filtered and compressed before.
bool EncodePNG(PNGWriteJob* job) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, job, OnPNGError, OnPNGWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, job, WritePNGData, FlushPNGData);
    png_set_IHDR(png, info, static_cast<png_uint_32>(job->width), static_cast<png_uint_32>(job->height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (size_t done = 0; done < job->dataSize; done += kIDATBytes)
        png_write_chunk(png, reinterpret_cast<png_const_bytep>("IDAT"), job->data + done,
                        std::min(kIDATBytes, job->dataSize - done));
    png_write_chunk(png, reinterpret_cast<png_const_bytep>("IEND"), nullptr, 0);
    png_destroy_write_struct(&png, &info);
    return true;
}

// zlib's default compression level, 6, as the quality that maps to it.
constexpr int32_t kPNGQuality = 61;

// Large images are compressed in bands side by side, one per processor this process may use,
// each at least this long. A band is primed with the 32 KiB before it, so the stream comes out
// nearly as small as one made in a single pass.
constexpr int64_t kSmallestBand = 256 << 10;

struct RowBand {
    int64_t start;
    int64_t size;
    bool last;
    std::vector<uint8_t> packed;
    bool failed = false;
};

void PackBand(const std::vector<uint8_t>& rows, RowBand& band) {
    try {
        zlibblocks::DeflateBlock(rows.data(), band.start, rows.data() + band.start, band.size, band.last,
                                 kPNGQuality, band.packed);
    } catch (const YException&) {
        band.failed = true;
    } catch (const std::bad_alloc&) {
        band.failed = true;
    }
}

std::vector<RowBand> SplitIntoBands(int64_t size) {
    const int64_t count = std::clamp<int64_t>(size / kSmallestBand, 1, platform::UsableProcessorCount());
    std::vector<RowBand> bands(static_cast<size_t>(count));
    for (int64_t i = 0; i < count; ++i) {
        const int64_t start = size * i / count;
        bands[static_cast<size_t>(i)] = RowBand{start, size * (i + 1) / count - start, i == count - 1, {}};
    }
    return bands;
}

// Compresses every band, the first on this thread; a band whose thread cannot be started is
// compressed here too.
void PackBands(const std::vector<uint8_t>& rows, std::vector<RowBand>& bands) {
    std::vector<std::jthread> workers;
    for (size_t i = 1; i < bands.size(); ++i) {
        try {
            workers.emplace_back([&rows, &band = bands[i]] { PackBand(rows, band); });
        } catch (const std::system_error&) {
            PackBand(rows, bands[i]);
        }
    }
    PackBand(rows, bands[0]);
}

// The filtered rows as one zlib stream; empty when it could not be made.
std::vector<uint8_t> CompressRows(const std::vector<uint8_t>& rows) {
    const auto size = static_cast<int64_t>(rows.size());
    std::vector<RowBand> bands = SplitIntoBands(size);
    PackBands(rows, bands);
    std::vector<uint8_t> stream(2);
    zlibblocks::Header(kPNGQuality, stream.data());
    for (const RowBand& band : bands) {
        if (band.failed) return {};
        stream.insert(stream.end(), band.packed.begin(), band.packed.end());
    }
    uint8_t trailer[4];
    zlibblocks::Trailer(::Adler32(1, rows.data(), size), trailer);
    stream.insert(stream.end(), trailer, trailer + 4);
    return stream;
}

} // namespace

namespace images {

namespace {

bool RunPNGRead(YBitmap& bitmap, PNGReadJob& job) {
    const bool decoded = (job.bytes && plainpng::Decode(&job)) || DecodePNG(&job);
    YPixelBlock pixels(job.pixels);
    std::free(job.rows);
    std::free(job.line);
    if (!decoded) return false;
    bitmap.AdoptPixels(pixels.Release(), job.width, job.height);
    return true;
}

} // namespace

void ReadPNGImage(YBitmap& bitmap, YStream& stream) {
    PNGReadJob job{&stream, nullptr, StreamSizeOrUnknown(stream), 0, nullptr, nullptr, nullptr, 0, 0};
    if (!RunPNGRead(bitmap, job)) ThrowLoadError(stream);
}

bool DecodePNGMemory(YBitmap& bitmap, const void* data, int64_t size) {
    PNGReadJob job{nullptr, static_cast<const uint8_t*>(data), size, 0, nullptr, nullptr, nullptr, 0, 0};
    return size > 0 && RunPNGRead(bitmap, job);
}

bool EncodePNGImage(const YBitmap& bitmap, YPixelBlock& out, int64_t& size) {
    out.Reset(nullptr);
    size = 0;
    const int32_t width = bitmap.GetWidth(), height = bitmap.GetHeight();
    if (width <= 0 || height <= 0) return false;
    std::vector<uint8_t> data;
    try {
        data = CompressRows(pngfilters::FilterImage(reinterpret_cast<const uint8_t*>(bitmap.GetPixels()), width, height));
    } catch (const YException&) {
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (data.empty()) return false;
    PNGWriteJob job{width, height, data.data(), data.size(), nullptr, 0, 0};
    const bool encoded = EncodePNG(&job);
    out.Reset(job.out);
    size = static_cast<int64_t>(job.size);
    return encoded;
}

} // namespace images
