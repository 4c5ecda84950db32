#pragma once

#include "core/streams/YStream.h"

#include <cstdint>

// Bytes as hexadecimal text on an inner stream: every byte written becomes two upper-case digits,
// and every two digits read become one byte. Positions, sizes and seek offsets count bytes, two
// characters of the inner stream each. The inner stream is not owned; the caller keeps it alive.
class YHexStream : public YStream {
public:
    explicit YHexStream(YStream* inner) : m_inner(inner) {}

    void Write(const void* data, int64_t count) override;
    // Fewer bytes than asked only at the end of the inner stream, where an odd last digit is
    // dropped. Any character that is not a hexadecimal digit throws.
    int64_t Read(void* buffer, int64_t count) override;
    void Seek(int64_t offset, YSeekOrigin origin) override;
    int64_t GetPosition() override;
    void Flush() override;
    bool IsEnd() override;
    int64_t GetSize() override;
    bool IsOpen() override { return m_inner != nullptr; }

private:
    YStream* m_inner;
};
