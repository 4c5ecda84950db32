/*
 * Turns the installer definition into plug-in entries, records and categories, joining each
 * plug-in with its node in the plug-ins settings. Read walks the definition's root and hands each
 * plug-in to ReadItem, which looks up or appends the settings node through a hash index that lives
 * for one Read. Records refer to categories by index, and their list index is their place in the
 * record list. PictureNames repeats the same walk without creating anything, so the two must
 * accept the same nodes in the same order. Records keep plain pointers into both XML trees and to
 * the entries, which must therefore outlive the catalog's use of them.
 */
#include "app/window/YPluginCatalog.h"

#include "app/YSettingsFiles.h"
#include "core/text/YStringArray.h"
#include "core/values/YVariant.h"
#include "installer/YKestrawinEngine.h"
#include "installer/YPluginEntry.h"
#include "core/text/YStringCompare.h"
#include "xml/YXMLItem.h"
#include "xml/YXMLNameMatch.h"

#include <unordered_map>

namespace {

// The name is borrowed, not copied: the definition's root holds thousands of items to test.
bool NameIs(const YXMLItem& item, const char* name) {
    return item.GetName().CompareNoCase(YString::FromLiteral(name)) == 0;
}

// A missing attribute and an empty one both give an empty text, so callers cannot tell them apart.
YString OptionalText(const YXMLItem& item, const char* key) {
    YString text;
    item.GetAttributeText(text, YHashedString(key), YString());
    return text;
}

// A hash of the text as text values compare it: accents folded, letter case kept, up to a zero.
uint64_t HashOfTextValue(const YString& text) {
    // An FNV-1a style hash: XOR with the character, then multiply. Texts that compare equal must
    // give equal hashes, or GetOrAdd would miss an existing node and append a second one. That is
    // why accents are folded and the loop stops at a zero. The generic lambda serves whichever
    // character type the text is stored in.
    return text.VisitText([](const auto* chars, int32_t length) {
        uint64_t hash = 1469598103934665603ull;
        for (int32_t i = 0; i < length && chars[i] != 0; ++i)
            hash = (hash ^ FoldAccentedCharacter(static_cast<char16_t>(chars[i]))) * 1099511628211ull;
        return hash;
    });
}

// A plug-in's state mark: the integer kept in its lowest byte, as the entry stores it.
bool ReadEntryStateByte(YXMLItem& settingsItem, const char* key) {
    // The cast drops the higher bytes: a stored 256 reads as not set, 257 as set.
    return static_cast<uint8_t>(ReadSettingFlag(settingsItem, key, 0)) != 0;
}

} // namespace

// The plug-ins settings' "item" nodes by their "name", found and appended as
// YXMLItem::GetOrAddSubItemWithAttribute does, without a walk over the list per plug-in.
class YPluginCatalog::SettingsItems {
public:
    // Indexes the existing nodes once, so each later lookup costs a hash probe and not a walk over
    // the settings.
    explicit SettingsItems(YXMLItem& settings) : m_settings(settings) {
        for (YXMLItem* item = settings.GetFirstSubItem(); item; item = item->GetNext()) Add(*item);
    }

    YXMLItem& GetOrAdd(const YVariant& name) {
        // The hash just narrows the search; Compare decides, since different names may share a
        // hash. Among nodes of the same name the first in the document wins.
        if (auto found = m_items.find(HashOfTextValue(name.ToText())); found != m_items.end()) {
            for (YXMLItem* item : found->second) {
                // Not tested for null because Add indexes only nodes that have a "name".
                const YXMLAttributeNode* node = item->FindAttribute("name");
                if (node->CopyValue().Compare(name) == 0) return *item;
            }
        }
        // No node of the name: the hash finds every node that compares equal to it.
        YXMLItem& item = m_settings.AppendSubItem("item");
        item.SetAttribute("name", name);
        // Has to follow SetAttribute, as Add reads the name from the node. Once indexed, the node
        // is found again if the definition repeats the name, so no second one is appended.
        Add(item);
        return item;
    }

private:
    void Add(YXMLItem& item) {
        if (!SameName(item.GetName(), "item")) return;
        if (const YXMLAttributeNode* node = item.FindAttribute("name"))
            m_items[HashOfTextValue(node->GetValueText())].push_back(&item);
    }

    YXMLItem& m_settings;
    // Items of a hash in document order.
    std::unordered_map<uint64_t, std::vector<YXMLItem*>> m_items;
};

// "a;;b;" gives "a" and "b". The pieces are added to out without clearing it first.
void SplitComponents(const YString& value, YStringArray& out) {
    YStringArray pieces;
    value.Split(";", pieces);
    for (const YString& piece : pieces)
        if (!piece.IsEmpty()) out.Add(piece);
}

void YPluginCatalog::Read(YKestrawinEngine& engine, YXMLItem& definition, YXMLItem& pluginSettings,
                          std::vector<std::unique_ptr<YPluginEntry>>& owner, bool appendSilentNames) {
    // An empty definition, with neither attributes nor child nodes, leaves the catalog, the engine
    // and the settings untouched.
    if (definition.GetAttributes().GetCount() == 0 && !definition.GetFirstSubItem()) return;
    SettingsItems settings(pluginSettings);
    for (YXMLItem* node = definition.GetFirstSubItem(); node; node = node->GetNext()) {
        if (NameIs(*node, "plugin")) {
            // A definition without categories lists its plug-ins at the root.
            if (node->HasAttribute("name")) ReadItem(engine, *node, settings, -1, owner, appendSilentNames);
            continue;
        }
        if (!NameIs(*node, "category")) continue;
        YPluginCategory category;
        // The presence of the attribute counts, not its value: hidden="0" hides the category as
        // well.
        category.hidden = node->HasAttribute("hidden");
        category.name = node->GetRequiredAttribute("name").ToText();
        category.columns = node->GetRequiredAttribute("columns").ToInt32();
        // Taken before the push, so the first category gets 0. Plug-ins are given the index and
        // not a reference, because a growing vector may move its elements.
        const int32_t index = static_cast<int32_t>(m_categories.size());
        m_categories.push_back(category);
        // Categories of the same name share one filter slot, yet each keeps its own place in
        // m_categories.
        if (!category.hidden && !m_categoryFilter.Contains(category.name)) m_categoryFilter.Add(category.name, 1);
        for (YXMLItem* item = node->GetFirstSubItem(); item; item = item->GetNext())
            if (NameIs(*item, "item")) ReadItem(engine, *item, settings, index, owner, appendSilentNames);
    }
}

// Position i here must match list index i after Read: the window compares the names with the
// records before it accepts a picture loader started early. A change to the nodes Read accepts
// belongs here too.
std::vector<YString> YPluginCatalog::PictureNames(const YXMLItem& definition) {
    std::vector<YString> names;
    const YHashedString key("name");
    for (const YXMLItem* node = definition.GetFirstSubItem(); node; node = node->GetNext()) {
        if (NameIs(*node, "plugin")) {
            // An unnamed root plug-in gets no slot, as Read skips it. A named one gets an empty
            // slot, which keeps the later positions in step.
            if (node->FindAttribute(key)) names.emplace_back();
            continue;
        }
        if (!NameIs(*node, "category")) continue;
        // The slot is added first and then filled in place, so an item without a name still takes
        // up a position.
        for (const YXMLItem* item = node->GetFirstSubItem(); item; item = item->GetNext())
            if (NameIs(*item, "item")) item->GetAttributeText(names.emplace_back(), key, YString());
    }
    return names;
}

void YPluginCatalog::ReadItem(YKestrawinEngine& engine, YXMLItem& item, SettingsItems& settings,
                              int32_t categoryIndex, std::vector<std::unique_ptr<YPluginEntry>>& owner,
                              bool appendSilentNames) {
    YPluginRecord record;
    // The required name is read first, so an item without one throws before a settings node or an
    // entry is made for it.
    record.name = item.GetRequiredAttribute("name").ToText();
    record.shownName = OptionalText(item, "namevisual");
    if (record.shownName.IsEmpty()) record.shownName = record.name;
    record.postfix = OptionalText(item, "postfix");
    record.bundles = OptionalText(item, "bundles");
    record.categoryIndex = categoryIndex;
    // For a plug-in at the root the index is -1, and the record keeps its empty category name and
    // its not-hidden default.
    if (categoryIndex >= 0) {
        const YPluginCategory& category = m_categories[static_cast<size_t>(categoryIndex)];
        record.category = category.name;
        record.inHiddenCategory = category.hidden;
    }
    YVariant key;
    key.SetText(record.name);
    // Found by name alone, so two plug-ins of the same name share one settings node and with it
    // their stored marks.
    record.settingsItem = &settings.GetOrAdd(key);
    record.definitionItem = &item;

    auto entry = std::make_unique<YPluginEntry>(&engine, &item, record.name);
    entry->SetInstalled(ReadEntryStateByte(*record.settingsItem, "Installed"));
    entry->SetInstallRequested(ReadEntryStateByte(*record.settingsItem, "Install"));
    entry->SetUninstallRequested(ReadEntryStateByte(*record.settingsItem, "Uninstall"));
    SplitComponents(item.GetValue().ToText(), entry->GetComponents());
    entry->SetHasPicture(true);
    // The selection starts from the installed mark; stored install or uninstall requests do not
    // change it here.
    entry->SetSelected(entry->IsInstalled());
    if (appendSilentNames) engine.GetSilentPluginNames().Add(record.name);

    record.entry = entry.get();
    // The size before the push is the position this record is about to take.
    record.listIndex = static_cast<int32_t>(m_records.size());
    // The plain pointers are taken before the move below, after which entry is null. They stay
    // valid when owner grows, because the vector moves the unique_ptr and not the object it points
    // to.
    engine.GetPluginEntries().push_back(entry.get());
    owner.push_back(std::move(entry));
    m_records.push_back(record);
}

// Compares addresses, not names, so plug-ins that share a name are still told apart.
YXMLItem* YPluginCatalog::FindSettingsItem(const YPluginEntry& entry) const {
    for (const YPluginRecord& record : m_records)
        if (record.entry == &entry) return record.settingsItem;
    return nullptr;
}

int32_t YPluginCatalog::FindFirstCategory(const YString& name) const {
    for (size_t i = 0; i < m_categories.size(); ++i)
        if (m_categories[i].name.CompareNoCase(name) == 0) return static_cast<int32_t>(i);
    return -1;
}
