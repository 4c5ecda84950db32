#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// The step at which replacing a file failed.
enum class ReplaceFailure { None, Create, Write, Rename };

// Replaces the file at the path (UTF-8) by the given bytes so that it is never seen half written:
// the bytes go to a new file in the same folder, which is flushed to the disk and then renamed
// over the path. A crash or a full disk at any point leaves either the old file or the new one.
// On failure the new file is removed, the old one is untouched, the last error is set and the
// failing step is returned.
ReplaceFailure ReplaceFileContents(const std::string& path, const void* data, std::size_t size);

} // namespace platform
