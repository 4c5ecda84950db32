#pragma once

#include "gui/drawing/fonts/YFont.h"

#include <mutex>
#include <vector>

// The file's last change in seconds, as the font caches record it.
int64_t FontFileTime(const YString& path);

// Letter for letter, case included: font paths and the families' match keys are told apart so.
inline bool SameFontText(const YString& a, const YString& b) {
    if (a.GetLength() != b.GetLength()) return false;
    for (int32_t i = 0; i < a.GetLength(); ++i)
        if (a.GetAt(i) != b.GetAt(i)) return false;
    return true;
}

// The system font cache: every face found under the font folder, sorted by YFontList::Sort, with
// two cache files in the cache folder so that a later run finds the faces without opening them:
// "SystemFonts11all.cache" lists every scanned file (path, size, time, faces) and
// "SystemFonts11.cache" the usable faces (family, bold, italic, path, face index).
class YFontList {
public:
    YFontList(const YString& fontFolder, const YString& cacheFolder);

    // The process's list: the fonts folder and the user's data folder of the maker.
    static YFontList& GetSystem();
    // The face that fits the description, found in the system list and kept in the system
    // object's face list (shared by every font of that description). Throws "Could not find font
    // "{0}"." or "Could not load font "{0}".".
    static YFontFace* GetSystemFontFace(const YFontDescription& description);

    // Reads the cache files, or scans the font folder when they are missing, unreadable or a
    // listed file changed. Runs once; later calls do nothing.
    void Load();
    // Scans the font folder and rewrites both cache files.
    void Rescan();
    // Forgets the list (the next use loads it again).
    void Clear();

    int32_t GetCount();
    YSystemFontDescriptor Get(int32_t index);
    // The face of the family (compared by letters and digits, ignoring case) in the style;
    // a missing italic falls back to the upright face with a shear, a missing bold to the regular
    // one. False when the family is unknown.
    bool Find(const YString& family, bool bold, bool italic, YSystemFontDescriptor& found, bool& shear);
    // True when the last Load took the list from the cache files.
    bool WasReadFromCache() const { return m_fromCache; }
    // Files of the last scan that could not be read as fonts.
    int32_t GetSkippedFileCount() const { return m_skipped; }

    // By family (letters and digits, ignoring case), then bold, then italic.
    static void Sort(std::vector<YSystemFontDescriptor>& list);

private:
    struct ScannedFile {
        YString path;
        int64_t size = 0;
        int64_t time = 0;
        int32_t faces = 0;
    };
    bool ReadCache();
    void Scan();
    void WriteCache() const;
    std::vector<ScannedFile> ListFontFiles() const;

    YString m_fontFolder;
    YString m_cacheFolder;
    std::mutex m_lock;
    std::vector<YSystemFontDescriptor> m_faces;
    std::vector<ScannedFile> m_files;
    bool m_loaded = false;
    bool m_fromCache = false;
    int32_t m_skipped = 0;
};
