/*
 * Serves reads by copying out of the mapped bytes at a position the stream keeps itself. Open maps
 * the file or throws with the system's error text, and Seek holds the position between 0 and the
 * size. Close runs before each Open and on destruction.
 */
#include "system/streams/YMappedFileStream.h"

#include "core/YException.h"
#include "core/format/YFormatter.h"
#include "core/YProcessor.h"
#include "system/files/HostPath.h"

#include <algorithm>
#include <cstring>

namespace {

using Failure = platform::MappedFile::Failure;

YString FailureFormat(Failure failure) {
    switch (failure) {
    case Failure::Open: return "Could not open file {0} for mapping. Error: {1}";
    case Failure::Size: return "Could not retrieve size of file {0} for mapping. Error: {1}";
    case Failure::Mapping: return "Could not create file mapping for {0}. Error: {1}";
    default: return "Could not map file {0} to memory. Error: {1}";
    }
}

} // namespace

YMappedFileStream::~YMappedFileStream() { Close(); }

void YMappedFileStream::Open(const YString& path) {
    Close();
    SetName(path);
    const Failure failure = m_file.Open(ToHostPath(path));
    if (failure == Failure::None) return;
    // Fetched before the message is built, since later system calls may replace the last error.
    YString errorText;
    GetLastErrorText(errorText);
    YFormatter message(FailureFormat(failure));
    message.AddText(path).AddText(errorText);
    throw YException(message, YErrorCode::General);
}

void YMappedFileStream::Close() {
    m_file.Close();
    // A position left from an earlier, longer file would lie beyond the next one's end.
    m_position = 0;
    SetName(YString());
}

int64_t YMappedFileStream::Read(void* buffer, int64_t count) {
    if (count < 0) throw YException("Trying to read a block of negative size.", YErrorCode::General);
    // Near the end the copy is shortened: at position 8 of 10 bytes, a request for 5 gives 2, and
    // the next gives 0.
    const int64_t copied = std::min(count, GetSize() - m_position);
    if (copied <= 0) return 0;
    std::memcpy(buffer, GetData() + m_position, static_cast<size_t>(copied));
    m_position += copied;
    return copied;
}

void YMappedFileStream::Seek(int64_t offset, YSeekOrigin origin) {
    // With size 100 and position 40, an offset of -50 from the current position is clamped to -40
    // and lands on 0.
    const int64_t base = [&]() -> int64_t {
        switch (origin) {
        case kFromStart: return 0;
        case kFromCurrent: return m_position;
        case kFromEnd: return GetSize();
        }
        ThrowInvalidSeekOrigin();
    }();
    // Clamped before adding, so that no offset can overflow the sum.
    m_position = base + std::clamp(offset, -base, GetSize() - base);
}
