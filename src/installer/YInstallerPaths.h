#pragma once

#include "core/text/YString.h"

// Names and paths that packages and definitions bring must not lead outside the folder they are
// meant for. These checks throw YException with the offending text in the message.

// A relative "/" path of plain names: no "..", ".", empty or drive steps, no "\" and no leading
// "/". Throws "Invalid package path "{0}".".
void CheckRelativePackagePath(const YString& path);

// One plain file or folder name: not empty, not "." or "..", no "/", "\" or ":". Throws
// "Invalid file name "{0}" in package.".
void CheckPlainName(const YString& name);

// True when the text is a relative path of plain names (the form CheckRelativePackagePath wants).
bool IsRelativePlainPath(const YString& path);
