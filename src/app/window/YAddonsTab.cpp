/*
 * Builds the page that lists the addons: one row for each "item" element of the engine's addon
 * list, and above the rows a line of type filters and job buttons. The rows, the engine's addon
 * items and the index stored in each row's controls run in step, so a handler takes the index from
 * the control that was clicked and finds its addon with it. Handlers change the state of an addon
 * item, refresh the rows from that state and save the settings. Manual installs and uninstalls are
 * handed over through the engine's file queue, its record lists and a request flag, under the
 * addon lock. The refresh writes only what differs from what is shown and asks for a new layout
 * only when visibility or a width share has changed.
 */
#include "app/window/YAddonsTab.h"

#include "app/YSettingsFiles.h"
#include "app/window/YMainWindow.h"
#include "delivery/YDelivery.h"
#include "app/window/YListSelectionWindow.h"
#include "app/window/YPageControls.h"
#include "core/YException.h"
#include "core/containers/YFileTypeList.h"
#include "core/format/YFormatter.h"
#include "core/format/YTextJoin.h"
#include "core/text/YPathText.h"
#include "core/values/YVariant.h"
#include "delivery/YAddonEntry.h"
#include "delivery/YContentPacks.h"
#include "gui/control/layouts/YLayout.h"
#include "gui/controls/YListBox.h"
#include "gui/controls/YScrollerContainer.h"
#include "gui/dialogs/YMessageBoxes.h"
#include "gui/dialogs/windows/YMessageBox.h"
#include "gui/dialogs/windows/files/YFileSelectionWindow.h"
#include "gui/dialogs/windows/files/YFileList.h"
#include "gui/dialogs/windows/files/YFileSelector.h"
#include "gui/drawing/raster/YBitmap.h"
#include "installer/InstallerText.h"
#include "installer/YInstallItem.h"
#include "system/files/YFile.h"
#include "system/streams/YFileStream.h"
#include "xml/YXMLIterator.h"

using namespace pages;

namespace {

constexpr char kDownloadInstallHelp[] =
    "<name>Download & Install</name> button puts the addon to the download queue. The engine then downloads the "
    "addons one by one and after on has been downloaded, it is also immediately installed.\nYou can also stop/pause "
    "the addon download if you need to. When you click on this button again, it will resume previous download. ";
constexpr char kWebHelp[] =
    "<name>Download & Install</name> button puts the addon to the download queue. The engine then downloads the "
    "addons one by one and after on has been downloaded, it is also immediately installed.";
constexpr int32_t kIconWeb = 95;

// Far beyond any real addon's description and size text ("1.2 GB").
constexpr int32_t kMaxDescriptionLength = 16384;
constexpr int32_t kMaxSizeTextLength = 64;

// Gives the job buttons one minimum size and border, so they line up in the filter row whatever
// the length of their captions.
void ConfigureFilterButton(YControl& button) {
    button.layoutRatioX = 0;
    button.minClientSize = {120, 24};
    button.layoutBorderX = 8;
    button.layoutBorderY = 8;
}

} // namespace

// Name and price are plain text and are escaped, so a "<" in them cannot open a tag. The
// description goes in unescaped because its own markup has to take effect. An essential addon
// shows its price in green, any other in red.
YString MakeAddonInformation(const YString& name, const YString& price, bool essential, const YString& description) {
    // The description is written in markup by the list's authors; "[p]" is its paragraph mark.
    YString paragraphs = description;
    paragraphs.Replace(YString("[p]"), YString("<p>"), true);
    const YString shownPrice = essential ? Cat("<cgreen>", EscapeMarkup(price), "</cgreen>")
                                         : Cat("<cred>", EscapeMarkup(price), "</cred>");
    return YFormatter("<center><l1>{0}</l1><spacer><spacer><i>{1}</i><p>{2}")
        .AddText(EscapeMarkup(name))
        .AddText(shownPrice)
        .AddText(paragraphs)
        .GetResult();
}

// The order matters: the grid layout must exist before BuildRow adds panels to it, and the filter
// row must exist before the check boxes and buttons join it.
YAddonsTab::YAddonsTab(YControl* parent, YMainWindowHost& host)
    : YPanel(parent, YString("FNRGullwickInstallation"), false), m_host(host), m_engine(host.GetEngine()) {
    auto* label = AddStatic(this, "Filter addons by plugin: ", true);
    label->SetFontIndex(kFontLarge1);
    label->layoutRatioX = 0;
    auto* filterRow = AddRow(this, YSideLayout::kTop, {label});

    m_scroller = new YScrollerContainer(this, YString("AddOnsScroller"), YScrollerContainer::kScrollVertical,
                                        YControl::kDisplay);
    m_scroller->options |= YScrollerContainer::kWheelWithoutModifier;
    SetClientControl(m_scroller);

    YXMLItem& list = m_engine.GetAddonList();
    // With an empty list there is no grid and no row, but the filter boxes and job buttons are
    // still built. The loops over m_rows then simply do nothing.
    if (list.GetFirstSubItem()) {
        m_scroller->minClientSize.height = 200;
        new YGridLayout(m_scroller->GetInnerContainer(), 4);
        YXMLSubItemIterator items(list, "item");
        int32_t index = 0;
        while (items.Next()) BuildRow(*items.GetCurrent(), index++);
    }

    // One box per type, in the order of the filter map's buckets.
    m_engine.GetAddonFilter().ForEach([&](const YString& type, const uint8_t& shown) {
        // Each state has its own heap object because the handler below keeps a reference to it.
        // When the vector grows it moves the pointers, not the bytes they point to; a plain vector
        // of int8_t would leave the references of earlier boxes dangling.
        m_typeStates.push_back(std::make_unique<int8_t>(static_cast<int8_t>(shown != 0 ? 1 : 0)));
        int8_t& state = *m_typeStates.back();
        // The type is captured by value, since the reference that ForEach passes need not outlive
        // this call. The state is captured by reference, so the handler sees its value at the time
        // of the click, stores it in the engine's filter as 0 or 1 and applies it to the rows.
        YCheckBox* box = AddCheckBox(this, type, type, state, YString(), [this, type, &state](YControl&) {
            m_engine.GetAddonFilter().Set(type, static_cast<uint8_t>(state != 0 ? 1 : 0));
            ApplyFilter();
        });
        box->SetFontIndex(kFontLarge1);
        box->layoutRatioX = 0;
        filterRow->AddChild(box);
        m_typeBoxes.push_back(box);
    });

    auto* spacer = new YPanel(this, YString("FNRSpacer"), false);
    m_installAll = AddButton(this, YString(), "Install all",
                             "<name>Install all addons</name> lets you install all Fennmoor or Gullwick addons at "
                             "once. They will be put into donwload queue and after download will be installed.",
                             [this](YControl&) { OnInstallAll(); });
    m_installAll->SetFontIndex(kFontLarge1);
    ConfigureFilterButton(*m_installAll);
    auto* manual = new YFileDropButton(this, YString());
    manual->SetCaption(ButtonCaption("Install manually/3rd party addons"));
    manual->SetHelpText(
        "<name>Install manually downloaded addons</name> lets you install multiple Fennmoor or Gullwick addons you "
        "have already downloaded. This gets handy if you download some 3rd party addons, download Tovarine addons "
        "manually, or if you backup the downloaded files and want to use them again. Simply select all the files "
        "you want to install and let the engine do the magic.\n\nIMPORTANT: On macOS you need due to permissions "
        "install the addon from folder where you have access.");
    // The button leads to the same engine queue in two ways: a click opens the file dialog, whose
    // files are added to the queue, while files dropped on the button replace what the queue held.
    manual->GetClickEvent(kClick).Add([this](YControl&) { OnInstallAddonFiles(); });
    manual->AddFilesHandler([this](YControl&, const YStringArray& paths) { OnFilesDropped(paths); });
    ConfigureFilterButton(*manual);
    m_manual = manual;
    m_uninstall = AddButton(this, YString(), "Uninstall addons",
                            "<name>Uninstall addons</name> button displays all installed addons including 3rd party "
                            "stuff and lets you uninstall them.",
                            [this](YControl&) { OnUninstallAddons(); });
    ConfigureFilterButton(*m_uninstall);
    for (YControl* control : std::initializer_list<YControl*>{spacer, m_installAll, m_manual, m_uninstall})
        filterRow->AddChild(control);
}

// Creates the addon item and its row together. The index must be the position both get in their
// lists, because the handlers look the addon up by the index stored in the controls; adding to one
// list without the other would shift every later row.
void YAddonsTab::BuildRow(YXMLItem& element, int32_t index) {
    const YString name = element.GetRequiredAttribute("name").ToText();
    YVariant key;
    key.SetText(name);
    // The saved state is found by the addon's name, not by its position, so it stays with the
    // addon when the list is reordered. An addon not seen before gets a new element here.
    YXMLItem& state = m_engine.GetSettings().GetOrAddSubItemWithAttribute("item", "name", key);
    auto item = std::make_unique<YInstallItem>(&m_engine, &element, &state);
    YInstallItem* addon = item.get();
    // The host's list takes ownership and the engine's list holds only the plain pointer. The
    // pointer taken before the move stays valid, as moving a unique_ptr does not move the object.
    // The owner must therefore keep the item for as long as the engine's list refers to it.
    m_host.GetOwnedAddonItems().push_back(std::move(item));
    {
        // The lock covers just this insertion; the rest of the row is built without holding it.
        YLockGuard guard(&m_engine.GetItemListLock());
        m_engine.GetAddonItems().push_back(addon);
    }
    const YAddonEntry entry(element);

    Row row;
    auto* panel = new YHelpButtonPanel(m_scroller->GetInnerContainer(), name, false);
    panel->minClientSize.height = 260;
    // Essential addons get a faint fill of a fixed dark red, the others a fill from the colour
    // table.
    if (entry.IsEssential()) {
        panel->fillColor = YColor::FromArgb(0xFF7F0000);
        panel->fillAlpha = 20;
    } else {
        panel->fillColorIndex = 1;
        panel->fillAlpha = 16;
    }
    m_scroller->GetInnerContainer()->GetCurrentLayout()->AddChild(panel);
    new YPlacementLayout(panel, 8, 8, 8, 8);
    row.panel = panel;

    // Runs before the caption is made, which needs the bitmap's address. The row always gets a
    // bitmap object, so without a usable picture the caption refers to an empty bitmap rather than
    // to null. The bitmap's address does not change when the row is moved into m_rows below.
    LoadPicture(row, entry.GetImageName());
    YSharedText pictureCaption;
    MakeSharedBitmapText(pictureCaption, row.picture.get(), 0);
    auto* picture = new YStatic(panel, YString(), pictureCaption, false);
    picture->layoutPlacement = 0;
    picture->minClientSize.width = 280;
    AddRow(panel, YSideLayout::kTop, {picture});

    YString sizeText = entry.GetSizeText();
    // The limit itself still passes: 64 characters are shown, 65 are logged and replaced by an
    // empty text. The row is built either way, so one bad entry does not cost the page an addon or
    // shift the indexes.
    if (sizeText.GetLength() > kMaxSizeTextLength) {
        // Shown on one line: a longer text would widen the window past the screen.
        m_engine.WriteLogLine(YFormatter("Size text of addon {0} refused: {1} characters, more than {2}.")
                                       .AddText(name)
                                       .AddInteger(sizeText.GetLength())
                                       .AddInteger(kMaxSizeTextLength)
                                       .GetResult());
        sizeText = YString();
    }
    YSharedText sizeCaption = Caption(sizeText);
    sizeCaption.Edit().alignment = 0;
    auto* size = new YStatic(panel, YString(), sizeCaption, true);
    size->SetFontIndex(kFontLarge1);
    size->minClientSize.width = 64;
    AddRow(panel, YSideLayout::kTop, {size});

    // The text comes from the element's value, not from an attribute. One that is too long is
    // dropped whole rather than cut, as a cut could fall inside a markup tag.
    YString description = element.GetValue().ToText();
    if (description.GetLength() > kMaxDescriptionLength) {
        // Laid out whole, a text of that length makes the window taller than any bitmap it can
        // paint into.
        m_engine.WriteLogLine(YFormatter("Description of addon {0} refused: {1} characters, more than {2}.")
                                       .AddText(name)
                                       .AddInteger(description.GetLength())
                                       .AddInteger(kMaxDescriptionLength)
                                       .GetResult());
        description = YString();
    }
    YSharedText information;
    information.Edit().SetMarkup(MakeAddonInformation(name, entry.GetPriceText(), entry.IsEssential(), description));
    auto* info = new YStatic(panel, YString(), information, true);
    info->layoutRatioX = 100;
    info->layoutRatioY = 0;
    info->layoutPlacement = 1;
    info->plastic = true;
    // The text wraps to the width the row gives it: its one-line width is no minimum, or a long
    // description would widen the window past the screen.
    info->sizeFlags = YCaptionControl::kAutoHeight;

    row.status = AddStatic(panel, "Status", true);
    row.status->hitTestsToParent = false;
    row.status->layoutRatioX = 80;
    // The handlers capture only the page and read the index back from the sender, so the status
    // label, the download button and the web button each need it set.
    SetRowIndex(*row.status, index);
    row.status->GetClickEvent(kDoubleClick).Add([this](YControl& sender) { OnStatusDoubleClick(GetRowIndex(sender)); });

    row.button = AddButton(panel, YString(), "Download & Install", kDownloadInstallHelp,
                           [this](YControl& sender) { OnDownloadInstall(GetRowIndex(sender)); });
    // Every row's button answers F1 with its help; the documentation and the help gathered by the
    // rows' containers describe it once.
    row.button->documented = index == 0;
    row.button->includeInParentHelp = index == 0;
    row.button->minClientSize.height = 20;
    row.button->layoutRatioX = 80;
    row.button->layoutBorderX = 4;
    SetRowIndex(*row.button, index);

    YSharedText webCaption;
    MakeSharedIconText(webCaption, kIconWeb, 0);
    auto* web = new YButton(panel, YString("Addonwww"), webCaption);
    web->SetHelpText(kWebHelp);
    web->minClientSize.height = 20;
    web->layoutPlacement = 2;
    web->layoutRatioX = 15;
    SetRowIndex(*web, index);
    web->GetClickEvent(kClick).Add([this](YControl& sender) { OnWebPage(GetRowIndex(sender)); });
    AddRow(panel, YSideLayout::kBottom, {row.status, row.button, web});
    new YPlacementLayout(panel, 0, 0, 0, 8);
    panel->SetClientControl(info);

    // Must come before the refresh below, which reads the status text from the item.
    addon->UpdateStateTexts();
    // The row has to be in m_rows before it is refreshed, since RefreshRow refuses an index
    // outside the list. The local row is moved from here and must not be used afterwards.
    m_rows.push_back(std::move(row));
    // Only the new row: refreshing them all here would make building the page quadratic.
    RefreshRow(m_rows.size() - 1);
}

// Fills row.picture from the copy in the data folder and downloads that copy first if there is
// none. No YException leaves this method: a missing or broken picture must not stop the page from
// being built.
void YAddonsTab::LoadPicture(Row& row, const YString& url) {
    const int32_t slash = url.FindLastNoCase(YString("/"));
    // Keeps what follows the last slash: for "img/a.png" the slash is at 3 and the name is
    // "a.png". Without a slash the search gives a negative position and the whole text is the
    // name.
    const YString name = slash >= 0 ? url.Mid(slash + 1, url.GetLength()) : url;
    row.picture = std::make_unique<YBitmap>();
    // A picture name from the list names a file in the data folder and nothing else.
    if (!YDelivery::IsPlainFileName(name)) return;
    const YString cache = CombinePaths(m_engine.GetDownloaderFolder(), name);
    // An existing file is taken as it is and not downloaded again. That is why an unreadable one
    // has to be deleted further down; otherwise it would block the picture at every start.
    if (!YFile::Exists(cache)) {
        try {
            // The stream lives only inside this block, so the file is closed before it is loaded
            // below. If the download throws, the load decides about whatever was written: a
            // partial file that is no readable picture is deleted there.
            YFileStream file(cache, YFileStream::kWrite | YFileStream::kCreate);
            m_engine.DownloadFile(url, file, true, nullptr, -1, -1);
        } catch (const YException&) {
        }
    }
    try {
        row.picture->LoadFromFile(cache);
    } catch (const YException&) {
        m_engine.WriteLogLine(YFormatter("Addon picture {0} refused: not a readable picture.").AddText(name).GetResult());
        // Downloaded again at the next start.
        try {
            YFile::Delete(cache);
        } catch (const YException&) {
        }
    }
}

// An addon that is not offered keeps its place in the grid but is disabled, while a beta addon is
// hidden whatever the type filter says. The loop stops at the shorter of the two lists.
void YAddonsTab::ApplyFilter() {
    auto& addons = m_engine.GetAddonItems();
    for (size_t i = 0; i < m_rows.size() && i < addons.size(); ++i) {
        YXMLItem& element = *addons[i]->GetItemNode();
        m_rows[i].panel->Enable(m_engine.IsAddonOffered(element));
        m_rows[i].panel->Show(!YAddonEntry(element).IsBeta());
    }
    Relayout();
}

void YAddonsTab::RefreshRows() {
    bool changed = false;
    // The |= calls RefreshRow for every row. With || the rows after the first changed one would be
    // skipped and keep their old texts.
    for (size_t i = 0; i < m_rows.size(); ++i) changed |= RefreshRow(i);
    if (YControl* window = changed ? GetWindow() : nullptr) window->Relayout();
}

namespace {

// Whether the control and all its parents are shown.
bool ShownInWindow(const YControl& control) {
    for (const YControl* c = &control; c; c = c->GetParent())
        if (!c->IsVisible()) return false;
    return true;
}

// Like the next helper, it reports whether it changed anything, so that a refresh which finds
// everything in place costs no new layout.
bool ShowIfChanged(YControl& control, bool show) {
    if (control.IsVisible() == show) return false;
    control.Show(show);
    return true;
}

bool SetShareIfChanged(YControl& control, int32_t share) {
    if (control.layoutRatioX == share) return false;
    control.layoutRatioX = share;
    return true;
}

// Leaves the caption alone when colour and text already match; texts that differ only in letter
// case count as equal. A control without a caption text always gets the new one. Nothing is
// returned, so a new text alone does not make RefreshRow report a change.
void SetCaptionIfChanged(YCaptionControl& control, const YString& text, int32_t colorIndex) {
    const YSharedText* caption = control.GetCaptionHandle();
    const YText* shown = caption->Get();
    YString current;
    caption->GetText(current);
    if (shown && shown->colorIndex == colorIndex && current.GetLength() == text.GetLength() &&
        current.CompareNoCase(text) == 0)
        return;
    YSharedText next = Caption(text);
    next.Edit().colorIndex = colorIndex;
    // Placed as the control's caption was: a button's stays centred.
    if (shown) next.Edit().alignment = shown->alignment;
    control.SetCaption(next);
}

} // namespace

// Brings one row in line with its addon item and returns true if the window needs a new layout. An
// index beyond either list changes nothing and gives false.
bool YAddonsTab::RefreshRow(size_t index) {
    auto& addons = m_engine.GetAddonItems();
    if (index >= m_rows.size() || index >= addons.size()) return false;
    Row& row = m_rows[index];
    const YString text = addons[index]->GetStatusText();
    const YInstallItem::RowLook look = addons[index]->GetRowLook();
    // The status label stands only with a text; the installed version's text takes colour 4.
    bool changed = ShowIfChanged(*row.status, !text.IsEmpty());
    SetCaptionIfChanged(*row.status, text, look.installedText ? 4 : YText().colorIndex);
    changed |= ShowIfChanged(*row.button, look.buttonShown);
    // This caption lasts only while button and label are both laid out, because the last step
    // below puts the download caption back in every other case.
    if (look.stopCaption) SetCaptionIfChanged(*row.button, YString("Stop download"), YText().colorIndex);
    // Button and label share the row while both are shown and laid out; otherwise each takes the
    // row's full share and the button offers the download again.
    const bool both = ShownInWindow(*row.button) && ShownInWindow(*row.status) && row.button->GetSize().width > 0 &&
                      row.button->GetSize().height > 0 && row.status->GetSize().width > 0 &&
                      row.status->GetSize().height > 0;
    // The shares always come to 80 for what is shown: 50 and 30 side by side, or 80 for the one
    // standing alone. With the web button's 15 the row uses 95 in both cases. A row just built has
    // no sizes yet and starts with 80 each; a refresh after the layout then finds the sizes and
    // divides the share.
    changed |= SetShareIfChanged(*row.button, both ? 50 : 80);
    changed |= SetShareIfChanged(*row.status, both ? 30 : 80);
    if (!both) SetCaptionIfChanged(*row.button, YString("Download & Install"), YText().colorIndex);
    return changed;
}

void YAddonsTab::EnableJobButtons(bool enable) {
    m_installAll->Enable(enable);
    m_manual->Enable(enable);
    m_uninstall->Enable(enable);
}

// Affects only the download buttons; the web buttons and the double click on the status label are
// left as they are.
void YAddonsTab::EnableRowButtons(bool enable) {
    for (Row& row : m_rows) row.button->Enable(enable);
}

// The rows are refreshed first so that the layout works with their new shares. The window is then
// laid out even if no row reported a change, because ApplyFilter shows and hides whole panels,
// which RefreshRows does not notice.
void YAddonsTab::Relayout() {
    RefreshRows();
    if (YControl* window = GetWindow()) window->Relayout();
}

// A failed save is passed over without a message: the change the user made stays in memory and on
// the page, and a later save can still write it.
void YAddonsTab::SaveAddonSettings() {
    try {
        m_engine.SaveSettingsFile();
    } catch (const YException&) {
    }
}

// --- Handlers ---

void YAddonsTab::OnStatusDoubleClick(int32_t index) {
    auto& addons = m_engine.GetAddonItems();
    // The negative test has to come before the cast below: -1 as a size_t would be a huge
    // position.
    if (index < 0 || index >= static_cast<int32_t>(addons.size())) return;
    YInstallItem& addon = *addons[static_cast<size_t>(index)];
    // The content paths are checked first, even for an addon that is not installed; the question
    // appears only if both tests pass.
    if (!m_engine.GetApplication().CheckContentPaths(index) || !addon.IsInstalled()) return;
    if (!m_engine.GetApplication().ShowQuestion(
            "Do you want to mark this addon \"not installed\", so the engine can redownload and reinstall it?", false,
            YString(), false))
        return;
    addon.MarkUninstalled();
    Relayout();
    SaveAddonSettings();
}

void YAddonsTab::OnDownloadInstall(int32_t index) {
    auto& addons = m_engine.GetAddonItems();
    if (index < 0 || index >= static_cast<int32_t>(addons.size())) return;
    YInstallItem& addon = *addons[static_cast<size_t>(index)];
    const YAddonEntry entry(*addon.GetItemNode());
    // Comes before the toggle, so with too old a version the click changes nothing and the message
    // names the version needed.
    if (!entry.IsVersionSufficient(m_engine.GetKernelVersion())) {
        m_engine.GetApplication().ShowInformation(
            YFormatter("To download and install this addon, you need to install at least version {0} of Tovarine "
                       "plugins.")
                .AddText(entry.GetMinimumVersionText())
                .GetResult(),
            YString());
        return;
    }
    if (!m_engine.GetApplication().CheckContentPaths(index)) return;
    // One button both starts and stops: a first click turns the queued state from false to true,
    // the next one turns it back. The state texts must be updated after this and before Relayout,
    // which reads them.
    addon.SetQueued(!addon.IsQueued());
    addon.UpdateStateTexts();
    Relayout();
    SaveAddonSettings();
}

void YAddonsTab::OnWebPage(int32_t index) {
    auto& addons = m_engine.GetAddonItems();
    if (index < 0 || index >= static_cast<int32_t>(addons.size())) return;
    // An addon without a web page has a button that does nothing: no message for it.
    try {
        const YString page = YAddonEntry(*addons[static_cast<size_t>(index)]->GetItemNode()).GetWebPage();
        YFile::ExecuteWWW(Cat(m_engine.GetWebSiteAddress(), page));
    } catch (const YException&) {
    }
}

void YAddonsTab::OnInstallAll() {
    if (!m_engine.GetApplication().ShowQuestion("Do you really want to download and install all available addons?",
                                                     false, YString(), false))
        return;
    auto& addons = m_engine.GetAddonItems();
    // Addons that are not offered or need a newer version are passed over without a message,
    // unlike a click on their own button. The queued state is set rather than toggled, so an addon
    // already in the queue stays there. Layout and saving wait until after the loop and run once
    // for all.
    for (size_t i = 0; i < m_rows.size() && i < addons.size(); ++i) {
        YInstallItem& addon = *addons[i];
        YXMLItem& element = *addon.GetItemNode();
        if (!m_engine.IsAddonOffered(element) ||
            !YAddonEntry(element).IsVersionSufficient(m_engine.GetKernelVersion()))
            continue;
        addon.SetQueued(true);
        addon.SetInstall(true);
        addon.UpdateStateTexts();
    }
    Relayout();
    SaveAddonSettings();
}

void YAddonsTab::OnFilesDropped(const YStringArray& paths) {
    try {
        // Held for the whole method, so code that takes the same lock never sees the list before
        // the unsuitable files are removed.
        YLockGuard guard(&m_engine.GetAddonLock());
        YStringArray& queue = m_engine.GetManualAddonFiles();
        queue = paths;
        // Runs backwards because RemoveAt moves the later entries down. With two unsuitable files
        // at 0 and 1, a forward loop would remove the first, find the second moved to 0 and step
        // past it.
        for (int32_t i = queue.GetCount() - 1; i >= 0; --i) {
            const YString extension = ExtractFileExtension(queue[i]);
            if (!EqualsNoCase(extension, "yproduct") && !EqualsNoCase(extension, "ygullwickpack")) queue.RemoveAt(i);
        }
    } catch (const YException&) {
    }
}

void YAddonsTab::OnInstallAddonFiles() {
    // The -1 stands for no particular addon, as the files are chosen only afterwards.
    if (!m_engine.GetApplication().CheckContentPaths(-1)) return;
    try {
        // Only the addon files are offered.
        YFileTypeList types;
        types.Add(YString(), YString("yproduct;ygullwickpack"));
        YFileSelectionWindow window(this, YString("Install addons"), false, YString("Install addon(s)"), &types,
                                    YString(), 62);
        YListBox* files = window.GetSelector()->GetList();
        // Allows several files to be selected, and also none, by clearing the flag that keeps one
        // selected.
        files->flags = static_cast<uint8_t>((files->flags | YListBox::kMultiSelect) & ~YListBox::kKeepOneSelected);
        if (ExecuteDialog(window) != kModalOk) return;
        // Taken only after the dialog has closed; held earlier, it would block other users of the
        // lock for as long as the user is choosing. Leaving the dialog without confirming returns
        // above and leaves the queue as it was.
        YLockGuard guard(&m_engine.GetAddonLock());
        try {
            for (const YString& path : window.GetSelector()->GetSelectedFiles())
                m_engine.GetManualAddonFiles().Add(path);
        } catch (const YException&) {
        }
    } catch (const YException& failure) {
        m_engine.GetApplication().ShowErrorMessage(failure.GetMessage(), YString());
    }
}

void YAddonsTab::OnUninstallAddons() {
    // The lists of a request still in progress are the ones this method clears and refills, so
    // nothing may be touched until the flag is back at 0.
    if (m_engine.removeAddonsRequest.load() != 0) {
        m_engine.GetApplication().ShowInformation(
            "Addon(s) uninstallation already in progress, please wait until it's finished and try again.", YString());
        return;
    }
    try {
        YStringArray& fileNames = m_engine.GetInstalledAddonFileNames();
        auto& descriptions = m_engine.GetInstalledAddonRecords();
        // File names and records are parallel lists, entry i of one belonging to entry i of the
        // other, so both are emptied together. They belong to the engine and remain after the
        // dialog for the request raised at the end.
        fileNames = YStringArray();
        descriptions.clear();
        const YString folder = GetInstallLogPath();
        YListSelectionWindow window(this, "Uninstall", "Uninstall addons", true);
        window.saveSubControlState = false;
        YFile::GetFileList(false, true, folder, folder, false, fileNames, nullptr, nullptr);
        YStringArray names;
        // The index advances only for a file that was kept. Of three files with the second
        // unreadable, the first becomes record 0, the second is removed, the third moves to 1 and
        // becomes record 1, so both lists end with two matching entries.
        for (int32_t i = 0; i < fileNames.GetCount();) {
            auto description = std::make_unique<YXMLItem>();
            try {
                YFileStream file(CombinePaths(folder, fileNames[i]), YFileStream::kRead);
                description->LoadFromStream(file);
            } catch (const YException&) {
                fileNames.RemoveAt(i);
                continue;
            }
            YString name;
            if (description->HasAttribute("name")) name = description->GetCachedAttribute().ToText();
            bool duplicate = false;
            for (const auto& earlier : descriptions) {
                YString other;
                if (earlier->HasAttribute("name")) other = earlier->GetCachedAttribute().ToText();
                // Names are compared without regard to case. A second record of the same name is
                // still kept but gets no row of its own; choosing the one row marks both records.
                if (!name.IsEmpty() && other.CompareNoCase(name) == 0) duplicate = true;
            }
            if (name.IsEmpty()) {
                // A record without a name is shown under its file name without the extension. The
                // name is also written into the record, because the marking below finds records by
                // this attribute and would miss one that lacks it.
                name = GetPathWithoutExtension(fileNames[i]);
                YVariant value;
                value.SetText(name);
                description->SetAttribute("name", value);
            }
            descriptions.push_back(std::move(description));
            if (!duplicate) window.AddRow(name);
            ++i;
        }
        // Reached with no records when the folder holds no files or none of them could be read;
        // the dialog is then not shown at all.
        if (descriptions.empty()) {
            m_engine.GetApplication().ShowInformation(
                "<b>There are no addons, that could be uninstalled.</b><p><p>Note that addon installed prior to "
                "version 14.09 could not be uninstalled. Please remove these manually or install them again to enable "
                "this option.",
                YString());
            return;
        }
        window.AllowSeveralWithChecks();
        if (ExecuteDialog(window) != kModalOk) return;
        const YStringArray chosen = window.GetChosen();
        // As with the file dialog, the lock is taken only once the user has finished choosing, and
        // it is held until the request has been raised.
        YLockGuard guard(&m_engine.GetAddonLock());
        int32_t marked = 0;
        for (const YString& row : chosen) {
            // Does not stop at the first match, so that every record sharing the chosen name is
            // marked: one chosen row with two records gives a count of 2.
            for (const auto& description : descriptions) {
                if (!description->HasAttribute("name") ||
                    description->GetCachedAttribute().ToText().CompareNoCase(row) != 0)
                    continue;
                YVariant flag;
                flag.SetInt32(1);
                description->SetAttribute("uninstallflag", flag);
                ++marked;
            }
        }
        // Raised last, when all the marks are in place, so whoever sees the flag at 1 finds the
        // records complete. Confirming the dialog with nothing chosen leaves it at 0.
        if (marked > 0) m_engine.removeAddonsRequest.store(1);
    } catch (const YException& failure) {
        m_engine.GetApplication().ShowErrorMessage(failure.GetMessage(), YString());
    }
}
