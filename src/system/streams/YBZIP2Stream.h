#pragma once

#include "core/streams/YStream.h"

#include <cstdint>
#include <memory>

// Compresses the bytes written to it into a target stream, or decompresses the bytes it reads
// from a source stream, in the bzip2 format. The target is not owned: the caller keeps it alive
// and destroys it after this stream. Unlike the zlib stream it never scrambles.
class YBZIP2Stream : public YStream {
public:
    YBZIP2Stream();
    // Releases the bzip2 state quietly, also of an unfinished compressor.
    ~YBZIP2Stream() override;

    // Starts compressing with block size CompressionLevelForQuality(quality) (so quality 10 or
    // less cannot compress), or decompressing. An unfinished compressor throws here as in End.
    // A null target leaves the stream unusable.
    void Init(YStream* target, bool compress, int32_t quality);
    // Ends the bzip2 stream. A compressor must have been finished first.
    void End();
    // Flushes the compressor into the target and frees its state; once, after the last Write.
    void Finish();

    YStream* GetSubstream() override { return m_target; }
    void Write(const void* data, int64_t count) override;
    int64_t Read(void* buffer, int64_t count) override;
    // The number of uncompressed bytes written or read so far.
    int64_t GetPosition() override { return m_total; }
    void Flush() override;
    bool IsEnd() override { return m_ended; }

private:
    static constexpr int32_t kInputSize = 4096;
    static constexpr int32_t kOutputSize = 16384;

    struct BzipState;
    void ReleaseState() noexcept;
    BzipState& State();
    void FillInput(BzipState& state);

    bool m_compress = false;
    YStream* m_target = nullptr;
    std::unique_ptr<BzipState> m_state;
    uint8_t m_input[kInputSize];
    uint8_t m_output[kOutputSize];
    int64_t m_total = 0;
    bool m_ended = false;
};
