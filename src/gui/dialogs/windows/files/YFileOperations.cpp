/*
 * Checks and carries out renames and deletions on the file system. Both operations turn the path
 * into its host form without trailing slashes, so that plain string comparison works, and do their
 * checks before YFile changes anything. RenameEntry builds the target from the entry's parent and
 * the checked name; DeleteEntry compares a folder with the protected folders and the mount points.
 * Refusals leave as YException.
 */
#include "gui/dialogs/windows/files/YFileOperations.h"

#include "core/YException.h"
#include "core/format/YFormatter.h"
#include "platform/FileSystem.h"
#include "platform/HostFolders.h"
#include "platform/MountPoints.h"
#include "system/files/HostPath.h"
#include "system/files/YFile.h"

#include <string>

namespace {

// Stops at one character, so the root "/" stays as it is.
std::string WithoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// "/a/b" gives "/a" and "/a" gives "/"; a path without a slash has no parent and gives an empty
// string.
std::string ParentOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return std::string();
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

bool IsBelowOrEqual(const std::string& folder, const std::string& path) {
    if (folder == path) return true;
    if (folder == "/") return true;
    // The character after the prefix must be a slash: "/data/x" is below "/data", but "/data2"
    // only shares its first letters.
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

YException CannotDelete(const YString& path) {
    YString message("The directory \"");
    message.Append(path);
    message.Append(YString("\" cannot be deleted."));
    return YException(message);
}

} // namespace

YString CheckNewName(const YString& name) {
    if (name.IsEmpty()) return YString("The name is empty.");
    bool onlyDots = true;
    for (int32_t i = 0; i < name.GetLength(); ++i) {
        const char16_t c = name.GetAt(i);
        if (c == 0) return YString("The name may not contain a zero character.");
        if (c == u'/' || c == u'\\') return YString("The name may not contain \"/\" or \"\\\".");
        // This already refuses ".." at its first dot, so a single "." is what remains for the
        // onlyDots test after the loop.
        if (c == u'.' && i + 1 < name.GetLength() && name.GetAt(i + 1) == u'.')
            return YString("The name may not contain \"..\".");
        if (c != u'.') onlyDots = false;
    }
    if (onlyDots) return YString("The name may not be \".\".");
    if (name.GetAt(0) == u'-') return YString("The name may not begin with \"-\".");
    return YString();
}

YString RenameEntry(const YString& path, const YString& name) {
    const YString refusal = CheckNewName(name);
    if (!refusal.IsEmpty()) throw YException(refusal);
    // With the slash left on, ParentOf would take "/a/b/" apart into "/a/b" instead of "/a", and
    // the entry would move into itself.
    const std::string host = WithoutTrailingSlash(ToHostPath(path));
    std::string target = ParentOf(host);
    if (target != "/") target += "/";
    target += ToHostPath(name);
    // The check below is skipped when the target equals the present path, so giving an entry its
    // own name is not refused as taken.
    const YString newPath = FromHostPath(target);
    // The system's rename replaces what has that name already; a rename in the selector never
    // takes another file's or folder's place.
    if (target != host && platform::GetEntryStatus(target).kind != platform::EntryKind::Missing)
        throw YException(YFormatter("Could not rename file \"{0}\" to \"{1}\".").AddText(path).AddText(newPath).GetResult());
    YFile::Rename(path, newPath);
    return newPath;
}

std::vector<YString> GetProtectedFolders() {
    std::vector<std::string> folders = {"/", platform::GetUserHome()};
    // Walks the enum by number, so a host folder added outside the range from CommonAppData to
    // Temporary is not covered.
    for (int kind = static_cast<int>(platform::HostFolder::CommonAppData);
         kind <= static_cast<int>(platform::HostFolder::Temporary); ++kind)
        folders.push_back(platform::GetHostFolder(static_cast<platform::HostFolder>(kind)));
    const std::string home = platform::GetUserHome();
    // With an empty home the loop would protect paths such as "/Documents" at the root.
    if (!home.empty())
        for (const char* xdg : {"Documents", "Downloads", "Desktop", "Music", "Pictures", "Videos", "Public",
                                "Templates", ".config", ".local", ".local/share", ".cache"})
            folders.push_back(home + "/" + xdg);
    for (const std::string& point : platform::ReadMountPoints()) folders.push_back(point);
    std::vector<YString> out;
    for (const std::string& folder : folders)
        if (!folder.empty()) out.push_back(FromHostPath(WithoutTrailingSlash(folder)));
    return out;
}

void DeleteEntry(const YString& path) {
    const std::string host = WithoutTrailingSlash(ToHostPath(path));
    const platform::EntryStatus status = platform::GetEntryStatus(host);
    // An entry that is missing takes this branch as well, and YFile::Delete deals with it.
    if (status.kind != platform::EntryKind::Directory) {
        // A file, or a link of any kind: only the entry itself goes.
        YFile::Delete(path);
        return;
    }
    for (const YString& folder : GetProtectedFolders()) {
        // The list holds paths without trailing slashes, which makes them comparable with host.
        // Only the listed folders themselves match, not the folders inside them.
        const std::string protectedHost = ToHostPath(folder);
        if (protectedHost == host) throw CannotDelete(path);
    }
    // A folder that holds a mount point would take another file system's contents with it.
    for (const std::string& point : platform::ReadMountPoints())
        if (point != "/" && IsBelowOrEqual(host, point)) throw CannotDelete(path);
    // Reached only after both loops found no reason to refuse.
    YFile::DeleteTree(path);
}
