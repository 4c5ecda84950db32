/*
 * Chooses a picture for a path by trying sources in turn: for a folder, the nearest
 * ".directoryicon" upwards, then a match with a special folder, then the plain folder picture; for
 * anything else, the extension. Two stores last for the whole run: a map of loaded folder
 * pictures, filled as they are met, and an array of built-in ones, drawn together on first use.
 * Callers get bare pointers into these stores.
 */
#include "gui/dialogs/windows/files/YFileIcons.h"

#include "core/YException.h"
#include "core/text/YPathText.h"
#include "gui/dialogs/windows/files/YNoCaseLess.h"
#include "gui/drawing/raster/YBitmap.h"
#include "system/files/YFile.h"
#include "system/module/YModule.h"

#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace {

constexpr int32_t kSide = 32;
constexpr uint8_t kDrawingMarkLarge = 2;

// Large pictures are drawn at twice the size they are shown at, like the style's images: a row
// shows them at half their pixels (scaled with the window), so a 32-pixel picture fits a row.
void MarkLarge(YBitmap& bitmap) {
    bitmap.SetDrawingMark(kDrawingMarkLarge);
    bitmap.SetSizeDivisor(2);
}

// Case-insensitive keys: the paths of the ".directoryicon" files.
std::map<YString, std::unique_ptr<YBitmap>, NoCaseLess>& FolderIcons() {
    // The map owns the bitmaps and nothing removes an entry, which is why the pointers handed out
    // stay valid while it grows.
    static std::map<YString, std::unique_ptr<YBitmap>, NoCaseLess> icons;
    return icons;
}

// The built-in pictures: a folder shape or a page shape in the role's colour, drawn once.
std::unique_ptr<YBitmap> DrawBuiltIn(YFileIconRole role) {
    // Indexed by the role's number, so the colours must stay in the order of YFileIconRole, one
    // for each role.
    static constexpr uint32_t kColours[] = {0xFF6A8FD8, 0xFF4FA36B, 0xFF3AA0B8, 0xFFB88A3A, 0xFFD8B04A,
                                            0xFFD86A6A, 0xFF9A6AD8, 0xFF8A8A8A, 0xFFC8C8C8};
    // Relies on the enum listing the folder roles first, with Folder as the last of them.
    const bool folder = role <= YFileIconRole::Folder;
    const YColor colour = YColor::FromArgb(kColours[static_cast<int>(role)]);
    auto bitmap = std::make_unique<YBitmap>();
    bitmap->SetSize(kSide, kSide);
    for (int32_t y = 0; y < kSide; ++y)
        for (int32_t x = 0; x < kSide; ++x) {
            bool inside = false;
            // A folder is a body in rows 8 to 27 with a tab above its left part. A page has its
            // top right corner cut off diagonally: column 20 loses only row 2, column 25 loses
            // rows 2 to 7.
            if (folder)
                inside = (y >= 8 && y < 28 && x >= 2 && x < 30) || (y >= 4 && y < 8 && x >= 2 && x < 14);
            else
                inside = y >= 2 && y < 30 && x >= 6 && x < 26 && !(x >= 20 && y < 2 + (x - 20) + 1);
            bitmap->PixelAt(x, y) = inside ? colour : YColor::FromArgb(0);
        }
    MarkLarge(*bitmap);
    return bitmap;
}

// The groups are written without a dot, so the extension must come without one too.
bool HasExtension(const YString& extension, std::initializer_list<const char*> group) {
    for (const char* item : group)
        if (extension.CompareNoCase(YString::FromCString(item)) == 0) return true;
    return false;
}

// The folder's own picture or one of a folder above it; found is false when there is none.
const YBitmap* FolderIcon(const YString& path, bool& found) {
    // Tells two null answers apart: false means no ".directoryicon" on the way up, true with null
    // means the nearest one cannot be used. That one ends the search; folders further up are not
    // tried.
    found = false;
    YString folder = path;
    while (!folder.IsEmpty()) {
        const YString candidate = CombinePaths(folder, YString(".directoryicon"));
        if (YFile::Exists(candidate)) {
            found = true;
            auto& icons = FolderIcons();
            // A picture loaded once is answered from the map, so a file changed later in the run
            // keeps its first picture. Failures are not stored and are tried again at the next
            // call.
            if (const auto it = icons.find(candidate); it != icons.end()) return it->second.get();
            try {
                // The length is checked before decoding, the sides only after it, when they are
                // known.
                if (YFile::GetFileSize(candidate) > kMaxFolderIconBytes) return nullptr;
                auto bitmap = std::make_unique<YBitmap>();
                bitmap->LoadFromFile(candidate);
                if (bitmap->GetWidth() > kMaxFolderIconSide || bitmap->GetHeight() > kMaxFolderIconSide) return nullptr;
                // Halving starts at 20 pixels of width: a 32-pixel picture is shown 16 wide, a
                // 19-pixel one keeps its 19.
                if (bitmap->GetWidth() >= 20) MarkLarge(*bitmap);
                return icons.emplace(candidate, std::move(bitmap)).first->second.get();
            } catch (const YException&) {
                return nullptr;
            }
        }
        const YString parent = ExtractFilePath(folder);
        // A parent that is no shorter than its folder means the top is reached; without this test
        // the loop would never end there.
        if (parent.GetLength() >= folder.GetLength()) break;
        folder = parent;
        // The root's own ".directoryicon" counts as well; "/" has no parent.
        if (folder.GetLength() > 1 && folder.GetAt(folder.GetLength() - 1) == u'/') folder = folder.Mid(0, folder.GetLength() - 1);
    }
    return nullptr;
}

} // namespace

const YBitmap* GetBuiltInFileIcon(YFileIconRole role) {
    static std::once_flag once;
    static std::array<std::unique_ptr<YBitmap>, 9> icons;
    // Draws all nine at once, and call_once lets several threads ask first at the same moment.
    std::call_once(once, [] {
        for (size_t i = 0; i < icons.size(); ++i) icons[i] = DrawBuiltIn(static_cast<YFileIconRole>(i));
    });
    return icons[static_cast<size_t>(role)].get();
}

const YBitmap* GetFileIcon(const YString& path) {
    if (YFile::DirectoryExists(path)) {
        // A volume that is not ready is not searched for pictures; its folder still gets a
        // built-in one.
        if (YFile::IsVolumeReady(path)) {
            bool found = false;
            const YBitmap* own = FolderIcon(path, found);
            // Returned even when null, so an unusable ".directoryicon" leaves the folder without a
            // picture instead of with a built-in one.
            if (found) return own;
        }
        static constexpr std::pair<int32_t, YFileIconRole> kSpecial[] = {
            {2, YFileIconRole::Profile}, {4, YFileIconRole::Documents}, {16, YFileIconRole::Downloads},
            {12, YFileIconRole::Desktop}};
        // The whole path must match, ignoring case; a folder inside one of these places gets the
        // plain folder picture.
        for (const auto& [kind, role] : kSpecial)
            if (path.CompareNoCase(YModule::GetSpecialFolder(kind)) == 0) return GetBuiltInFileIcon(role);
        return GetBuiltInFileIcon(YFileIconRole::Folder);
    }
    // Reached by every path that is not an existing directory, so a missing file still gets a
    // picture from its name.
    const YString extension = ExtractFileExtension(path);
    if (HasExtension(extension, {"wav", "rf64", "yaf", "aif", "aiff", "mp3", "flac"}))
        return GetBuiltInFileIcon(YFileIconRole::Audio);
    if (HasExtension(extension, {"png", "jpg", "jpeg", "tga", "yimg"})) return GetBuiltInFileIcon(YFileIconRole::Image);
    if (HasExtension(extension, {"txt", "rtf", "doc", "pdf"})) return GetBuiltInFileIcon(YFileIconRole::Text);
    return GetBuiltInFileIcon(YFileIconRole::File);
}
