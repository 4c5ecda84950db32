#pragma once

#include "core/text/YString.h"

#include <cstdint>

// Where a long copy reports how far it has got. The GUI's progress reporter passes the position on
// to its progress window (bar 0) and to its progress control, each when it has one and neither
// forced; the system layer knows nothing of windows. The position is the share of the source's
// size copied so far, counting the piece about to be copied.
class YProgressSink {
public:
    virtual void SetProgressPosition(double position) = 0;

protected:
    ~YProgressSink() = default;
};

// Where a seek counts its offset from. The numbers are those callers have always passed.
enum class YSeekOrigin : int32_t { FromStart = 0, FromCurrent = 1, FromEnd = 2 };

// The framework's abstract byte stream. Files, memory blocks, compressors and connections are all
// read and written through these operations, so any stream can be stacked on any other. A
// subclass replaces what it provides; the generic services (zeros, raw lines, text, forward
// seeking) are built on Read and Write, and every other service throws a YException (code 1)
// that names it.
class YStream {
public:
    // Seek origins, by their short names.
    static constexpr YSeekOrigin kFromStart = YSeekOrigin::FromStart;
    static constexpr YSeekOrigin kFromCurrent = YSeekOrigin::FromCurrent;
    static constexpr YSeekOrigin kFromEnd = YSeekOrigin::FromEnd;

    // Raw-line status: the line is complete (its line feed, if any, consumed); the buffer filled
    // first and the line goes on at the next call; nothing was read because the stream is at its end.
    static constexpr int32_t kLineComplete = 0;
    static constexpr int32_t kLineContinues = 1;
    static constexpr int32_t kLineAtEnd = 2;

    YStream() = default;
    YStream(const YStream&) = delete;
    YStream& operator=(const YStream&) = delete;
    virtual ~YStream();

    // The stream this one reads from or writes into.
    virtual YStream* GetSubstream();
    // Writes all count bytes or throws.
    virtual void Write(const void* data, int64_t count);
    // Writes count zero bytes; nothing for count <= 0.
    virtual void WriteZeros(int64_t count);
    // The number of bytes read: fewer than asked at the end, 0 when nothing is left. A stream
    // over a connection may also return fewer in the middle.
    virtual int64_t Read(void* buffer, int64_t count);
    // Reads bytes up to a line feed or a zero byte into buffer (capacity counts the terminating
    // 0), skipping carriage returns; returns a raw-line status.
    virtual int32_t ReadRawLine(char* buffer, int64_t capacity);
    // Writes the text without terminator or byte-order mark: a borrowed 8-bit constant as its
    // bytes, any other text as UTF-8.
    virtual void WriteText(const YString& text);
    // WriteText, then CR LF, or LF alone when lineFeedOnly is set.
    virtual void WriteLine(const YString& text, bool lineFeedOnly);
    // The base moves forward by reading and discarding; it cannot move backward. An origin cast
    // from a number outside the three throws "Invalid seek origin." (code 2).
    virtual void Seek(int64_t offset, YSeekOrigin origin);
    virtual int64_t GetPosition();
    virtual void Flush();
    virtual bool IsEnd();
    // Cuts the stream at the current position.
    virtual void Truncate();
    virtual int64_t GetSize();
    virtual bool IsOpen();

    // One line, byte for character (no UTF-8 decoding), without its line end. False only when
    // the stream was already at its end; a last line without line feed is returned normally.
    bool TryReadLine(YString& line);
    // TryReadLine; at the end throws "Could not load a line from stream." (code 256).
    void ReadLine(YString& line);
    // Up to count lines, each appended after a line feed; the end of the stream ends it quietly.
    void ReadLines(YString& text, int32_t count);
    // The rest of the stream (all of it with rewind) byte for character; a zero byte becomes a
    // line feed.
    void ReadAllAsText(YString& text, bool rewind);
    // The rest of the stream (all of it with rewind) as upper-case hexadecimal, two digits a byte.
    void ReadAllAsHex(YString& text, bool rewind);
    // Writes one byte for each pair of hexadecimal digits (an odd last digit is ignored); returns
    // the number of pairs.
    int32_t WriteFromHex(const YString& hex);
    // Copies up to count bytes into target in 64 KiB pieces until count is reached or this
    // stream ends, reporting the progress before each piece; returns the number copied.
    int64_t CopyToWithProgress(YStream& target, YProgressSink& progress, int64_t count);
    // Compares the rest of both streams in 4096-byte pieces. Where one ends first, the result is
    // the difference of the last piece sizes and the streams stay where they are; otherwise both
    // are rewound and the result is the sign of the byte comparison (0 for equal contents).
    int32_t Compare(YStream& other);

    const YString& GetName() const { return m_name; }

protected:
    void SetName(const YString& name) { m_name = name; }

private:
    YString m_name;
};

// Throws "Could not read the required data from stream." (code 256), for readers that got fewer
// bytes than their format requires.
[[noreturn]] void ThrowStreamReadError();

// Reads until count bytes have come or the stream has ended, so that a stream that returns short
// pieces in the middle reads like one that does not; returns the number read.
int64_t ReadFully(YStream& stream, void* buffer, int64_t count);
