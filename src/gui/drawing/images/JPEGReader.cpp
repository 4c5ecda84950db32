// JPEG decompression through libjpeg-turbo, grey, colour or CMYK. Its errors leave by a long jump
// from the error exit, so the decoding frame holds only plain data; the source manager reads the
// stream through a callback that catches every exception.

#include "gui/drawing/images/ImageReaders.h"
#include "gui/drawing/images/ImageSupport.h"
#include "gui/drawing/raster/YBitmap.h"
#include "core/streams/YStream.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

namespace {

// A baseline scan needs at least one bit per 8 x 8 block: 512 grey pixels (2048 bytes of ours) a byte.
constexpr int64_t kJPEGBytesPerInputByte = 4096;
constexpr size_t kSourceBufferSize = 65536;

struct JPEGJob {
    jpeg_error_mgr errors;       // first: libjpeg's error record points back at the job
    jpeg_source_mgr source;
    std::jmp_buf jump;
    YStream* stream;             // read through the callback, or null for a block in memory
    const uint8_t* memory;
    size_t memorySize;
    int64_t streamSize;
    uint8_t* buffer;             // malloc, the source manager's window
    uint8_t* pixels;             // malloc, handed to the caller on success
    int32_t width;
    int32_t height;
    bool endReached;
};

JPEGJob* JobOf(j_common_ptr info) { return reinterpret_cast<JPEGJob*>(info->err); }

void OnJPEGError(j_common_ptr info) { std::longjmp(JobOf(info)->jump, 1); }
void OnJPEGMessage(j_common_ptr, int) {}
void OnJPEGOutput(j_common_ptr) {}

void InitSource(j_decompress_ptr) {}
void TermSource(j_decompress_ptr) {}

boolean FillInput(j_decompress_ptr info) {
    JPEGJob* job = JobOf(reinterpret_cast<j_common_ptr>(info));
    int64_t got = 0;
    if (job->stream && !job->endReached) {
        got = images::ReadNoThrow(*job->stream, job->buffer, static_cast<int64_t>(kSourceBufferSize));
        if (got < 0) std::longjmp(job->jump, 1);
    }
    if (got == 0) {
        // A picture cut short is a broken file: no half-grey bitmap is made of it.
        std::longjmp(job->jump, 1);
    }
    if (got < static_cast<int64_t>(kSourceBufferSize)) job->endReached = true;
    job->source.next_input_byte = job->buffer;
    job->source.bytes_in_buffer = static_cast<size_t>(got);
    return TRUE;
}

void SkipInput(j_decompress_ptr info, long count) {
    JPEGJob* job = JobOf(reinterpret_cast<j_common_ptr>(info));
    while (count > 0) {
        if (job->source.bytes_in_buffer == 0) FillInput(info);
        const size_t step = static_cast<size_t>(count) < job->source.bytes_in_buffer ? static_cast<size_t>(count)
                                                                                      : job->source.bytes_in_buffer;
        job->source.next_input_byte += step;
        job->source.bytes_in_buffer -= step;
        count -= static_cast<long>(step);
    }
}

// x * y / 255, rounded.
uint32_t MulDiv255(uint32_t x, uint32_t y) {
    const uint32_t product = x * y + 128;
    return (product + (product >> 8)) >> 8;
}

// One row of CMYK pixels into BGRA in place: each colour is (255 - K) less its ink's share of it.
void CMYKToBGRA(uint8_t* row, uint32_t width, bool inverted) {
    for (uint32_t x = 0; x < width; ++x, row += 4) {
        const uint32_t flip = inverted ? 255 : 0;
        const uint32_t cyan = row[0] ^ flip, magenta = row[1] ^ flip, yellow = row[2] ^ flip;
        const uint32_t white = 255 - (row[3] ^ flip);
        row[0] = static_cast<uint8_t>(white - MulDiv255(yellow, white));
        row[1] = static_cast<uint8_t>(white - MulDiv255(magenta, white));
        row[2] = static_cast<uint8_t>(white - MulDiv255(cyan, white));
        row[3] = 255;
    }
}

// Plain frame: only C data lives here across setjmp.
bool DecodeJPEG(JPEGJob* job) {
    jpeg_decompress_struct info;
    info.err = jpeg_std_error(&job->errors);
    job->errors.error_exit = OnJPEGError;
    job->errors.emit_message = OnJPEGMessage;
    job->errors.output_message = OnJPEGOutput;
    if (setjmp(job->jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    // libjpeg's own working memory is bounded as well.
    info.mem->max_memory_to_use = 512L << 20;
    job->source.init_source = InitSource;
    job->source.fill_input_buffer = FillInput;
    job->source.skip_input_data = SkipInput;
    job->source.resync_to_restart = jpeg_resync_to_restart;
    job->source.term_source = TermSource;
    if (job->stream) {
        job->source.next_input_byte = nullptr;
        job->source.bytes_in_buffer = 0;
    } else {
        job->source.next_input_byte = job->memory;
        job->source.bytes_in_buffer = job->memorySize;
    }
    info.src = &job->source;
    jpeg_read_header(&info, TRUE);
    if (!images::IsPlausibleSize(info.image_width, info.image_height, job->streamSize, kJPEGBytesPerInputByte))
        std::longjmp(job->jump, 1);
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    if (info.jpeg_color_space != JCS_GRAYSCALE && info.jpeg_color_space != JCS_YCbCr &&
        info.jpeg_color_space != JCS_RGB && !cmyk)
        std::longjmp(job->jump, 1);
    info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
    // Files with an Adobe marker store their CMYK inverted.
    const bool inverted = cmyk && info.saw_Adobe_marker;
    jpeg_start_decompress(&info);
    if (info.output_components != 4) std::longjmp(job->jump, 1);
    const size_t stride = static_cast<size_t>(info.output_width) * 4;
    job->pixels = static_cast<uint8_t*>(std::malloc(stride * info.output_height));
    if (!job->pixels) std::longjmp(job->jump, 1);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = job->pixels + stride * info.output_scanline;
        jpeg_read_scanlines(&info, &row, 1);
        if (cmyk) CMYKToBGRA(row, info.output_width, inverted);
    }
    job->width = static_cast<int32_t>(info.output_width);
    job->height = static_cast<int32_t>(info.output_height);
    // The end marker is not needed: the picture is complete once every line has come.
    jpeg_abort_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

bool RunJPEG(YBitmap& bitmap, YStream* stream, const void* memory, int64_t memorySize) {
    JPEGJob job;
    std::memset(static_cast<void*>(&job), 0, sizeof(job));
    job.stream = stream;
    job.memory = static_cast<const uint8_t*>(memory);
    job.memorySize = static_cast<size_t>(memorySize);
    job.streamSize = stream ? images::StreamSizeOrUnknown(*stream) : memorySize;
    images::YPixelBlock buffer(stream ? std::malloc(kSourceBufferSize) : nullptr);
    if (stream && !buffer.Get()) return false;
    job.buffer = static_cast<uint8_t*>(buffer.Get());
    const bool decoded = DecodeJPEG(&job);
    images::YPixelBlock pixels(job.pixels);
    if (!decoded) return false;
    bitmap.AdoptPixels(pixels.Release(), job.width, job.height);
    return true;
}

} // namespace

namespace images {

void ReadJPEGImage(YBitmap& bitmap, YStream& stream) {
    if (!RunJPEG(bitmap, &stream, nullptr, 0)) ThrowLoadError(stream);
}

bool DecodeJPEGMemory(YBitmap& bitmap, const void* data, int64_t size) {
    return size > 0 && RunJPEG(bitmap, nullptr, data, size);
}

} // namespace images
