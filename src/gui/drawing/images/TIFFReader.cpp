// TIFF through libtiff's client interface over the file's bytes in memory, line by line: 8 bits a
// sample, 1 (grey), 2 (grey and alpha), 3 (RGB) or 4 (RGB and alpha) samples, interleaved or in
// separate planes.
// Every other picture without alpha (bilevel, palette, 16-bit, CMYK, tiled ...) goes through
// libtiff's own conversion to RGBA.
// libtiff reports errors through return values; its messages go to a handler of this reader alone.

#include "core/YException.h"
#include "gui/drawing/images/ImageReaders.h"
#include "gui/drawing/images/ImageSupport.h"
#include "gui/drawing/raster/YBitmap.h"
#include "core/streams/YStream.h"

#include <tiffio.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Deflate at its best, one grey sample widened to four bytes.
constexpr int64_t kTIFFBytesPerInputByte = 1100 * 4;
// A tile larger than this is refused rather than read.
constexpr int64_t kMaxTileBytes = int64_t{64} << 20;
// Files above this are not read into memory.
constexpr int64_t kMaxTIFFFileBytes = int64_t{1} << 30;

struct TIFFMemory {
    const uint8_t* data;
    int64_t size;
    int64_t position;
};

tmsize_t ReadProc(thandle_t handle, void* buffer, tmsize_t count) {
    auto* memory = static_cast<TIFFMemory*>(handle);
    const int64_t step = std::max<int64_t>(0, std::min<int64_t>(count, memory->size - memory->position));
    if (step > 0) std::memcpy(buffer, memory->data + memory->position, static_cast<size_t>(step));
    memory->position += step;
    return static_cast<tmsize_t>(step);
}

tmsize_t WriteProc(thandle_t, void*, tmsize_t) { return 0; }

toff_t SeekProc(thandle_t handle, toff_t offset, int whence) {
    auto* memory = static_cast<TIFFMemory*>(handle);
    int64_t base = 0;
    if (whence == SEEK_CUR) base = memory->position;
    if (whence == SEEK_END) base = memory->size;
    const auto target = static_cast<int64_t>(static_cast<uint64_t>(base) + offset);
    if (target < 0) return static_cast<toff_t>(-1);
    memory->position = target;
    return static_cast<toff_t>(target);
}

int CloseProc(thandle_t) { return 0; }
toff_t SizeProc(thandle_t handle) { return static_cast<toff_t>(static_cast<TIFFMemory*>(handle)->size); }
// The whole file is in memory: libtiff takes it as the file's mapping (its reading of
// uncompressed tiles needs one).
int MapProc(thandle_t handle, void** base, toff_t* size) {
    auto* memory = static_cast<TIFFMemory*>(handle);
    *base = const_cast<uint8_t*>(memory->data);
    *size = static_cast<toff_t>(memory->size);
    return 1;
}
void UnmapProc(thandle_t, void*, toff_t) {}
int QuietHandler(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct TIFFCloser {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
struct OptionsFree {
    void operator()(TIFFOpenOptions* options) const { TIFFOpenOptionsFree(options); }
};

// A picture without extra samples, converted by libtiff (which would premultiply any alpha, so
// pictures with alpha are left to the line reader). Rows come from the top, colours as 8 bits.
bool DecodeTIFFThroughRGBA(TIFF* tiff, int64_t fileSize, images::YPixelBlock& block, uint32_t width,
                           uint32_t height) {
    uint16_t extraCount = 0;
    uint16_t* extraKinds = nullptr;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_EXTRASAMPLES, &extraCount, &extraKinds);
    char message[1024] = {};
    if (extraCount != 0 || !TIFFRGBAImageOK(tiff, message) ||
        !images::IsPlausibleSize(width, height, fileSize, kTIFFBytesPerInputByte * 8))
        return false;
    block.Reset(std::malloc(static_cast<size_t>(width) * height * 4));
    if (!block.Get()) return false;
    auto* pixels = static_cast<uint32_t*>(block.Get());
    if (!TIFFReadRGBAImageOriented(tiff, width, height, pixels, ORIENTATION_TOPLEFT, 1)) return false;
    for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) {
        const uint32_t abgr = pixels[i];
        auto* out = reinterpret_cast<uint8_t*>(pixels + i);
        out[0] = static_cast<uint8_t>(TIFFGetB(abgr));
        out[1] = static_cast<uint8_t>(TIFFGetG(abgr));
        out[2] = static_cast<uint8_t>(TIFFGetR(abgr));
        out[3] = 255;
    }
    return true;
}

// The last sample as the line reader took it for alpha: premultiplied colours (associated alpha)
// are divided back by their alpha, and a sample of unspecified meaning is no alpha at all.
void KeepStraightAlpha(TIFF* tiff, uint8_t* pixels, size_t count) {
    uint16_t extraCount = 0;
    uint16_t* extraKinds = nullptr;
    if (!TIFFGetField(tiff, TIFFTAG_EXTRASAMPLES, &extraCount, &extraKinds) || extraCount == 0 || !extraKinds) return;
    if (extraKinds[0] == EXTRASAMPLE_UNSPECIFIED) {
        for (size_t i = 0; i < count; ++i) pixels[i * 4 + 3] = 255;
    } else if (extraKinds[0] == EXTRASAMPLE_ASSOCALPHA) {
        for (uint8_t* p = pixels; p < pixels + count * 4; p += 4) {
            const uint32_t alpha = p[3];
            if (alpha == 255) continue;
            for (int c = 0; c < 3; ++c)
                p[c] = alpha == 0 ? 0 : static_cast<uint8_t>(std::min<uint32_t>(255, p[c] * 255u / alpha));
        }
    }
}

// Red and blue (the first and third bytes) change places in a row of four-byte pixels, a whole
// pixel at a time: byte by byte the compiler keeps every byte apart, at four times the cost.
void SwapRedAndBlue(uint8_t* row, uint32_t width) {
    constexpr bool little = std::endian::native == std::endian::little;
    constexpr uint32_t kept = little ? 0xFF00FF00u : 0x00FF00FFu;
    constexpr uint32_t low = little ? 0x000000FFu : 0x0000FF00u;
    for (uint8_t* const end = row + size_t{width} * 4; row < end; row += 4) {
        uint32_t pixel = 0;
        std::memcpy(&pixel, row, 4);
        pixel = (pixel & kept) | ((pixel >> 16) & low) | ((pixel & low) << 16);
        std::memcpy(row, &pixel, 4);
    }
}

// Scan lines of interleaved 8-bit RGBA have the bitmap's row layout but for the order of red and
// blue: each line is read straight into its row and put in order there.
bool ReadRGBALinesInPlace(TIFF* tiff, uint8_t* pixels, uint32_t width, uint32_t height) {
    for (uint32_t y = 0; y < height; ++y) {
        uint8_t* row = pixels + static_cast<size_t>(y) * width * 4;
        if (TIFFReadScanline(tiff, row, y, 0) < 0) return false;
        SwapRedAndBlue(row, width);
    }
    return true;
}

bool DecodeTIFF(TIFF* tiff, int64_t fileSize, images::YPixelBlock& block, uint32_t& width, uint32_t& height) {
    uint16_t bits = 0, samples = 0, planar = PLANARCONFIG_CONTIG, photometric = 0;
    if (!TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height))
        return false;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
    if (!TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric)) photometric = samples >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK;
    const bool grey = samples == 1 && photometric == PHOTOMETRIC_MINISBLACK;
    const bool greyAlpha = samples == 2 && photometric == PHOTOMETRIC_MINISBLACK;
    const bool colour = (samples == 3 || samples == 4) && photometric == PHOTOMETRIC_RGB;
    if ((bits != 8 && bits != 16) || !(grey || greyAlpha || colour))
        return DecodeTIFFThroughRGBA(tiff, fileSize, block, width, height);
    if (!images::IsPlausibleSize(width, height, fileSize, kTIFFBytesPerInputByte)) return false;
    // Rows come as scan lines, or as the rows of tiles (a tile's columns beyond the picture unused).
    const bool tiled = TIFFIsTiled(tiff) != 0;
    uint32_t tileWidth = width;
    uint32_t tileHeight = 1;
    if (tiled && (!TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &tileWidth) ||
                  !TIFFGetField(tiff, TIFFTAG_TILELENGTH, &tileHeight) || tileWidth == 0 || tileHeight == 0))
        return false;
    const tmsize_t lineSize = tiled ? TIFFTileRowSize(tiff) : TIFFScanlineSize(tiff);
    const bool separate = planar == PLANARCONFIG_SEPARATE && samples > 1;
    const int64_t expected = (separate ? int64_t{tileWidth} : int64_t{tileWidth} * samples) * (bits / 8);
    if (lineSize != expected || expected * tileHeight > kMaxTileBytes) return false;
    block.Reset(std::malloc(static_cast<size_t>(width) * height * 4));
    if (!block.Get()) return false;
    auto* pixels = static_cast<uint8_t*>(block.Get());
    if (!tiled && !separate && bits == 8 && samples == 4) {
        if (!ReadRGBALinesInPlace(tiff, pixels, width, height)) return false;
        KeepStraightAlpha(tiff, pixels, static_cast<size_t>(width) * height);
        return true;
    }
    std::vector<uint8_t> line(static_cast<size_t>(lineSize * tileHeight));
    // 16-bit samples (in host order once read) keep their high byte.
    std::vector<uint8_t> narrow(bits == 16 ? static_cast<size_t>(lineSize / 2) : 0);
    // Alpha is opaque unless a last sample brings it.
    if (samples != 4 && samples != 2)
        for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) pixels[i * 4 + 3] = 255;
    // The line form is chosen once; each row loop is specialised for it.
    using RowCopy = void (*)(const uint8_t* in, uint8_t* out, uint32_t width, int32_t plane);
    RowCopy copy = nullptr;
    if (grey)
        copy = [](const uint8_t* in, uint8_t* out, uint32_t w, int32_t) {
            for (uint32_t x = 0; x < w; ++x) out[x * 4] = out[x * 4 + 1] = out[x * 4 + 2] = in[x];
        };
    else if (greyAlpha && separate)
        copy = [](const uint8_t* in, uint8_t* out, uint32_t w, int32_t plane) {
            for (uint32_t x = 0; x < w; ++x)
                if (plane == 0)
                    out[x * 4] = out[x * 4 + 1] = out[x * 4 + 2] = in[x];
                else
                    out[x * 4 + 3] = in[x];
        };
    else if (greyAlpha)
        copy = [](const uint8_t* in, uint8_t* out, uint32_t w, int32_t) {
            for (uint32_t x = 0; x < w; ++x, in += 2, out += 4) {
                out[0] = out[1] = out[2] = in[0];
                out[3] = in[1];
            }
        };
    else if (separate)
        copy = [](const uint8_t* in, uint8_t* out, uint32_t w, int32_t plane) {
            // Planes come red, green, blue, alpha; the pixel is blue, green, red, alpha.
            const int32_t at = plane == 3 ? 3 : 2 - plane;
            for (uint32_t x = 0; x < w; ++x) out[x * 4 + at] = in[x];
        };
    else if (samples == 3)
        copy = [](const uint8_t* in, uint8_t* out, uint32_t w, int32_t) {
            for (uint32_t x = 0; x < w; ++x, in += 3, out += 4) {
                out[0] = in[2];
                out[1] = in[1];
                out[2] = in[0];
            }
        };
    else
        copy = [](const uint8_t* in, uint8_t* out, uint32_t w, int32_t) {
            for (uint32_t x = 0; x < w; ++x, in += 4, out += 4) {
                out[0] = in[2];
                out[1] = in[1];
                out[2] = in[0];
                out[3] = in[3];
            }
        };
    const int32_t planes = separate ? samples : 1;
    for (int32_t plane = 0; plane < planes; ++plane) {
        for (uint32_t top = 0; top < height; top += tileHeight)
            for (uint32_t left = 0; left < width; left += tileWidth) {
                const auto at = static_cast<uint16_t>(plane);
                if ((tiled ? TIFFReadTile(tiff, line.data(), left, top, 0, at)
                           : TIFFReadScanline(tiff, line.data(), top, at)) < 0)
                    return false;
                const uint32_t rows = std::min(tileHeight, height - top);
                const uint32_t columns = std::min(tileWidth, width - left);
                for (uint32_t r = 0; r < rows; ++r) {
                    const uint8_t* in = line.data() + static_cast<size_t>(r) * lineSize;
                    if (bits == 16) {
                        for (size_t i = 0; i < narrow.size(); ++i) {
                            uint16_t sample = 0;
                            std::memcpy(&sample, in + 2 * i, 2);
                            narrow[i] = static_cast<uint8_t>(sample >> 8);
                        }
                        in = narrow.data();
                    }
                    copy(in, pixels + ((static_cast<size_t>(top) + r) * width + left) * 4, columns, plane);
                }
            }
    }
    if (samples == 2 || samples == 4) KeepStraightAlpha(tiff, pixels, static_cast<size_t>(width) * height);
    return true;
}

} // namespace

namespace images {

void ReadTIFFImage(YBitmap& bitmap, YStream& stream) {
    YPixelBlock file;
    const uint8_t* bytes = nullptr;
    int64_t size = 0;
    if (!ReadWholeStreamInPlace(stream, file, bytes, size, kMaxTIFFFileBytes)) ThrowLoadError(stream);
    TIFFMemory memory{bytes, size, 0};
    std::unique_ptr<TIFFOpenOptions, OptionsFree> options(TIFFOpenOptionsAlloc());
    if (!options) ThrowLoadError(stream);
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), QuietHandler, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), QuietHandler, nullptr);
    TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), 256 << 20);
    std::unique_ptr<TIFF, TIFFCloser> tiff(TIFFClientOpenExt("image", "r", &memory, ReadProc, WriteProc, SeekProc,
                                                             CloseProc, SizeProc, MapProc, UnmapProc, options.get()));
    if (!tiff) ThrowLoadError(stream);
    YPixelBlock pixels;
    uint32_t width = 0, height = 0;
    if (!DecodeTIFF(tiff.get(), size, pixels, width, height)) ThrowLoadError(stream);
    bitmap.AdoptPixels(pixels.Release(), static_cast<int32_t>(width), static_cast<int32_t>(height));
}

} // namespace images
