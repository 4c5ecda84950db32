#pragma once

#include "core/text/YString.h"

#include <vector>

// Renaming and deleting from the file windows. The new name comes from the user and a folder to
// delete from a tree the user clicks in, so both are checked before anything is touched.

// The reason a new name is refused, or empty when it may be used: a name is one entry of its
// folder, so it may not hold "/" or "\" (which would move the entry elsewhere), be "." or ".." or
// hold "..", begin with "-" (which other programs would read as an option) or hold a zero
// character, and it may not be empty.
YString CheckNewName(const YString& name);

// Renames the entry at path to the name inside the same folder; throws the refusal of
// CheckNewName, or the file system's error. Answers the new path.
YString RenameEntry(const YString& path, const YString& name);

// The folders that are never deleted from a file window: the root, the user's home and its XDG
// folders, every redirected host folder, and every mount point. Without trailing "/".
std::vector<YString> GetProtectedFolders();

// Deletes a file, a link (the link only, never what it points to) or a folder with everything
// below it (links inside are removed as links). Throws "The directory "{0}" cannot be deleted."
// for a protected folder or one that holds a mount point.
void DeleteEntry(const YString& path);
