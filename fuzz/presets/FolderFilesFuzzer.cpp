// libFuzzer target for the small files folders and the presets window read: the input holds a
// ".dirsettings", a ".directoryicon", a "FavouritePaths.xml", a preset folder file ("ypresets")
// and a preset backup ("presetbackup"), cut by "\n%%\n", and a last part whose first byte picks
// the import mode and whether the backup meets presets files already there. Each is read where
// the program reads it: the folder settings and icon of a folder of the file selector, the
// favourites list (then a folder added and removed), the import into a presets folder and the
// restore into the user data folder. A file may be refused only with a YException or by its
// reader's defaults; a damaged favourites list is kept aside, never lost; a restore writes only
// presets files inside the data folder. With KW_FUZZ_SEEDS set, LLVMFuzzerInitialize writes
// seeds made by the program's own export and backup into its "folderfiles" folder. Built by
// scripts/fuzz only.

#include "FuzzSupport.h"
#include "core/YException.h"
#include "core/text/YString.h"
#include "gui/dialogs/windows/files/YDirectoryTreeNode.h"
#include "gui/dialogs/windows/files/YFavouriteFolders.h"
#include "gui/dialogs/windows/files/YFileIcons.h"
#include "presets/YPresetBackup.h"
#include "presets/YPresetDocument.h"
#include "presets/YPresetFolderFiles.h"
#include "system/module/YModule.h"
#include "xml/YXMLItem.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = fuzzsupport::fs;

constexpr const char* kCut = "\n%%\n";

fs::path UserData() { return fs::path(fuzzsupport::Utf8(YModule::GetSpecialFolder(YModule::kUserData))); }

void ReadFolder(std::string_view settings, std::string_view icon) {
    // The icon cache keeps a picture per folder path for the run, so each input has a folder of
    // its own; one that holds no picture is not kept.
    static uint64_t serial = 0;
    const fs::path folder = fuzzsupport::Scratch::Get().Fresh("tree") / std::to_string(++serial) / "sub";
    fuzzsupport::WriteBytes(folder / ".dirsettings", settings);
    if (!icon.empty()) fuzzsupport::WriteBytes(folder.parent_path() / ".directoryicon", icon);
    const YFolderSettings read = YFolderSettings::Read(fuzzsupport::PathText(folder));
    if (read.priority != 0 && read.priority != 1) std::abort();
    volatile const void* sink = GetFileIcon(fuzzsupport::PathText(folder));
    (void)sink;
}

void ReadFavourites(std::string_view bytes) {
    const fs::path path = fuzzsupport::Scratch::Get().Fresh("favourites") / "FavouritePaths.xml";
    fuzzsupport::WriteBytes(path, bytes);
    const YFavouriteFolders favourites(fuzzsupport::PathText(path));
    try {
        const size_t count = favourites.Load(nullptr).size();
        if (!fs::exists(path) && !bytes.empty()) {
            // A list that could not be read is kept aside, never simply removed.
            if (!fs::exists(fuzzsupport::Utf8(favourites.GetAsidePath())) &&
                std::distance(fs::directory_iterator(path.parent_path()), fs::directory_iterator()) == 0)
                std::abort();
        }
        favourites.Add(nullptr, YString("/tmp/Added"));
        if (favourites.LoadSorted(nullptr).size() > count + 1) std::abort();
        favourites.Remove(nullptr, YString("/tmp/Added"), true);
    } catch (const YException&) {
    }
}

void Import(std::string_view bytes, uint8_t options) {
    const fs::path path = fuzzsupport::Scratch::Get().Fresh("import") / "Folder.ypresets";
    fuzzsupport::WriteBytes(path, bytes);
    YXMLItem document(YString("Presets"));
    YXMLItem& folder = document.AppendSubItem("Directory");
    folder.SetAttribute("Name", TextValue(YString("Imported")));
    folder.AppendSubItem("p").SetAttribute("name", TextValue(YString("Kept")));
    try {
        ImportPresetFolder(folder, fuzzsupport::PathText(path),
                           (options & 1) ? YPresetImportMode::Replace : YPresetImportMode::Add,
                           (options & 2) ? YString("From a file: ") : YString());
    } catch (const YException&) {
    }
}

void Restore(std::string_view bytes, uint8_t options) {
    const fs::path data = UserData();
    std::error_code ignored;
    fs::remove_all(data, ignored);
    fs::create_directories(data);
    if (options & 4)
        fuzzsupport::WriteBytes(data / "Synth" / "Synth.presets",
                                "<Presets><Directory Name=\"User\"><p name=\"Warm\" cutoff=\"0.5\"/></Directory></Presets>");
    const fs::path backup = fuzzsupport::Scratch::Get().Fresh("backup") / "All.presetbackup";
    fuzzsupport::WriteBytes(backup, bytes);
    try {
        RestoreAllPresets(fuzzsupport::PathText(backup));
    } catch (const YException&) {
    }
    // Only presets files (and the safety copies of those replaced) may appear below the folder.
    for (auto it = fs::recursive_directory_iterator(data, ignored); it != fs::recursive_directory_iterator();
         it.increment(ignored)) {
        if (it->is_regular_file() && it->path().extension() != ".presets") std::abort();
    }
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Seeds from the program's own writers: a preset folder exported and a backup of two presets files.
void WriteSeeds(const fs::path& folder) {
    const fs::path scratch = fuzzsupport::Scratch::Get().Fresh("seeds");
    YXMLItem directory(YString("Directory"));
    directory.SetAttribute("Name", TextValue(YString("Bass")));
    directory.AppendSubItem("p").SetAttribute("name", TextValue(YString("Deep")));
    YXMLItem& sub = directory.AppendSubItem("Directory");
    sub.SetAttribute("Name", TextValue(YString("Sub")));
    sub.AppendSubItem("p").SetAttribute("name", TextValue(YString("Warm")));
    ExportPresetFolder(directory, fuzzsupport::PathText(scratch / "Bass.ypresets"));
    const fs::path data = UserData();
    fs::create_directories(data);
    fuzzsupport::WriteBytes(data / "Synth" / "Synth.presets",
                            "<Presets><Directory Name=\"User\"><p name=\"Cold\" cutoff=\"0.1\"/></Directory></Presets>");
    fuzzsupport::WriteBytes(data / "Kit.presets", "<Presets><p name=\"Init\" a=\"1\"/></Presets>");
    YString names;
    BackupAllPresets(fuzzsupport::PathText(scratch / "All.presetbackup"), names);
    std::error_code ignored;
    fs::remove_all(data, ignored);
    const std::string icon = [] {
        std::string bytes(18, '\0');
        bytes[2] = 2, bytes[12] = 2, bytes[14] = 2, bytes[16] = 32, bytes[17] = 0x28;
        return bytes + std::string(16, '\x7f');
    }();
    const std::string favourites = "<FavouritePaths><Path>/home/user/Samples</Path><Path>/tmp</Path></FavouritePaths>";
    const std::string settings = "<dirsettings font=\"Bold\" priority=\"1\"/>";
    const std::string exported = ReadFile(scratch / "Bass.ypresets");
    const std::string backupFile = ReadFile(scratch / "All.presetbackup");
    fuzzsupport::WriteBytes(folder / "all", settings + kCut + icon + kCut + favourites + kCut + exported + kCut +
                                                backupFile + kCut + "\x04");
    fuzzsupport::WriteBytes(folder / "replace", std::string(kCut) + kCut + "<FavouritePaths/>" + kCut +
                                                    "<Directory Name=\"x\"><p name=\"A\" info=\"old\"/></Directory>" +
                                                    kCut + backupFile + kCut + "\x03");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::Scratch::Get();
    if (const char* seeds = std::getenv("KW_FUZZ_SEEDS")) WriteSeeds(fs::path(seeds) / "folderfiles");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto parts = fuzzsupport::Parts(data, size, 6);
    const uint8_t options = parts[5].empty() ? 0 : static_cast<uint8_t>(parts[5][0]);
    ReadFolder(parts[0], parts[1]);
    ReadFavourites(parts[2]);
    Import(parts[3], options);
    Restore(parts[4], options);
    return 0;
}
