#pragma once

#include <string>

namespace platform {

// The process's current directory as UTF-8, or an empty text (with the last error set) on failure.
std::string CurrentDirectory();

} // namespace platform
