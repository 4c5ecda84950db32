#pragma once

#include "core/text/YString.h"
#include "system/files/YFile.h"

#include <cstdint>
#include <vector>

// The files of one folder as the file list shows them: name, caption, size and last-write time,
// sorted by name, size or date. Names compare in the framework's natural order (digit runs by
// value, letter case and accents ignored); equal sizes or dates fall back to the names, so the
// order never depends on the order the system listed them in.
class YFileListModel {
public:
    enum class SortKey { Name, Size, Date };

    struct Row {
        YString name;
        YString caption;
        int64_t size = 0;
        int64_t lastWrite = 0; // seconds since 1970
    };

    // Lists the files (never folders) of the folder that the filter accepts (null: every file);
    // with singleExtension the captions are the names without their extension. Throws the
    // listing's error for a folder that cannot be read.
    void SetFolder(const YString& folder, YFileNameFilter* filter, bool singleExtension = false);
    void Sort(SortKey key, bool descending = false);
    // No rows and no folder.
    void Clear() {
        m_rows.clear();
        m_folder = YString();
    }

    const YString& GetFolder() const { return m_folder; }
    const std::vector<Row>& GetRows() const { return m_rows; }
    // The index of the first row whose name equals the name in natural order, or -1.
    int32_t FindRow(const YString& name) const;
    // The full path of a row; empty for an index outside the rows.
    YString GetPath(int32_t index) const;
    // Renames the row's file inside the folder (the name checked as CheckNewName does) and
    // re-sorts; answers the row's new index.
    int32_t RenameRow(int32_t index, const YString& name);
    // Deletes the row's file and removes the row.
    void DeleteRow(int32_t index);

private:
    YString MakeCaption(const YString& name) const;

    YString m_folder;
    bool m_singleExtension = false;
    SortKey m_key = SortKey::Name;
    bool m_descending = false;
    std::vector<Row> m_rows;
};
