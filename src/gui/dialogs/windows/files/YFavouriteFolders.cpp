/*
 * Keeps a list of folder paths in an XML file that is read again for each load or change and
 * written back whole after a change. Add, Remove and Rename follow one route: the file becomes a
 * vector of paths, the method searches and edits that vector, and Write replaces the file with it.
 * No list stays in memory between calls, so the object's only state is the file's path. Paths that
 * UTF-8 cannot carry take a detour through a hexadecimal attribute on the way out and back. A
 * failed save is shown in an error box and answered with false.
 */
#include "gui/dialogs/windows/files/YFavouriteFolders.h"

#include "core/YException.h"
#include "core/codecs/HostPath.h"
#include "core/values/YVariant.h"
#include "core/text/YStringCompare.h"
#include "gui/dialogs/YMessageBoxes.h"
#include "core/text/YPathText.h"
#include "gui/dialogs/windows/files/YQuotedFolder.h"
#include "system/files/YFile.h"
#include "system/module/YModule.h"
#include "system/streams/YFileStream.h"
#include "xml/YXMLDocument.h"
#include "xml/YXMLItem.h"

#include <algorithm>
#include <climits>
#include <string>

namespace {

// Used for writing only: Read asks that the top item has a name, not that it has this one.
const char* const kTopName = "FavouritePaths";
const char* const kPathName = "Path";

// The copy serves three needs: a zero-terminated buffer for CompareTextAccent, a text whose units
// can be replaced one by one, and an exact unit-by-unit comparison.
std::u16string Units(const YString& text) {
    std::u16string units;
    for (int32_t i = 0; i < text.GetLength(); ++i) units.push_back(text.GetAt(i));
    return units;
}

// Removal finds a stored path with accents folded but letter case kept, as the item search does.
int32_t CompareTextAccentYString(const YString& a, const YString& b) {
    return CompareTextAccent(Units(a).c_str(), Units(b).c_str(), INT32_MAX);
}

// A folder name may hold bytes that are no part of valid UTF-8; the text keeps each as the lone
// unit U+DC00 plus the byte, which a UTF-8 document cannot carry. Such a path is stored readable
// for every reader of the list, each kept byte shown as U+FFFD, and its exact bytes go beside it
// in hexadecimal, which reading takes back while they still match the readable form (so a path
// edited by hand is taken as it reads).
const char* const kBytesName = "bytes";
constexpr char16_t kReplacement = 0xFFFD;

// The range starts at U+DC80 because a byte below 0x80 is valid UTF-8 by itself and never needs
// keeping. A unit in the range that follows a high surrogate (U+D800 to U+DBFF) is the second half
// of an ordinary character, so only a lone one counts. Byte 0xE9, for example, is kept as U+DCE9.
bool IsKeptByte(const YString& text, int32_t at) {
    const char16_t unit = text.GetAt(at);
    if (unit < 0xDC80 || unit > 0xDCFF) return false;
    const char16_t before = at > 0 ? text.GetAt(at - 1) : 0;
    return before < 0xD800 || before > 0xDBFF;
}

bool HoldsKeptBytes(const YString& path) {
    for (int32_t i = 0; i < path.GetLength(); ++i)
        if (IsKeptByte(path, i)) return true;
    return false;
}

// Replaces one unit by one unit, so the length and all other positions stay the same. StoredPath
// relies on this giving the same result for the same path at saving and at loading.
YString ReadableForm(const YString& path) {
    std::u16string units = Units(path);
    for (int32_t i = 0; i < path.GetLength(); ++i)
        if (IsKeptByte(path, i)) units[size_t(i)] = kReplacement;
    return YString(units.data(), static_cast<int32_t>(units.size()));
}

// Two lower-case digits per byte of the host path. The casts to uint8_t matter where char is
// signed: byte 0xE9 would otherwise be negative and index outside the digits. With them it gives
// 14 and 9, hence "e9".
YString BytesText(const YString& path) {
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    for (const char byte : ToHostPath(path)) {
        text += kDigits[static_cast<uint8_t>(byte) >> 4];
        text += kDigits[static_cast<uint8_t>(byte) & 15];
    }
    return YString::FromCString(text.c_str());
}

// Accepts capitals too, although BytesText writes none; -1 marks a character that is no digit.
int32_t HexValue(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

// The path the bytes name; false when the text is no whole run of hexadecimal pairs.
bool PathFromBytesText(const YString& text, YString& path) {
    if (text.GetLength() % 2 != 0) return false;
    std::string bytes;
    for (int32_t i = 0; i < text.GetLength(); i += 2) {
        const int32_t high = HexValue(text.GetAt(i)), low = HexValue(text.GetAt(i + 1));
        // A zero byte is refused along with bad digits, since a host path cannot contain one.
        if (high < 0 || low < 0 || (high == 0 && low == 0)) return false;
        bytes += static_cast<char>(high * 16 + low);
    }
    path = FromHostPath(bytes);
    return true;
}

// Prefers the exact bytes, but only while their readable form equals the item's value unit for
// unit. If the value was changed by hand and the attribute left behind, the comparison fails and
// the edited value wins. An attribute that does not decode is ignored in the same way.
YString StoredPath(YXMLItem& item) {
    YString value = item.GetValue().ToText();
    static const YHashedString kBytes(kBytesName);
    if (const YXMLAttributeNode* node = item.FindAttribute(kBytes)) {
        YString exact;
        if (PathFromBytesText(node->GetValueText(), exact) && Units(ReadableForm(exact)) == Units(value))
            return exact;
    }
    return value;
}

} // namespace

YFavouriteFolders::YFavouriteFolders() : m_path(YModule::GetDataPath_File_User(YString("FavouritePaths.xml"), false)) {}

// Each round starts again from the list's own path, so suffixes do not pile up: when ".damaged"
// and ".damaged2" exist, the answer ends in ".damaged3". The loop leaves with the first name not
// in use.
YString YFavouriteFolders::GetAsidePath() const {
    YString aside = m_path;
    aside.Append(YString(".damaged"));
    for (int32_t n = 2; YFile::Exists(aside); ++n) {
        aside = m_path;
        aside.Append(YString(".damaged"));
        aside.Append(YString::FromInteger(n));
    }
    return aside;
}

// An empty answer has two meanings, which readable tells apart: it stays true for a missing file
// or a list without entries, and becomes false only for a damaged file.
std::vector<YString> YFavouriteFolders::Read(YControl* parent, bool& readable) const {
    readable = true;
    std::vector<YString> paths;
    if (!YFile::Exists(m_path)) return paths;
    YXMLItem document;
    bool damaged = false;
    try {
        // The stream lives only inside this try block, so it is gone before the file is renamed
        // below.
        YFileStream stream(m_path, YFileStream::kRead);
        document.LoadFromStream(stream);
        // Data in no known form load without an error but leave no document.
        damaged = document.GetName().IsEmpty();
    } catch (const YException&) {
        damaged = true;
    }
    if (damaged) {
        readable = false;
        // The name is settled before the move because both the rename and the message need it.
        const YString aside = GetAsidePath();
        YString message = Quoted("The list of favourite directories \"", m_path, "\" is damaged. ");
        try {
            YFile::Rename(m_path, aside);
            message.Append(Quoted("It has been kept as \"", aside, "\" and a new list is started."));
        } catch (const YException& e) {
            // When the move fails, the user reads the reason in place of the new file name.
            message.Append(EscapeMarkup(e.GetMessage()));
        }
        ShowErrorMessage(parent, message, YString());
        return paths;
    }
    // Sub-items with other names are skipped, and letter case in "Path" does not matter.
    for (YXMLItem* item = document.GetFirstSubItem(); item; item = item->GetNext())
        if (item->GetName().CompareNoCase(YString::FromCString(kPathName)) == 0)
            paths.push_back(StoredPath(*item));
    return paths;
}

std::vector<YString> YFavouriteFolders::Load(YControl* parent) const {
    bool readable = true;
    return Read(parent, readable);
}

// Sorts a copy and leaves the file's order alone. The sort is stable, so paths that differ only in
// letter case keep their order from the file.
std::vector<YString> YFavouriteFolders::LoadSorted(YControl* parent) const {
    std::vector<YString> paths = Load(parent);
    std::stable_sort(paths.begin(), paths.end(),
                     [](const YString& a, const YString& b) { return a.CompareNoCase(b) < 0; });
    return paths;
}

// Lets its exceptions through; the three callers turn them into an error box.
void YFavouriteFolders::Write(const std::vector<YString>& paths) const {
    YXMLItem document{YString::FromCString(kTopName)};
    for (const YString& path : paths) {
        YXMLItem& item = document.AppendSubItem(YString::FromCString(kPathName));
        // An ordinary path gets no attribute, so reading it back never involves the hexadecimal
        // form.
        if (!HoldsKeptBytes(path)) {
            item.GetValue().SetText(path);
            continue;
        }
        item.GetValue().SetText(ReadableForm(path));
        YVariant bytes;
        bytes.SetText(BytesText(path));
        item.SetAttribute(YHashedString(kBytesName), bytes);
    }
    // On a first save the user data folder may not exist yet. The folder part is empty when the
    // list's path is a bare file name, and then there is nothing to create.
    const YString folder = ExtractFilePath(m_path);
    if (!folder.IsEmpty() && !YFile::DirectoryExists(folder)) YFile::CreatePath(folder);
    // Written beside the list and renamed over it: a crash leaves the old list or the new one.
    SaveXMLTextFile(document, m_path, false);
}

// The duplicate test ignores letter case, unlike the search in Remove and Rename, which goes
// through CompareTextAccentYString; the two can therefore disagree about whether a path is stored.
bool YFavouriteFolders::Add(YControl* parent, const YString& folder) const {
    std::vector<YString> paths = Load(parent);
    for (const YString& path : paths)
        if (path.CompareNoCase(folder) == 0) {
            ShowInformation(parent, Quoted("Directory '", folder, "' already is in the Favourites."), YString());
            return false;
        }
    paths.push_back(folder);
    try {
        Write(paths);
    } catch (const YException& e) {
        ShowErrorMessage(parent, EscapeMarkup(e.GetMessage()), YString());
        return false;
    }
    return true;
}

bool YFavouriteFolders::Remove(YControl* parent, const YString& folder, bool quiet) const {
    bool readable = true;
    std::vector<YString> paths = Read(parent, readable);
    // The user has already been told about the damage, so a second message that the folder is not
    // present is avoided, even when quiet is false.
    if (!readable) return false;
    const auto found = std::find_if(paths.begin(), paths.end(),
                                    [&](const YString& path) { return CompareTextAccentYString(path, folder) == 0; });
    if (found == paths.end()) {
        if (!quiet)
            ShowInformation(parent, Quoted("Directory '", folder, "' is not present in the Favourites."), YString());
        return false;
    }
    paths.erase(found);
    try {
        Write(paths);
    } catch (const YException& e) {
        ShowErrorMessage(parent, EscapeMarkup(e.GetMessage()), YString());
        return false;
    }
    return true;
}

// The new path takes the old one's place, so the order of the list is kept. Unlike Remove, it says
// nothing when the old folder is not stored; only damage and a failed save are shown.
bool YFavouriteFolders::Rename(YControl* parent, const YString& oldFolder, const YString& newFolder) const {
    bool readable = true;
    std::vector<YString> paths = Read(parent, readable);
    if (!readable) return false;
    const auto found = std::find_if(paths.begin(), paths.end(),
                                    [&](const YString& path) { return CompareTextAccentYString(path, oldFolder) == 0; });
    if (found == paths.end()) return false;
    *found = newFolder;
    try {
        Write(paths);
    } catch (const YException& e) {
        ShowErrorMessage(parent, EscapeMarkup(e.GetMessage()), YString());
        return false;
    }
    return true;
}
