#pragma once

#include "core/YString.h"

#include <cstdint>

// The framework's abstract byte stream. Files, memory blocks, compressors and connections are all
// read and written through these operations, so any stream can be stacked on any other. A
// subclass replaces what it provides; every other service throws a YException (code 1) that
// names it.
class YStream {
public:
    // Seek origins.
    static constexpr int32_t kFromStart = 0;
    static constexpr int32_t kFromCurrent = 1;
    static constexpr int32_t kFromEnd = 2;

    YStream() = default;
    YStream(const YStream&) = delete;
    YStream& operator=(const YStream&) = delete;
    virtual ~YStream();

    // The stream this one reads from or writes into.
    virtual YStream* GetSubstream();
    // Writes all count bytes or throws.
    virtual void Write(const void* data, int64_t count);
    // The number of bytes read: fewer than asked at the end, 0 when nothing is left.
    virtual int64_t Read(void* buffer, int64_t count);
    // The base moves forward by reading and discarding; it cannot move backward.
    virtual void Seek(int64_t offset, int32_t origin);
    virtual int64_t GetPosition();
    virtual void Flush();
    virtual bool IsEnd();
    // Cuts the stream at the current position.
    virtual void Truncate();
    virtual int64_t GetSize();
    virtual bool IsOpen();

    const YString& GetName() const { return m_name; }

protected:
    void SetName(const YString& name) { m_name = name; }

private:
    YString m_name;
};
