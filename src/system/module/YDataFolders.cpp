/*
 * Resolves the numbered special folders and builds the user's and the all-users data paths on top
 * of them. The host's folders are asked for once, shaped by a table and kept in a cache behind a
 * lock, from which GetSpecialFolder copies single entries. The data path methods join subfolder
 * and file names to those entries and create missing folders on the way. The methods for a user's
 * file can also bring over the all-users copy the first time it is needed.
 */
#include "core/YException.h"
#include "core/YLockGuard.h"
#include "core/format/YFormatter.h"
#include "core/text/YPathText.h"
#include "platform/HostFolders.h"
#include "system/files/HostPath.h"
#include "system/files/YFile.h"
#include "system/module/YModule.h"

#include <cstring>
#include <string>

namespace {

using platform::HostFolder;

// How a kind is built from a host folder.
enum class Shape { Itself, WithMaker, MakerLibrary, Parent, ParentDownloads };

// A row's position in kKinds is its kind number, so rows must not be reordered or inserted in
// between.
struct KindRow {
    HostFolder folder;
    Shape shape;
};

// Kinds 0 to 19; 20 and 21 are built from others.
constexpr KindRow kKinds[] = {
    {HostFolder::CommonAppData, Shape::WithMaker}, // 0
    {HostFolder::AppData, Shape::WithMaker},       // 1
    {HostFolder::Documents, Shape::Parent},        // 2
    {HostFolder::CommonDocuments, Shape::Itself},  // 3, kind 4's folder when the host has none
    {HostFolder::Documents, Shape::Itself},        // 4
    {HostFolder::ProgramFiles, Shape::Itself},     // 5
    {HostFolder::CommonProgramFiles, Shape::Itself},
    {HostFolder::CommonStartMenu, Shape::Itself},
    {HostFolder::StartMenu, Shape::Itself},
    {HostFolder::CommonStartMenu, Shape::Itself}, // 9: common programs
    {HostFolder::StartMenu, Shape::Itself},       // 10: programs
    {HostFolder::CommonDesktop, Shape::Itself},
    {HostFolder::Desktop, Shape::Itself},
    {HostFolder::SystemRoot, Shape::Itself},          // 13
    {HostFolder::CommonAppData, Shape::MakerLibrary}, // 14
    {HostFolder::Fonts, Shape::Itself},
    {HostFolder::Documents, Shape::ParentDownloads}, // 16
    {HostFolder::Music, Shape::Itself},
    {HostFolder::Videos, Shape::Itself},
    {HostFolder::Pictures, Shape::Itself},
};

// Everything below the special folders is resolved once per process.
struct SpecialFolderCache {
    // Guards both filled and entries; Fill takes no lock itself and relies on its caller holding
    // this one.
    YCriticalSection lock;
    bool filled = false;
    YString entries[YModule::kSpecialFolderCount];

    void Fill() {
        for (int32_t kind = 0; kind < static_cast<int32_t>(std::size(kKinds)); ++kind) {
            const std::string host = platform::GetHostFolder(kKinds[kind].folder);
            // A folder the host does not have leaves its entry alone, so on the first fill the
            // kind stays empty instead of turning into a path made of the suffix only.
            if (host.empty()) continue;
            const YString folder = NormalizePath(FromHostPath(host));
            // With the documents at "/home/u/Documents", kind 4 is that folder, kind 2 its parent
            // and kind 16 "/home/u/Downloads".
            switch (kKinds[kind].shape) {
            case Shape::Itself: entries[kind] = folder; break;
            case Shape::WithMaker: entries[kind] = CombinePaths(folder, YModule::kMakerFolder); break;
            case Shape::MakerLibrary:
                entries[kind] = CombinePaths(CombinePaths(folder, YModule::kMakerFolder), "LIB");
                break;
            case Shape::Parent: entries[kind] = ExtractFilePath(folder); break;
            case Shape::ParentDownloads:
                entries[kind] = CombinePaths(ExtractFilePath(folder), "Downloads");
                break;
            }
        }
        // Has to follow the loop, because kind 3 is handled there before kind 4 is known.
        if (entries[YModule::kCommonDocuments].IsEmpty())
            entries[YModule::kCommonDocuments] = entries[YModule::kDocuments];
        const std::string temporary = platform::GetHostFolder(HostFolder::Temporary);
        entries[YModule::kTemporary] = !temporary.empty()
                                           ? NormalizePath(FromHostPath(temporary))
                                           : CombinePaths(entries[YModule::kSystemFolder], "temp");
        // Built from the user data entry, so that one must be resolved first.
        entries[YModule::kWorkFolder] = CombinePaths(entries[YModule::kUserData], "!temp");
        // Set last: if anything above throws, the next request fills the cache again.
        filled = true;
    }
};

// Built on first use, so a static initialiser in another unit may already ask for a folder.
SpecialFolderCache& Cache() {
    static SpecialFolderCache cache;
    return cache;
}

} // namespace

void YModule::ResetSpecialFoldersForTesting() {
    SpecialFolderCache& cache = Cache();
    YLockGuard guard(&cache.lock, true, 0);
    // Only the flag is cleared; the next GetSpecialFolder call resolves the folders again.
    cache.filled = false;
}

YString YModule::GetSpecialFolder(int32_t kind) {
    // Checked before the cache is touched, since kind is used directly as an array index.
    if (kind < 0 || kind >= kSpecialFolderCount)
        throw YException(YFormatter("Unknown special folder ({0}).").AddInteger(kind), YErrorCode::General);
    SpecialFolderCache& cache = Cache();
    YString result;
    {
        YLockGuard guard(&cache.lock, true, 0);
        if (!cache.filled) cache.Fill();
        // Copied while the lock is held, so a refill on another thread cannot change the text
        // during the copy.
        result = cache.entries[kind];
    }
    // The work folder is the one kind created here, on every request and after the lock is
    // released. Other kinds come back as plain paths that may be empty or not exist yet.
    if (kind == kWorkFolder) YFile::CreatePath(result);
    return result;
}

// An existing user folder wins. If it is missing, fallBack switches to the all-users folder and
// the user's is not created; without fallBack the user's folder is created and returned.
YString YModule::GetDataPath_User(const YString& subfolder, bool fallBack) {
    const YString path = NormalizePath(CombinePaths(GetSpecialFolder(kUserData), subfolder));
    if (YFile::Exists(path)) return path;
    if (fallBack) return GetDataPath_Global(subfolder);
    RunGuarded("YModule::GetDataPath_User", [&] { YFile::CreatePath(path); });
    return path;
}

YString YModule::GetDataPath_Global(const YString& subfolder) {
    const YString path = NormalizePath(CombinePaths(GetSpecialFolder(kCommonData), subfolder));
    // Runs on every call, so merely asking for an all-users path creates its folder.
    RunGuarded("YModule::GetDataPath_Global", [&] { YFile::CreatePath(path); });
    return path;
}

namespace {

// The all-users file is looked for (and its folder made) only when the user's file is missing.
template <class GlobalFile>
YString UserFile(const YString& userFolder, const YString& fileName, bool copy, const GlobalFile& globalFile) {
    const YString path = CombinePaths(userFolder, fileName);
    // A file the user already has is never overwritten, so later changes to the all-users file do
    // not reach that user.
    if (copy && !YFile::Exists(path))
        RunGuarded("YModule::GetDataPath_File_User", [&] { YFile::CopyTree(globalFile(), path); });
    return path;
}

} // namespace

YString YModule::GetDataPath_File_User(const YString& fileName, bool copy) {
    // Passing false for fallBack keeps the result in the user's own folder even when only the
    // all-users one exists.
    const YString folder = GetDataPath_User("", false);
    return UserFile(folder, fileName, copy, [&] { return GetDataPath_File_Global(fileName); });
}

YString YModule::GetDataPath_File_Global(const YString& fileName) {
    // Only the folder is made sure of; the file itself is neither checked nor created.
    return CombinePaths(GetDataPath_Global(""), fileName);
}

// Works like GetDataPath_File_User, but one level down in the module's data folder, on the user's
// side and the all-users side alike.
YString YModule::GetModuleDataPath_File_User(const YModule& module, const YString& fileName, bool copy) {
    const YString folder = GetDataPath_User(module.GetDataFolderName(), false);
    return UserFile(folder, fileName, copy, [&] { return GetModuleDataPath_File_Global(module, fileName); });
}

YString YModule::GetModuleDataPath_File_Global(const YModule& module, const YString& fileName) {
    return CombinePaths(GetDataPath_Global(module.GetDataFolderName()), fileName);
}
