#pragma once

#include <cstdint>
#include <string>

namespace platform {

// The size and last-write time (seconds since 1970) of what stands at a path, links not followed,
// from one status call; false when there is nothing there.
bool ReadFileDetails(const std::string& path, int64_t& size, int64_t& lastWrite);

} // namespace platform
