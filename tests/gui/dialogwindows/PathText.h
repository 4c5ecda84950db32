#pragma once

// A file system path as the framework text the dialogs take and show (the tests' paths are ASCII).

#include "core/text/YString.h"

#include <filesystem>

inline YString Y(const std::filesystem::path& path) { return YString::FromCString(path.string().c_str()); }
