/*
 * Installs two kinds of content packs and settles the folders they are written to. A Gullwick pack
 * is first tested against its digest file, if there is one, and then extracted whole into the
 * factory folder. A Fennmoor product is split into presets, which are merged into the user's
 * preset file, and devices and samples, which are extracted to separate folders after their paths
 * have been checked. Both ways fill an install description during extraction and save it as the
 * last step, so it is written only when nothing before it threw.
 */
#include "delivery/YContentPacks.h"
#include "delivery/YPackReadBlock.h"

#include "core/format/YTextJoin.h"
#include "core/YException.h"
#include "core/YLockGuard.h"
#include "core/format/YFormatter.h"
#include "core/streams/YMemoryStream.h"
#include "core/text/YPathText.h"
#include "core/values/YDateTime.h"
#include "delivery/YDelivery.h"
#include "delivery/YSecurityInfo.h"
#include "gui/settings/YGlobalSettings.h"
#include "presets/YPresetManager.h"
#include "presets/YPresetMerge.h"
#include "resources/YLargeResourceLibrary.h"
#include "system/files/YFile.h"
#include "system/module/YModule.h"
#include "system/streams/YFileStream.h"
#include "system/streams/YMD5Stream.h"
#include "xml/YXMLDocument.h"
#include "xml/YXMLItem.h"


namespace {

using packread::AlignedBlock;
using packread::kReadBufferSize;

void SetTextAttribute(YXMLItem& item, const char* name, const YString& text) {
    YVariant value;
    value.SetText(text);
    item.SetAttribute(name, value);
}

// Finish has to come before WriteDigest, since MD5 works its padding and length in only at the
// end.
YString DigestHex(YMD5Stream& md5) {
    md5.Finish();
    YMemoryStream digest;
    md5.WriteDigest(digest);
    YString text;
    digest.ReadAllAsHex(text, true);
    return text;
}

// Goes one level up from the program-files folder: with "C:\Program Files" and "Gullwick" the
// result is a Gullwick folder at the root of C:. A failed lookup leaves programFiles empty and is
// not passed on to the caller.
YString DefaultFolderBesideProgramFiles(const YString& name) {
    YString programFiles;
    try {
        programFiles = YModule::GetSpecialFolder(YModule::kProgramFiles);
    } catch (const YException&) {
    }
    return CombinePaths(ExtractFilePath(programFiles), name);
}

// The pack's content is already in place when this runs, so a failure to write the description
// does not fail the installation. A YException is dropped silently, anything else is reported. The
// name comes from the pack's file name alone, so packs of the same name from different folders
// share one description.
void SaveInstallDescription(const YXMLItem& description, const YString& packPath) {
    try {
        SaveXMLTextFile(description, CombinePaths(GetInstallLogPath(), Cat(ExtractFileName(packPath), ".xml")), false);
    } catch (const YException&) {
    } catch (...) {
        ReportUnexpectedException("Save installation log");
    }
}

} // namespace

// --- Gullwick ---

YString GetDefaultGullwickFactoryPath() { return DefaultFolderBesideProgramFiles("Gullwick"); }

// Any YException, whether from loading the file or from reading "Path", leads to the default
// folder, so callers need no case of their own for an unusable configuration.
YString GetGullwickFactoryPath() {
    try {
        YXMLItem config;
        config.LoadFromFile(YModule::GetDataPath_File_User("GullwickConfig.xml", false));
        return NormalizePath(config.GetRequiredAttribute("Path").ToText());
    } catch (const YException&) {
        return GetDefaultGullwickFactoryPath();
    }
}

void SetGullwickFactoryPath(const YString& folder) {
    const YString path = YModule::GetDataPath_File_User("GullwickConfig.xml", false);
    YXMLItem config;
    // The file is loaded first so that its other content survives the save. A failed load is
    // accepted, which lets the first call create the file.
    try {
        config.LoadFromFile(path);
    } catch (const YException&) {
    }
    // Needed for an item that was not loaded and so has no name yet.
    config.SetName("GullwickConfig");
    SetTextAttribute(config, "Path", NormalizePath(folder));
    // Every start writes the folder back; mostly the file holds it already.
    SaveChangedXMLTextFile(config, path, false);
}

namespace {

// Returns normally only when size and MD5 both match, and throws otherwise. The digest file holds
// the MD5 on its first line and the size on its second. The size is compared first because that
// costs no reading of the pack.
void TestGullwickPack(YProgressReporter& reporter, const YString& packPath, const YString& securityInfoPath) {
    YString expectedDigest;
    YString sizeLine;
    {
        YFileStream info(securityInfoPath, YFileStream::kRead);
        info.ReadLine(expectedDigest);
        info.ReadLine(sizeLine);
    }
    int64_t expectedSize = -1;
    // When the size line cannot be read, the message shows it as raw text beside the pack's real
    // size.
    if (!YSecurityInfo::ReadSizeLine(sizeLine, expectedSize)) {
        throw YException(YFormatter("Gullwick pack is corrupt, size should be {0} but is {1}.")
                             .AddText(sizeLine)
                             .AddInteger(YFile::GetFileSize(packPath))
                             .GetResult(),
                         YErrorCode::General);
    }
    const YString text = Format1("Testing pack {0}", ExtractFileName(packPath));
    reporter.SetText(text, true);
    // The positions run from 0 to the last byte: a pack of 1000 bytes gets the range 0 to 999.
    const double last = static_cast<double>(expectedSize - 1);
    if (reporter.window) reporter.window->SetStatus(text, 0, last, 0, 0, true);
    if (reporter.bar) reporter.bar->SetRange(0, last, 0, true);

    YFileStream pack(packPath, YFileStream::kRead);
    const int64_t realSize = pack.GetSize();
    if (realSize != expectedSize) {
        throw YException(YFormatter("Gullwick pack is corrupt, size should be {0} but is {1}.")
                             .AddInteger(expectedSize)
                             .AddInteger(realSize),
                         YErrorCode::General);
    }
    YMD5Stream md5;
    AlignedBlock buffer;
    // Read to the end: a short read is not taken for the end of the file.
    while (true) {
        const int64_t read = pack.Read(buffer.data, kReadBufferSize);
        if (read <= 0) break;
        md5.Write(buffer.data, read);
        // Every read goes into the digest, but only full buffers move the progress: a pack of two
        // and a half buffers ends with the position at two.
        if (read == kReadBufferSize) {
            if (reporter.window) reporter.window->AddPosition(static_cast<double>(read), 0, false);
            if (reporter.bar) reporter.bar->AddPosition(static_cast<double>(read), false);
        }
    }
    const YString digest = DigestHex(md5);
    // Compared without case, so the digest file may hold its hex digits in upper or lower case.
    if (expectedDigest.CompareNoCase(digest) != 0) {
        throw YException(YFormatter("Gullwick pack is corrupt, MD5 does not match, should be {0} but is {1}.")
                             .AddText(expectedDigest)
                             .AddText(digest),
                         YErrorCode::General);
    }
}

} // namespace

// The reporter is a copy, so changes to its members do not reach the caller's. Failures of the
// test, the extraction and the opening of the library all end in the one handler below, which puts
// the pack's path in front of the message.
void InstallGullwickPack(YProgressReporter reporter, const YString& packPath, const YString& addonName) {
    try {
        const YString securityInfo = Cat(packPath, ".md5");
        // A pack without a digest file is installed untested.
        if (YFile::Exists(securityInfo)) TestGullwickPack(reporter, packPath, securityInfo);

        const YString text = Format1("Installing pack {0}", ExtractFileName(packPath));
        reporter.SetText(text, true);
        if (reporter.window) reporter.window->SetStatus(text, 0, 1, 0, 0, true);
        // The test above leaves the bar with a range in bytes, so it is set back to 0 to 1 before
        // the extraction.
        if (reporter.bar) reporter.bar->SetRange(0, 1, 0, true);

        const YString factory = GetGullwickFactoryPath();
        YLargeResourceLibrary library;
        library.OpenFile(packPath);
        YXMLItem description("Installation");
        SetTextAttribute(description, "type", "Gullwick");
        SetTextAttribute(description, "name", addonName);
        YXMLItem& part = description.GetOrAddSubItem("Gullwick");
        // The null definition selects the whole library, and part receives the record of what was
        // written.
        ExtractPack(library, factory, reporter, nullptr, &part, false);
        SaveInstallDescription(description, packPath);
    } catch (const YException& failure) {
        throw YException(
            YFormatter("Error installing pack '{0}'.\n\n{1}").AddText(packPath).AddText(failure.GetMessage()),
            YErrorCode::General);
    }
}

// Returns only with a sample root set, so callers may use it without a test of their own. A
// cancelled dialog or an empty choice ends in the exception at the bottom.
void EnsureSampleRoot(YDelivery& parent) {
    if (!GetGlobalSettings().sampleRoot.IsEmpty()) return;
    parent.GetApplication().ShowInformation(
        "<l1><cgreen>Sample root folder hasn't been selected yet, please do that "
        "now.</cgreen></l1><p><p>Sample "
        "root defines the main path for samples and sample banks. By placing all factory content in a single "
        "folder the plugin always knows where the data is, since these may be referenced from various "
        "places. "
        "It is recommended to use a high-speed SSD drive for this data for optimal performance.",
        YString());
    YString folder;
    if (parent.GetApplication().ChooseFolder("SampleRoot", "Select sample root path", folder) &&
        !folder.IsEmpty()) {
        try {
            // Set before the save: if saving throws, the user sees the message, but the chosen
            // folder stays in force for this run and the installation goes on.
            GetGlobalSettings().sampleRoot = folder;
            parent.SaveGPUSettings();
        } catch (const YException& failure) {
            parent.GetApplication().ShowErrorMessage(failure.GetMessage(), YString());
        }
        return;
    }
    throw YException("Sample root folder needs to be specified first.", YErrorCode::General);
}

// --- Fennmoor ---

bool IsPlainPluginID(const YString& id) { return YDelivery::IsPlainFileName(id); }

// Looks in the user's folder first, then in the all-users folder, and creates an empty folder only
// on request. An id "Abc" gives the folder name "AbcDevices"; the two special ids are matched
// without regard to case.
YString GetFennmoorAddonFolder(const YString& pluginId, bool create) {
    // The id comes from a pack or an install description and becomes a folder name: it must not
    // lead anywhere else.
    if (!IsPlainPluginID(pluginId))
        throw YException(Format1("The product id \"{0}\" is not a valid name.", pluginId), YErrorCode::General);
    YString name;
    if (pluginId.CompareNoCase(YString("Fennmoor")) == 0)
        name = "FennmoorInstruments";
    else if (pluginId.CompareNoCase(YString("Quorrel")) == 0)
        name = "Tovarine Quorrel/ActivePresets";
    else
        name = Cat(pluginId, "Devices");
    const YString user = YModule::GetDataPath_User(name, false);
    if (YFile::Exists(user)) return user;
    const YString all = YModule::GetDataPath_Global(name);
    if (YFile::Exists(all)) {
        // The copy makes the user's folder the one found from the next call on, so the all-users
        // folder is read once and not written to.
        YFile::CopyTree(all, user);
        return user;
    }
    // An empty result tells the caller that the product has no folder, and nothing has been
    // created.
    if (!create) return YString();
    YFile::CreatePath(user);
    return user;
}

namespace {

// Takes a progress window made for the installation out of the reporter again, also on failure.
class ProgressWindowScope {
public:
    // A null window makes the whole scope do nothing, which leaves a reporter that already shows
    // progress as it was. The reporter must outlive the scope.
    ProgressWindowScope(YProgressReporter& reporter, std::unique_ptr<YProgressWindowView> window)
        : m_reporter(reporter), m_window(std::move(window)) {
        if (m_window) m_reporter.window = m_window.get();
    }
    ~ProgressWindowScope() {
        if (!m_window) return;
        m_window->Hide();
        // Cleared before the member m_window is destroyed, so the reporter never points to a
        // deleted window.
        m_reporter.window = nullptr;
    }
    ProgressWindowScope(const ProgressWindowScope&) = delete;
    ProgressWindowScope& operator=(const ProgressWindowScope&) = delete;

private:
    YProgressReporter& m_reporter;
    std::unique_ptr<YProgressWindowView> m_window;
};

YXMLItem* FindPart(YXMLItem& root, const YString& name) { return root.FindSubItem(name); }

void ReportPartText(YProgressReporter& reporter, const YString& text) {
    reporter.SetText(text, false);
    if (reporter.window) reporter.window->SetText(text, 0, false);
}

} // namespace

// The order matters: the sample root is settled first, so a user who declines stops the
// installation before the pack is even opened. Presets, devices and samples are each optional, and
// a part that is absent is skipped.
void InstallFennmoorProduct(YDelivery& parent, YPresetManager* presetManager, const YString& path,
                            YProgressReporter& reporter, const YString& addonName) {
    EnsureSampleRoot(parent);
    YLargeResourceLibrary library;
    library.OpenFile(path);
    YXMLItem& root = library.GetDefinition();
    YString id;
    root.GetAttributeText(id, "PluginID", "Fennmoor");
    const YString presetFile = YModule::GetDataPath_File_User(Cat(id, "presets"), false);
    // This call also throws for an id that is not a plain name. presetFile is built from the same
    // id, so the file must not be opened before this line.
    const YString devicesFolder = GetFennmoorAddonFolder(id, true);

    YXMLItem* presets = FindPart(root, "Presets");
    YXMLItem* devices = FindPart(root, "Devices");
    YXMLItem* samples = FindPart(root, "Samples");
    // Nothing is touched when either part would write outside its folder.
    YString refused;
    if ((devices && !IsPackConfined(*devices, refused)) || (samples && !IsPackConfined(*samples, refused)))
        ThrowPackEntryOutside(refused);

    ProgressWindowScope window(
        reporter,
        reporter.HasAny() ? nullptr : parent.GetApplication().CreateProgressWindow("Installing presets"));

    if (presets) {
        YXMLItem document;
        {
            // The inner block closes the file before SaveToFile writes to the same path.
            YFileStream file(presetFile, YFileStream::kRead);
            document.LoadFromStream(file);
        }
        // Both trees get the same cleaning because the merge matches presets by name.
        CleanPresetNames(document);
        CleanPresetNames(*presets);
        // The user's own presets of the same name stay as they are; shipped ones are stamped as
        // exchanged so that they are never offered as the user's own.
        MergePresetTrees(document, *presets, 0, PresetMergeMode::KeepExisting, false, false);
        document.SaveToFile(presetFile, true);
        // Without a manager only the file changes; with one, the merged presets are loaded at
        // once.
        if (presetManager) presetManager->LoadPresets();
    }

    YXMLItem description("Installation");
    // The id is stored as the type, because the removal needs it to find the devices folder again.
    SetTextAttribute(description, "type", id);
    SetTextAttribute(description, "name", addonName);
    // The devices are listed relative to this product's own devices folder; "type" tells the
    // removal which folder that is.
    if (devices) {
        ReportPartText(reporter, "Installing devices");
        YXMLItem& part = description.AppendSubItem("Fennmoor");
        ExtractPack(library, devicesFolder, reporter, devices, &part, true);
    }
    if (samples) {
        ReportPartText(reporter, "Installing samples");
        YXMLItem& part = description.GetOrAddSubItem("Samples");
        // Merging is off here, unlike for the devices, whose existing preset files are merged
        // into.
        ExtractPack(library, GetGlobalSettings().sampleRoot, reporter, samples, &part, false);
    }
    SaveInstallDescription(description, path);
}
