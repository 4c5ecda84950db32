#pragma once

#include "core/containers/YHashMap.h"
#include "core/text/YString.h"

#include <cstdint>
#include <memory>
#include <vector>

class YKestrawinEngine;
class YStringArray;
class YPluginEntry;
class YXMLItem;

// One category of the installer definition: its heading text, the columns of its grid and whether
// it is hidden (kept out of the filters, shown only on request).
struct YPluginCategory {
    YString name;
    int32_t columns = 1;
    bool hidden = false;
};

// What the plug-in list knows of one plug-in beyond the engine's entry: where it stands, how it is
// shown and which bundles hold it.
struct YPluginRecord {
    YPluginEntry* entry = nullptr;
    YXMLItem* definitionItem = nullptr;
    YXMLItem* settingsItem = nullptr;
    YString name;      // "name": settings node, picture file, web link
    YString shownName; // "namevisual", else "name"
    YString postfix;
    YString bundles;
    YString category;
    int32_t categoryIndex = -1; // -1: outside any category (no tile)
    int32_t listIndex = 0;
    bool inHiddenCategory = false;
};

// The plug-in list as the installer definition groups it, read once at start-up: categories in
// document order, each with its "item" plug-ins in document order. The same walk serves silent
// runs (entries only) and the window (which builds a tile per record).
class YPluginCatalog {
public:
    // Creates one engine entry per plug-in (owned by owner, listed in the engine's entries) with
    // its marks from the plug-ins settings (a node is appended for a plug-in without one). Bare
    // "plugin" items at the root are taken too, outside any category. With appendSilentNames
    // every name goes to the engine's silent plug-in names. A category without "name" or
    // "columns", or an item without "name", throws "Could not find required attribute ({0}).".
    void Read(YKestrawinEngine& engine, YXMLItem& definition, YXMLItem& pluginSettings,
              std::vector<std::unique_ptr<YPluginEntry>>& owner, bool appendSilentNames);

    // The names Read gives the records of a definition, in list order, without reading anything
    // else: empty for a plug-in outside any category (it has no picture) and for an item without
    // a name (Read refuses the definition then). Never throws.
    static std::vector<YString> PictureNames(const YXMLItem& definition);

    const std::vector<YPluginCategory>& GetCategories() const { return m_categories; }
    std::vector<YPluginRecord>& GetRecords() { return m_records; }
    const std::vector<YPluginRecord>& GetRecords() const { return m_records; }
    // Category name to its shown flag (case-insensitive, first spelling kept); hidden categories
    // never enter it. Slots stay valid once Read has returned.
    YStringHashMap<int8_t>& GetCategoryFilter() { return m_categoryFilter; }
    // The index of the first category of the name (letter case ignored), or -1.
    int32_t FindFirstCategory(const YString& name) const;
    // The plug-ins settings node of the entry's record, or null for an entry the catalog did not
    // make.
    YXMLItem* FindSettingsItem(const YPluginEntry& entry) const;

private:
    class SettingsItems;
    void ReadItem(YKestrawinEngine& engine, YXMLItem& item, SettingsItems& settings, int32_t categoryIndex,
                  std::vector<std::unique_ptr<YPluginEntry>>& owner, bool appendSilentNames);

    std::vector<YPluginCategory> m_categories;
    std::vector<YPluginRecord> m_records;
    YStringHashMap<int8_t> m_categoryFilter;
};

// The components a definition item names: its value split at ";", empty pieces dropped.
void SplitComponents(const YString& value, YStringArray& out);
