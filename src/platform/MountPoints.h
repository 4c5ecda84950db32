#pragma once

#include <string>
#include <vector>

namespace platform {

// The mount points of the process's mount namespace (from /proc/self/mountinfo), as UTF-8 paths
// without a trailing "/" (the root stays "/"); empty when the table cannot be read.
std::vector<std::string> ReadMountPoints();

// The mount points from one mountinfo text: the fifth field of each line, its octal escapes
// ("\040" for a blank) decoded.
std::vector<std::string> ParseMountInfo(const std::string& text);

} // namespace platform
