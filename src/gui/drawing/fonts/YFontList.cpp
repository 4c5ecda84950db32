/*
 * Keeps the list of system font faces and turns a font description into a loaded face. A query
 * first runs Load, which takes the list from two text cache files if they still match the font
 * folder, and otherwise opens the font files to collect their faces and rewrites the caches. Find
 * picks the best style within a family, and GetSystemFontFace shares the opened face through the
 * system object's list. Load and Rescan hold the non-recursive m_lock while Scan, ReadCache and
 * WriteCache run, so those three must not lock it.
 */
#include "gui/drawing/fonts/YFontList.h"

#include "core/YException.h"
#include "core/YLockGuard.h"
#include "core/codecs/HostPath.h"
#include "core/codecs/YUTF8.h"
#include "core/format/YFormatter.h"
#include "core/text/YPathText.h"
#include "core/text/YStringArray.h"
#include "core/values/YDateTime.h"
#include "gui/drawing/fonts/YFreeType.h"
#include "system/streams/YFileStream.h"
#include "system/module/YFrameworkGlobals.h"
#include "system/module/YModule.h"
#include "system/files/YFile.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

constexpr char kAllCacheName[] = "SystemFonts11all.cache";
constexpr char kCacheName[] = "SystemFonts11.cache";
// First line of both cache files. ReadLines rejects any other first line, so a new text here turns
// existing caches into a rescan.
constexpr char kCacheHeader[] = "KWFONTS 1";

// Family names match by this key: "Open Sans" and "open-sans" both become "opensans". Find and
// Sort share it, so a family's faces stand together.
YString MatchKey(const YString& name) {
    YString key = name;
    key.KeepAlphanumeric();
    key.MakeLowerCase();
    return key;
}

std::string ToUTF8(const YString& text) {
    const YBuffer bytes = EncodeUTF8(text, false);
    return std::string(reinterpret_cast<const char*>(bytes.GetData()), static_cast<size_t>(bytes.GetSize()));
}

YString FromUTF8(const std::string& text) {
    return DecodeUTF8(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int64_t>(text.size()));
}

// For "a.TTF" start is 5 - 4 = 1 and the ending matches; for "ttf" it is -1, and the check keeps
// the comparison from beginning before the text.
bool IsFontFileName(const YString& path) {
    static const char* const kExtensions[] = {".ttf", ".otf", ".ttc", ".otc", ".pfb", ".woff"};
    for (const char* extension : kExtensions) {
        const YString ending = YString::FromCString(extension);
        const int32_t start = path.GetLength() - ending.GetLength();
        if (start >= 0 && path.CompareNoCase(start, ending, 0, ending.GetLength()) == 0) return true;
    }
    return false;
}

// Keeps empty fields, so a line with three tabs always gives four fields and an empty line gives
// one. ReadCache checks the layout by this count.
std::vector<std::string> SplitFields(const std::string& line) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        const size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) return fields;
        start = tab + 1;
    }
}

// The header stays at index 0, so callers start at 1. On false, lines may hold part of the file
// and must not be used.
bool ReadLines(const YString& path, std::vector<std::string>& lines) {
    lines.clear();
    if (!YFile::Exists(path)) return false;
    try {
        YFileStream stream(path, YFileStream::kRead);
        const int64_t size = stream.GetSize();
        std::string content(static_cast<size_t>(size > 0 ? size : 0), '\0');
        if (size > 0 && stream.Read(content.data(), size) != size) return false;
        size_t start = 0;
        while (start < content.size()) {
            const size_t end = content.find('\n', start);
            if (end == std::string::npos) return false; // a cut file: every line ends with a line feed
            lines.push_back(content.substr(start, end - start));
            start = end + 1;
        }
    } catch (const YException&) {
        return false;
    }
    return !lines.empty() && lines[0] == kCacheHeader;
}

// Written beside the target first and then renamed over it, so a cut run leaves the old file.
void WriteLines(const YString& path, const std::string& content) {
    YString temporary = path;
    temporary.Append(YString(".new"));
    {
        // The inner scope ends the stream before Move runs, and an exception while writing skips
        // Move, leaving the target as it was.
        YFileStream stream(temporary, YFileStream::kWrite | YFileStream::kCreate);
        stream.Write(content.data(), static_cast<int64_t>(content.size()));
        stream.Close();
    }
    YFile::Move(temporary, path);
}


void LogSkippedFont(const YString& path) {
    std::fprintf(stderr, "Font file \"%s\" could not be read and is skipped.\n", ToHostPath(path).c_str());
}

} // namespace

YFontList::YFontList(const YString& fontFolder, const YString& cacheFolder)
    : m_fontFolder(fontFolder), m_cacheFolder(cacheFolder) {}

YFontList& YFontList::GetSystem() {
    static YFontList list(YModule::GetSpecialFolder(YModule::kFonts), YModule::GetSpecialFolder(YModule::kUserData));
    return list;
}

YFontFace* YFontList::GetSystemFontFace(const YFontDescription& description) {
    YSystemFontDescriptor descriptor;
    bool shear = false;
    if (!GetSystem().Find(description.faceName, description.bold != 0, description.italic != 0, descriptor, shear))
        throw YException(YFormatter("Could not find font \"{0}\".").AddText(description.faceName),
                         YErrorCode::General);
    YSystem& system = ::GetSystem();
    // One hold of the lock covers both the search and the creation, so two threads asking for the
    // same new description end up sharing one face.
    YLockGuard guard(&system.GetFontFaceLock(), true, 0);
    YOwnedArray<YSystemObject>& faces = system.GetFontFaces();
    for (int32_t i = 0; i < faces.GetCount(); ++i) {
        auto* face = dynamic_cast<YFontFace*>(faces[i]);
        // Path and index name the face within its file, height and width its size. Without the
        // shear test a slanted request could get the upright copy of the same file.
        if (face && SameFontText(face->GetPath(), descriptor.path) && face->GetIndex() == descriptor.index &&
            face->GetHeight() == description.height && face->GetWidth() == description.width &&
            face->IsSheared() == shear)
            return face;
    }
    std::unique_ptr<YFontFace> face;
    try {
        face = std::make_unique<YFontFace>(descriptor, description.height, description.width, shear);
    } catch (const YException&) {
        throw YException(YFormatter("Could not load font \"{0}\".").AddText(description.faceName),
                         YErrorCode::General);
    }
    // Taken before release empties the unique_ptr; from Add on the list owns the face and callers
    // borrow it.
    YFontFace* result = face.get();
    faces.Add(face.release());
    return result;
}

// The lock is held through the whole scan, so a second thread waits and then finds m_loaded set.
// The flag comes last: if the scan throws, the next call starts over.
void YFontList::Load() {
    std::lock_guard lock(m_lock);
    if (m_loaded) return;
    m_fromCache = ReadCache();
    if (!m_fromCache) {
        Scan();
        WriteCache();
    }
    m_loaded = true;
}

void YFontList::Rescan() {
    std::lock_guard lock(m_lock);
    Scan();
    WriteCache();
    m_fromCache = false;
    m_loaded = true;
}

void YFontList::Clear() {
    std::lock_guard lock(m_lock);
    m_faces.clear();
    m_files.clear();
    m_loaded = false;
}

// Load takes and frees m_lock itself, so it has to run before the guard; Get and Find keep the
// same order.
int32_t YFontList::GetCount() {
    Load();
    std::lock_guard lock(m_lock);
    return static_cast<int32_t>(m_faces.size());
}

YSystemFontDescriptor YFontList::Get(int32_t index) {
    Load();
    std::lock_guard lock(m_lock);
    if (index < 0 || index >= static_cast<int32_t>(m_faces.size())) ThrowIndexOutOfRange();
    return m_faces[static_cast<size_t>(index)];
}

// Scores 2 for the wanted slant plus 1 for the wanted weight. Asked for bold italic, a family with
// regular (0), bold (1) and italic (2) gives the italic face unsheared; with just regular and bold
// it gives bold with shear. An unknown family leaves both outputs untouched.
bool YFontList::Find(const YString& family, bool bold, bool italic, YSystemFontDescriptor& found, bool& shear) {
    Load();
    std::lock_guard lock(m_lock);
    const YString key = MatchKey(family);
    const YSystemFontDescriptor* best = nullptr;
    int32_t bestScore = -1;
    for (const YSystemFontDescriptor& face : m_faces) {
        if (!SameFontText(MatchKey(face.family), key)) continue;
        // The italic style weighs more than the weight: an upright face can only be slanted.
        const int32_t score = ((face.italic != 0) == italic ? 2 : 0) + ((face.bold != 0) == bold ? 1 : 0);
        // Strictly greater, so the first of equal faces in list order wins; -1 lets a score of 0
        // count.
        if (score > bestScore) {
            best = &face;
            bestScore = score;
        }
    }
    if (!best) return false;
    found = *best;
    shear = italic && best->italic == 0;
    return true;
}

// Stable, so faces of equal family and style keep the order Scan found them in, by path and then
// index. Find takes the first of equals, which makes its choice repeatable.
void YFontList::Sort(std::vector<YSystemFontDescriptor>& list) {
    std::stable_sort(list.begin(), list.end(), [](const YSystemFontDescriptor& a, const YSystemFontDescriptor& b) {
        const int32_t byName = MatchKey(a.family).CompareNoCase(MatchKey(b.family));
        if (byName != 0) return byName < 0;
        if (a.bold != b.bold) return a.bold < b.bold;
        return a.italic < b.italic;
    });
}

std::vector<YFontList::ScannedFile> YFontList::ListFontFiles() const {
    std::vector<ScannedFile> files;
    if (!YFile::DirectoryExists(m_fontFolder)) return files;
    YStringArray list;
    YFile::GetFileListRecursed(false, true, m_fontFolder, m_fontFolder, true, list, nullptr, nullptr);
    for (int32_t i = 0; i < list.GetCount(); ++i) {
        const YString& path = list[i];
        if (!IsFontFileName(path)) continue;
        ScannedFile file;
        file.path = path;
        file.size = YFile::GetFileSize(path);
        file.time = FontFileTime(path);
        files.push_back(file);
    }
    // ReadCache compares this list with the cached one position by position, so the order must not
    // depend on how the folder was listed.
    std::sort(files.begin(), files.end(), [](const ScannedFile& a, const ScannedFile& b) {
        return ToHostPath(a.path) < ToHostPath(b.path);
    });
    return files;
}

// Rebuilds the list from nothing. A file that fails ends only its own turn and stays in m_files,
// so the cache records it and it does not force another scan on the next run.
void YFontList::Scan() {
    m_files = ListFontFiles();
    m_faces.clear();
    m_skipped = 0;
    for (ScannedFile& file : m_files) {
        try {
            YFileStream stream(file.path, YFileStream::kRead);
            const int64_t size = stream.GetSize();
            auto bytes = std::make_shared<std::vector<uint8_t>>(static_cast<size_t>(size > 0 ? size : 0));
            if (size > 0 && stream.Read(bytes->data(), size) != size) throw YException("Short read.");
            std::shared_ptr<const std::vector<uint8_t>> shared = bytes;
            // The number of faces is known only once a face is open, so the loop starts with one:
            // if face 0 reports 4, indices 1 to 3 follow.
            int32_t count = 1;
            for (int32_t index = 0; index < count; ++index) {
                yfreetype::YFreeTypeFace face(shared, index);
                if (index == 0) count = face.GetFaceCount();
                ++file.faces;
                if (!face.IsScalable()) continue;
                m_faces.push_back(YSystemFontDescriptor{FromUTF8(face.GetFamilyName()),
                                                        static_cast<uint8_t>(face.IsBold() ? 1 : 0),
                                                        static_cast<uint8_t>(face.IsItalic() ? 1 : 0), file.path,
                                                        index});
            }
        } catch (const YException&) {
            ++m_skipped;
            LogSkippedFont(file.path);
        }
    }
    Sort(m_faces);
}

// Fills locals and assigns the members at the end, so a false return leaves the list alone. The
// faces were written in sorted order and need no sorting here.
bool YFontList::ReadCache() {
    std::vector<std::string> allLines;
    std::vector<std::string> lines;
    if (!ReadLines(CombinePaths(m_cacheFolder, YString(kAllCacheName)), allLines) ||
        !ReadLines(CombinePaths(m_cacheFolder, YString(kCacheName)), lines))
        return false;
    std::vector<ScannedFile> cached;
    for (size_t i = 1; i < allLines.size(); ++i) {
        const std::vector<std::string> fields = SplitFields(allLines[i]);
        if (fields.size() != 4) return false;
        cached.push_back(ScannedFile{FromHostPath(fields[0]), std::stoll(fields[1]), std::stoll(fields[2]),
                                     static_cast<int32_t>(std::stol(fields[3]))});
    }
    // One added, removed or changed file makes the whole cache stale. The face count is not
    // compared, because ListFontFiles opens no file and leaves it at 0.
    const std::vector<ScannedFile> present = ListFontFiles();
    if (present.size() != cached.size()) return false;
    for (size_t i = 0; i < present.size(); ++i)
        if (!SameFontText(present[i].path, cached[i].path) || present[i].size != cached[i].size || present[i].time != cached[i].time)
            return false;
    std::vector<YSystemFontDescriptor> faces;
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::vector<std::string> fields = SplitFields(lines[i]);
        if (fields.size() != 5) return false;
        faces.push_back(YSystemFontDescriptor{FromUTF8(fields[0]), static_cast<uint8_t>(fields[1] == "1"),
                                              static_cast<uint8_t>(fields[2] == "1"), FromHostPath(fields[3]),
                                              static_cast<int32_t>(std::stol(fields[4]))});
    }
    m_files = std::move(cached);
    m_faces = std::move(faces);
    return true;
}

// Must match the layout ReadCache expects; a bold upright face, for instance, has 1 and 0 after
// its family.
void YFontList::WriteCache() const {
    try {
        YFile::CreatePath(m_cacheFolder);
        std::string all = std::string(kCacheHeader) + "\n";
        for (const ScannedFile& file : m_files)
            all += ToHostPath(file.path) + "\t" + std::to_string(file.size) + "\t" + std::to_string(file.time) + "\t" +
                   std::to_string(file.faces) + "\n";
        std::string usable = std::string(kCacheHeader) + "\n";
        for (const YSystemFontDescriptor& face : m_faces)
            usable += ToUTF8(face.family) + "\t" + (face.bold ? "1" : "0") + "\t" + (face.italic ? "1" : "0") + "\t" +
                      ToHostPath(face.path) + "\t" + std::to_string(face.index) + "\n";
        WriteLines(CombinePaths(m_cacheFolder, YString(kAllCacheName)), all);
        WriteLines(CombinePaths(m_cacheFolder, YString(kCacheName)), usable);
    } catch (const YException&) {
        // Without cache files the next run scans again; the list in memory is complete.
    }
}

// ReadCache tests the result for equality, so an unchanged file has to give the same number on
// each run.
int64_t FontFileTime(const YString& path) {
    YDateTime time;
    YFile::GetFileTimes(path, nullptr, &time, nullptr);
    int64_t seconds = 0;
    time.ToFileTime(seconds);
    return seconds;
}
