#include "system/streams/YFileStream.h"

#include "core/YException.h"
#include "core/format/YFormatter.h"
#include "platform/LastError.h"
#include "core/codecs/YUTF8.h"
#include "system/files/HostPath.h"
#include "system/streams/FileStreamMessages.h"

#include <algorithm>
#include <cstring>

#include <system_error>

namespace {

constexpr YString
    kOpenFailure("File \"{0}\" could not be opened. Make sure that it exists.\nError: \"{1}\".");
constexpr YString kReadFailure("Error reading from file \"{0}\", error \"{1}\".");
constexpr YString kSeekFailure("Error performing seek \"{0}\", error \"{1}\".");
constexpr YString kTruncateFailure("Error truncating file \"{0}\", error \"{1}\".");

} // namespace

void GetErrnoText(YString& text) {
    const int code = platform::LastError();
    const std::string description = platform::ErrorText(code);
    text = description.empty() ? YString("Unknown error ") : YString::FromCString(description.c_str());
    if (description.empty()) text.Append(YString::FromInteger(code));
}

YFileStream::YFileStream(const YString& path, YOpenMode mode) { Open(path, mode); }

YFileStream::~YFileStream() { Release(); }

void YFileStream::CheckOpen() const {
    if (!m_read && !m_write)
        throw YException("File stream is not initialized.", YErrorCode::StreamNotInitialised);
}

void YFileStream::ThrowFileError(const YString& format, YErrorCode code) const {
    YString errorText;
    GetErrnoText(errorText);
    YFormatter message(format);
    message.AddText(GetName()).AddText(errorText);
    throw YException(message, code);
}

void YFileStream::Release() noexcept {
    m_read = nullptr;
    m_write = nullptr;
    m_sizeAtOpen = 0;
    m_file.Close();
}

void YFileStream::Close() {
    if (!m_read && !m_write) return;
    // Bytes still in the buffer are written only now; losing them must not pass unnoticed.
    bool written = !m_write || m_write->Flush();
    m_read = nullptr;
    m_write = nullptr;
    m_sizeAtOpen = 0;
    written = m_file.Close() && written;
    if (!written) ThrowFileError(kFileWriteFailure, YErrorCode::ReadWrite);
}

void YFileStream::UseFiles(platform::File& input, platform::File& output) {
    Release();
    m_read = &input;
    m_write = &output;
}

void YFileStream::Open(const YString& path, YOpenMode mode) {
    Close();
    if (!path.IsEmpty()) SetName(path);
    if (GetName().IsEmpty())
        throw YException("Empty filename cannot be created. This is an internal error.", YErrorCode::General);
    // The create flag names the failure whichever way the file was to be opened.
    const bool creating = HasMode(mode, kCreate);
    if (HasMode(mode, kWrite)) {
        OpenFile(creating ? platform::FileMode::Replace : platform::FileMode::Update, creating);
    } else if (HasMode(mode, kRead)) {
        OpenFile(platform::FileMode::Read, creating);
    } else {
        // Neither reading nor writing is no way to open a file.
        platform::SetLastError(static_cast<int>(std::errc::invalid_argument));
        ThrowFileError(creating ? kFileCreateFailure : kOpenFailure, YErrorCode::Open);
    }
}

void YFileStream::OpenFile(platform::FileMode mode, bool creating) {
    if (!m_file.Open(ToHostPath(GetName()), mode))
        ThrowFileError(creating ? kFileCreateFailure : kOpenFailure, YErrorCode::Open);
    m_read = &m_file;
    m_write = &m_file;
    try {
        // A regular file just opened has nothing buffered: the system's record of its size is the
        // size, without the seeks to the end and back (each of which refills the read buffer).
        const int64_t size = m_file.GetRegularFileSize();
        m_sizeAtOpen = size >= 0 ? size : GetSize();
    } catch (...) {
        Release();
        throw;
    }
}

void YFileStream::UseReadBuffer(int64_t bytes) {
    if (m_read == &m_file && bytes > 0) m_file.UseReadBuffer(static_cast<size_t>(bytes));
}

void YFileStream::OpenForAppend(const YString& path) {
    try {
        Open(path, kWrite);
        Seek(0, kFromEnd);
        return;
    } catch (const YException&) {
        // Only a file that is not there is created. One that exists but cannot be opened for
        // writing (write-protected, locked, a device) keeps its contents: replacing it would
        // delete the very data that was to be appended to.
        const bool missing =
            !IsOpen() && !GetName().IsEmpty() && platform::IsMissingFileError(platform::LastError());
        Release();
        if (!missing) throw;
    }
    OpenFile(platform::FileMode::CreateNew, true);
}

void YFileStream::Write(const void* data, int64_t count) {
    CheckOpen();
    if (count <= 0) return;
    // The C library takes fewer bytes than offered only when writing failed; the bytes it did
    // take may be lost with the buffer, so a short write is a failure, not a reason to go on.
    if (m_write->Write(data, static_cast<size_t>(count)) < static_cast<size_t>(count))
        ThrowFileError(kFileWriteFailure, YErrorCode::ReadWrite);
}

int64_t YFileStream::Read(void* buffer, int64_t count) {
    CheckOpen();
    if (count <= 0) return 0;
    const size_t read = m_read->Read(buffer, static_cast<size_t>(count));
    if (m_read->ReadFailed()) ThrowFileError(kReadFailure, YErrorCode::ReadWrite);
    return static_cast<int64_t>(read);
}

void YFileStream::Seek(int64_t offset, YSeekOrigin origin) {
    CheckOpen();
    if (!m_read->Seek(offset, static_cast<int>(origin))) ThrowFileError(kSeekFailure, YErrorCode::ReadWrite);
}

int64_t YFileStream::GetPosition() {
    CheckOpen();
    const int64_t position = m_read->Tell();
    if (position < 0) ThrowFileError(kSeekFailure, YErrorCode::ReadWrite);
    return position;
}

void YFileStream::Flush() {
    CheckOpen();
    if (!m_write->Flush()) ThrowFileError(kFileWriteFailure, YErrorCode::ReadWrite);
}

bool YFileStream::IsEnd() {
    CheckOpen();
    return GetPosition() >= m_sizeAtOpen;
}

void YFileStream::Truncate() {
    CheckOpen();
    if (!m_write->Truncate(GetPosition())) ThrowFileError(kTruncateFailure, YErrorCode::ReadWrite);
}

int64_t YFileStream::GetSize() {
    CheckOpen();
    // Without the seeks to the end and back, each of which refills the read buffer.
    const int64_t settled = m_read->GetSettledSize();
    if (settled >= 0) return settled;
    const int64_t position = GetPosition();
    Seek(0, kFromEnd);
    const int64_t size = GetPosition();
    Seek(position, kFromStart);
    return size;
}

YStdioStream::YStdioStream() { UseFiles(platform::File::StandardInput(), platform::File::StandardOutput()); }

YStdioStream::YStdioStream(platform::File& input, platform::File& output) { UseFiles(input, output); }

YStdioStream::~YStdioStream() = default;

int32_t YStdioStream::ReadRawLine(char* buffer, int64_t capacity) {
    CheckOpen();
    if (capacity <= 0) return kLineComplete;
    platform::File& input = GetReadFile();
    if (!input.ReadLine(buffer, static_cast<int>(std::min<int64_t>(capacity, INT32_MAX)))) {
        if (input.ReadFailed()) ThrowFileError(kReadFailure, YErrorCode::ReadWrite);
        return kLineAtEnd;
    }
    size_t length = std::strlen(buffer);
    if (length > 0 && buffer[length - 1] == '\n') buffer[--length] = 0;
    if (length > 0 && buffer[length - 1] == '\r') buffer[--length] = 0;
    return kLineComplete;
}

void YStdioStream::WriteText(const YString& text) {
    const YBuffer utf8 = EncodeUTF8(text, false);
    Write(utf8.GetData(), utf8.GetSize());
}

void YStdioStream::WriteLine(const YString& text, bool /*lineFeedOnly*/) {
    WriteText(text);
    Write("\n", 1);
}
