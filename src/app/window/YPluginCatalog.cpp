#include "app/window/YPluginCatalog.h"

#include "app/YSettingsFiles.h"
#include "core/text/YStringArray.h"
#include "core/values/YVariant.h"
#include "installer/YKestrawinEngine.h"
#include "installer/YPluginEntry.h"
#include "xml/YXMLItem.h"

namespace {

bool NameIs(const YXMLItem& item, const char* name) {
    return item.GetName().CompareNoCase(YString::FromCString(name)) == 0;
}

YString OptionalText(const YXMLItem& item, const char* key) {
    YString text;
    item.GetAttributeText(text, YHashedString(key), YString());
    return text;
}

} // namespace

void SplitComponents(const YString& value, YStringArray& out) {
    YStringArray pieces;
    value.Split(";", pieces);
    for (const YString& piece : pieces)
        if (!piece.IsEmpty()) out.Add(piece);
}

void YPluginCatalog::Read(YKestrawinEngine& engine, YXMLItem& definition, YXMLItem& pluginSettings,
                          std::vector<std::unique_ptr<YPluginEntry>>& owner, bool appendSilentNames) {
    if (definition.GetAttributes().GetCount() == 0 && !definition.GetFirstSubItem()) return;
    for (YXMLItem* node = definition.GetFirstSubItem(); node; node = node->GetNext()) {
        if (NameIs(*node, "plugin")) {
            // A definition without categories lists its plug-ins at the root.
            if (node->HasAttribute("name")) ReadItem(engine, *node, pluginSettings, -1, owner, appendSilentNames);
            continue;
        }
        if (!NameIs(*node, "category")) continue;
        YPluginCategory category;
        category.hidden = node->HasAttribute("hidden");
        category.name = node->GetRequiredAttribute("name").ToText();
        category.columns = node->GetRequiredAttribute("columns").ToInt32();
        const int32_t index = static_cast<int32_t>(m_categories.size());
        m_categories.push_back(category);
        if (!category.hidden && !m_categoryFilter.Contains(category.name)) m_categoryFilter.Add(category.name, 1);
        for (YXMLItem* item = node->GetFirstSubItem(); item; item = item->GetNext())
            if (NameIs(*item, "item")) ReadItem(engine, *item, pluginSettings, index, owner, appendSilentNames);
    }
}

void YPluginCatalog::ReadItem(YKestrawinEngine& engine, YXMLItem& item, YXMLItem& pluginSettings,
                              int32_t categoryIndex, std::vector<std::unique_ptr<YPluginEntry>>& owner,
                              bool appendSilentNames) {
    YPluginRecord record;
    record.name = item.GetRequiredAttribute("name").ToText();
    record.shownName = OptionalText(item, "namevisual");
    if (record.shownName.IsEmpty()) record.shownName = record.name;
    record.postfix = OptionalText(item, "postfix");
    record.bundles = OptionalText(item, "bundles");
    record.categoryIndex = categoryIndex;
    if (categoryIndex >= 0) {
        const YPluginCategory& category = m_categories[static_cast<size_t>(categoryIndex)];
        record.category = category.name;
        record.inHiddenCategory = category.hidden;
    }
    YVariant key;
    key.SetText(record.name);
    record.settingsItem = &pluginSettings.GetOrAddSubItemWithAttribute("item", "name", key);
    record.definitionItem = &item;

    auto entry = std::make_unique<YPluginEntry>(&engine, &item, record.name);
    entry->SetInstalled(ReadSettingFlag(*record.settingsItem, "Installed", 0) != 0);
    entry->SetInstallRequested(ReadSettingFlag(*record.settingsItem, "Install", 0) != 0);
    entry->SetUninstallRequested(ReadSettingFlag(*record.settingsItem, "Uninstall", 0) != 0);
    SplitComponents(item.GetValue().ToText(), entry->GetComponents());
    entry->SetHasPicture(true);
    entry->SetSelected(entry->IsInstalled());
    if (appendSilentNames) engine.GetSilentPluginNames().Add(record.name);

    record.entry = entry.get();
    record.listIndex = static_cast<int32_t>(m_records.size());
    engine.GetPluginEntries().push_back(entry.get());
    owner.push_back(std::move(entry));
    m_records.push_back(record);
}

int32_t YPluginCatalog::FindFirstCategory(const YString& name) const {
    for (size_t i = 0; i < m_categories.size(); ++i)
        if (m_categories[i].name.CompareNoCase(name) == 0) return static_cast<int32_t>(i);
    return -1;
}
