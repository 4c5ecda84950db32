/*
 * Supplies the stream's default behaviour: most services throw, while Seek is built from Read,
 * GetPosition and GetSize and so moves forward in a subclass that overrides those it needs.
 */
#include "system/YStream.h"

#include "core/YException.h"

#include <algorithm>

namespace {

// Being noreturn, it lets the functions with a result end without a return statement.
[[noreturn]] void ThrowNotImplemented(const YString& message) { throw YException(message, 1); }

} // namespace

YStream::~YStream() = default;

YStream* YStream::GetSubstream() { ThrowNotImplemented("Service \"return substream\" is not implemented."); }

void YStream::Write(const void* /*data*/, int64_t /*count*/) {
    ThrowNotImplemented("Service \"write to stream\" is not implemented.");
}

int64_t YStream::Read(void* /*buffer*/, int64_t /*count*/) {
    ThrowNotImplemented("Service \"read from stream\" is not implemented.");
}

void YStream::Seek(int64_t offset, int32_t origin) {
    int64_t distance;
    switch (origin) {
    case kFromStart:
        distance = offset - GetPosition();
        break;
    case kFromCurrent:
        distance = offset;
        break;
    case kFromEnd:
        // At position 30 of 100 bytes, offset -20 gives -20 + 100 - 30 = 50 bytes to skip.
        distance = offset + GetSize() - GetPosition();
        break;
    default:
        throw YException("Invalid seek origin.", 2);
    }
    // Checked before any read, so a refused seek leaves the position alone.
    if (distance < 0) ThrowNotImplemented("Service \"backward seek in a stream\" is not implemented.");
    char scratch[1024];
    // A distance of 2500 is read as 1024, 1024 and 452 bytes. Running out of data ends the seek
    // without an error.
    while (distance > 0) {
        const int64_t chunk = std::min<int64_t>(distance, sizeof(scratch));
        const int64_t read = Read(scratch, chunk);
        if (read < chunk) break; // the stream ended before the distance was covered
        distance -= read;
    }
}

int64_t YStream::GetPosition() { ThrowNotImplemented("Service \"get stream position\" is not implemented."); }

void YStream::Flush() { ThrowNotImplemented("Service \"flush stream\" is not implemented."); }

bool YStream::IsEnd() { ThrowNotImplemented("Service \"end of stream test\" is not implemented."); }

void YStream::Truncate() { ThrowNotImplemented("Service \"truncate stream\" is not implemented."); }

int64_t YStream::GetSize() { ThrowNotImplemented("Service \"stream size detection\" is not implemented."); }

bool YStream::IsOpen() { return true; }
