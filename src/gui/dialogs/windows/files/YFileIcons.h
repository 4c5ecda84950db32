#pragma once

#include "core/text/YString.h"

class YBitmap;

// The small picture beside a file or folder name in the file selector. A folder may bring its own
// from a ".directoryicon" file in itself or in a folder above it; every other entry gets one of
// the built-in pictures by the kind of folder or the group of the file's extension. Pictures are
// made once and kept for the rest of the run; the caller never deletes or changes them. Null when
// a ".directoryicon" cannot be used.
//
// A ".directoryicon" comes from whoever wrote the folder, so it is read only when the file is at
// most kMaxFolderIconBytes long, decoded by the framework's checked image readers, and refused
// when the picture is larger than kMaxFolderIconSide on a side.
const YBitmap* GetFileIcon(const YString& path);

constexpr int64_t kMaxFolderIconBytes = int64_t{1} << 20;
constexpr int32_t kMaxFolderIconSide = 256;

// The built-in roles, for tests.
enum class YFileIconRole { Profile, Documents, Downloads, Desktop, Folder, Audio, Image, Text, File };
const YBitmap* GetBuiltInFileIcon(YFileIconRole role);
