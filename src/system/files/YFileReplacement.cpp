// Files written beside their target and renamed into place, so that a failure or a kill while
// writing never leaves a torn settings, state, presets or installed file where the old one was.

#include "system/files/YFileReplacement.h"

#include "core/YException.h"
#include "core/format/YFormatter.h"
#include "platform/File.h"
#include "platform/FileSystem.h"
#include "system/files/HostPath.h"
#include "system/files/YFile.h"
#include "system/streams/FileStreamMessages.h"
#include "system/streams/YFileStream.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

void CheckReplaced(platform::ReplaceFailure failure, const YString& path) {
    if (failure == platform::ReplaceFailure::None) return;
    YString errorText;
    GetErrnoText(errorText);
    const bool writing = failure == platform::ReplaceFailure::Write;
    throw YException(
        YFormatter(writing ? kFileWriteFailure : kFileCreateFailure).AddText(path).AddText(errorText),
        writing ? YErrorCode::ReadWrite : YErrorCode::Open);
}

} // namespace

YFileReplacement::YFileReplacement(const YString& path, bool durable) : m_path(path) {
    SetName(path);
    CheckReplaced(m_file.Begin(ToHostPath(path), durable), path);
}

YFileReplacement::~YFileReplacement() = default;

void YFileReplacement::Write(const void* data, int64_t count) {
    if (count <= 0) return;
    CheckReplaced(m_file.Write(data, static_cast<std::size_t>(count)), m_path);
    m_size += count;
}

bool YFileReplacement::SetLastWriteTime(const YDateTime& time) {
    int64_t seconds = 0;
    return m_file.IsOpen() && time.ToFileTime(seconds) &&
           platform::WriteFileTimes(m_file.GetTemporaryPath(), &seconds, nullptr);
}

void YFileReplacement::Commit() { CheckReplaced(m_file.Commit(), m_path); }

void YFile::ReplaceContents(const YString& path, const void* data, int64_t size) {
    CheckReplaced(platform::ReplaceFileContents(ToHostPath(path), data, static_cast<std::size_t>(size < 0 ? 0 : size)),
                  path);
}

bool YFile::ReplaceChangedContents(const YString& path, const void* data, int64_t size) {
    const std::size_t count = static_cast<std::size_t>(size < 0 ? 0 : size);
    std::vector<uint8_t> held;
    // Read up to one byte past the new content: a longer file stops there and is replaced.
    if (platform::ReadWholeRegularFile(ToHostPath(path), count + 1, held) == platform::WholeFileRead::Read &&
        held.size() == count && (count == 0 || std::memcmp(held.data(), data, count) == 0))
        return false;
    ReplaceContents(path, data, size);
    return true;
}

int32_t YFile::RemoveStaleReplacements(const YString& folder) {
    return platform::RemoveStaleReplacements(ToHostPath(folder));
}
