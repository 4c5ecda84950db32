// What the presets window shows: folder captions with their preset counts, the list of the shown
// folder's presets (filtered, favourites only, sorted on request), the repair of duplicate names,
// the buttons' enabled states and the selected preset's information.

#include "presets/gui/YPresetsWindow.h"

#include "presets/YPresetCaptionTarget.h"

#include "core/YException.h"
#include "core/text/YStringCompare.h"
#include "core/text/YTextFilter.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YEdit.h"
#include "gui/control/names/YNameTables.h"
#include "gui/dialogs/YMessageBoxes.h"
#include "presets/YPresetDocument.h"
#include "presets/YPresetManager.h"
#include "presets/target/YPresetTarget.h"
#include "presets/gui/YPresetFolderTree.h"
#include "presets/gui/YPresetListControl.h"
#include "xml/YXMLItem.h"

#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

const YHashedString& NameKey() {
    static const YHashedString key(presetkeys::kName);
    return key;
}
const YHashedString& InfoKey() {
    static const YHashedString key(presetkeys::kInfo);
    return key;
}
const YHashedString& FavouriteKey() {
    static const YHashedString key(presetkeys::kFavourite);
    return key;
}

// Name and information are searched as one text, so a search can find one word in the name and
// another in the information. The space between keeps the last word of the one from running into
// the first word of the other.
bool PresetMatches(const YXMLItem& preset, const YTextFilter& filter) {
    YString text;
    YString info;
    preset.GetAttributeText(text, NameKey(), YString());
    text.Append(u' ');
    text.Append(preset.GetAttributeText(info, InfoKey(), YString()));
    return filter.Matches(text);
}

struct Counts {
    int32_t total = 0;
    int32_t matching = 0;
};

// Counts every folder's presets (at any depth below it) in one walk of the document, so that a
// refresh costs one pass over the names however many folders there are.
Counts CountBelow(const YXMLItem& item, const YTextFilter* filter, std::unordered_map<const YXMLItem*, Counts>& out) {
    Counts counts;
    for (const YXMLItem* sub = item.GetFirstSubItem(); sub; sub = sub->GetNext()) {
        // A preset is counted and, if it has sub-items, walked as well; the two tests do not
        // exclude each other. Without a filter both numbers stay equal.
        if (IsPresetItem(*sub)) {
            ++counts.total;
            if (!filter || PresetMatches(*sub, *filter)) ++counts.matching;
        }
        if (sub->GetSubItemCount() > 0) {
            const Counts below = CountBelow(*sub, filter, out);
            counts.total += below.total;
            counts.matching += below.matching;
        }
    }
    // Only folders and an item without a parent get an entry; the counts of other items just pass
    // upwards. With one preset at the top and three in folder A, the map holds 3 for A and 4 for
    // the document.
    if (item.GetParent() == nullptr || IsFolderItem(item)) out[&item] = counts;
    return counts;
}

// Compares exactly, unlike the name comparisons elsewhere in the window: a rename that changes
// only the case must still give a new caption.
bool SameText(const YString& a, const YString& b) {
    if (a.GetLength() != b.GetLength()) return false;
    for (int32_t i = 0; i < a.GetLength(); ++i)
        if (a.GetAt(i) != b.GetAt(i)) return false;
    return true;
}

// A folder with 12 presets reads "Bass (12)", and "Bass (3 of 12)" while a search accepts three of
// them.
YString FolderCaptionMarkup(const YString& name, const Counts& counts, bool search) {
    YString markup("<p singleline=1>");
    // Folder names come from files and from the user: shown as they are, never read as markup.
    markup.Append(EscapeMarkup(name));
    markup.Append(YString(" <alpha value=120><i>("));
    if (search) {
        markup.Append(YString::FromInteger(counts.matching));
        markup.Append(YString(" of "));
    }
    markup.Append(YString::FromInteger(counts.total));
    markup.Append(YString(")"));
    return markup;
}

YSharedText FolderCaption(const YString& markup) {
    YSharedText caption(YString(), 1);
    YText& text = caption.Edit();
    text.SetMarkup(markup);
    text.singleLine = true;
    text.alignment = YText::FindAlignment(YString("left,center"));
    return caption;
}

// Makes a repeated name unique: a last capital A..Y steps up, anything else gets " A".
YString NextName(const YString& name) {
    // An empty name starts at X, and further steps give Y, Z and then "Z A", because a final Z is
    // not stepped up. "Lead" goes to "Lead A", then "Lead B".
    if (name.IsEmpty()) return YString("X");
    const char16_t last = name.GetAt(name.GetLength() - 1);
    if (last >= u'A' && last <= u'Y') {
        YString changed = name;
        changed.Delete(changed.GetLength() - 1, 1);
        changed.Append(static_cast<char16_t>(last + 1));
        return changed;
    }
    YString changed = name;
    changed.Append(YString(" A"));
    return changed;
}

// Names compared without regard to case and accents: the key is the folded text.
YString NameKeyOf(const YString& name) {
    YString key;
    for (int32_t i = 0; i < name.GetLength(); ++i) {
        // Accents are folded before the case, since folding an accented capital can leave a plain
        // capital that still has to be lowered.
        char16_t c = FoldAccentedCharacter(name.GetAt(i));
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
        key.Append(c);
    }
    return key;
}

struct NameHash {
    size_t operator()(const YString& text) const {
        // The hash works on the exact characters while the equality below ignores case. The two
        // agree only for lowered text, so whatever goes into the set or is looked up there must
        // come from NameKeyOf.
        size_t hash = 0;
        for (int32_t i = 0; i < text.GetLength(); ++i) hash = hash * 131 + text.GetAt(i);
        return hash;
    }
};
struct NameEqual {
    bool operator()(const YString& a, const YString& b) const { return a.CompareNoCase(b) == 0; }
};

} // namespace

void CountFolderPresets(const YXMLItem& folder, const YTextFilter* filter, int32_t& total, int32_t& matching) {
    // The walk needs a map for its folder entries; here only the sum it returns is used.
    std::unordered_map<const YXMLItem*, Counts> counts;
    const Counts all = CountBelow(folder, filter, counts);
    total = all.total;
    matching = all.matching;
}

void YPresetsWindow::Actualise() {
    Invalidate();
    // Remembered as a row number before the rows are cleared and set again once the list is
    // refilled, so the selection keeps its place in the list and does not follow a preset.
    const int32_t selected = m_list->GetSelected();
    m_list->GetRows().Clear();
    m_tree->SetAutoOpen(m_autoOpen);
    YTreeItem* folder = m_tree->GetCurrentItem();
    // Stored before the fallback to the root, so it stays null when nothing was selected, even
    // though the root's presets are then listed. UpdateButtons treats null and the root alike.
    m_folderShown = folder;
    if (!folder && m_rootNode) {
        m_tree->SelectItem(m_rootNode, false);
        folder = m_rootNode;
    }

    YString search;
    if (m_searchField) m_searchField->GetText(search);
    // Spaces become the filter's & sign, so "warm pad" reaches it as "warm&pad".
    search.ReplaceCharacter(u' ', u'&');
    std::unique_ptr<YTextFilter> filter;
    if (!search.IsEmpty()) filter = std::make_unique<YTextFilter>(search);
    UpdateFolderCaptions(m_rootNode, filter.get());

    bool subFolders = false;
    Fill fill;
    if (YXMLItem* item = YPresetFolderNode::FolderOf(folder)) {
        // A search always looks through everything below the folder, from the root too. Auto open
        // does so for any folder but the root, which then lists only its own presets.
        const bool recursive = (m_autoOpen && folder != m_rootNode) || filter;
        // Stays false for a plain listing even if the folder has sub-folders: the rows then come
        // from one folder, so they can still be moved and sorted.
        if (recursive) subFolders = item->HasSubItem(YString(presetkeys::kDirectory));
        fill = FillPresetList(*item, recursive, recursive ? filter.get() : nullptr);
    }
    // Filling the list may have renamed duplicates in the document; they are saved at once,
    // provided the manager has a type.
    if (fill.changedNames > 0 && m_manager->HasType()) m_manager->SavePresets();

    m_list->SetSelectedBinding(YBinding<int32_t>(selected), false);
    m_list->SetRowsMovable(!subFolders);
    m_list->Actualise();
    UpdateButtons(subFolders);
    ShowSelectedPresetInfo();
}

void YPresetsWindow::UpdateButtons(bool subFolders) {
    const bool isFolder = m_folderShown && m_folderShown != m_rootNode;
    // The exchange folder is known by its name, without regard to case. Saving flattens it, so
    // adding and importing folders is switched off there.
    const bool exchange =
        isFolder && YPresetFolderNode::NameOf(m_folderShown).CompareNoCase(YString(presetkeys::kOnlineExchange)) == 0;
    const bool rows = m_list->GetCount() > 0;
    auto enable = [](YButton* button, bool on) {
        // The button members start out null, and one that was not created is passed over.
        if (button) button->Enable(on);
    };
    enable(m_addFolder, !exchange);
    enable(m_importFolder, !exchange);
    enable(m_renameFolder, isFolder);
    enable(m_deleteFolder, isFolder);
    for (YButton* button : {m_load, m_renamePreset, m_replacePreset, m_deletePreset, m_submitPreset}) enable(button, rows);
    // Sorting reorders the items of one folder, so it is off while the rows come from sub-folders
    // as well.
    enable(m_sortPresets, rows && !subFolders);
}

void YPresetsWindow::UpdateFolderCaptions(YTreeItem* node, const YTextFilter* filter) {
    if (!node) return;
    YXMLItem& document = m_manager->GetDocument();
    std::unordered_map<const YXMLItem*, Counts> counts;
    Counts root = CountBelow(document, filter, counts);
    // The randomizer folders are the program's own stock: they never count for the root.
    for (const char* hidden : {presetkeys::kRandomizer, presetkeys::kRandomizerMulti}) {
        YXMLItem* item = document.FindSubItemWithAttribute(YString(presetkeys::kDirectory),
                                                           YString(presetkeys::kFolderName), TextValue(YString::FromCString(hidden)));
        if (!item) continue;
        // Only the root's sum is reduced; these folders keep their own numbers in their own
        // captions. With 50 presets in all and 8 and 4 in the two folders, the root shows 38.
        const Counts& own = counts[item];
        root.total -= own.total;
        root.matching -= own.matching;
    }
    // Put back into the map, because the update below reads the root's numbers there like any
    // other folder's.
    counts[&document] = root;
    auto update = [&](YTreeItem* item) {
        YPresetFolderNode* folder = YPresetFolderNode::Of(item);
        if (!folder) return;
        const YString name = item->GetParent() ? folder->name : YString("Root");
        YString markup = FolderCaptionMarkup(name, counts[folder->folder], filter != nullptr);
        // Unchanged captions keep their parsed text: typing in the search field touches only
        // the folders whose numbers moved.
        if (item->caption.IsEmpty() || !SameText(markup, folder->captionMarkup)) {
            item->caption = FolderCaption(markup);
            folder->captionMarkup = markup;
        }
    };
    update(node);
    WalkTreeItems(node, [](YTreeItem*) { return true; }, update);
}

YPresetsWindow::Fill YPresetsWindow::FillPresetList(YXMLItem& folder, bool recursive, const YTextFilter* filter) {
    Fill fill;
    std::unordered_set<YString, NameHash, NameEqual> names;
    // Repair runs only when the list shows one folder's own presets without a filter. Equal names
    // in different folders are therefore left alone.
    const bool repair = m_namedPresets && !filter && !m_autoOpen;
    YPresetTarget* target = m_manager->GetTarget();
    const bool needsContent = target && target->CaptionNeedsContent();
    std::vector<YListItem*> rows;
    const int32_t heart = StdIconNameTable().Find(YString("heartfull"));

    auto visit = [&](YXMLItem& preset) {
        if (!IsPresetItem(preset)) return;
        if (m_favouritesOnly && !preset.FindAttribute(FavouriteKey())) return;
        if (m_namedPresets) {
            if (filter) {
                if (!PresetMatches(preset, *filter)) return;
            } else if (repair) {
                YString name;
                preset.GetAttributeText(name, NameKey(), YString());
                // The insertion fails when the name is already in the set: the first preset keeps
                // its name and later ones step on until a free one is found. Three presets called
                // "Pad" become "Pad", "Pad A" and "Pad B". After 100 steps the name is taken as it
                // is.
                if (!names.insert(NameKeyOf(name)).second) {
                    for (int32_t i = 0; i < 100 && names.count(NameKeyOf(name)); ++i) name = NextName(name);
                    YVariant value;
                    value.SetText(name);
                    preset.SetAttribute(NameKey(), value);
                    ++fill.changedNames;
                    names.insert(NameKeyOf(name));
                }
            }
        }
        YString text;
        bool has = false;
        // Without a target the name attribute serves as the caption, and a preset lacking it gets
        // no row.
        if (!target) {
            has = preset.FindAttribute(NameKey()) != nullptr;
            preset.GetAttributeText(text, NameKey(), YString());
        } else if (needsContent && preset.FindAttribute(YHashedString(presetkeys::kCompressed))) {
            // The content is expanded into a temporary item just for the caption. The stored
            // preset stays compressed, and the row points at it, not at the copy.
            YXMLItem expanded;
            ExpandPreset(preset, expanded);
            has = target->GetPresetCaption(expanded, text, this);
        } else {
            has = target->GetPresetCaption(preset, text, this);
        }
        if (!has) return;
        YSharedText caption(text, 1);
        // The cast gives null for a missing target too, so this step needs no check of its own.
        if (auto* dressing = dynamic_cast<YPresetCaptionTarget*>(target)) {
            if (needsContent && preset.FindAttribute(YHashedString(presetkeys::kCompressed))) {
                YXMLItem expanded;
                ExpandPreset(preset, expanded);
                dressing->GetPresetCaption(expanded, caption, this);
            } else {
                dressing->GetPresetCaption(preset, caption, this);
            }
        }
        YText& shown = caption.Edit();
        shown.singleLine = true;
        shown.alignment = YText::FindAlignment(YString("left,center"));
        if (m_namedPresets && preset.FindAttribute(FavouriteKey())) shown.SetIcon(heart);
        auto* row = new YPresetListRow(caption, &preset);
        row->text = text;
        rows.push_back(row);
    };

    if (recursive) {
        // Walks the tree with a stack instead of recursion. Sub-items are pushed last to first, so
        // they come off in document order and each item comes before what it holds: preset a,
        // folder F with b and c, then preset d are visited as a, F, b, c, d. Folders pass through
        // visit without effect.
        std::vector<YXMLItem*> stack;
        for (YXMLItem* sub = folder.GetLastSubItem(); sub; sub = sub->GetPrevious()) stack.push_back(sub);
        while (!stack.empty()) {
            YXMLItem* item = stack.back();
            stack.pop_back();
            visit(*item);
            for (YXMLItem* sub = item->GetLastSubItem(); sub; sub = sub->GetPrevious()) stack.push_back(sub);
        }
    } else {
        for (YXMLItem* sub = folder.GetFirstSubItem(); sub; sub = sub->GetNext()) visit(*sub);
    }
    // Sorts the collected rows before they enter the model; the document's order is not touched.
    if (m_displaySort) SortListRows(rows);
    YPointerListModel& model = m_list->GetRows();
    for (YListItem* row : rows) model.Add(row);
    return fill;
}

void YPresetsWindow::ShowSelectedPresetInfo() {
    if (!m_infoField || !m_list->GetModel()) return;
    try {
        YXMLItem* preset = m_list->GetSelectedPreset();
        if (!preset) return;
        YString info;
        preset->GetAttributeText(info, InfoKey(), YString());
        m_infoField->SetText(info);
    } catch (const YException& e) {
        // Shown here and not passed on, so that a failure with the information text does not break
        // off the refresh that ends with this call.
        ShowErrorMessage(this, e.GetMessage(), YString());
    }
}

void YPresetsWindow::RebuildTree() {
    // The selection moves to the root while the nodes still exist, so that clearing the tree does
    // not remove a selected folder below it.
    if (m_tree->GetCurrentItem() != m_rootNode && m_rootNode) m_tree->SelectItem(m_rootNode, false);
    m_tree->Clear();
    // Clearing the tree removed the nodes these two pointed at. They are null until the new root
    // is known, and Actualise copes with a null root.
    m_folderShown = nullptr;
    m_rootNode = nullptr;
    m_rootNode = m_tree->SetDocument(m_manager->GetDocument());
    if (m_autoOpen)
        for (int32_t i = 0; i < m_rootNode->GetChildCount(); ++i) m_rootNode->GetChild(i)->SetOpen(false);
    m_tree->Actualise();
    // Needed after the new root is set: this fills in the captions with their counts, the list and
    // the button states.
    Actualise();
}

void YPresetsWindow::MakeCurrentPreset(YXMLItem& preset) { m_manager->MakeCurrent(preset); }
