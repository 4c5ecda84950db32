#include "gui/dialogs/windows/files/YFavouriteFolders.h"

#include "core/YException.h"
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

const char* const kTopName = "FavouritePaths";
const char* const kPathName = "Path";

std::u16string Units(const YString& text) {
    std::u16string units;
    for (int32_t i = 0; i < text.GetLength(); ++i) units.push_back(text.GetAt(i));
    return units;
}

// Removal finds a stored path with accents folded but letter case kept, as the item search does.
int32_t CompareTextAccentYString(const YString& a, const YString& b) {
    return CompareTextAccent(Units(a).c_str(), Units(b).c_str(), INT32_MAX);
}

} // namespace

YFavouriteFolders::YFavouriteFolders() : m_path(YModule::GetDataPath_File_User(YString("FavouritePaths.xml"), false)) {}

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

std::vector<YString> YFavouriteFolders::Read(YControl* parent, bool& readable) const {
    readable = true;
    std::vector<YString> paths;
    if (!YFile::Exists(m_path)) return paths;
    YXMLItem document;
    bool damaged = false;
    try {
        YFileStream stream(m_path, YFileStream::kRead);
        document.LoadFromStream(stream);
        // Data in no known form load without an error but leave no document.
        damaged = document.GetName().IsEmpty();
    } catch (const YException&) {
        damaged = true;
    }
    if (damaged) {
        readable = false;
        const YString aside = GetAsidePath();
        YString message = Quoted("The list of favourite directories \"", m_path, "\" is damaged. ");
        try {
            YFile::Rename(m_path, aside);
            message.Append(Quoted("It has been kept as \"", aside, "\" and a new list is started."));
        } catch (const YException& e) {
            message.Append(EscapeMarkup(e.GetMessage()));
        }
        ShowErrorMessage(parent, message, YString());
        return paths;
    }
    for (YXMLItem* item = document.GetFirstSubItem(); item; item = item->GetNext())
        if (item->GetName().CompareNoCase(YString::FromCString(kPathName)) == 0) paths.push_back(item->GetValue().ToText());
    return paths;
}

std::vector<YString> YFavouriteFolders::Load(YControl* parent) const {
    bool readable = true;
    return Read(parent, readable);
}

std::vector<YString> YFavouriteFolders::LoadSorted(YControl* parent) const {
    std::vector<YString> paths = Load(parent);
    std::stable_sort(paths.begin(), paths.end(),
                     [](const YString& a, const YString& b) { return a.CompareNoCase(b) < 0; });
    return paths;
}

void YFavouriteFolders::Write(const std::vector<YString>& paths) const {
    YXMLItem document{YString::FromCString(kTopName)};
    for (const YString& path : paths) document.AppendSubItem(YString::FromCString(kPathName)).GetValue().SetText(path);
    const YString folder = ExtractFilePath(m_path);
    if (!folder.IsEmpty() && !YFile::DirectoryExists(folder)) YFile::CreatePath(folder);
    // Written beside the list and renamed over it: a crash leaves the old list or the new one.
    SaveXMLTextFile(document, m_path, false);
}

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
