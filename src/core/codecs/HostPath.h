#pragma once

#include "core/text/YString.h"

#include <string>

// The UTF-8 form of a framework path for the platform's file functions; "/" separators pass as
// they are, and an 8-bit text is read as Latin-1.
std::string ToHostPath(const YString& path);

// The framework path of a name or path that the platform's file functions gave back in UTF-8.
YString FromHostPath(const std::string& text);
