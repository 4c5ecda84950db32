#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// The step at which replacing a file failed.
enum class ReplaceFailure { None, Create, Write, Rename };

// A new file that replaces the file at a path (UTF-8) in one step, so that the path is never seen
// half written: the bytes go to a hidden file beside the target (".<name>.<pid>.<n>.tmp"), which
// is flushed to the disk and then renamed over the path by Commit. A crash or a full disk at any
// point leaves either the old file or the new one. A replacement that is not committed removes
// its file. On failure the last error is set and the failing step is returned; the new file is
// then gone and the old one untouched.
class FileReplacement {
public:
    FileReplacement() = default;
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;
    ~FileReplacement();

    // Without durable, Commit renames without flushing the new file first: a killed process still
    // leaves the old file or the new one (the system keeps what was written), only a power loss
    // may not. For many files, where each flush would cost more than the copy. Such a new file
    // has no name at all until Commit links it into place, where the file system allows it (a
    // killed process then leaves not even a hidden file); elsewhere it is the hidden file.
    ReplaceFailure Begin(const std::string& path, bool durable = true);
    ReplaceFailure Write(const void* data, std::size_t size);
    ReplaceFailure Commit();
    // Removes the new file; the target stays as it was.
    void Discard();
    bool IsOpen() const { return m_descriptor >= 0; }
    // The path by which the new file is reached until Commit (its descriptor's through /proc for
    // a file without a name).
    const std::string& GetTemporaryPath() const { return m_temporary; }

private:
    ReplaceFailure CommitUnnamed();
    // Puts the unnamed file over an existing target: linked under a hidden name, renamed over it.
    ReplaceFailure LinkOver();

    int m_descriptor = -1;
    bool m_durable = true;
    bool m_unnamed = false;
    std::string m_path;
    std::string m_folder;
    std::string m_temporary;
};

// Replaces the file at the path by the given bytes through a FileReplacement.
ReplaceFailure ReplaceFileContents(const std::string& path, const void* data, std::size_t size);

// True for a name of the replacements' pattern whose process no longer runs: what a killed
// process left behind. The running process's own replacements are never stale.
bool IsStaleReplacementName(const std::string& name);

// Deletes the stale replacements directly inside the folder (not in its subfolders) and returns
// how many went; a folder that cannot be read has none.
int32_t RemoveStaleReplacements(const std::string& folder);

} // namespace platform
