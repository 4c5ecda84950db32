/*
 * Builds the plug-in page's bundle and selection buttons, version captions, beta checkbox, action
 * strip and status panel, and runs the beta/stable switch and the repair. Clicks on the selection,
 * install and uninstall buttons go out through the hooks, while the checkbox and the repair button
 * end in methods here that start the engine's job themselves. The beta choice is kept twice, in
 * m_beta and in the host's checks, and the two are written together. The constructor makes the
 * controls that the later caption, status and enabling calls use without null tests.
 */
#include "app/window/YPluginActionBar.h"

#include "app/YApplicationLog.h"
#include "app/YSettingsFiles.h"
#include "app/window/YMainWindow.h"
#include "delivery/YDelivery.h"
#include "app/window/YPageControls.h"
#include "core/YException.h"
#include "core/format/YFormatter.h"
#include "core/format/YTextJoin.h"
#include "core/text/YPathText.h"
#include "core/values/YVariant.h"
#include "gui/control/layouts/YLayout.h"
#include "gui/controls/YPanel.h"
#include "gui/controls/YProgressBar.h"
#include "installer/YPackageItem.h"
#include "installer/YPluginEntry.h"
#include "system/files/YFile.h"
#include "xml/YXMLItem.h"

#include <algorithm>

using namespace pages;

namespace {

// The style's highlight colour for a bundle that the definition marks.
constexpr int32_t kHighlightColor = 3;

// Gives the control a row of its own at the top side of the column, so the order of the Stack
// calls in the constructor sets the order of the column's contents.
void Stack(YControl* column, YControl* control) { AddRow(column, YSideLayout::kTop, {control}); }

// Makes the label but does not place it: the caller has to pass the result to Stack. The caption
// is set a second time because its alignment can only be changed on the shared text, not through
// AddStatic.
YStatic* VersionText(YControl* column, const YString& caption, const YString& help, int32_t font) {
    YStatic* text = AddStatic(column, caption, false);
    text->SetHelpText(help);
    text->SetFontIndex(font);
    text->layoutRatioX = 100;
    YSharedText shared = Caption(caption);
    shared.Edit().alignment = 0;
    text->SetCaption(shared);
    return text;
}

int32_t ReadInt(YXMLItem& item, const char* key, int32_t fallback) {
    // GetCachedAttribute takes no key, so it depends on the HasAttribute call just before it on
    // the same item. Keep the two together, with no other lookup on the item between them.
    return item.HasAttribute(YHashedString(key)) ? item.GetCachedAttribute().ToInt32() : fallback;
}

} // namespace

// The click handlers capture this, so the bar must stay at one address for as long as its controls
// can send clicks.
YPluginActionBar::YPluginActionBar(YMainWindowHost& host, YControl* column, YControl* page, YControl* window,
                                   Hooks hooks)
    : m_host(host), m_engine(host.GetEngine()), m_hooks(std::move(hooks)) {
    // A hook may be left unset: calling an empty std::function throws std::bad_function_call,
    // hence the test in front of each hook call.
    Stack(column, AddButton(column, YString("SelectAll"), "Select all",
                            "<name>Select all</name> selects all plugins for install / change process.",
                            [this](YControl&) { if (m_hooks.selectAll) m_hooks.selectAll(); }));
    Stack(column, AddButton(column, YString("SelectNone"), "Select none",
                            "<name>Select none</name> de-selects all plugins.",
                            [this](YControl&) { if (m_hooks.selectNone) m_hooks.selectNone(); }));
    Stack(column, AddSpacer(column));
    // Bundle buttons follow the order of the definition's root nodes. Nodes with another name are
    // skipped, and letter case does not matter.
    for (YXMLItem* node = m_engine.GetInstallerDefinition().GetFirstSubItem(); node; node = node->GetNext()) {
        if (node->GetName().CompareNoCase(YString("bundle")) != 0) continue;
        YString name;
        node->GetAttributeText(name, "name", YString());
        // The id is required, unlike the name, which falls back to an empty text: the id is what
        // the click handler hands to the selectBundle hook.
        const int32_t id = node->GetRequiredAttribute("id").ToInt32();
        m_bundles.push_back({id, name});
        YButton* button = AddButton(column, Cat("Select", name), name,
                                    YFormatter("Select plugins according to {0}.").AddText(name).GetResult(),
                                    [this](YControl& sender) {
                                        if (m_hooks.selectBundle) m_hooks.selectBundle(GetRowIndex(sender));
                                    });
        // One handler body serves all bundle buttons. It reads the id back from the clicked
        // button's row index, so the row index holds the bundle's id and not its position in the
        // column.
        SetRowIndex(*button, id);
        // The bundle's name keeps its letter case under a style with upper-case captions.
        button->enableUpperCase = false;
        // A bundle without the attribute counts as 0 and gets the plain, lower button. Any other
        // number than 0 highlights it, with text and icon in the same colour.
        if (ReadInt(*node, "highlight", 0) != 0) {
            YSharedText caption = ButtonCaption(name);
            caption.Edit().colorIndex = kHighlightColor;
            caption.Edit().iconColorIndex = kHighlightColor;
            button->SetCaption(caption);
            button->minClientSize.height = 39;
        } else {
            button->minClientSize.height = 27;
        }
        Stack(column, button);
        m_bundleButtons.push_back(button);
    }
    // Only m_bundles is sorted; m_bundleButtons stays in document order. With ids 3 and 1 in the
    // definition, m_bundles holds 1, 3 while the buttons stand as 3, 1, so the two lists must not
    // be paired by position. Bundles with equal ids keep their document order.
    std::stable_sort(m_bundles.begin(), m_bundles.end(), [](const Bundle& a, const Bundle& b) { return a.id < b.id; });
    Stack(column, AddSpacer(column));

    YXMLItem& settings = m_engine.GetPackageSettings();
    YString installed;
    settings.GetAttributeText(installed, "InstalledVersion", YString());
    // Without a stored version this first caption is just "Plugin v"; the "v17" case is handled by
    // UpdateVersionCaption. The label is kept in a member because its caption changes later, while
    // the installer's version label below is not.
    m_pluginVersion = VersionText(column, Cat("Plugin v", installed),
                                  "<name>Plugin version number</name> refers to installed Tovarine plugin version number. "
                                  "If nothing is installed, v17 is shown.",
                                  kFontLarge2);
    Stack(column, m_pluginVersion);
    Stack(column, AddSpacer(column));
    Stack(column, VersionText(column, Cat("Installer v", YDelivery::kBuiltInVersion),
                              "<name>Kestrawin version number</name> refers to version number of this installer.",
                              kFontNormal));
    Stack(column, AddSpacer(column));
    // A missing setting means betas are allowed. Just the lowest byte counts: 257 gives 1, but 256
    // has a zero lowest byte and gives 0. The result is reduced to 0 or 1.
    m_beta = static_cast<int8_t>(ReadInt(settings, "CheckBeta", 1) & 0xFF) != 0 ? 1 : 0;
    m_host.GetChecks().beta = m_beta;
    // OnAllowBetaChanged reads m_beta as the state the user has just chosen, so the box must have
    // written its new state there before the handler runs.
    m_allowBetas = AddCheckBox(column, "AllowBeta", "Allow betas", m_beta,
                               "<name>Allow betas</name> lets you choose, whether to install also newest beta "
                               "installation packages, if they are available.\nIf this checkbox is unchecked, "
                               "YKestrawin will use just the stable installation packages. ",
                               [this](YControl&) { OnAllowBetaChanged(); });
    m_allowBetas->SetFontIndex(kFontLarge1);
    m_allowBetas->layoutRatioX = 100;
    // Starts from the caption the checkbox already has, so that its text and other properties stay
    // and just the alignment changes.
    YSharedText betasCaption = *m_allowBetas->GetCaptionHandle();
    betasCaption.Edit().alignment = 0;
    m_allowBetas->SetCaption(betasCaption);
    // The channel cannot be switched offline. EnableControls keeps to the same rule, otherwise the
    // end of a job would unlock the box.
    if (YDelivery::IsOffline()) m_allowBetas->Enable(false);
    Stack(column, m_allowBetas);

    m_install = AddButton(page, YString(), "INSTALL / CHANGE",
                          "<name>Install / Change</name> installs all selected plugins or instruments.<p>If you "
                          "de-select some plugin or instrument and click on this button, such item will be uninstalled. "
                          "You can then install and uninstall plugins at the same time. Note for macOS: AU plugins need "
                          "to integrate with the core audio system of macOS. Restart of the system ensures that all "
                          "system components are properly loaded and the plugin is correctly registered with the "
                          "system.",
                          [this](YControl&) { if (m_hooks.installChange) m_hooks.installChange(); });
    // The width ratios of the three action buttons add up to 100: 76 here and 12 for each of the
    // other two.
    m_install->layoutRatioX = 76;
    m_install->minClientSize.height = 40;
    m_install->SetFontIndex(kFontLarge2);
    m_repair = AddButton(
        page, YString(), "Repair installation",
        "<name>Repair install</name> reinstalls (repairs) all installed plugin and instrument packages. This maybe useful "
        "i.e if you deleted by accident some of the installations files, or your computer was restarted during "
        "installation process etc.<p>You have option to repair the installation using currently downloaded "
        "installation packages (faster) or re-download installation packages again, which is slower, but recommended "
        "in case of malfunctioning installation. Note, that if you select new or de-select already installed "
        "plugin(s), repair process will take this into account as well and installs respectively uninstalls "
        "de-selected plugins. Note for macOS: AU plugins need to integrate with the core audio system of macOS. "
        "Restart of the system ensures that all system components are properly loaded and the plugin is correctly "
        "registered with the system.",
        [this](YControl&) { RepairInstallation(); });
    m_repair->layoutRatioX = 12;
    m_repair->minClientSize.height = 40;
    m_uninstall = AddButton(page, YString(), "Uninstall all",
                            "<name>Uninstall all</name> unistalls all installed plugins or instruments.<p>If you want to "
                            "uninstall just one plugin or instrument, de-select it and use the <reference>Install / "
                            "change button</reference> instead.",
                            [this](YControl&) { if (m_hooks.uninstallAll) m_hooks.uninstallAll(); });
    m_uninstall->layoutRatioX = 12;
    for (YButton* button : {m_install, m_repair, m_uninstall}) {
        button->layoutBorderX = 8;
        button->layoutBorderY = 8;
    }
    AddRow(page, YSideLayout::kBottom, {m_install, m_repair, m_uninstall});

    // The status panel belongs to the main window and not to the page, so it is laid out at the
    // window's bottom, apart from the action strip.
    auto* status = new YPanel(window, YString(), true);
    AddRow(window, YSideLayout::kBottom, {status});
    m_statusText = AddStatic(status, "Waiting...", true);
    m_statusText->layoutRatioX = 100;
    m_progress = new YProgressBar(status, YString(), 0, 1.0);
    m_progress->Enable(false);
    auto* grid = new YGridLayout(status, 1);
    grid->AddChild(m_statusText);
    grid->AddChild(m_progress);
}

// The database counts as empty when it has neither child nodes nor attributes. The fixed "v17"
// needs both an empty database and offline mode; online, the host's installed version is shown
// even if the database is empty.
void YPluginActionBar::UpdateVersionCaption() {
    const bool emptyDatabase = !m_engine.GetPackageDatabase().GetFirstSubItem() &&
                               m_engine.GetPackageDatabase().GetAttributes().GetCount() == 0;
    ShowVersionCaption(YDelivery::IsOffline() && emptyDatabase ? YString("Plugin v17")
                                                                : Cat("Plugin v", m_host.GetInstalledVersion()));
}

void YPluginActionBar::ShowVersionCaption(const YString& caption) {
    YSharedText shared = Caption(caption);
    // Each new caption replaces the whole shared text, so the alignment given in the constructor
    // has to be set again here.
    shared.Edit().alignment = 0;
    m_pluginVersion->SetCaption(shared);
}

void YPluginActionBar::ShowStatus(const YString& text, double progress) {
    m_statusText->SetCaption(Caption(text));
    m_progress->SetPosition(progress, false);
}

void YPluginActionBar::EnableControls(bool enable) {
    EnableActionButtons(enable);
    // Offline the call is skipped for both values, which leaves the checkbox disabled as the
    // constructor set it.
    if (!YDelivery::IsOffline()) m_allowBetas->Enable(enable);
}

void YPluginActionBar::EnableActionButtons(bool enable) {
    for (YButton* button : {m_install, m_repair, m_uninstall}) button->Enable(enable);
}

// --- Channel switch and repair ---

void YPluginActionBar::OnAllowBetaChanged() {
    // The new channel, not the old one: true means the user has just ticked the box, and the
    // question then speaks of going from stable to beta.
    const bool beta = m_beta != 0;
    YEngineApplication& ui = m_engine.GetApplication();
    if (!ui.ShowQuestion(Cat("You are about to change the packages ",
                             beta ? "from the stable to the beta version" : "from the beta to the stable version",
                             ".\nThis will download any missing packages and re - install all installed packages. Are "
                             "you sure you want to proceed?"),
                         true, YString(), false)) {
        m_allowBetas->SetChecked(YBinding<int8_t>::To(m_beta));
        // Declined, so the old state comes back as the opposite of the new one. After ticking,
        // beta is true and m_beta returns to 0. The box is redrawn and the host's copy is written
        // again so that all three agree.
        m_beta = beta ? 0 : 1;
        m_allowBetas->Invalidate();
        m_host.GetChecks().beta = m_beta;
        return;
    }
    // Stored ahead of the steps that may return early, so the chosen channel is kept even when no
    // job follows.
    m_host.GetChecks().beta = m_beta;
    YApplicationChecks& checks = m_host.GetChecks();
    // A local copy: if the folder check answers no, VST is left out of this job's formats while
    // the user's setting in checks.vst stays as it is.
    bool vst = checks.vst != 0;
    if (vst) {
        try {
            vst = ui.CheckVST64Folder();
        } catch (const YException& failure) {
            // A folder that cannot be created ends the switch before anything is queued.
            m_engine.WriteLogLine(failure.GetMessage());
            return;
        }
        m_engine.WriteLogLine(
            YString::FromCString(vst ? "Update: VST64 folder OK" : "Update: VST64 folder not set, disabling VST."));
    }
    // Held until the method returns, so the entry and item walks, the version choice and the start
    // of the job all run under one hold of the lock.
    YLockGuard guard(&m_engine.GetItemListLock());
    m_engine.EndFailedRequest();
    // The switch re-installs what is installed. Plug-ins that were merely ticked are deselected
    // first, so that they do not join the job as new installs, and their rows are updated to show
    // it.
    for (YPluginEntry* entry : m_engine.GetPluginEntries())
        if (!entry->IsInstalled() && entry->HasPicture()) {
            entry->SetSelected(false);
            m_engine.GetApplication().UpdatePluginRow(*entry);
        }
    m_engine.SetJobFormats(vst, checks.vst3 != 0, checks.aax != 0);
    // Each installed item is offered to each plug-in entry, so that the entries can add their
    // components to it before the versions are chosen below.
    for (const auto& item : m_engine.GetInstallItems()) {
        if (!item->IsInstalled()) continue;
        for (YPluginEntry* entry : m_engine.GetPluginEntries()) entry->AddComponentsToItem(*item, true);
    }
    bool queued = false;
    for (const auto& item : m_engine.GetInstallItems()) {
        // Must run for every item, so it stands as a statement of its own. Inside the ||
        // expression below it would be skipped after the first queued item, leaving later items on
        // the old channel.
        item->SelectVersion(beta);
        queued = queued || item->IsQueued();
    }
    // With nothing installed no job follows to end an update state: the channel is only stored.
    if (!queued) return;
    // Progress, operation and the control lock are set before the job starts, so the job begins
    // with the update state in place.
    m_engine.InitializePkgsProgress(false, false);
    m_engine.SetOperation(YKestrawinEngine::kOperationUpdate);
    m_engine.EnableControls(false);
    // The second argument is the re-download choice that RepairInstallation passes too. It is
    // false here, so packages already downloaded can be used again.
    m_engine.InstallOrChangeSelected(true, false);
}

// Settles whether packages are downloaded again, then starts the job. With a package folder the
// user decides: "Yes" gives true, "No" gives false. Without one there is nothing to reuse, so
// going on means a download. With nothing installed it stops at once with a message.
void YPluginActionBar::RepairInstallation() {
    YEngineApplication& ui = m_engine.GetApplication();
    bool anyInstalled = false;
    for (YPluginEntry* entry : m_engine.GetPluginEntries()) anyInstalled = anyInstalled || entry->IsInstalled();
    if (!anyInstalled) {
        ui.ShowErrorMessage("No plugins or instruments are installed; there is nothing to repair in this installation!",
                            YString());
        return;
    }
    // Tests just that the "PKG" path exists in the downloader's folder; what it contains is not
    // looked at here.
    const bool cache = YFile::Exists(CombinePaths(m_engine.GetDownloaderFolder(), "PKG"));
    bool redownload = false;
    if (cache) {
        if (YDelivery::IsOffline()) return;
        // Cancel, Escape and a closed box stop: only "Yes" and "No" repair.
        const int32_t answer = ui.ShowQuestionYesNoCancel("Do you want to re-download all the installation packages?",
                                                          0, YString(), YControl::kModalCancel);
        if (answer != YControl::kModalYes && answer != YControl::kModalNo) return;
        redownload = answer == YControl::kModalYes;
    } else {
        // Without packages a repair needs a download, which offline mode rules out, so the user is
        // told to load the offline data instead of being asked.
        if (YDelivery::IsOffline()) {
            ui.ShowErrorMessage("No installation packages were found, please load the offline installation data again!",
                                YString());
            return;
        }
        if (!ui.ShowQuestion("No installation packages were found. All packages must be re-downloaded. Do you want to "
                             "continue with the repair?",
                             true, YString(), false))
            return;
        redownload = true;
    }
    // A failure while starting the job becomes a message box, so the exception does not leave the
    // button's click handler.
    try {
        m_engine.InstallOrChangeSelected(true, redownload);
    } catch (const YException& failure) {
        ui.ShowErrorMessage(failure.GetMessage(), YString());
    }
}
