#pragma once

#include "system/YStream.h"

#include <cstdint>
#include <memory>

struct z_stream_s;

// Compresses the bytes written to it into a target stream, or decompresses the bytes it reads
// from a source stream, in the zlib format. The target is not owned: the caller keeps it alive
// and destroys it after this stream.
class YZLIBStream : public YStream {
public:
    YZLIBStream();
    // Releases the zlib state quietly, also of an unfinished compressor, so that an exception
    // unwinding through a half-written stream does not end the program.
    ~YZLIBStream() override;

    // Starts compressing at zlib level (quality - 1) / 10, limited to 0..9, or decompressing.
    // An unfinished compressor throws here as in End. A null target leaves the stream unusable.
    void Init(YStream* target, bool deflate, int32_t quality);
    // Ends the zlib stream. A compressor must have been finished first.
    void End();
    // Flushes the compressor into the target and frees its state; once, after the last Write.
    void FinishDeflate();

    YStream* GetSubstream() override { return m_target; }
    void Write(const void* data, int64_t count) override;
    int64_t Read(void* buffer, int64_t count) override;
    // Seek(0, 0) restarts a decompressor from the start of its source; other seeks skip forward.
    void Seek(int64_t offset, int32_t origin) override;
    // The number of uncompressed bytes written or read so far.
    int64_t GetPosition() override { return m_total; }
    void Flush() override;
    bool IsEnd() override { return m_ended; }

private:
    static constexpr int32_t kChunkSize = 4096;

    struct ZlibState;
    void ReleaseState() noexcept;
    z_stream_s& State();

    bool m_deflate = false;
    YStream* m_target = nullptr;
    std::unique_ptr<ZlibState> m_state;
    int64_t m_total = 0;
    bool m_ended = false;
    uint8_t m_input[kChunkSize];
    uint8_t m_output[kChunkSize];
};
