#pragma once

#include "core/text/YString.h"
#include "core/text/YStringArray.h"

#include <cstdint>

// The installed software's uninstall entries: a text file "UninstallEntries.ini" in the
// all-users data folder, written by the installers and only ever read here. A line "[name]"
// opens the entry of a product; "Key=Value" lines inside it give its values (keys and names
// compare without regard to letter case). Blank lines and lines beginning with ";" or "#" are
// comments. A malformed line is skipped and reported to the system's report hook.
class YUninstallEntries {
public:
    static YString GetStorePath();

    // Reads the store (read-only). A missing store holds no entries; other failures throw the file
    // stream's messages.
    void Open(const YString& path);
    // False when the entry or its value is missing.
    bool ReadValue(YString& out, const YString& entryName, const YString& valueName) const;
    int32_t GetEntryCount() const { return m_names.GetCount(); }

private:
    // Parallel lists: the entry of each value line, its key and its value.
    YStringArray m_names;
    YStringArray m_entries;
    YStringArray m_keys;
    YStringArray m_values;
};
