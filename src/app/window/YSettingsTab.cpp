#include "app/window/YSettingsTab.h"

#include "app/YSettingsFiles.h"
#include "app/window/YMainWindow.h"
#include "delivery/YDelivery.h"
#include "app/window/YFolderChooser.h"
#include "app/window/YPageControls.h"
#include "app/window/YSameText.h"
#include "core/YException.h"
#include "core/YLockGuard.h"
#include "core/format/YFormatter.h"
#include "core/format/YTextJoin.h"
#include "core/text/YPathText.h"
#include "core/values/YVariant.h"
#include "delivery/YContentPacks.h"
#include "gui/control/YCaptionControl.h"
#include "gui/control/layouts/YLayout.h"
#include "gui/controls/YEdit.h"
#include "gui/dialogs/windows/files/YPathSelector.h"
#include "gui/settings/YGlobalSettings.h"
#include "installer/YInstallItem.h"
#include "installer/YPackageItem.h"
#include "system/files/YFile.h"
#include "system/module/YModule.h"
#include "xml/YXMLItem.h"

using namespace pages;

namespace {

constexpr int32_t kIconBrowse = 121;

void ZeroRatio(YControl& control) { control.layoutRatioX = 0; }

int8_t ReadBox(YXMLItem& settings, const char* key, int32_t fallback) {
    if (!settings.HasAttribute(YHashedString(key))) return fallback != 0 ? 1 : 0;
    return static_cast<int8_t>(settings.GetCachedAttribute().ToInt32() & 0xFF) != 0 ? 1 : 0;
}

YSharedText BrowseCaption() {
    YSharedText caption = Caption(YString("Browse"));
    caption.Edit().SetIcon(kIconBrowse);
    return caption;
}

void SetBrowseCaption(YPathEdit& field) {
    YControl* select = field.GetSelectButton();
    YSharedText caption = BrowseCaption();
    // Centred both ways, as a button shows the caption it is made with.
    caption.Edit().alignment = 0;
    if (auto* button = dynamic_cast<YCaptionControl*>(select))
        button->SetCaption(caption);
    else
        select->SetCaptionText(caption);
}

YPanel* AddFramedPanel(YControl* page, const char* name, const char* caption) {
    auto* panel = new YPanel(page, YString::FromCString(name), true);
    panel->SetCaption(YString::FromCString(caption), 2);
    AddRow(page, YSideLayout::kTop, {panel});
    return panel;
}

// The sample root as "GPU.xml" holds it now; its default when the file is missing or unreadable.
YString ReadSampleRoot() {
    try {
        const YString path = YModule::GetDataPath_File_User("GPU.xml", false);
        if (!YFile::Exists(path)) return GetDefaultSampleRoot();
        YXMLItem document;
        document.SetName(YString("GPU"));
        document.LoadFromFile(path);
        if (!document.HasAttribute("SampleRoot")) return GetDefaultSampleRoot();
        return document.GetCachedAttribute().ToText();
    } catch (const YException&) {
        return GetDefaultSampleRoot();
    }
}

} // namespace

YSettingsTab::YSettingsTab(YControl* parent, YMainWindowHost& host)
    : YPanel(parent, YString("Settings"), false), m_host(host), m_engine(host.GetEngine()) {
    // Read before any box writes its state back into the same settings.
    YXMLItem& settings = m_engine.GetPackageSettings();
    m_offlinePC = ReadBox(settings, "CheckOffInstallerPC", 1);
    m_offlineMac = ReadBox(settings, "CheckOffInstallerMac", 0);
    BuildPluginPanel();
    BuildAddonPanel();
    BuildOfflinePanel();
}

YControl* YSettingsTab::AddFolderRow(YControl* panel, Field field, const char* label, const YString& value,
                                     const char* help) {
    FolderField& folder = m_fields[field];
    folder.value = value;
    m_previous[field] = value;
    // The folder rows share one two-column grid in a strip of their own, so that the rows after
    // them keep their strips.
    YControl* grid = nullptr;
    for (YControl* child : panel->GetChildren())
        if (child->GetName().CompareNoCase(YString("FolderRows")) == 0) grid = child;
    if (!grid) {
        grid = new YControl(panel, YString("FolderRows"));
        grid->tabStop = false;
        grid->layoutRatioY = 0;
        AddRow(panel, YSideLayout::kTop, {grid});
    }
    auto* pathEdit = new YPathEdit(grid, YString(), YString());
    pathEdit->layoutRatioY = 0;
    pathEdit->SetHelpText(YString::FromCString(help));
    folder.pathEdit = pathEdit;
    folder.edit = pathEdit->GetEdit();
    folder.edit->SetTextBinding(YBinding<YString>::To(folder.value));
    // Paths are shown as they are spelled: the file system tells letter cases apart.
    folder.edit->enableUpperCase = false;
    folder.browse = pathEdit->GetSelectButton();
    SetBrowseCaption(*pathEdit);
    // A folder is taken once it is complete: chosen with the select button (whose own handler,
    // added first, has written it into the edit), or typed and ended by Enter or by leaving the
    // field. The edit's change notification comes with every key; while the edit has the focus
    // the text is still being typed, and a handler run on half a path would normalise or refuse
    // it under the user's fingers.
    folder.browse->GetClickEvent(kClick).Add([this, field](YControl&) { CommitField(field); });
    folder.edit->GetEnterEvent().Add([this, field](YControl&) { CommitField(field); });
    folder.edit->GetFocusLostEvent().Add([this, field](YControl&) { CommitField(field); });
    pathEdit->GetNotifyEvent(kOnChange).Add([this, field](YControl&) {
        if (!m_fields[field].edit->HasFocus()) CommitField(field);
    });
    grid->AddLabelToLayout(Caption(YString::FromCString(label)), pathEdit);
    return pathEdit;
}

void YSettingsTab::BuildPluginPanel() {
    YXMLItem& settings = m_engine.GetPackageSettings();
    YControl* panel = AddFramedPanel(this, "PluginSettingsPanel", "Plugin settings");
    panel->layoutBorderY = 10;
    AddFolderRow(panel, kVSTFolder, "VST plugins directory (64bit)", m_engine.GetVSTFolder(),
                 "<name>VST plugins directory (64bit)</name> specifies directory containing 64-bit VST plugins. If you "
                 "specify and invalid directory, the VST plugins will not be available.\nIf in doubt, set this folder "
                 "to C:/Program Files/VstPlugins/Tovarine");
    m_fields[kVSTFolder].changed = [this] { OnVST64PathChanged(); };

    YXMLItem& definition = m_engine.GetInstallerDefinition();
    YString hostsVST, hostsVST3;
    if (definition.HasAttribute("hostsVST")) hostsVST = definition.GetCachedAttribute().ToText();
    if (definition.HasAttribute("hostsVST3")) hostsVST3 = definition.GetCachedAttribute().ToText();
    const auto format = [this](YCheckBox& box) { OnPluginFormatChanged(box); };
    auto* title1 = AddStatic(panel, "Audio plugins installation type", false);
    m_formatBoxes[0] = AddCheckBox(panel, "VST", "VST", m_vst,
                                   Cat("Installs all VST plugins. You can disable this if you do not need VST plugins."
                                       "<p>VST is supported by: ",
                                       hostsVST),
                                   [format](YControl& s) { format(static_cast<YCheckBox&>(s)); });
    m_formatBoxes[1] = AddCheckBox(panel, "VST3", "VST3", m_vst3,
                                   Cat("Installs all VST3 plugins. You can disable this if you do not need VST3 "
                                       "plugins.<p>VST3 is supported by: ",
                                       hostsVST3),
                                   [format](YControl& s) { format(static_cast<YCheckBox&>(s)); });
    m_formatBoxes[2] = AddCheckBox(panel, "AAX", "AAX", m_aax,
                                   "Installs all AAX plugins. You can disable this if you do not need AAX plugins.<p>AAX "
                                   "is supported by ProTools.",
                                   [format](YControl& s) { format(static_cast<YCheckBox&>(s)); });
    for (YControl* control : {static_cast<YControl*>(title1), static_cast<YControl*>(m_formatBoxes[0]),
                              static_cast<YControl*>(m_formatBoxes[1]), static_cast<YControl*>(m_formatBoxes[2])})
        ZeroRatio(*control);
    AddRow(panel, YSideLayout::kTop, {title1, m_formatBoxes[0], m_formatBoxes[1], m_formatBoxes[2]});

    auto* title2 = AddStatic(panel, "Additional installation settings", false);
    const auto sync = [this](YControl&) { SyncChecks(); };
    m_fnrBox = AddCheckBox(panel, "FNRInstr", "Install Fennmoor factory instruments", m_fnr,
                           "Install main set of Fennmoor instruments, which can be used with Fennmoor and FennmoorLE."
                           "<p>If you only want to install the free FennmoorPlayer, you won't need this.",
                           sync);
    auto* autoPackage = AddCheckBox(
        panel, "AutoPkgUpdate", "Auto plugin updates", m_autoPackage,
        "Will the plugins packages be updated automatically without your prompt?<p>If automatic updates are disabled, "
        "you can choose whether to update the packages to the newest version or not. If they are enabled, updates are "
        "done automatically. Note: this setting has no function when loading installation data in offline mode, where "
        "automatic updates are expected by default.",
        sync);
    auto* autoSelf = AddCheckBox(
        panel, "AutoSelfUpdate", "Auto installer updates", m_autoSelf,
        "Will the Kestrawin itself be updated automatically without your prompt?<p>If automatic update is disabled, "
        "you can choose whether to update the Kestrawin to the newest version or not. Note: It is strongly recommended "
        "to keep this option set to ON, as it brings all essential bug fixes and security updates to Kestrawin.",
        sync);
    m_deleteButton = AddButton(
        panel, YString(), "Delete installation packages",
        "<name>Delete installation packages</name> allows you to delete all installation package files (package "
        "cache). While it is generally not recommended, as the installer maintains this cache with minimal size, it "
        "can be helpful for users with very limited disk space. You can use this option after completing the plugin or "
        "instrument installation. In other words, it\u2019s best to clear the cache only when no further "
        "installations or updates are expected. Please note that clearing the cache can free up to 700MB of disk "
        "space, but future plugin installations will require re-downloading the necessary packages",
        [this](YControl&) { DeleteInstallationPackages(); });
    m_deleteButton->minClientSize.height = 24;
    m_deleteButton->layoutBorderX = 8;
    m_deleteButton->layoutBorderY = 8;
    for (YControl* control : {static_cast<YControl*>(title2), static_cast<YControl*>(m_fnrBox),
                              static_cast<YControl*>(autoPackage), static_cast<YControl*>(autoSelf),
                              static_cast<YControl*>(m_deleteButton)})
        ZeroRatio(*control);
    AddRow(panel, YSideLayout::kTop, {title2, m_fnrBox, autoPackage, autoSelf, m_deleteButton});

    m_vst = ReadBox(settings, "CheckVST", 1);
    m_vst3 = ReadBox(settings, "CheckVST3", 1);
    m_aax = ReadBox(settings, "CheckAAX", 1);
    m_fnr = ReadBox(settings, "CheckFNRInstr", 1);
    m_autoPackage = ReadBox(settings, "CheckAutoPkgUpdate", 1);
    m_autoSelf = ReadBox(settings, "CheckAutoSelfUpdate", 1);
    SyncChecks();
}

void YSettingsTab::BuildAddonPanel() {
    YControl* panel = AddFramedPanel(this, "AddonSettingsPanel", "Addon settings");
    panel->layoutBorderY = 10;
    AddFolderRow(panel, kDownloadFolder, "Download to", m_engine.GetDownloadFolder(),
                 "<name>Download path</name> Specifies the folder to download the addons to. All downloaded addons are "
                 "stored in this folder, with a subfolder named Tovarine always created by YKestrawin for better "
                 "organization. For this reason, it is only possible to set this folder via the browse button. An "
                 "addon is just a huge file containing all the resources in highly compressed form. Once the engine "
                 "downloads it, it will install all the resources it holds into proper folders. After that you can "
                 "delete the addon file, but it is recommended to keep it, just in case you want to use them in the "
                 "future");
    m_fields[kDownloadFolder].edit->SetReadOnly(true);
    m_fields[kDownloadFolder].changed = [this] { OnDownloadPathChanged(); };

    m_host.GetGullwickFolder() = GetGullwickFactoryPath();
    AddFolderRow(panel, kGullwickFolder, "Gullwick factory path", m_host.GetGullwickFolder(),
                 "<name>Gullwick factory path</name> controls the location of all the Gullwick data, from samples to "
                 "rhythms. However note that some of the Gullwick addons may require dozens of gigabytes of space. "
                 "Note for macOS: you need to spefify folder with sufficient permissions, i.e. "
                 "/users/your_username/Documents/Gullwick ");
    m_fields[kGullwickFolder].changed = [this] { OnGullwickFactoryPathChanged(); };

    GetGlobalSettings().sampleRoot = ReadSampleRoot();
    AddFolderRow(panel, kSampleFolder, "Fennmoor sample path", GetGlobalSettings().sampleRoot,
                 "<name>Fennmoor sample path</name> controls the location of all samples for Fennmoor. It is highly "
                 "recommended to use a fast SSD drive, so that the streaming is quick enough. However note that some of "
                 "the Fennmoor addons may require dozens of gigabytes of space. Note for macOS: you need to spefify "
                 "folder with sufficient permissions, i.e. /users/your_username/Documents/Samples ");
    m_fields[kSampleFolder].changed = [this] { OnFennmoorSamplePathChanged(); };
}

void YSettingsTab::BuildOfflinePanel() {
    auto* panel = new YPanel(this, YString("PluginOfflinePanel"), true);
    panel->SetCaption("Offline installation settings", 2);
    panel->Show(true);
    panel->collapsable = true;
    AddRow(this, YSideLayout::kTop, {panel});
    m_offlinePanel = panel;

    AddFolderRow(panel, kOfflineFolder, "Download offline installation data to", m_engine.GetOfflineFolder(),
                 "<name>Download offline install data to</name> Specifies the folder where all downloaded offline data "
                 "are saved. By default, this folder is set to the same location as the 'Download to' folder. This "
                 "allows addons to share the same location when transferred to another machine, saving disk space. If "
                 "you set this folder to a different location than the 'Download to' folder, a copy of all selected "
                 "addons will be made during the download of offline installation data.");
    m_fields[kOfflineFolder].changed = [this] { OnOfflineFolderPathChanged(); };

    m_prepareButton = AddButton(
        panel, YString(), "Download offline installation data",
        "<name>Download offline installation data</name> lets you create full offline installation folder containing "
        "all Kestrawin packages including plugins, addons and the Kestrawin installer, so that another machine can "
        "install from it. This is particularly useful for computers without an internet connection. Note that you must "
        "prepare the offline install folder on a computer with an active internet connection. This is the first part "
        "of the offline installation. Once the preparation process is complete, copy the folder with the offline "
        "installation data  to an external drive, then select it on the target computer to load the offline "
        "installation data.",
        [this](YControl&) { m_engine.OnDownloadOfflineInstallData(); });
    m_prepareButton->layoutRatioX = 0;
    m_prepareButton->layoutBorderY = 8;
    m_loadButton = AddButton(panel, YString(), "Load offline installation data",
                             "<name>Load offline installation data</name> lets you load all offline installation data "
                             "containing all Kestrawin packages needed for effects, instruments, addons and the "
                             "installer. Note that you have to prepare the folder with offline installation data on a "
                             "computer with an active internet connection first.",
                             [this](YControl&) { m_engine.OnLoadOfflineFolder(); });
    m_loadButton->Enable(false);
    m_loadButton->layoutRatioX = 0;
    m_loadButton->minClientSize.height = 24;
    m_loadButton->layoutBorderX = 8;
    m_loadButton->layoutBorderY = 8;
    AddRow(panel, YSideLayout::kTop, {m_prepareButton, m_loadButton});

    auto* title = AddStatic(panel, "Include in offline installation data", false);
    const auto store = [this](YControl&) { SyncChecks(); };
    m_offlineBoxes[0] = AddCheckBox(panel, "InstallerPC", "PC installer", m_offlinePC,
                                    "Include the Kestrawin installer for PC (MS Windows). If not checked, you can "
                                    "alternatively download the installer for each platform from our website.",
                                    store);
    m_offlineBoxes[1] = AddCheckBox(panel, "InstallerMac", "macOS installer", m_offlineMac,
                                    "Include the Kestrawin installer for Apple macOS. If not checked, you can "
                                    "alternatively download the installer for each platform from our website.",
                                    store);
    m_addonsButton = AddButton(panel, YString(), "Addons",
                               "Here you can select which addons will be included in the offline installation data.\n "
                               "Pay attention to Fennmoor and Gullwick instruments, as these require the essential "
                               "addons (Fennmoor essentials and Gullwick essentials).",
                               [this](YControl&) { m_engine.OnAddonsSelection(); });
    for (YControl* control : {static_cast<YControl*>(title), static_cast<YControl*>(m_offlineBoxes[0]),
                              static_cast<YControl*>(m_offlineBoxes[1]), static_cast<YControl*>(m_addonsButton)})
        ZeroRatio(*control);
    AddRow(panel, YSideLayout::kTop, {title, m_offlineBoxes[0], m_offlineBoxes[1], m_addonsButton});
    SyncChecks();
    // Collapsed once its content exists, so that the content inherits the state.
    YControl::CollapsedSetting collapsed;
    collapsed.value = true;
    collapsed.source = panel;
    collapsed.own = true;
    panel->SetCollapsed(collapsed);
}

// --- State shared with the application ---

void YSettingsTab::SyncChecks() {
    YApplicationChecks& checks = m_host.GetChecks();
    checks.vst = m_vst;
    checks.vst3 = m_vst3;
    checks.aax = m_aax;
    checks.fnrInstruments = m_fnr;
    checks.autoPackageUpdate = m_autoPackage;
    checks.autoSelfUpdate = m_autoSelf;
    checks.offlinePC = m_offlinePC;
    checks.offlineMac = m_offlineMac;
    // A silent run keeps the formats its command line chose.
    if (!m_engine.IsSilent()) m_engine.SetFormatChecks(m_vst != 0, m_vst3 != 0, m_aax != 0);
    m_engine.SetFennmoorInstruments(m_fnr != 0);
    // A newer setup found in loaded offline data is taken without a question only while the box is on.
    m_engine.SetCheckAutoSelfUpdate(m_autoSelf);
    // The preparation of the offline data takes its setups from the boxes; the settings get the
    // boxes' states at exit, in their place among the other keys.
    m_engine.SetOfflineSetupChoice(m_offlinePC != 0, m_offlineMac != 0);
}

void YSettingsTab::StoreSetting(const char* key, const YString& value) {
    {
        YLockGuard guard(&m_engine.GetSettingsLock());
        YVariant text;
        text.SetText(value);
        m_engine.GetPackageSettings().SetAttribute(YHashedString(key), text);
    }
    SavePackageSettings();
}

void YSettingsTab::SavePackageSettings() {
    try {
        m_engine.SavePackageSettings();
    } catch (const YException&) {
        // Written again with the other settings after the next job and at exit.
    }
}

bool YSettingsTab::AcceptContentFolder(Field field, const YString& previous) {
    FolderField& folder = m_fields[field];
    if (IsAllowedContentFolder(folder.value, m_engine.GetDownloaderFolder())) return true;
    m_engine.GetApplication().ShowErrorMessage(
        Cat("This folder belongs to the installer's own data (its package cache and settings) and cannot hold "
            "plugins or content. Please choose another folder.\n\n",
            folder.value),
        YString());
    PutText(field, previous);
    return false;
}

void YSettingsTab::PutText(Field field, const YString& text) {
    FolderField& folder = m_fields[field];
    folder.edit->SetText(text);
    // The edit takes a text that differs only by accents for the same one.
    if (SameText(folder.value, text)) return;
    folder.value = text;
    folder.edit->UpdateLines();
    folder.edit->Invalidate();
}

// --- Handlers ---

void YSettingsTab::BrowseFor(Field field) {
    YControl& browse = *m_fields[field].browse;
    browse.GetClickEvent(kClick).Fire(browse);
}

void YSettingsTab::CommitField(Field field) {
    FolderField& folder = m_fields[field];
    // A handler's message box runs the window's tick, which may bring this field's own queued
    // notifications: they wait for the handler's outcome instead of asking again.
    if (m_committing || SameText(folder.value, m_previous[field])) return;
    struct Committing {
        bool& flag;
        explicit Committing(bool& f) : flag(f) { flag = true; }
        ~Committing() { flag = false; }
    } committing(m_committing);
    if (folder.changed) folder.changed();
    m_previous[field] = folder.value;
}

void YSettingsTab::OnVST64PathChanged() {
    FolderField& folder = m_fields[kVSTFolder];
    if (!AcceptContentFolder(kVSTFolder, m_previous[kVSTFolder])) return;
    PutText(kVSTFolder, NormalizePath(folder.value));
    m_engine.SetVSTFolder(folder.value);
    StoreSetting("VST64PluginsPath", folder.value);
}

void YSettingsTab::OnOfflineFolderPathChanged() {
    FolderField& folder = m_fields[kOfflineFolder];
    PutText(kOfflineFolder, NormalizePath(folder.value));
    m_engine.SetOfflineFolder(folder.value);
    StoreSetting("OfflineFolderPath", folder.value);
}

void YSettingsTab::OnDownloadPathChanged() {
    FolderField& folder = m_fields[kDownloadFolder];
    if (!AcceptContentFolder(kDownloadFolder, m_previous[kDownloadFolder])) return;
    if (YDelivery::IsOffline())
        m_engine.GetApplication().ShowInformationOk(
            "You have changed addon download folder in offline mode, which is used as source for all addons.\nIf you "
            "are going to install addons, you need to load offline installation data again.",
            YString());
    const YString maker = YString::FromCString(YModule::kMakerFolder);
    const YString& path = folder.value;
    const bool endsWithMaker = path.GetLength() >= maker.GetLength() &&
                               path.Find(maker, path.GetLength() - maker.GetLength()) == path.GetLength() - maker.GetLength();
    if (!endsWithMaker) PutText(kDownloadFolder, CombinePaths(path, maker));
    m_engine.SetDownloadFolder(folder.value);
    StoreSetting("DownloadPath", folder.value);
}

void YSettingsTab::OnGullwickFactoryPathChanged() {
    if (!AcceptContentFolder(kGullwickFolder, m_previous[kGullwickFolder])) return;
    // The folder the application compares and installs into is the one the file gets.
    FolderField& folder = m_fields[kGullwickFolder];
    PutText(kGullwickFolder, NormalizePath(folder.value));
    m_host.GetGullwickFolder() = folder.value;
    try {
        SetGullwickFactoryPath(folder.value);
    } catch (const YException& failure) {
        m_engine.GetApplication().ShowErrorMessage(failure.GetMessage(), YString());
    }
}

void YSettingsTab::OnFennmoorSamplePathChanged() {
    if (!AcceptContentFolder(kSampleFolder, m_previous[kSampleFolder])) return;
    FolderField& folder = m_fields[kSampleFolder];
    PutText(kSampleFolder, NormalizePath(folder.value));
    GetGlobalSettings().sampleRoot = folder.value;
    try {
        m_engine.SaveGPUSettings();
    } catch (const YException& failure) {
        m_engine.GetApplication().ShowErrorMessage(failure.GetMessage(), YString());
    }
}

void YSettingsTab::OnPluginFormatChanged(YCheckBox& sender) {
    if (m_vst || m_vst3 || m_aax) {
        SyncChecks();
        return;
    }
    m_engine.GetApplication().ShowInformationOk(
        "Invalid plugin interface configuration detected. At least one interface must be selected.", YString());
    sender.SetChecked(YBinding<int8_t>(1));
    sender.Invalidate();
    SyncChecks();
}

void YSettingsTab::DeleteInstallationPackages() {
    const YString cache = CombinePaths(m_engine.GetDownloaderFolder(), "PKG");
    if (!YFile::Exists(cache)) {
        m_engine.GetApplication().ShowErrorMessage(
            "Nothing to delete, installation packages have already been cleared.", YString());
        return;
    }
    const bool offline = YDelivery::IsOffline();
    const char* question =
        offline ? "Are you sure you want to delete all installation packages?\nSince you are in offline mode, this "
                  "operation will prevent any further plugin installations.\n\nNote: To install plugins again, you will "
                  "need to load the offline installation data."
                : "Are you sure you want to delete all installation packages?\nFuture plugin installations or updates "
                  "will require re-downloading these files.";
    if (!m_engine.GetApplication().ShowQuestion(YString::FromCString(question), true, YString(), false)) return;
    try {
        YFile::DeleteTree(cache);
        m_engine.GetApplication().ShowInformationOk("All packages have been successfully deleted.", YString());
        for (const auto& item : m_engine.GetInstallItems()) {
            item->SetDownloaded(false);
            item->UpdateStateTexts();
        }
        if (offline) {
            m_host.SetPackageCacheAvailable(false);
            m_host.ApplyOfflineMode();
        }
    } catch (const YException& failure) {
        m_engine.GetApplication().ShowErrorMessage(
            Cat("Unable to delete installation packages, error: ", failure.GetMessage()), YString());
    }
}

void YSettingsTab::EnableControls(bool enable) {
    m_fields[kVSTFolder].edit->Enable(enable);
    m_fields[kVSTFolder].browse->Enable(enable);
    for (YCheckBox* box : m_formatBoxes) box->Enable(enable);
    m_fnrBox->Enable(enable);
    EnableDeleteButton(enable);
    if (!YDelivery::IsOffline()) m_prepareButton->Enable(enable);
    if (YDelivery::IsOffline()) m_loadButton->Enable(enable);
}

void YSettingsTab::EnableDeleteButton(bool enable) { m_deleteButton->Enable(enable); }

void YSettingsTab::EnableOfflineJobControls(bool enable) {
    m_fields[kOfflineFolder].edit->Enable(enable);
    m_fields[kOfflineFolder].browse->Enable(enable);
    for (YCheckBox* box : m_offlineBoxes) box->Enable(enable);
    m_addonsButton->Enable(enable);
}

void YSettingsTab::ApplyOfflineMode() {
    if (!YDelivery::IsOffline()) return;
    m_prepareButton->Enable(false);
    for (YCheckBox* box : m_offlineBoxes) box->Enable(false);
    m_addonsButton->Enable(false);
    m_loadButton->Enable(true);
}

void YSettingsTab::WriteBackFolders() {
    RunGuarded(YString("Save Gullwick factory path"),
               [this] { SetGullwickFactoryPath(m_host.GetGullwickFolder()); });
    RunGuarded(YString("Save sample path"), [this] { m_engine.SaveGPUSettings(); });
}
