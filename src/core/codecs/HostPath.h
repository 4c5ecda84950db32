#pragma once

#include "core/text/YString.h"

#include <string>

// The UTF-8 form of a framework path for the platform's file functions; "/" separators pass as
// they are, an 8-bit text is read as Latin-1, and a unit U+DC80 to U+DCFF standing alone goes
// back as the byte it stands for.
std::string ToHostPath(const YString& path);

// The framework path of a name or path that the platform's file functions gave back in UTF-8.
// Every name, environment value or folder the system hands out goes through here: a byte that is
// no part of valid UTF-8 stays in the text as U+DC00 plus the byte, so the path names the same
// file again.
YString FromHostPath(const std::string& text);
