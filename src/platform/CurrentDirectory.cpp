/*
 * Asks getcwd for the working directory with a buffer that starts at 256 bytes and doubles until
 * the path fits.
 */
#include "platform/CurrentDirectory.h"

#include "platform/LastError.h"

#include <cerrno>
#include <vector>

#include <unistd.h>

namespace platform {

std::string CurrentDirectory() {
    std::vector<char> buffer(256);
    for (;;) {
        if (getcwd(buffer.data(), buffer.size())) return std::string(buffer.data());
        // Only ERANGE means the buffer was too small; other errors would repeat forever.
        if (errno != ERANGE) {
            SetLastErrorFromErrno();
            return {};
        }
        buffer.resize(buffer.size() * 2);
    }
}

} // namespace platform
