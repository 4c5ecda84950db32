/*
 * Holds the rows behind the file list and keeps them in step with the folder on disk. SetFolder
 * reads the names, adds size and time to each row and sorts; Sort remembers its key and direction,
 * and SetFolder and RenameRow apply them again. RenameRow and DeleteRow change the disk first and
 * the rows afterwards. Row indices are positions in the current order, so one kept across a sort,
 * rename or delete may mean another file.
 */
#include "gui/dialogs/windows/files/YFileListModel.h"

#include "core/YException.h"
#include "core/text/YPathText.h"
#include "core/text/YStringArray.h"
#include "core/text/YStringCompare.h"
#include "gui/dialogs/windows/files/YFileOperations.h"
#include "platform/FileDetails.h"
#include "system/files/HostPath.h"

#include <algorithm>

namespace {

// Adds the slash only where it is missing: "/data" and "a.txt" give "/data/a.txt", "/" and "a.txt"
// give "/a.txt". An empty folder leaves the bare name.
YString Combine(const YString& folder, const YString& name) {
    YString path = folder;
    if (!path.IsEmpty() && path.GetAt(path.GetLength() - 1) != u'/') path.Append(u'/');
    path.Append(name);
    return path;
}

} // namespace

YString YFileListModel::MakeCaption(const YString& name) const {
    return m_singleExtension ? ExtractFileNameWithoutExtension(name) : name;
}

void YFileListModel::SetFolder(const YString& folder, YFileNameFilter* filter, bool singleExtension) {
    m_folder = folder;
    m_singleExtension = singleExtension;
    m_rows.clear();
    YStringArray names;
    YFile::GetFileList(false, true, folder, folder, false, names, filter, nullptr);
    m_rows.reserve(static_cast<size_t>(names.GetCount()));
    // Combining with an empty name leaves the folder ending in a slash, so the loop can simply
    // append each name.
    const std::string base = ToHostPath(Combine(folder, YString()));
    for (int32_t i = 0; i < names.GetCount(); ++i) {
        Row row;
        row.name = names[i];
        row.caption = MakeCaption(row.name);
        const std::string path = base + ToHostPath(row.name);
        platform::ReadFileDetails(path, row.size, row.lastWrite);
        m_rows.push_back(std::move(row));
    }
    Sort(m_key, m_descending);
}

void YFileListModel::Sort(SortKey key, bool descending) {
    m_key = key;
    m_descending = descending;
    const auto byName = [](const Row& a, const Row& b) { return CompareNatural(a.caption, b.caption); };
    const auto compare = [&](const Row& a, const Row& b) {
        int64_t order = 0;
        if (key == SortKey::Size) order = a.size < b.size ? -1 : a.size > b.size ? 1 : 0;
        if (key == SortKey::Date) order = a.lastWrite < b.lastWrite ? -1 : a.lastWrite > b.lastWrite ? 1 : 0;
        if (order == 0) order = byName(a, b);
        // Equal rows give false both ways, as the standard sort requires of its comparison.
        // Descending also reverses the names among equal sizes or dates.
        return descending ? order > 0 : order < 0;
    };
    // The listing arrives in name order already; a sorted list is only checked.
    if (!std::is_sorted(m_rows.begin(), m_rows.end(), compare)) std::stable_sort(m_rows.begin(), m_rows.end(), compare);
}

int32_t YFileListModel::FindRow(const YString& name) const {
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (CompareNatural(m_rows[i].name, name) == 0) return static_cast<int32_t>(i);
    return -1;
}

YString YFileListModel::GetPath(int32_t index) const {
    // Rows without a name count as missing too, so an empty path tells RenameRow and DeleteRow
    // that there is nothing to act on.
    if (index < 0 || index >= static_cast<int32_t>(m_rows.size()) || m_rows[size_t(index)].name.IsEmpty())
        return YString();
    return Combine(m_folder, m_rows[size_t(index)].name);
}

int32_t YFileListModel::RenameRow(int32_t index, const YString& name) {
    const YString path = GetPath(index);
    if (path.IsEmpty()) throw YException(YString("Index out of range."));
    // If this throws, the row still has its old name and place.
    RenameEntry(path, name);
    Row& row = m_rows[size_t(index)];
    row.name = name;
    row.caption = MakeCaption(name);
    Sort(m_key, m_descending);
    return FindRow(name);
}

void YFileListModel::DeleteRow(int32_t index) {
    const YString path = GetPath(index);
    if (path.IsEmpty()) throw YException(YString("Index out of range."));
    DeleteEntry(path);
    // Removing one row leaves the others in order, so no sort is needed.
    m_rows.erase(m_rows.begin() + index);
}
