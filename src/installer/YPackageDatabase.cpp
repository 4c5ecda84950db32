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
#include "xml/YXMLAttributeScan.h"
#include "xml/YXMLLastingNames.h"

#include <algorithm>
#include <cstdint>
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
// text maps match: the case-folded hash, then the text ignoring case. Only the items and their
// name attributes are held, in one open-addressed table, and a name read again from its
// attribute on a match: with thousands of packages, a text map's buckets (room for a key text in
// each, or a node of their own) take longer to make and to search than the whole list.
class ItemsByName {
public:
    explicit ItemsByName(size_t expected) {
        size_t capacity = 16;
        while (capacity < expected * 2) capacity *= 2;
        m_slots.resize(capacity);
    }

    // hash is the name's HashTextNoCase, for a caller that asks several tables.
    YXMLItem* Find(const YString& name, uint32_t hash) const { return FindHashed(name, hash); }
    // Keeps the item unless one of its name is held already; nameNode is its "name" attribute.
    void Add(const YString& name, YXMLItem* item, const YXMLAttributeNode* nameNode) {
        const uint32_t hash = HashTextNoCase(name);
        if (!FindHashed(name, hash)) Insert(hash, item, nameNode);
    }
    // Keeps an item of a name (of the hash) that Find did not find.
    void AddNew(uint32_t hash, YXMLItem* item, const YXMLAttributeNode* nameNode) { Insert(hash, item, nameNode); }

private:
    struct Slot {
        uint32_t hash = 0;
        YXMLItem* item = nullptr;
        const YXMLAttributeNode* name = nullptr;
    };

    YXMLItem* FindHashed(const YString& name, uint32_t hash) const {
        const size_t mask = m_slots.size() - 1;
        for (size_t at = hash & mask;; at = (at + 1) & mask) {
            const Slot& slot = m_slots[at];
            if (!slot.item) return nullptr;
            if (slot.hash == hash && slot.name->GetValueText().CompareNoCase(name) == 0) return slot.item;
        }
    }
    void Insert(uint32_t hash, YXMLItem* item, const YXMLAttributeNode* nameNode) {
        // At most half full, so that a search meets an empty slot soon.
        if ((m_count + 1) * 2 > m_slots.size()) Grow();
        Place(Slot{hash, item, nameNode});
        ++m_count;
    }
    void Place(const Slot& entry) {
        const size_t mask = m_slots.size() - 1;
        size_t at = entry.hash & mask;
        while (m_slots[at].item) at = (at + 1) & mask;
        m_slots[at] = entry;
    }
    void Grow() {
        std::vector<Slot> old(m_slots.size() * 2);
        old.swap(m_slots);
        for (const Slot& slot : old)
            if (slot.item) Place(slot);
    }

    std::vector<Slot> m_slots;
    size_t m_count = 0;
};

// Whether items are named as wanted, ignoring case. A document shares one name text among all
// its items of a name, so after the first match the others match by address: the items'
// documents must keep their items while it is used.
class ElementNameMatch {
public:
    explicit ElementNameMatch(const char* wanted) : m_wanted(YString::FromCString(wanted)) {}

    bool Matches(const YXMLItem& item) {
        const YString& name = item.GetName();
        if (&name == m_seen) return true;
        if (!EqualsNoCase(name, m_wanted)) return false;
        m_seen = &name;
        return true;
    }

private:
    YString m_wanted;
    const YString* m_seen = nullptr;
};

// The attribute's text, or the empty text when there is none.
YString TextOf(const YXMLAttributeNode* node) { return node ? node->GetValueText() : YString(); }

// Read without a variant: asking a node for its variant would give up its compact form.
bool IsMacFlag(const YXMLAttributeNode* mac) { return mac && static_cast<int32_t>(mac->GetValueInteger()) != 0; }

// The attributes of a "files" entry that the package list reads, found in one walk.
struct FilesAttributes {
    const YXMLAttributeNode *path, *name, *flags, *mac, *archMin, *archMax;
};

class FilesScan {
public:
    FilesAttributes Scan(const YXMLItem& files) {
        const auto found = m_scan.Scan(files);
        return {found[0], found[1], found[2], found[3], found[4], found[5]};
    }

private:
    YXMLAttributeScan<6> m_scan{{&ListKeys().path, &ListKeys().name, &ListKeys().flags, &ListKeys().mac,
                                 &ListKeys().archMin, &ListKeys().archMax}};
};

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

void YKestrawinEngine::SelectArchitectureFiles(YXMLItem& files, const YXMLAttributeNode* min,
                                               const YXMLAttributeNode* max, const YXMLAttributeNode* mac,
                                               int32_t& matches) {
    if (!min && !max) return;
    if (IsMacFlag(mac)) {
        SetArchEnabled(files, false);
        return;
    }
    const int32_t index = m_architectureIndex;
    const YString minText = TextOf(min);
    const YString maxText = TextOf(max);
    int32_t lower = 0, upper = 0;
    bool bounded = true;
    const char* label = "archmax=avx2";
    if (minText.IsEmpty()) {
        upper = maxText.IsEmpty() ? 0 : ArchitectureIndexFromName(maxText);
    } else if (!maxText.IsEmpty()) {
        lower = ArchitectureIndexFromName(minText);
        upper = ArchitectureIndexFromName(maxText);
    } else {
        lower = ArchitectureIndexFromName(minText);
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
        ElementNameMatch named(element);
        YXMLAttributeScan<1> scan{{&keys.name}};
        for (YXMLItem* item = parent.GetFirstSubItem(); item; item = item->GetNext()) {
            // The next item's attributes come from memory while this one is read.
            if (const YXMLItem* next = item->GetNext()) next->GetAttributes().Fetch();
            if (!named.Matches(*item)) continue;
            if (const YXMLAttributeNode* name = scan.Scan(*item)[0]) index.Add(name->GetValueText(), item, name);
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
    // shares the names it reads, instead of one made per node, and lasting, so that nodes and the
    // copies of the deferred saves take them without an atomic counter.
    static const YXMLSharedName kItemName{LastingItemNameOf(YString("item"))};
    static const YXMLSharedKey kNameKey{LastingKeyOf(YString("name"))};
    int32_t matches = 0;
    const size_t entryCount = countOf(m_installerDefinition);
    m_installItems.reserve(entryCount);
    // Each entry's attributes, kept for the architecture fallback below (the walk adds none but
    // "archenabled", so the nodes stay).
    std::vector<FilesAttributes> entries;
    entries.reserve(entryCount);
    FilesScan scan;
    ElementNameMatch filesNamed("files");
    for (YXMLItem* files = m_installerDefinition.GetFirstSubItem(); files; files = files->GetNext()) {
        if (const YXMLItem* next = files->GetNext()) next->GetAttributes().Fetch();
        if (!filesNamed.Matches(*files)) continue;
        const FilesAttributes found = scan.Scan(*files);
        // Throws as a required attribute does when there is none.
        const YString path = found.path ? found.path->GetValueText() : files->GetRequiredAttribute(keys.path).ToText();
        // The path names the package's place on the server, in the download folder and (through
        // the package name) its state document: it must stay a relative path below them.
        CheckRelativePackagePath(path);
        YString fullPath = path;
        if (FindAsciiNoCase(path, "VIDErazave", 0) >= 0) fullPath = Cat("PKG/", path);
        const YString name = PackageNameOf(fullPath);
        SelectArchitectureFiles(*files, found.archMin, found.archMax, found.mac, matches);
        const YString flags = TextOf(found.flags);
        const uint32_t hash = HashTextNoCase(name);
        YXMLItem* database = databaseIndex.Find(name, hash);
        YXMLItem* stateNode = stateIndex.Find(name, hash);
        if (!stateNode) {
            stateNode = &m_packageSettings.AppendSubItem(kItemName);
            stateNode->StoreAttributeText(kNameKey, name);
            stateIndex.AddNew(hash, stateNode, stateNode->FindAttribute(kNameKey.Get()));
        }
        YXMLItem& state = *stateNode;
        m_installItems.push_back(
            std::make_unique<YPackageItem>(this, files, &state, database, name, fullPath, flags,
                                           !IsMacFlag(found.mac) && EqualsNoCase(TextOf(found.name), "Kernel")));
        entries.push_back(found);
    }
    MarkSoleStateWriters(m_installItems);
    if (matches == 1) return;
    ReportArchitectureMismatch(matches);
    for (size_t i = 0; i < m_installItems.size(); ++i) {
        YXMLItem& files = *m_installItems[i]->GetItemNode();
        const FilesAttributes& found = entries[i];
        if (IsMacFlag(found.mac) || !EqualsNoCase(TextOf(found.name), "Kernel")) continue;
        if (EqualsNoCase(TextOf(found.archMax), "avx2"))
            SetArchEnabled(files, true);
        else if (EqualsNoCase(TextOf(found.archMin), "avx2"))
            SetArchEnabled(files, false);
    }
}
