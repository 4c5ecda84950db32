/*
 * Takes size and modification time from one lstat call; on failure both outputs keep their old
 * values.
 */
#include "platform/FileDetails.h"

#include <sys/stat.h>

namespace platform {

bool ReadFileDetails(const std::string& path, int64_t& size, int64_t& lastWrite) {
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0) return false;
    size = static_cast<int64_t>(status.st_size);
    lastWrite = static_cast<int64_t>(status.st_mtim.tv_sec);
    return true;
}

} // namespace platform
