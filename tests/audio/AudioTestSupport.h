/*
 * Builds audio test inputs in memory and moves them through files, streams and shell commands. A
 * hand-made wave starts as chunks, whose fields are appended byte by byte to growing vectors; Riff
 * then joins the chunks in the order given, and the result can go to disk or into a stream.
 * Nothing is shared between calls.
 */
#pragma once

#include "audio/buffer/YSampleBuffer.h"
#include "core/codecs/YUTF8.h"
#include "core/YException.h"
#include "core/streams/YMemoryStream.h"
#include "support/TempFiles.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <numbers>
#include <string>
#include <vector>

namespace audiotest {

inline constexpr double kPi = std::numbers::pi;

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
    // A file that cannot be opened gives an empty vector, just as an empty file does.
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    // The temporary stream closes at the end of this statement, so the bytes are flushed before
    // another process is started to read them.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The standard output of a shell command; the exit status goes to status when given.
inline std::string RunCommand(const std::string& command, int* status = nullptr) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    // status stays untouched here, so a caller must preset it to a nonzero value to notice that
    // the command never started.
    if (!pipe) return output;
    char piece[4096];
    size_t got;
    while ((got = fread(piece, 1, sizeof piece, pipe)) > 0) output.append(piece, got);
    // Waits for the command to end. The value is a wait status: 0 is success, but an exit code of
    // 1 typically reads as 256.
    const int result = pclose(pipe);
    if (status) *status = result;
    return output;
}

// A stream over the bytes, positioned at their start.
inline void FillStream(YMemoryStream& stream, const std::vector<uint8_t>& bytes) {
    stream.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
    stream.Seek(0, YStream::kFromStart);
}

inline YString HostPath(const std::string& path) { return YString::FromCString(path.c_str()); }

inline std::string Utf8(const YString& text) {
    const YBuffer bytes = EncodeUTF8(text, false);
    // The explicit size keeps embedded zero bytes; null data must not reach the std::string
    // constructor.
    return bytes.GetData() ? std::string(reinterpret_cast<const char*>(bytes.GetData()), bytes.GetSize())
                           : "";
}

// The message of the YException the call throws, "" when it throws none.
template <class Call> std::string MessageOf(Call&& call) {
    // Exceptions of other types pass through to the test.
    try {
        call();
    } catch (const YException& e) {
        return Utf8(e.GetMessage());
    }
    return "";
}

// Little-endian and big-endian pieces of hand-made files.
inline void PutLE(std::vector<uint8_t>& bytes, uint64_t value, int size) {
    // 0x1234 in 2 bytes becomes 34 12. size may be at most 8, the width of value.
    for (int i = 0; i < size; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}
inline void PutBE(std::vector<uint8_t>& bytes, uint64_t value, int size) {
    for (int i = size - 1; i >= 0; --i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}
inline void PutText(std::vector<uint8_t>& bytes, const char* text) {
    bytes.insert(bytes.end(), text, text + std::strlen(text));
}

// A RIFF/WAVE file of 16-bit integer PCM from its chunks (each an identifier and a body).
struct Chunk {
    std::string id;
    std::vector<uint8_t> body;
    int32_t lengthOverride = 0; // stored instead of the body's length when not 0
};
inline std::vector<uint8_t> Riff(const std::vector<Chunk>& chunks) {
    std::vector<uint8_t> bytes;
    PutText(bytes, "RIFF");
    PutLE(bytes, 0, 4);
    PutText(bytes, "WAVE");
    for (const Chunk& chunk : chunks) {
        bytes.insert(bytes.end(), chunk.id.begin(), chunk.id.end());
        // An override changes only this field, and the whole body still follows; -1 is stored as
        // FF FF FF FF.
        PutLE(bytes,
              static_cast<uint32_t>(chunk.lengthOverride ? chunk.lengthOverride
                                                         : static_cast<int32_t>(chunk.body.size())),
              4);
        bytes.insert(bytes.end(), chunk.body.begin(), chunk.body.end());
        // RIFF chunks start at even offsets. The pad byte is not counted: a 3-byte body stores
        // length 3 and occupies 4.
        if (chunk.body.size() % 2) bytes.push_back(0);
    }
    return bytes;
}
inline Chunk Format(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, size_t extra = 0) {
    Chunk chunk{"fmt ", {}};
    PutLE(chunk.body, tag, 2);
    PutLE(chunk.body, channels, 2);
    PutLE(chunk.body, rate, 4);
    // Bytes per second, then bytes per frame: 48000 Hz, 2 channels and 16 bits give 192000 and 4.
    PutLE(chunk.body, rate * channels * bits / 8, 4);
    PutLE(chunk.body, channels * bits / 8, 2);
    PutLE(chunk.body, bits, 2);
    chunk.body.resize(chunk.body.size() + extra, 0);
    return chunk;
}
inline Chunk Samples16(const std::vector<int16_t>& samples) {
    Chunk chunk{"data", {}};
    for (int16_t sample : samples) PutLE(chunk.body, static_cast<uint16_t>(sample), 2);
    return chunk;
}

} // namespace audiotest
