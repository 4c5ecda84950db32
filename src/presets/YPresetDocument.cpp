/*
 * Works on the tree of presets and folders that makes up a presets document. CompressPresets packs
 * each named preset into its own value, and ExpandPreset turns such an item back into the full
 * one. CollectPresets flattens the tree into the list whose order the bar steps through;
 * FindPresetIndex and GetPresetPath translate between a place in that list and a "~" path. An
 * index or a "~number" path therefore has a meaning only together with the list it was taken from.
 */
#include "presets/YPresetDocument.h"

#include "core/YException.h"
#include "core/streams/YMemoryStream.h"
#include "xml/YXMLItem.h"

#include <algorithm>
#include <atomic>

using namespace presetkeys;

namespace {

// Atomic so that one thread may set it while another collects presets. While it is off,
// CollectPresets can leave out the randomizer folders.
std::atomic<bool> g_secretFeatures{false};

bool NameIs(const YXMLItem& item, const YString& name) { return item.GetName().CompareNoCase(name) == 0; }

// The first direct folder of the name (names compare as attribute values: accents folded, case kept).
YXMLItem* FindFolder(YXMLItem& parent, const YString& name) {
    return parent.FindSubItemWithAttribute(kDirectory, kFolderName, TextValue(name));
}

// Flattens the exchange folder to any depth. Each pass copies the content of the first folder to
// the end and removes that folder; a nested folder becomes a direct one and falls to a later pass.
// With A holding p1 and B, B holding p2, and p0 after A, the passes leave p0, p1, B and then p0,
// p1, p2.
void DissolveExchangeFolders(YXMLItem& exchange, int32_t& changes) {
    for (;;) {
        YXMLItem* folder = nullptr;
        for (YXMLItem* sub = exchange.GetFirstSubItem(); sub; sub = sub->GetNext()) {
            if (IsFolderItem(*sub)) {
                folder = sub;
                break;
            }
        }
        if (!folder) return;
        for (YXMLItem* moved = folder->GetFirstSubItem(); moved; moved = moved->GetNext())
            exchange.AppendSubItem(moved->GetName()).Assign(*moved);
        exchange.RemoveSubItem(folder, false);
        // A mark that something changed, not a count of the folders.
        changes = 1;
    }
}

// Every "preset" item of the tree in document order, without looking inside presets.
void GatherPresets(YXMLItem& item, std::vector<YXMLItem*>& out) {
    std::vector<YXMLItem*> stack;
    // Pushed from last to first, so that the stack hands them out in document order.
    for (YXMLItem* sub = item.GetLastSubItem(); sub; sub = sub->GetPrevious()) stack.push_back(sub);
    while (!stack.empty()) {
        YXMLItem* current = stack.back();
        stack.pop_back();
        if (IsPresetItem(*current)) {
            out.push_back(current);
            continue;
        }
        for (YXMLItem* sub = current->GetLastSubItem(); sub; sub = sub->GetPrevious()) stack.push_back(sub);
    }
}

void CompressOne(YXMLItem& preset) {
    // Name, info and the two flags are read before Clear wipes them. They are put back outside the
    // packed value so that a list can show them without expanding the preset.
    YString name = preset.GetRequiredAttribute(kName).ToText();
    YString info;
    preset.GetAttributeText(info, kInfo, YString());
    const bool favourite = preset.FindAttribute(kFavourite) != nullptr;
    const bool exchanged = preset.FindAttribute(kExchangeIndex) != nullptr;
    YMemoryStream stream;
    // The whole item goes into the stream, attributes included. Outside it, the favourite and
    // exchange attributes are kept just as marks with the fixed values 1 and 0.
    preset.SaveToStream(stream, false);
    const uint8_t marks = preset.GetMarks();
    preset.Clear();
    preset.SetMarks(marks);
    preset.SetAttribute(kName, TextValue(name));
    if (!info.IsEmpty()) preset.SetAttribute(kInfo, TextValue(info));
    preset.SetAttribute(kCompressed, Int8Value(1));
    if (favourite) preset.SetAttribute(kFavourite, Int8Value(1));
    if (exchanged) preset.SetAttribute(kExchangeIndex, Int32Value(0));
    preset.SetValueData(stream.GetData(), stream.GetSize(), true);
}

} // namespace

YVariant TextValue(const YString& text) {
    YVariant value;
    value.SetText(text);
    return value;
}

YVariant Int32Value(int32_t number) {
    YVariant value;
    value.SetInt32(number);
    return value;
}

YVariant Int8Value(int8_t number) {
    YVariant value;
    value.SetInt8(number);
    return value;
}

bool IsPresetItem(const YXMLItem& item) { return NameIs(item, kPreset); }
bool IsFolderItem(const YXMLItem& item) { return NameIs(item, kDirectory); }

void SetPresetSecretFeatures(bool on) { g_secretFeatures = on; }
bool GetPresetSecretFeatures() { return g_secretFeatures; }

int32_t CompressPresets(YXMLItem& document) {
    int32_t changes = 0;
    if (YXMLItem* exchange = FindFolder(document, kOnlineExchange))
        DissolveExchangeFolders(*exchange, changes);
    std::vector<YXMLItem*> presets;
    // Gathered first, because the loop below removes items. No gathered preset lies inside
    // another, so removing one leaves the other pointers valid.
    GatherPresets(document, presets);
    for (YXMLItem* preset : presets) {
        if (!preset->FindAttribute(kName)) {
            if (preset->GetAttributes().GetCount() > 0 || preset->GetSubItemCount() > 0) return 0;
            preset->GetParent()->RemoveSubItem(preset, false);
            continue;
        }
        // Without this a second run would pack the packed form again.
        if (preset->FindAttribute(kCompressed)) continue;
        CompressOne(*preset);
        ++changes;
    }
    return changes;
}

// A folder without a name compares as an empty text and so comes before named ones.
int32_t CompareFolderNames(const YXMLItem& first, const YXMLItem& second) {
    YString a, b;
    first.GetAttributeText(a, kFolderName, YString());
    second.GetAttributeText(b, kFolderName, YString());
    return a.CompareNoCase(b);
}

void SortFoldersByName(std::vector<YXMLItem*>& folders) {
    // Stable, so folders whose names differ just in case keep their document order.
    std::stable_sort(folders.begin(), folders.end(),
                     [](const YXMLItem* a, const YXMLItem* b) { return CompareFolderNames(*a, *b) < 0; });
}

// A folder's own presets come first, then its subfolders by name. For folder B with p1, preset p2
// and folder A with p3, the list is p2, p3, p1.
void CollectPresets(YXMLItem& folder, YPresetList& list, bool skip) {
    const YXMLItem* hidden[2] = {nullptr, nullptr};
    if (skip && !GetPresetSecretFeatures()) {
        hidden[0] = FindFolder(folder, kRandomizer);
        hidden[1] = FindFolder(folder, kRandomizerMulti);
    }
    std::vector<YXMLItem*> folders;
    for (YXMLItem* sub = folder.GetFirstSubItem(); sub; sub = sub->GetNext()) {
        if (IsPresetItem(*sub))
            list.push_back(sub);
        else if (IsFolderItem(*sub) && sub != hidden[0] && sub != hidden[1])
            folders.push_back(sub);
    }
    SortFoldersByName(folders);
    // Passing false limits the hiding to the folder the caller started with; deeper folders of the
    // same names are listed.
    for (YXMLItem* sub : folders) CollectPresets(*sub, list, false);
}

namespace {

int32_t IndexIn(const YPresetList& list, const YXMLItem* item) {
    const auto found = std::find(list.begin(), list.end(), item);
    return found == list.end() ? -1 : static_cast<int32_t>(found - list.begin());
}

// Splits at every "~", keeping empty pieces (also a last one).
std::vector<YString> SplitPath(const YString& path) {
    std::vector<YString> pieces;
    int32_t start = 0;
    // Runs one past the end to store the last piece. "A~B" gives two pieces and an empty path one
    // empty piece, so the result is never empty and back() is valid.
    for (int32_t i = 0; i <= path.GetLength(); ++i) {
        if (i == path.GetLength() || path.GetAt(i) == u'~') {
            pieces.push_back(path.Mid(start, i - start));
            start = i + 1;
        }
    }
    return pieces;
}

} // namespace

int32_t FindPresetIndex(YXMLItem& document, const YPresetList& list, const YString& path) {
    if (path.IsEmpty()) return -1;
    if (path.GetAt(0) == u'~') {
        // "~3" means the fourth item of the list; a number outside the list gives -1.
        const int64_t index = path.Mid(1, INT32_MAX).ToInteger(10);
        return index >= 0 && index < static_cast<int64_t>(list.size()) ? static_cast<int32_t>(index) : -1;
    }
    const std::vector<YString> pieces = SplitPath(path);
    YXMLItem* folder = &document;
    for (size_t i = 0; i + 1 < pieces.size(); ++i) {
        folder = FindFolder(*folder, pieces[i]);
        if (!folder) return -1;
    }
    const YXMLItem* preset = folder->FindSubItemWithAttribute(kPreset, kName, TextValue(pieces.back()));
    // A preset that exists in the document but was left out of the list also gives -1.
    return preset ? IndexIn(list, preset) : -1;
}

YString GetPresetPath(const YXMLItem& preset, const YPresetList& list) {
    YString path;
    if (!preset.FindAttribute(kName)) {
        path = YString("~");
        path.Append(YString::FromInteger(IndexIn(list, &preset)));
        return path;
    }
    preset.GetAttributeText(path, kName, YString());
    // Stops below the root, which has no parent, so the root adds no name. A preset "p" in folder
    // "B" of folder "A" grows from "p" to "B~p" to "A~B~p".
    for (const YXMLItem* parent = preset.GetParent(); parent && parent->GetParent();
         parent = parent->GetParent()) {
        YString name;
        parent->GetAttributeText(name, kFolderName, YString());
        name.Append(u'~');
        path.Insert(0, name);
    }
    return path;
}

void ExpandPreset(const YXMLItem& preset, YXMLItem& out) {
    if (!preset.FindAttribute(kCompressed)) {
        out.Assign(preset);
        return;
    }
    YMemoryStream stream;
    preset.WriteValueToStream(stream, true);
    out.LoadFromStream(stream);
}

void CopySharedAttributes(const YXMLItem& preset, YXMLItem& out) {
    const YXMLItem* parent = preset.GetParent();
    // Copies SharedAttribute0, SharedAttribute1 and so on, up to 99, and stops at the first number
    // found on neither item. The preset's own value wins over its parent's: if the parent has 0, 1
    // and 3 and the preset has 1, out gets 0 from the parent and 1 from the preset, and 3 is not
    // reached.
    for (int32_t n = 0; n < 100; ++n) {
        YString name("SharedAttribute");
        name.Append(YString::FromInteger(n));
        const YHashedString key(name);
        const YXMLAttributeNode* node = preset.FindAttribute(key);
        if (!node && parent) node = parent->FindAttribute(key);
        if (!node) return;
        out.SetAttribute(key, node->GetValue());
    }
}
