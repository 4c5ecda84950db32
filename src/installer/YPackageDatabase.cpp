#include "core/YException.h"
#include "core/YProcessor.h"
#include "core/text/YString.h"
#include "core/format/YFormatter.h"
#include "core/values/YVariant.h"
#include "installer/InstallerText.h"
#include "installer/YInstallerPaths.h"
#include "installer/YKestrawinEngine.h"
#include "installer/YPackageItem.h"
#include "installer/YPathMacros.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace {

// The names the package list reads from every package's entries, hashed once.
struct PackageListKeys {
    YHashedString name{"name"}, path{"path"}, flags{"flags"}, mac{"mac"}, archMin{"archmin"}, archMax{"archmax"};
};

const PackageListKeys& ListKeys() {
    static const PackageListKeys keys;
    return keys;
}

// Items by their "name" attribute, one per name (the first added), matched as the framework's
// text maps match: the case-folded hash, then the text ignoring case. Only the items are held, and
// their names read again on a match: with thousands of packages, a text map's buckets (room for a
// key text in each) take longer to make than the whole list.
class ItemsByName {
public:
    explicit ItemsByName(size_t expected) { m_items.reserve(expected); }

    YXMLItem* Find(const YString& name) const {
        const auto [first, last] = m_items.equal_range(HashTextNoCase(name));
        for (auto it = first; it != last; ++it)
            if (NameOf(*it->second).CompareNoCase(name) == 0) return it->second;
        return nullptr;
    }
    // Keeps the item unless one of its name is held already.
    void Add(const YString& name, YXMLItem* item) {
        if (!Find(name)) AddNew(name, item);
    }
    // Keeps an item of a name that Find did not find.
    void AddNew(const YString& name, YXMLItem* item) { m_items.emplace(HashTextNoCase(name), item); }

private:
    static YString NameOf(const YXMLItem& item) {
        YString name;
        return item.GetAttributeText(name, ListKeys().name, YString());
    }

    std::unordered_multimap<uint32_t, YXMLItem*> m_items;
};

YString TextAttribute(YXMLItem& item, const YHashedString& key) {
    YString out;
    item.GetAttributeText(out, key, YString());
    return out;
}

// Attributes are read as copies: asking a node for its variant would give up its compact form.
bool IsMac(const YXMLItem& item) {
    const YXMLAttributeNode* mac = item.FindAttribute(ListKeys().mac);
    return mac && mac->CopyValue().ToInt32() != 0;
}

// The package's name from its full path: every "PKG/" taken out (matching case, the search going
// on behind each), then every "/" made "_", in one pass over the characters.
YString PackageNameOf(const YString& fullPath) {
    const int32_t length = fullPath.GetLength();
    YString name;
    if (length == 0) return name;
    name.Reserve(length);
    char16_t* out = name.GetWritableText();
    int32_t count = 0;
    for (int32_t i = 0; i < length;) {
        if (i + 4 <= length && fullPath.GetAt(i) == u'P' && fullPath.GetAt(i + 1) == u'K' &&
            fullPath.GetAt(i + 2) == u'G' && fullPath.GetAt(i + 3) == u'/') {
            i += 4;
            continue;
        }
        const char16_t c = fullPath.GetAt(i++);
        out[count++] = c == u'/' ? u'_' : c;
    }
    name.SetLength(count);
    return name;
}

// Packages whose names differ only in case share a state node; every other one is the only
// writer of its node.
void MarkSoleStateWriters(const std::vector<std::unique_ptr<YPackageItem>>& items) {
    std::vector<YXMLItem*> nodes;
    nodes.reserve(items.size());
    for (const auto& item : items) nodes.push_back(item->GetStateNode());
    std::sort(nodes.begin(), nodes.end());
    for (const auto& item : items) {
        const auto [first, last] = std::equal_range(nodes.begin(), nodes.end(), item->GetStateNode());
        if (last - first == 1) item->SetSoleStateWriter();
    }
}

void SetArchEnabled(YXMLItem& item, bool enabled) {
    YVariant value;
    value.SetInt32(enabled ? 1 : 0);
    item.StoreAttribute("archenabled", value);
}

} // namespace

void YKestrawinEngine::SelectArchitectureFiles(YXMLItem& files, int32_t& matches) {
    const PackageListKeys& keys = ListKeys();
    const bool hasMin = files.FindAttribute(keys.archMin) != nullptr;
    const bool hasMax = files.FindAttribute(keys.archMax) != nullptr;
    if (!hasMin && !hasMax) return;
    if (IsMac(files)) {
        SetArchEnabled(files, false);
        return;
    }
    const int32_t index = m_architectureIndex;
    const YString min = TextAttribute(files, keys.archMin);
    const YString max = TextAttribute(files, keys.archMax);
    int32_t lower = 0, upper = 0;
    bool bounded = true;
    const char* label = "archmax=avx2";
    if (min.IsEmpty()) {
        upper = max.IsEmpty() ? 0 : ArchitectureIndexFromName(max);
    } else if (!max.IsEmpty()) {
        lower = ArchitectureIndexFromName(min);
        upper = ArchitectureIndexFromName(max);
    } else {
        lower = ArchitectureIndexFromName(min);
        bounded = false;
        label = "archmin=avx2";
    }
    const bool chosen = lower <= index && (!bounded || index < upper);
    if (chosen) {
        WriteLogLine(YString());
        WriteLogLine(Cat("Using kernel type: ", label));
        ++matches;
    }
    SetArchEnabled(files, chosen);
}

void YKestrawinEngine::ReportArchitectureMismatch(int32_t matches) {
    YString report;
    GetInstructionSetReportForLevel(m_architectureIndex + 1, report);
    const YString first = matches <= 0
                              ? YString("The installer couldn't find executables for the architecture of this "
                                        "machine.")
                              : YString("Internal installer error - more than one executable matches "
                                        "architecture of this machine.");
    WriteLogLine(Cat(first, " Trying to use most suitable executables for this machine. Please contact our "
                            "support via ",
                     m_supportAddress,
                     " and send us information about this computer with this screenshot.<p>System information:",
                     report));
}

void YKestrawinEngine::BuildPackageItems() {
    DeletePackageItems();
    WriteLogLine(YFormatter("\nDetected architecture index: {0}").AddInteger(m_architectureIndex).GetResult());
    YString report;
    GetInstructionSetReportForLevel(m_architectureIndex + 1, report);
    WriteLogLine(report);

    if (m_packageSettings.GetName().IsEmpty()) m_packageSettings.SetName("KestrawinPackagesSettings");
    // The database's packages and the settings' items by name, the first of a name as a walk would
    // find it: with thousands of packages, a walk per package makes the start-up quadratic.
    const PackageListKeys& keys = ListKeys();
    const auto indexByName = [&keys](YXMLItem& parent, const char* element, ItemsByName& index) {
        const YString elementName = YString::FromCString(element);
        for (YXMLItem* item = parent.GetFirstSubItem(); item; item = item->GetNext()) {
            if (!EqualsNoCase(item->GetName(), elementName)) continue;
            if (const YXMLAttributeNode* name = item->FindAttribute(keys.name)) index.Add(name->GetValueText(), item);
        }
    };
    const auto countOf = [](YXMLItem& parent) {
        size_t count = 0;
        for (YXMLItem* item = parent.GetFirstSubItem(); item; item = item->GetNext()) ++count;
        return count;
    };
    ItemsByName databaseIndex(countOf(m_packageDatabase));
    ItemsByName stateIndex(countOf(m_packageSettings) + countOf(m_installerDefinition));
    indexByName(m_packageDatabase, "packages", databaseIndex);
    indexByName(m_packageSettings, "item", stateIndex);
    // Every new state node has the same element and attribute name: shared, as a document reader
    // shares the names it reads, instead of one made per node.
    static const YXMLSharedName kItemName{YString("item")};
    static const YXMLSharedKey kNameKey{YHashedString("name")};
    int32_t matches = 0;
    m_installItems.reserve(countOf(m_installerDefinition));
    for (YXMLItem* files = m_installerDefinition.GetFirstSubItem(); files; files = files->GetNext()) {
        if (!EqualsNoCase(files->GetName(), "files")) continue;
        const YXMLAttributeNode* pathNode = files->FindAttribute(keys.path);
        // Throws as a required attribute does when there is none.
        const YString path = pathNode ? pathNode->GetValueText() : files->GetRequiredAttribute(keys.path).ToText();
        // The path names the package's place on the server, in the download folder and (through
        // the package name) its state document: it must stay a relative path below them.
        CheckRelativePackagePath(path);
        YString fullPath = path;
        if (FindAsciiNoCase(path, "VIDErazave", 0) >= 0) fullPath = Cat("PKG/", path);
        const YString name = PackageNameOf(fullPath);
        SelectArchitectureFiles(*files, matches);
        const YString flags = TextAttribute(*files, keys.flags);
        YVariant key;
        key.SetText(name);
        YXMLItem* database = databaseIndex.Find(name);
        YXMLItem* stateNode = stateIndex.Find(name);
        if (!stateNode) {
            stateNode = &m_packageSettings.AppendSubItem(kItemName);
            stateNode->StoreAttribute(kNameKey, key);
            stateIndex.AddNew(name, stateNode);
        }
        YXMLItem& state = *stateNode;
        m_installItems.push_back(
            std::make_unique<YPackageItem>(this, files, &state, database, name, fullPath, flags));
    }
    MarkSoleStateWriters(m_installItems);
    if (matches == 1) return;
    ReportArchitectureMismatch(matches);
    for (const auto& item : m_installItems) {
        YXMLItem& files = *item->GetItemNode();
        if (IsMac(files) || !EqualsNoCase(TextAttribute(files, keys.name), "Kernel")) continue;
        if (EqualsNoCase(TextAttribute(files, keys.archMax), "avx2"))
            SetArchEnabled(files, true);
        else if (EqualsNoCase(TextAttribute(files, keys.archMin), "avx2"))
            SetArchEnabled(files, false);
    }
}
