/*
 * Collects the chunks of a RIFF file other than the format and the sample data, so that they can
 * be kept as raw bytes. Read walks the chunks in file order, stores each as a record with its own
 * header, and also copies the leading fields of "smpl" and "inst" chunks into fixed arrays. Clear
 * zeroes those arrays first, so fields missing from a short chunk read as 0.
 */
#include "audio/buffer/YCustomChunkList.h"

#include "audio/files/AudioFileSupport.h"
#include "core/streams/YStream.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int64_t kLargestKeptChunk = 1048576;

} // namespace

void YCustomChunkList::Clear() noexcept {
    m_chunks.clear();
    instSeen = smplSeen = loopSeen = false;
    std::memset(inst, 0, sizeof inst);
    std::memset(smpl, 0, sizeof smpl);
    std::memset(firstLoop, 0, sizeof firstLoop);
}

void YCustomChunkList::Read(YStream& stream) {
    Clear();
    ReadRIFFHeader(stream);
    if (stream.IsEnd()) return;
    int64_t dataPosition = -1;
    while (!stream.IsEnd()) {
        uint8_t id[4];
        if (stream.Read(id, 4) < 4) ThrowInvalidAudioFile("No chunk identifier found.");
        const bool isData = std::memcmp(id, "data", 4) == 0;
        // Taken between identifier and length, so the final seek leaves the stream at the data
        // chunk's length field.
        if (isData) dataPosition = stream.GetPosition();
        uint8_t lengthBytes[4];
        if (stream.Read(lengthBytes, 4) < 4) ThrowInvalidAudioFile("No unknown chunk length found.");
        const int32_t length = ReadInt32LE(lengthBytes);
        if (length < 0) ThrowInvalidAudioFile("The file format seems to be broken.");
        // In 64 bits: the largest length rounded up to even does not fit 32.
        const int64_t rounded = (static_cast<int64_t>(length) + 1) & ~int64_t{1};
        if (isData || std::memcmp(id, "fmt ", 4) == 0) {
            stream.Seek(rounded, YStream::kFromCurrent);
            continue;
        }
        // An oversized chunk ends the walk, and the chunks behind it are not collected.
        if (rounded >= kLargestKeptChunk + 1) break;
        YBufferRecordPtr chunk(TakeBufferRecord());
        chunk->Resize(rounded + 8);
        uint8_t* bytes = chunk->GetData();
        std::memcpy(bytes, id, 4);
        // The record carries the even length: a chunk of 5 bytes is stored with length 6, in 14
        // bytes.
        const uint32_t stored = static_cast<uint32_t>(rounded);
        for (int i = 0; i < 4; ++i) bytes[4 + i] = static_cast<uint8_t>(stored >> (8 * i));
        uint8_t* body = bytes + 8;
        const int64_t got = ReadFully(stream, body, rounded);
        // A chunk cut off by the end of the stream is kept, with its missing part as zeros.
        std::memset(body + got, 0, static_cast<size_t>(rounded - got));
        m_chunks.push_back(std::move(chunk));
        if (std::memcmp(id, "smpl", 4) == 0) {
            std::memcpy(smpl, body, static_cast<size_t>(std::min<int64_t>(rounded, 36)));
            smplSeen = true;
            // The loop count sits at offset 28 and the first loop takes the 24 bytes from offset
            // 36.
            if (ReadInt32LE(smpl + 28) != 0 && rounded >= 37) {
                std::memcpy(firstLoop, body + 36, static_cast<size_t>(std::min<int64_t>(rounded, 60) - 36));
                loopSeen = true;
            }
        } else if (std::memcmp(id, "inst", 4) == 0) {
            std::memcpy(inst, body, static_cast<size_t>(std::min<int64_t>(rounded, 7)));
            instSeen = true;
        }
    }
    if (dataPosition >= 0) stream.Seek(dataPosition, YStream::kFromStart);
}
