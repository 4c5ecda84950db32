#include "audio/buffer/YSampleBuffer.h"

#include "audio/buffer/YCustomChunkList.h"
#include "audio/files/AudioFileSupport.h"
#include "audio/files/YWAVReader.h"
#include "core/YLockGuard.h"
#include "core/format/YFormatter.h"
#include "core/text/YPathText.h"
#include "system/streams/YFileStream.h"

#include <cmath>

namespace {

bool IsExtension(const YString& extension, const YString& name) { return extension.CompareNoCase(name) == 0; }

// Runs a stream reader on the file, which is closed again also when the reader throws.
template <class Reader> void WithFile(const YString& path, Reader&& read) {
    YFileStream stream(path, YFileStream::kRead);
    read(stream);
}

// Tries one reader of the fallback chain; its YException only means "not this format".
template <class Reader> bool TryReader(Reader&& read) {
    try {
        read();
        return true;
    } catch (const YException&) {
        return false;
    }
}

} // namespace

void YSampleBuffer::LoadFile(const YString& path) {
    const YString extension = ExtractFileExtension(path);
    if (IsExtension(extension, "wav")) return LoadWAVFile(path);
    if (extension.GetLength() >= 3 && extension.CompareNoCase(0, "aif", 0, 3) == 0) return LoadAIFFFile(path);
    if (IsExtension(extension, "yaf")) return LoadYAFFile(path);
    if (IsExtension(extension, "flac")) return LoadFLACFile(path, 2147483647);
    if (IsExtension(extension, "mp3")) return LoadMP3File(path);
    const bool loaded = TryReader([&] { LoadWAVFile(path); }) || TryReader([&] { LoadAIFFFile(path); }) ||
                        TryReader([&] { LoadYAFFile(path); }) ||
                        TryReader([&] { LoadFLACFile(path, 2147483647); }) ||
                        ((IsExtension(extension, "mpg") || IsExtension(extension, "mpeg")) &&
                         TryReader([&] { LoadMP3File(path); }));
    if (!loaded) throw YException(YFormatter("Unknown audio format {0}.").AddText(path), YErrorCode::General);
    if (m_length <= 0) throw YException("Empty audio file.", YErrorCode::General);
}

void YSampleBuffer::LoadWAVFile(const YString& path) {
    YFileStream stream(path, YFileStream::kRead);
    LoadWAV(stream);
    RunGuarded("Load custom chunks", [&] {
        stream.Seek(0, YStream::kFromStart);
        ReadCustomChunks(stream);
    });
}

void YSampleBuffer::ReadCustomChunks(YStream& stream) {
    m_customChunks = std::make_unique<YCustomChunkList>();
    m_customChunks->Read(stream);
}

void YSampleBuffer::LoadAIFFFile(const YString& path) {
    WithFile(path, [&](YStream& stream) { LoadAIFF(stream); });
}

void YSampleBuffer::LoadYAFFile(const YString& path) {
    WithFile(path, [&](YStream& stream) { LoadYAF(stream); });
}

void YSampleBuffer::LoadMP3File(const YString& path) {
    WithFile(path, [&](YStream& stream) { LoadMP3(stream); });
}

void YSampleBuffer::LoadFLACFile(const YString& path, int32_t maximumSamples) {
    YFileStream stream(path, YFileStream::kRead);
    // libFLAC asks for 8 KiB or less at a time, which the C library's buffer of one file-system
    // block turns into a system call per 4 KiB; a 64 KiB buffer takes a long file in a sixteenth
    // of the calls.
    stream.UseReadBuffer(int64_t{64} << 10);
    LoadFLAC(stream, maximumSamples);
}

void YSampleBuffer::LoadWAV(YStream& stream) {
    Free();
    YWAVReader reader;
    reader.ReadHeader(stream);
    m_bitsPerSample = reader.GetBitsPerSample();
    const int32_t frameSize = reader.GetFrameSize();
    int64_t frames = frameSize > 0 ? reader.GetDataLength() / frameSize : 0;
    // Never more frames than the file still holds, whatever the data chunk claims.
    const int64_t present = BytesLeftInStream(stream);
    if (present >= 0 && frameSize > 0) frames = std::min(frames, present / frameSize);
    const double rate = reader.GetSampleRate();
    if (m_channelCount != reader.GetChannels() || m_length != frames ||
        !(std::fabs(m_sampleRate - rate) < 1e-10)) {
        Free();
        m_sampleRate = rate;
        SetSize(reader.GetChannels(), static_cast<int32_t>(frames));
    }
    reader.ReadSamples(*this);
}
