// The presets window: its construction with every control, its saved state, opening and closing,
// and the operations that belong to the window itself.

#include "presets/gui/YPresetsWindow.h"

#include "core/YException.h"
#include "gui/control/YCaptionButton.h"
#include "gui/control/layouts/YLayout.h"
#include "gui/control/names/YNameTables.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YEdit.h"
#include "gui/controls/YSplitter.h"
#include "gui/dialogs/YMessageBoxes.h"
#include "gui/dialogs/windows/YOwnerWindow.h"
#include "gui/window/YWindows.h"
#include "presets/YPresetDocument.h"
#include "presets/YPresetManager.h"
#include "presets/gui/YPresetFolderTree.h"
#include "presets/gui/YPresetListControl.h"
#include "xml/YXMLItem.h"

#include <array>

namespace {

// One slot per command, with Count giving the size and so not being a command itself. The table is
// a local static, built on first use, so handlers can be registered from static initialisers in
// other source files whatever their order.
std::array<std::function<void(YPresetsWindow&)>, static_cast<size_t>(YPresetsWindowCommand::Count)>& Commands() {
    static std::array<std::function<void(YPresetsWindow&)>, static_cast<size_t>(YPresetsWindowCommand::Count)> commands;
    return commands;
}

int32_t Icon(const char* name) { return StdIconNameTable().Find(YString::FromCString(name)); }

YSharedText IconCaption(const char* icon) {
    YSharedText caption;
    MakeSharedIconText(caption, Icon(icon), 0);
    return caption;
}

YSharedText IconTextCaption(const char* text, const char* icon) {
    YSharedText caption;
    MakeSharedTextWithIcon(caption, YString::FromCString(text), Icon(icon), 0);
    return caption;
}

YSharedText TextCaption(const char* text) { return YSharedText(YString::FromCString(text), 24); }

YString WindowName(const YPresetManager& manager) {
    YString name("Presets_");
    name.Append(manager.GetTypeName());
    return name;
}

// With switched given, the button becomes a switch bound to that bool, which therefore has to live
// as long as the button; the callers here pass members of the window. Without it the button is a
// plain one that just runs its handler.
YCaptionButton* AddCaption(YControl* owner, const char* id, const YSharedText& caption, const char* help,
                           std::function<void()> handler, bool* switched = nullptr, bool gapAfter = false) {
    auto* button = switched ? new YCaptionButton(YString::FromCString(id), caption, true, YBinding<bool>::To(*switched))
                            : new YCaptionButton(YString::FromCString(id), caption, false);
    button->helpText = YString::FromCString(help);
    if (gapAfter) button->flags2 = static_cast<uint8_t>(button->flags2 | YCaptionButton::kSpacerAfter);
    // The handler is moved into the event, so it lives on after this call, and the control passed
    // by the event is dropped.
    button->events[0].Add([handler = std::move(handler)](YControl&) { handler(); });
    owner->AddCaptionButton(button);
    return button;
}

void RunHook(YPresetsWindowCommand command, YPresetsWindow& window) {
    const auto& handler = Commands()[static_cast<size_t>(command)];
    // A command with no handler registered does nothing. Otherwise the handler runs inside the
    // window's RunCommand and not directly from the click.
    if (handler) window.RunCommand([&] { handler(window); });
}

// The folder item that holds a preset: its nearest "Directory" ancestor, else the document root.
YXMLItem* FolderItemOf(YXMLItem* preset) {
    // For a preset directly under the document the loop stops at the document, because that has no
    // parent. A preset without a parent gives null, which SelectPreset turns into the root folder.
    YXMLItem* item = preset->GetParent();
    while (item && item->GetParent() && !IsFolderItem(*item)) item = item->GetParent();
    return item;
}

} // namespace

void SetPresetsWindowCommand(YPresetsWindowCommand command, std::function<void(YPresetsWindow&)> handler) {
    // A later registration replaces the earlier one, and an empty function switches the command
    // off.
    Commands()[static_cast<size_t>(command)] = std::move(handler);
}

const std::function<void(YPresetsWindow&)>& GetPresetsWindowCommand(YPresetsWindowCommand command) {
    // The reference is to the slot itself, so it shows whatever is registered later.
    return Commands()[static_cast<size_t>(command)];
}

// These six handlers hold no logic of their own: each names its command, and RunHook looks up the
// registered function at the time of the click. Registering a handler after the window was built
// therefore still works.
void YPresetsWindow::OnExportClick() { RunHook(YPresetsWindowCommand::Export, *this); }
void YPresetsWindow::OnImportClick() { RunHook(YPresetsWindowCommand::Import, *this); }
void YPresetsWindow::OnImportAllClick() { RunHook(YPresetsWindowCommand::ImportAll, *this); }
void YPresetsWindow::OnAuthorsClick() { RunHook(YPresetsWindowCommand::Authors, *this); }
void YPresetsWindow::OnBackupPresets() { RunHook(YPresetsWindowCommand::Backup, *this); }
void YPresetsWindow::OnRestorePresets() { RunHook(YPresetsWindowCommand::Restore, *this); }

// The order of the steps matters. The presets are loaded first, then the flags that decide which
// buttons exist are set, then the tree pane is built, then the list pane, and only then is a
// preset selected, which needs both panes.
YPresetsWindow::YPresetsWindow(YPresetManager& manager, YControl* parent)
    : YControl(WindowTag{}, OwnerWindowOf(parent), WindowName(manager)), m_manager(&manager) {
    SetCaption(manager.GetDefaultCaption());
    // Read once for the buttons of this window. LoadSubFolders asks for the setting itself each
    // time a tree is built.
    m_secretFeatures = GetPresetSecretFeatures();
    saveSubControlState = true;
    // Closed by the user or by the manager, the window keeps its state as it hides.
    autoSaveState = true;
    // Has to come before the document is examined below, since its contents decide the layout.
    m_manager->LoadPresets();
    SetHelpText(YString("<name>Preset management window</name> provides management for your presets."));
    AddCaption(this, "Backup", TextCaption("Backup"),
               "<name>Backup</name> button lets you backup presets for all Tovarine software into a single file, so "
               "you can transfer it to a different machine and restore the presets there for example.",
               [this] { OnBackupPresets(); });
    AddCaption(this, "Restore", TextCaption("Restore from backup"),
               "<name>Restore from backup</name> button lets you restore presets for all Tovarine software from a "
               "single file created by the <reference>Backup</reference> button.",
               [this] { OnRestorePresets(); });

    YXMLItem& document = m_manager->GetDocument();
    YXMLItem* firstPreset = document.FindSubItem(YString(presetkeys::kPreset));
    // The first preset found stands for the whole document. If there is none, or it has no name
    // attribute, the window is built without the search row, the information field and the buttons
    // for renaming, favourites and sorting.
    m_namedPresets = firstPreset && firstPreset->HasAttribute(YHashedString(presetkeys::kName));
    // Auto-open starts switched on for large documents: a count of 20 folders turns it on, 19
    // leaves it off.
    m_autoOpen = document.CountSubItems(YString(presetkeys::kDirectory)) > 19;

    auto* splitter = new YSplitter(this, YString("splitter"), false);
    // Two columns and one row: the tree goes to cell 0,0 and the list to cell 1,0.
    splitter->SetDimensions(2, 1);
    SetClientControl(splitter);
    auto* tree = new YPresetsWindowTree(splitter, YString("tree"), this);
    m_tree = tree;
    BuildTreePane();
    m_list = new YPresetListControl(splitter, YString("listbox"), this);
    BuildListPane();
    splitter->SetCellControl(0, 0, m_tree);
    splitter->SetCellControl(1, 0, m_list);

    YPresetList flat;
    CollectPresets(document, flat, false);
    // The current preset is looked up by its position in the flat list. A result outside the list,
    // such as a negative one, means that no preset is selected here.
    const int32_t index = FindPresetIndex(document, flat, m_manager->GetCurrentPreset().second);
    if (index >= 0 && index < static_cast<int32_t>(flat.size())) {
        // Remembered because restoring the saved state later may select something else;
        // LoadWindowState selects this preset once more and then forgets it.
        m_pendingPreset = flat[static_cast<size_t>(index)];
        SelectPreset(m_pendingPreset);
    }
    AddCloseButton(TextCaption("Close"));
    // The search row comes after the first selection, so Actualise can already run while there is
    // no search field.
    if (m_namedPresets) BuildSearchRow();
    // Fills the list when nothing above has led to a folder being shown, for example when there is
    // no current preset.
    if (!m_folderShown) Actualise();
}

YPresetsWindow::~YPresetsWindow() {
    DisconnectAllEvents();
    // The manager's pointer is cleared only while it still names this window, so a different
    // window registered there is left alone.
    if (m_manager && m_manager->GetPresetsWindow() == this) m_manager->SetPresetsWindow(nullptr);
}

// Runs before the list is created, so nothing here may use m_list. It sets m_rootNode, which the
// list pane and the selection code rely on later.
void YPresetsWindow::BuildTreePane() {
    m_tree->SetCaption(YString("Folders"), 1);
    m_tree->GetNotifyEvent(kOnChange).Add([this](YControl&) { Actualise(); });
    m_tree->layoutRatioX = 1;
    m_tree->SetAutoOpen(m_autoOpen);
    m_tree->enableSaveState = true;
    m_tree->SetHelpText(YString(
        "<name>Folders tree</name> lets you organize your presets into any number of folders. Use the buttons at the "
        "bottom of the window to create, rename or delete sub-folders. Note that these are not actual files & "
        "folders on disk, but are records in the preset database."));
    // The root belongs to the tree. The pointer has to be fetched again whenever SetDocument is
    // called, because the old tree goes then.
    m_rootNode = m_tree->SetDocument(m_manager->GetDocument());
    // With many folders the tree starts with the first level closed, which also hides everything
    // below it.
    if (m_autoOpen)
        for (int32_t i = 0; i < m_rootNode->GetChildCount(); ++i) m_rootNode->GetChild(i)->SetOpen(false);
    // SetDocument built the visible rows before the folders were closed, so they have to be built
    // again.
    m_tree->RebuildVisibleRows();

    // The switch is bound to m_autoOpen, and the click handler passes that value on to the tree.
    AddCaption(m_tree, "AutoOpen", TextCaption("Auto-open"),
               "<name>Auto-open</name> switch makes the tree automatically open selected items, so that all "
               "sub-folders are visible, whenever you select one. This makes it easier to browse through large "
               "structures containing many folders. The switch also makes the browser show all presets available in "
               "the selected folder including all sub-folders (except when you select the root folder).",
               [this] { OnAutoOpenClick(); }, &m_autoOpen);
    AddCaption(m_tree, "OpenAll", TextCaption("Open all"),
               "<name>Open all</name> button expands the whole tree, so you can see all of the folders. This may be "
               "handy when editing large preset structures.",
               [this] { OnOpenAllClick(); });
    AddCaption(m_tree, "CloseAll", TextCaption("Close all"),
               "<name>Close all</name> button collapses the whole tree except for the root folder. This may be handy "
               "when editing large preset structures.",
               [this] { OnCloseAllClick(); });

    auto* exportRow = new YSideLayout(m_tree, YSideLayout::kBottom);
    auto* folderRow = new YSideLayout(m_tree, YSideLayout::kBottom);
    AddRowButton(m_tree, exportRow, "export", TextCaption("Export"),
                 "<name><img icon=export> Export</name> button lets you export the selected folder including all "
                 "presets and sub-folders into a file, which you can then transfer to any computer. Or just use as a "
                 "back-up.",
                 [this] { OnExportClick(); });
    m_importFolder = AddRowButton(
        m_tree, exportRow, "import", TextCaption("Import"),
        "<name><img icon=import> Import</name> button lets you import a file containing presets and sub-folders and "
        "add it to the selected folder. The importer will ask you whether to destroy the original contents, so that "
        "the new presets replace previous ones, or to keep both.",
        [this] { OnImportClick(); });
    if (m_secretFeatures) {
        AddRowButton(m_tree, exportRow, "importall", TextCaption("Import all"),
                     "<name><img icon=import> Import all</name> button lets you import all files from the specified "
                     "directory and add them to the selected folder.",
                     [this] { OnImportAllClick(); });
        AddRowButton(m_tree, exportRow, "authors", TextCaption("Authors"),
                     "<name><img icon=analyse> Authors</name> displays a report of the authors creating the presets.",
                     [this] { OnAuthorsClick(); });
    }
    m_addFolder = AddRowButton(m_tree, folderRow, "add", TextCaption("Add"),
                               "<name>Add</name> button creates a new folder in the tree", [this] { OnAddFolderClick(); });
    m_renameFolder = AddRowButton(m_tree, folderRow, "rename", TextCaption("Rename"),
                                  "<name>Rename</name> button lets you rename the selected folder.",
                                  [this] { OnRenameFolderClick(); });
    m_deleteFolder = AddRowButton(m_tree, folderRow, "delete", TextCaption("Delete"),
                                  "<name>Delete</name> button deletes the folder including all the presets and "
                                  "subfolders in it.",
                                  [this] { OnDeleteFolderClick(); });
}

// Which buttons exist depends on two flags: favourites, renaming and the display switches need
// named presets, and the random naming buttons need the secret features. m_renamePreset is set
// here only with named presets and m_sortPresets only with both, so code using them has to allow
// for windows without these buttons.
void YPresetsWindow::BuildListPane() {
    m_list->SetCaption(YString("Presets"), 1);
    m_list->minClientSize = {150, 300};
    m_list->GetActivationEvent().Connect<&YPresetsWindow::LoadSelectedPresetEvent>(this);
    m_list->GetSelectionEvent().Connect<&YPresetsWindow::OnPresetSelectedEvent>(this);
    m_list->GetMovedEvent().Connect<&YPresetsWindow::OnPresetMoved>(this);
    m_list->SetFocus();
    m_list->enableSaveState = true;
    m_list->SetHelpText(YString(
        "<name>Presets list</name> contains all presets available in the selected folder. "
        "<control>Double-click</control> on a preset or use <control>Load</control> button to load a preset. Use the "
        "buttons at the bottom of the list to perform additional changes. Please note that these are not actual "
        "files & folders on disk, but are records in the preset database."));

    if (m_namedPresets) {
        AddCaption(m_list, "Favourite", IconCaption("heartfull"),
                   "<name><img icon=heartfull> Favourite</name> button toggles the 'favourite' indicator for the "
                   "selected preset.",
                   [this] { OnFavouriteClick(); });
        // A switch bound to m_favouritesOnly; its handler only refreshes, so Actualise is where
        // the flag takes effect.
        AddCaption(m_list, "ShowFavourite", IconTextCaption("Show", "heartfull"),
                   "<name><img icon=heartfull> Show</name> button shows only the favourite presets and hides the "
                   "others.",
                   [this] { Actualise(); }, &m_favouritesOnly, true);
        // This switch changes m_displaySort and refreshes the view. The Sort button in the bottom
        // row is separate: it runs OnSortPresetsClick, for the lasting change its help describes.
        AddCaption(m_list, "Sort", TextCaption("Sort"),
                   "<name><img icon=rotate> Sort</name> button shows the presets sorted alphabetically.",
                   [this] { Actualise(); }, &m_displaySort, true);
    }
    AddCaption(m_list, "RandomPreset", IconCaption("randomize"),
               "<name><img icon=randomize> Random</name> button selects and loads a random preset from the current "
               "folder. This way you can quickly browse the presets in the folder in a completely random order.",
               [this] { OnRandomPresetClick(); });
    AddCaption(m_list, "Previous", IconCaption("lefttriangle"),
               "<name><img icon=lefttriangle> Previous</name> button selects and loads the previous preset from the "
               "current folder.",
               [this] { OnPreviousPresetClick(); });
    AddCaption(m_list, "Next", IconCaption("righttriangle"),
               "<name><img icon=righttriangle> Next</name> button selects and loads the next preset from the current "
               "folder.",
               [this] { OnNextPresetClick(); });

    auto* exchangeRow = new YSideLayout(m_list, YSideLayout::kBottom);
    auto* presetRow = new YSideLayout(m_list, YSideLayout::kBottom);
    m_submitPreset = AddRowButton(
        m_list, exchangeRow, "OnlinePresetExchange", TextCaption("Submit preset"),
        "<name><img icon=network> Submit preset</name> button submits the selected preset to the online exchange "
        "servers and retrieves all the presets currently in the database. This feature serves as an online database "
        "of presets available for all the user community. Please do not submit garbage presets.",
        [this] { OnSubmitPresetClick(); });
    AddRowButton(m_list, exchangeRow, "OnlinePresetExchange", TextCaption("Download presets"),
                 "<name><img icon=network> Download presets</name> button retrieves all the presets currently in the "
                 "database. This feature serves as an online database of presets available for all the user "
                 "community. Please consider participating by submitting your presets as well.",
                 [this] { OnDownloadPresetsClick(); });
    m_load = AddRowButton(m_list, presetRow, "load", TextCaption("Load"),
                          "<name>Load</name> button loads the specified preset. Please note that you can do the same "
                          "thing by double-clicking the preset itself or pressing the Enter key.",
                          [this] { LoadSelectedPreset(); });
    AddRowButton(m_list, presetRow, "add", TextCaption("Add"),
                 "<name>Add</name> button creates a new preset using the current settings.",
                 [this] { OnAddPresetClick(); });
    // The final true keeps this button a tab stop, unlike most buttons made by AddRowButton.
    if (m_secretFeatures)
        AddRowButton(m_list, presetRow, "add", IconTextCaption("Random", "add"),
                     "<name><img icon=add> Add</name> button saves a new preset with a random name.",
                     [this] { OnAddRandomPresetClick(); }, true);
    if (m_secretFeatures && m_namedPresets)
        AddRowButton(m_list, presetRow, "randomrename", IconTextCaption("Random", "pencil"),
                     "<name><img icon=pencil> Random rename</name> button changes the name of the preset to a random "
                     "name.",
                     [this] { OnRandomRenameClick(); }, true);
    if (m_namedPresets)
        m_renamePreset = AddRowButton(m_list, presetRow, "rename", TextCaption("Rename"),
                                      "<name>Rename</name> button lets you rename the selected preset.",
                                      [this] { OnRenamePresetClick(); });
    m_replacePreset = AddRowButton(m_list, presetRow, "replace", TextCaption("Replace"),
                                   "<name><img icon=replace> Replace</name> button replaces the selected preset by one "
                                   "with current settings.",
                                   [this] { OnReplacePresetClick(); });
    m_deletePreset = AddRowButton(m_list, presetRow, "delete", TextCaption("Delete"),
                                  "<name>Delete</name> button deletes the selected preset.",
                                  [this] { OnDeletePresetClick(); });
    if (m_namedPresets && m_secretFeatures)
        m_sortPresets = AddRowButton(m_list, presetRow, "sort", TextCaption("Sort"),
                                     "<name><img icon=rotate> Sort</name> button sorts the presets by name. Please note "
                                     "that this change is permanent.",
                                     [this] { OnSortPresetsClick(); });
}

// Called only when the presets have names, so m_searchField and m_infoField exist only in such
// windows and their users have to check for that.
void YPresetsWindow::BuildSearchRow() {
    auto* searchRow = new YSideLayout(this, YSideLayout::kBottom);
    m_searchField = new YEdit(this, YString("Search"), YString(), false);
    m_searchField->layoutBorderY = 8;
    m_searchField->colorize = 0xFF7F0000;
    m_searchField->textColor = 2;
    m_searchField->SetHelpText(YString(
        "<name>Search</name> filters the list of available presets to those containing the keywords in name or "
        "information."));
    // Each change of the text refreshes the view at once; there is no separate search command.
    m_searchField->GetNotifyEvent(kOnChange).Add([this](YControl&) { Actualise(); });
    YControl* label = AddLabelToLayout(TextCaption("Search"), m_searchField);
    (void)label;
    auto* clear = new YButton(this, YString("Clear"), TextCaption("Clear"));
    clear->layoutRatioX = 0;
    clear->SetHelpText(YString("<name>Clear</name> button deletes all text in the search field."));
    clear->GetClickEvent(kClick).Add([this](YControl&) { OnClearSearchClick(); });
    searchRow->AddChild(clear);

    auto* infoRow = new YSideLayout(this, YSideLayout::kBottom);
    m_infoField = new YEdit(this, YString("info"), YString(), false);
    m_infoField->SetMultiLine(true);
    m_infoField->layoutRatioY = 100;
    m_infoField->SetCaption(YString("Preset information"), 1);
    m_infoField->collapsable = true;
    m_infoField->SetCollapsed({true, m_infoField, true});
    // The field only displays the information. Changes go through its Edit caption button, which
    // runs OnEditInformationClick.
    m_infoField->SetReadOnly(true);
    m_infoField->minClientSize.height = 80;
    m_infoField->SetHelpText(YString(
        "<name>Preset information</name> field contains optional information about the preset, which you can edit "
        "when creating or renaming the preset."));
    AddCaption(m_infoField, "Edit", TextCaption("Edit"), "", [this] { OnEditInformationClick(); });
    infoRow->AddChild(m_infoField);
}

// Makes a button owned by the given control and placed in the given row. The handler is moved into
// the click event; those passed here capture the window, so a button must not outlive it. Buttons
// are left out of the tab order unless keepTabStop is set.
YButton* YPresetsWindow::AddRowButton(YControl* owner, YSideLayout* row, const char* id, const YSharedText& caption,
                                      const char* help, std::function<void()> handler, bool keepTabStop) {
    auto* button = new YButton(owner, YString::FromCString(id), caption);
    button->GetClickEvent(kClick).Add([handler = std::move(handler)](YControl&) { handler(); });
    if (!keepTabStop) button->tabStop = false;
    button->SetHelpText(YString::FromCString(help));
    row->AddChild(button);
    return button;
}

void YPresetsWindow::UpdateStyle() {
    ReapplyStyle();
    Actualise();
}

// Brings a preset into view in three steps: select its folder in the tree, refresh the list for
// that folder, then find the preset's row. The refresh has to come before the search, because the
// rows of the previous folder would not contain it.
void YPresetsWindow::SelectPreset(YXMLItem* preset) {
    if (!preset) return;
    YTreeItem* node = YPresetFolderNode::FindByItem(m_rootNode, FolderItemOf(preset));
    // The folder may have no tree item, for instance a randomizer folder while the secret features
    // are off; the root is used then.
    if (!node) node = m_rootNode;
    if (node != m_tree->GetCurrentItem()) m_tree->SelectItem(node, false);
    m_tree->ScrollToNode(node);
    Actualise();
    // Rows are compared by item pointer, not by name, so presets with equal names are told apart.
    // If a filter hides the preset, the loop ends with row equal to the row count.
    int32_t row = 0;
    while (row < m_list->GetCount() && m_list->GetPreset(row) != preset) ++row;
    m_list->SetSelectedBinding(YBinding<int32_t>(row), false);
}

void YPresetsWindow::LoadSelectedPreset() {
    YXMLItem* preset = m_list->GetSelectedPreset();
    if (!preset) return;
    try {
        // The preset becomes the current one only after it was applied. If applying throws a
        // YException, the message is shown and the previous current preset stays.
        m_manager->ApplyPreset(*preset, this);
        MakeCurrentPreset(*preset);
    } catch (const YException& e) {
        ShowErrorMessage(this, e.GetMessage(), YString());
    }
}

void YPresetsWindow::OnPresetSelected() { ShowSelectedPresetInfo(); }

// Restores in two passes, because the list's rows depend on the folder selected in the tree. The
// first pass leaves the list out, Actualise then fills it for the restored folder, and the second
// pass restores the list's own state against those rows.
void YPresetsWindow::LoadWindowState(const YXMLItem& item) {
    m_list->enableSaveState = false;
    YControl::LoadWindowState(item);
    m_list->enableSaveState = true;
    Actualise();
    m_tree->enableSaveState = false;
    // Only the list's own item is read again: the tree keeps what the first pass restored.
    if (const YXMLItem* listState = item.FindSubItem(m_list->GetName())) m_list->LoadWindowState(*listState);
    m_tree->enableSaveState = true;
    // The preset that was current at construction wins over the saved selection. It is cleared
    // after use, so a later state load keeps what was saved.
    if (m_pendingPreset) {
        SelectPreset(m_pendingPreset);
        m_pendingPreset = nullptr;
    }
}

void YPresetsWindow::OnAutoOpenClick() { m_tree->SetAutoOpen(m_autoOpen); }

void YPresetsWindow::OnOpenAllClick() {
    m_tree->SetOpenAll(m_rootNode, true, false);
    m_tree->Actualise();
}

void YPresetsWindow::OnCloseAllClick() {
    // Only the direct children of the root are closed, which is enough to hide all deeper folders.
    // The root itself is opened so that the first level stays visible.
    for (int32_t i = 0; i < m_rootNode->GetChildCount(); ++i) m_rootNode->GetChild(i)->SetOpen(false);
    m_rootNode->SetOpen(true);
    m_tree->Actualise();
}

void YPresetsWindow::OnClearSearchClick() {
    if (m_searchField) m_searchField->SetText(YString());
    // Refreshes explicitly, so the result does not depend on whether SetText raises the field's
    // change event.
    Actualise();
}

// Moves the selected preset, which is the one being dragged, below the folder's item; for the root
// that is the document. The view is not refreshed here: after a drag,
// YPresetListControl::OnDragFinished does that.
void YPresetsWindow::MovePresetToFolder(YTreeItem* folder) {
    YXMLItem* preset = m_list->GetSelectedPreset();
    YXMLItem* target = YPresetFolderNode::FolderOf(folder);
    if (!preset || !target) return;
    target->AdoptSubItem(preset);
    // Without a type the manager is not asked to save, and the move is made in the document alone.
    if (m_manager->HasType()) m_manager->SavePresets();
}

// Works as a toggle: if the manager's window is visible and has a size, it is destroyed and
// nothing is opened. A hidden or empty one is replaced by a new window.
void ShowPresetsWindow(YPresetManager& manager, YControl* parent, bool modeless) {
    auto* old = dynamic_cast<YPresetsWindow*>(manager.GetPresetsWindow());
    if (old && old->GetSize().width > 0 && old->GetSize().height > 0 && old->IsShownInTree()) {
        DestroyPresetsWindow(manager);
        return;
    }
    // The new window is built before the old one is destroyed. If construction throws, for example
    // because a folder has no name, the old window is still registered with the manager.
    auto window = std::make_unique<YPresetsWindow>(manager, parent);
    DestroyPresetsWindow(manager);
    // From here the manager's plain pointer is how the window is found again, and
    // DestroyPresetsWindow is what deletes it. The unique_ptr therefore gives up ownership right
    // after.
    manager.SetPresetsWindow(window.get());
    YPresetsWindow* shown = window.release();
    // A missing parent or the root control counts as having no parent window, so only the modeless
    // argument can then make the window modeless.
    YControl* parentWindow = parent && !parent->IsRoot() ? parent->GetWindow() : nullptr;
    shown->LayoutWindow();
    shown->LoadWindowStateFile();
    // Beside a modeless owner the window is modeless too; otherwise it is shown as a plain window,
    // not opened, so that closing it only hides it.
    if (modeless || (parentWindow && parentWindow->IsOpen() && !parentWindow->IsRunningModal())) {
        shown->ShowModeless();
        return;
    }
    // A system window is created only if there is none yet and a window back end exists; without a
    // back end this step is skipped.
    if (!shown->HasSystemWindow() && GetWindows() && GetWindows()->GetBackEnd())
        shown->CreateWindow(shown->GetCaption(), {});
    shown->ShowWindow();
}

void DestroyPresetsWindow(YPresetManager& manager) {
    YControl* window = manager.GetPresetsWindow();
    // Cleared before the deletion, so the manager does not hand out a window that is being
    // destroyed, and the window's destructor finds nothing left to clear.
    manager.SetPresetsWindow(nullptr);
    if (window) DeletePresetsWindow(*window);
}

void DeletePresetsWindow(YControl& window) {
    // Hidden while it is still a complete object, since the window keeps its state as it hides.
    // The window must have been made with new, and the caller's reference is dead after this call.
    if (window.HasSystemWindow()) window.HideWindow();
    delete &window;
}
