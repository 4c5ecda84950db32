/*
 * Chooses a picture reader by file extension or by the first bytes and turns read failures into
 * load errors. YBitmap::LoadFromFile goes by the extension, looks at the bytes when the extension
 * is unknown, and looks at them again when the chosen reader throws; images::ReadAnyImage has only
 * the bytes to go by. The detection rewinds the stream, so the reader that follows sees the file
 * from its start. LoadTGA skips the choice, and SaveToPNGFile goes the other way, from a bitmap
 * through an encoded block to a file.
 */
#include "core/YException.h"
#include "core/format/YFormatter.h"
#include "core/text/YPathText.h"
#include "gui/drawing/images/ImageReaders.h"
#include "gui/drawing/images/ImageSupport.h"
#include "gui/drawing/raster/YBitmap.h"
#include "system/streams/YFileStream.h"

#include <cstring>

namespace {

enum class ImageFormat { Unknown, PNG, JPEG, TGA, TIFF, GIF, YIMG };

ImageFormat FormatOfExtension(const YString& path) {
    const YString extension = ExtractFileExtension(path);
    struct Entry {
        YString name;
        ImageFormat format;
    };
    static const Entry kEntries[] = {{"png", ImageFormat::PNG},   {"jpg", ImageFormat::JPEG},
                                     {"jpeg", ImageFormat::JPEG}, {"tga", ImageFormat::TGA},
                                     {"tif", ImageFormat::TIFF},  {"tiff", ImageFormat::TIFF},
                                     {"gif", ImageFormat::GIF},   {"yimg", ImageFormat::YIMG}};
    for (const Entry& entry : kEntries)
        if (extension.CompareNoCase(entry.name) == 0) return entry.format;
    return ImageFormat::Unknown;
}

// Files whose name says nothing are recognised by their first bytes; TGA has no signature and is
// tried last.
ImageFormat FormatOfSignature(YStream& stream) {
    uint8_t head[8] = {};
    // A short file leaves zeros in the rest of head, so the tests below look at got as well: a
    // file of just the three bytes II* would otherwise match the four-byte TIFF signature through
    // that zero. With got = 3 it falls through to TGA.
    const int64_t got = ReadFully(stream, head, sizeof(head));
    // LoadYIMGStream, for one, compares the signature again, so the bytes looked at here must be
    // readable a second time.
    stream.Seek(0, YStream::kFromStart);
    if (got >= 8 && std::memcmp(head, "\x89PNG\r\n\x1a\n", 8) == 0) return ImageFormat::PNG;
    if (got >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF) return ImageFormat::JPEG;
    if (got >= 4 && std::memcmp(head, "GIF8", 4) == 0) return ImageFormat::GIF;
    if (got >= 4 && (std::memcmp(head, "II*\0", 4) == 0 || std::memcmp(head, "MM\0*", 4) == 0)) return ImageFormat::TIFF;
    if (got >= 4 && std::memcmp(head, "YIMG", 4) == 0) return ImageFormat::YIMG;
    return ImageFormat::TGA;
}

void ReadByFormat(YBitmap& bitmap, YStream& stream, ImageFormat format) {
    switch (format) {
    case ImageFormat::PNG:
        images::ReadPNGImage(bitmap, stream);
        break;
    case ImageFormat::JPEG:
        images::ReadJPEGImage(bitmap, stream);
        break;
    case ImageFormat::TIFF:
        images::ReadTIFFImage(bitmap, stream);
        break;
    case ImageFormat::GIF:
        images::ReadGIFImage(bitmap, stream);
        break;
    case ImageFormat::YIMG:
        YBitmap::LoadYIMG(bitmap, stream);
        break;
    default:
        images::ReadTGAImage(bitmap, stream);
        break;
    }
}

// After the reader the extension named has failed: true when the first bytes name another format
// (one with a signature, not YIMG) and its reader succeeds.
bool ReadBySignatureInstead(YBitmap& bitmap, YStream& stream, ImageFormat tried) {
    try {
        // The failed reader may have stopped anywhere in the stream. The seek is inside the try,
        // so a stream that cannot go back counts as no match.
        stream.Seek(0, YStream::kFromStart);
        const ImageFormat format = FormatOfSignature(stream);
        // Running the same reader again would only repeat the failure, and TGA here means that no
        // signature matched. PNG bytes in a file named .jpg give tried = JPEG and format = PNG,
        // and are read as PNG.
        if (format == tried || format == ImageFormat::TGA || format == ImageFormat::YIMG) return false;
        ReadByFormat(bitmap, stream, format);
        return true;
    } catch (const YException&) {
        return false;
    }
}

} // namespace

void images::ReadAnyImage(YBitmap& bitmap, YStream& stream) {
    ImageFormat format = ImageFormat::Unknown;
    try {
        format = FormatOfSignature(stream);
    } catch (const YException&) {
        ThrowLoadError(stream);
    }
    // Outside the try, so an exception from the reader itself reaches the caller unchanged.
    ReadByFormat(bitmap, stream, format);
}

void YBitmap::LoadFromFile(const YString& path) {
    ImageFormat format = FormatOfExtension(path);
    YFileStream stream;
    try {
        stream.Open(path, YFileStream::kRead);
        if (format == ImageFormat::Unknown) format = FormatOfSignature(stream);
    } catch (const YException&) {
        images::ThrowLoadError(path);
    }
    try {
        ReadByFormat(*this, stream, format);
    } catch (const YException&) {
        // A YIMG file reports what is wrong with it; everything else is the one load error.
        if (format == ImageFormat::YIMG) throw;
        // A picture saved under another format's extension is read by what its first bytes say.
        if (ReadBySignatureInstead(*this, stream, format)) return;
        images::ThrowLoadError(path);
    }
}

void YBitmap::LoadTGA(YBitmap& bitmap, const YString& path, bool /*flag*/) {
    try {
        YFileStream stream(path, YFileStream::kRead);
        images::ReadTGAImage(bitmap, stream);
    } catch (const YException&) {
        images::ThrowLoadError(path);
    }
}

void YBitmap::SaveToPNGFile(const YBitmap& bitmap, const YString& path) {
    images::YPixelBlock encoded;
    int64_t size = 0;
    // Encoding comes before the file is opened, so a bitmap that cannot be encoded leaves a file
    // already at the path as it was.
    if (!images::EncodePNGImage(bitmap, encoded, size))
        throw YException(YFormatter("Could not save image \"{0}\".").AddText(path), YErrorCode::ReadWrite);
    YFileStream stream(path, YFileStream::kWrite | YFileStream::kCreate);
    stream.Write(encoded.Get(), size);
    stream.Close();
}
