/*
 * Merges one tree of presets and folders into another and supplies the keys, category names and
 * name clean-up used around it. MergePresetTrees handles the presets of a level first, matching
 * them by key, and then its folders, matching them by name. Matching folders are merged by
 * recursion and others are copied whole. Keys are folded before they enter the maps, so letter
 * case does not separate ASCII names. The source may be changed on the way, since category names
 * are written into its folders.
 */
#include "presets/YPresetMerge.h"

#include "core/YException.h"
#include "presets/YPresetDocument.h"
#include "xml/YXMLItem.h"

#include <string>
#include <unordered_map>

using namespace presetkeys;

namespace {

// Keys compare ignoring ASCII letter case: the map holds them folded.
std::u16string FoldKey(const YString& key) {
    std::u16string out(static_cast<size_t>(key.GetLength()), u'\0');
    for (int32_t i = 0; i < key.GetLength(); ++i) {
        char16_t c = key.GetAt(i);
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
        out[static_cast<size_t>(i)] = c;
    }
    return out;
}

YString KeyOf(YXMLItem& preset, bool contentKeys) {
    return contentKeys ? GetPresetContentKey(preset) : GetPresetMergeKey(preset);
}

YXMLItem& AppendCopy(YXMLItem& destination, const YXMLItem& source) {
    YXMLItem& copy = destination.AppendSubItem(source.GetName());
    copy.Assign(source);
    return copy;
}

// A compressed preset brings only its value and the compressed flag, so the existing item keeps
// its other attributes, such as the name. A plain one overwrites the item through Assign.
void ReplacePreset(YXMLItem& existing, const YXMLItem& incoming) {
    if (incoming.FindAttribute(kCompressed)) {
        existing.RemoveAllSubItems();
        existing.SetAttribute(kCompressed, Int8Value(1));
        existing.GetValue() = incoming.GetValue();
    } else {
        existing.Assign(incoming);
    }
}

struct CategoryRule {
    const char* keyword;
    const char* category;
};

// The order decides, because the first keyword found anywhere in the name wins: "Bass Drum"
// becomes "Drums", since "drum" stands before "bass", and "Synth Strings" becomes "Synth". A new
// keyword that contains an older one has to be placed before it to have any effect.
constexpr CategoryRule kCategories[] = {
    {"drum", "Drums"},      {"arp", "Arp"},     {"bass", "Bass"},      {"fx", "FX"},       {"effect", "FX"},
    {"pad", "Pad"},         {"lead", "Lead"},   {"key", "Keyboards"},  {"organ", "Organ"}, {"bell", "Bells"},
    {"perc", "Percussive"}, {"pluck", "Pluck"}, {"syn", "Synth"},      {"brass", "Brass"}, {"gato", "Gator"},
    {"seq", "Sequences"},   {"dron", "Drones"}, {"string", "Strings"},
};

} // namespace

YString GetPresetCategory(const YString& name) {
    for (const CategoryRule& rule : kCategories) {
        if (name.FindNoCase(YString::FromCString(rule.keyword)) >= 0)
            return YString::FromCString(rule.category);
    }
    return name;
}

// Identifies a preset by its content: the value text when it is flagged as compressed, otherwise
// its attributes in stored order, such as "a=1;b=2;". The same attributes in another order give
// another key. The exchange index is left out, so a stamped copy still equals its original. A
// preset with sub-items has no such key and throws.
YString GetPresetContentKey(YXMLItem& preset) {
    if (preset.GetSubItemCount() > 0) throw YException("Cannot merge presets without names.");
    const YVariant& value = preset.GetValue();
    if (!value.IsEmpty()) {
        const YXMLAttributeNode* compressed = preset.FindAttribute(kCompressed);
        if (compressed && compressed->GetValue().ToInt32() != 0) return value.ToText();
    }
    YString key;
    for (const YXMLAttributeNode* node = preset.GetAttributes().GetFirst(); node; node = node->GetNext()) {
        const YString name(node->GetName());
        if (name.CompareNoCase(YString(kExchangeIndex)) == 0) continue;
        key.Append(name);
        key.Append(u'=');
        key.Append(node->GetValue().ToText());
        key.Append(u';');
    }
    return key;
}

// A name attribute decides alone, so presets of equal name match even when their settings differ.
// Content is used only where there is no name, and only then can this throw.
YString GetPresetMergeKey(YXMLItem& preset) {
    if (const YXMLAttributeNode* name = preset.FindAttribute(kName)) return name->GetValue().ToText();
    return GetPresetContentKey(preset);
}

// Returns the number of presets stamped at every folder depth, which the merge adds to its own
// count.
int32_t StampExchangeIndex(YXMLItem& folder, const YString& text) {
    int32_t count = 0;
    for (YXMLItem* sub = folder.GetFirstSubItem(); sub; sub = sub->GetNext()) {
        if (IsPresetItem(*sub)) {
            sub->SetAttribute(kExchangeIndex, TextValue(text));
            ++count;
        }
    }
    for (YXMLItem* sub = folder.GetFirstSubItem(); sub; sub = sub->GetNext()) {
        if (IsFolderItem(*sub)) count += StampExchangeIndex(*sub, text);
    }
    return count;
}

YString CleanPresetName(const YString& name) {
    YString trimmed = name;
    trimmed.TrimLeft();
    trimmed.TrimRight();
    YString out;
    for (int32_t i = 0; i < trimmed.GetLength(); ++i) {
        const char16_t c = trimmed.GetAt(i);
        // A blank or control character stays only if a character above 32 follows, so a run
        // shrinks to its last character: in "Big  Bass" the blank at 3 is dropped and the one at 4
        // is kept.
        if (c > 32 || i + 1 >= trimmed.GetLength() || trimmed.GetAt(i + 1) > 32) out.Append(c);
    }
    return out;
}

void CleanPresetNames(YXMLItem& item) {
    std::vector<YXMLItem*> stack;
    for (YXMLItem* sub = item.GetFirstSubItem(); sub; sub = sub->GetNext()) stack.push_back(sub);
    while (!stack.empty()) {
        YXMLItem* current = stack.back();
        stack.pop_back();
        if (IsPresetItem(*current)) {
            // A preset without a name attribute is left without one, so its merge key still comes
            // from its content.
            if (const YXMLAttributeNode* name = current->FindAttribute(kName))
                current->SetAttribute(kName, TextValue(CleanPresetName(name->GetValue().ToText())));
        }
        for (YXMLItem* sub = current->GetFirstSubItem(); sub; sub = sub->GetNext()) stack.push_back(sub);
    }
}

// Returns the number of presets added or replaced, nested ones included; a match in a mode that
// neither adds nor replaces is skipped and not counted. A negative exchangeIndex means no
// stamping. Destination and source must be different trees, because the destination grows while
// the source is walked.
int32_t MergePresetTrees(YXMLItem& destination, YXMLItem& source, int32_t exchangeIndex, PresetMergeMode mode,
                         bool categories, bool contentKeys) {
    int32_t count = 0;
    std::unordered_multimap<std::u16string, YXMLItem*> presets;
    for (YXMLItem* sub = destination.GetFirstSubItem(); sub; sub = sub->GetNext()) {
        if (IsPresetItem(*sub)) presets.emplace(FoldKey(KeyOf(*sub, contentKeys)), sub);
    }
    // Items appended below are not in the maps, so remember where the destination's own ones end.
    for (YXMLItem* incoming = source.GetFirstSubItem(); incoming; incoming = incoming->GetNext()) {
        if (!IsPresetItem(*incoming)) continue;
        // The map holds only presets that were there before, so two incoming presets with the same
        // new key are both appended.
        const auto match = presets.find(FoldKey(KeyOf(*incoming, contentKeys)));
        if (mode == PresetMergeMode::AddAll || match == presets.end()) {
            YXMLItem& copy = AppendCopy(destination, *incoming);
            if (exchangeIndex >= 0) copy.SetAttribute(kExchangeIndex, Int32Value(exchangeIndex));
            ++count;
        } else if (mode == PresetMergeMode::ReplaceExisting) {
            ReplacePreset(*match->second, *incoming);
            if (exchangeIndex >= 0) match->second->SetAttribute(kExchangeIndex, Int32Value(exchangeIndex));
            ++count;
        }
    }
    std::unordered_map<std::u16string, YXMLItem*> folders;
    for (YXMLItem* sub = destination.GetFirstSubItem(); sub; sub = sub->GetNext()) {
        if (IsFolderItem(*sub))
            folders.emplace(FoldKey(sub->GetRequiredAttribute(kFolderName).ToText()), sub);
    }
    for (YXMLItem* incoming = source.GetFirstSubItem(); incoming; incoming = incoming->GetNext()) {
        if (!IsFolderItem(*incoming)) continue;
        YString name = incoming->GetRequiredAttribute(kFolderName).ToText();
        if (categories) {
            name = GetPresetCategory(name);
            incoming->SetAttribute(kFolderName, TextValue(name));
        }
        const auto match = folders.find(FoldKey(name));
        if (match != folders.end()) {
            count += MergePresetTrees(*match->second, *incoming, exchangeIndex, mode, categories, false);
            continue;
        }
        // The folder is copied with everything in it. With categories on, only its own name has
        // been replaced; folders inside it keep theirs.
        YXMLItem& copy = AppendCopy(destination, *incoming);
        if (exchangeIndex < 0)
            count += copy.CountSubItems(kPreset);
        else
            count += StampExchangeIndex(copy, YString::FromInteger(exchangeIndex));
    }
    return count;
}
