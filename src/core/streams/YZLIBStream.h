#pragma once

#include "core/streams/YStream.h"

#include <cstdint>
#include <memory>

struct z_stream_s;

// The compression level of a quality 0..100 for zlib and bzip2: (quality - 1) / 10, limited to
// 0..9, so that 100 is the best level and 5 stores.
int32_t CompressionLevelForQuality(int32_t quality);

// Compresses the bytes written to it into a target stream, or decompresses the bytes it reads
// from a source stream, in the zlib format. The target is not owned: the caller keeps it alive
// and destroys it after this stream.
//
// The compressed bytes may additionally be scrambled with the byte scrambler; one key sequence
// runs through all pieces of one compressed stream, from the first byte to the last.
class YZLIBStream : public YStream {
public:
    // The key every scrambled stream starts from. Data written with one key reads back only with
    // the same key, so it is the same for every stream and every file.
    static constexpr uint8_t kInitialScrambleKey = 0xA7;

    YZLIBStream();
    // Releases the zlib state quietly, also of an unfinished compressor, so that an exception
    // unwinding through a half-written stream does not end the program.
    ~YZLIBStream() override;

    // Starts compressing at CompressionLevelForQuality(quality), or decompressing. An unfinished
    // compressor throws here as in End. A null target leaves the stream unusable. The scramble
    // setting is kept.
    void Init(YStream* target, bool deflate, int32_t quality);
    // Ends the zlib stream. A compressor must have been finished first.
    void End();
    // Flushes the compressor into the target and frees its state; once, after the last Write.
    void FinishDeflate();

    // Whether the compressed bytes are scrambled; set between Init and the first Write or Read.
    void SetScrambled(bool scrambled) { m_scrambled = scrambled; }
    bool IsScrambled() const { return m_scrambled; }

    YStream* GetSubstream() override { return m_target; }
    void Write(const void* data, int64_t count) override;
    int64_t Read(void* buffer, int64_t count) override;
    // Seek(0, kFromStart) restarts a decompressor from the start of its source; other seeks skip forward.
    void Seek(int64_t offset, YSeekOrigin origin) override;
    // The number of uncompressed bytes written or read so far.
    int64_t GetPosition() override { return m_total; }
    void Flush() override;
    bool IsEnd() override { return m_ended; }

private:
    static constexpr int32_t kChunkSize = 4096;

    struct ZlibState;
    void ReleaseState() noexcept;
    z_stream_s& State();
    // Runs deflate into output pieces until it leaves room in one, passing each piece on;
    // returns deflate's last result.
    int DeflatePieces(z_stream_s& stream, int flush);
    void ScrambleInPlace(uint8_t* bytes, int64_t count);
    void FillInput(z_stream_s& stream);

    bool m_deflate = false;
    YStream* m_target = nullptr;
    std::unique_ptr<ZlibState> m_state;
    int64_t m_total = 0;
    bool m_ended = false;
    uint8_t m_key = kInitialScrambleKey;
    uint8_t m_input[kChunkSize];
    uint8_t m_output[kChunkSize];
    bool m_scrambled = false;
};
