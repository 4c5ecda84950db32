#pragma once

#include "core/text/YString.h"

// Paths inside the framework are texts with "/" separators. The operations that take a path apart
// also recognise "\", so paths typed by users or read from older files work as well. Only
// NormalizePath touches the system, to ask for the current directory.

// The two paths joined by one "/", with the leading ".." steps of the second resolved against the
// first. An empty first path (or one that is only "\") gives the second; an empty second path (or
// one that is only "/" or "\") gives the first. A first path of only "/" is the root.
YString CombinePaths(const YString& first, const YString& second);

// The text before the last "\" or, when there is none, before the last "/"; empty without either.
YString ExtractFilePath(const YString& path);
// The text after the last "\" or, when there is none, after the last "/"; the whole path without
// either.
YString ExtractFileName(const YString& path);
// The file name up to its last "."; the whole file name when it has none.
YString ExtractFileNameWithoutExtension(const YString& path);
// The text after the last "." of the file name; empty when it has none.
YString ExtractFileExtension(const YString& path);
// The path with the text after the last "." of its file name replaced by the extension (given
// without "."); a file name without "." gets "." and the extension appended.
YString ReplaceFileExtension(const YString& path, const YString& extension);

// An absolute path with "/" separators and no trailing "/". A path is absolute when it starts with
// a drive ("X:"), a network prefix ("\\") or "/"; any other path is placed under the current
// directory. ".." steps, repeated separators and letter case are left as they are. The root "/"
// stays "/". When the current directory cannot be read, a relative path stays relative.
YString NormalizePath(const YString& path);
