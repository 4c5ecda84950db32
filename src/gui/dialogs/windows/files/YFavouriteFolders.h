#pragma once

#include "core/text/YString.h"
#include "gui/control/Forward.h"

#include <vector>

// The favourite folders shared by every directory tree and every run: "FavouritePaths.xml" in the
// maker's user data folder, a top item "FavouritePaths" with one "Path" sub-item per folder.
// A missing file is an empty list. A file that cannot be read as a document is never taken for
// an empty list and overwritten: it is moved aside beside itself and the user is told, so that
// the stored paths can still be recovered by hand. Saves replace the file as a whole, so a crash
// leaves the old list or the new one.
class YFavouriteFolders {
public:
    // The file in the user data folder.
    YFavouriteFolders();
    // Another file (tests).
    explicit YFavouriteFolders(const YString& path) : m_path(path) {}

    const YString& GetPath() const { return m_path; }
    // The stored paths in file order; a damaged file is moved aside (see above) and answers none.
    std::vector<YString> Load(YControl* parent) const;
    // The stored paths sorted as the menu shows them.
    std::vector<YString> LoadSorted(YControl* parent) const;
    // Appends the folder unless a path equal to it ignoring case is stored (then tells the user
    // "Directory '{0}' already is in the Favourites."); false when nothing was added.
    bool Add(YControl* parent, const YString& folder) const;
    // Removes the first path equal to the folder; tells the user "Directory '{0}' is not present in
    // the Favourites." when there is none (unless quiet). False when nothing was removed.
    bool Remove(YControl* parent, const YString& folder, bool quiet = false) const;
    // Replaces the first path equal to the old folder by the new one.
    bool Rename(YControl* parent, const YString& oldFolder, const YString& newFolder) const;

    // The name a damaged file is moved to: "<file>.damaged", or with a number when that exists.
    YString GetAsidePath() const;

private:
    std::vector<YString> Read(YControl* parent, bool& readable) const;
    void Write(const std::vector<YString>& paths) const;

    YString m_path;
};
