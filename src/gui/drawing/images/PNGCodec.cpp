// PNG reading and writing through libpng. libpng reports errors by a long jump, so every function
// that calls it and may be jumped over holds only plain data (no object with a destructor) and does
// its own clean-up; the stream is reached through a callback that catches every exception and turns
// it into a libpng error.

#include "gui/drawing/images/ImageReaders.h"
#include "gui/drawing/images/ImageSupport.h"
#include "gui/drawing/raster/YBitmap.h"
#include "system/streams/YFileStream.h"
#include "core/streams/YStream.h"

#include <png.h>

#include <tmmintrin.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>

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

void WidenRGBRow(const uint8_t* in, uint8_t* out, png_uint_32 width) {
    static const bool shuffles = __builtin_cpu_supports("ssse3");
    if (shuffles)
        WidenRGBPixelsShuffled(in, out, width);
    else
        WidenRGBPixels(in, out, width);
}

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
    // filler steps cost. Every other kind goes through those steps.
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
    } else {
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
    const uint8_t* pixels;
    int32_t width;
    int32_t height;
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

// Plain frame, as DecodePNG.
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
    png_set_bgr(png);
    for (int32_t y = 0; y < job->height; ++y)
        png_write_row(png, job->pixels + static_cast<size_t>(y) * static_cast<size_t>(job->width) * 4);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

namespace images {

namespace {

bool RunPNGRead(YBitmap& bitmap, PNGReadJob& job) {
    const bool decoded = DecodePNG(&job);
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
    PNGWriteJob job{reinterpret_cast<const uint8_t*>(bitmap.GetPixels()), bitmap.GetWidth(), bitmap.GetHeight(),
                    nullptr, 0, 0};
    const bool encoded = bitmap.GetWidth() > 0 && bitmap.GetHeight() > 0 && EncodePNG(&job);
    out.Reset(job.out);
    size = static_cast<int64_t>(job.size);
    return encoded;
}

} // namespace images
