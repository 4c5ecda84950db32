#pragma once

// The presets document: one item tree per preset type, with folders ("Directory" items named by
// "Name") and presets ("preset" items) in any order. A preset is plain (its settings are its own
// attributes and sub-items) or compressed (its whole plain item, stored as a deflated block in its
// value, beside the few outer attributes that browsing needs).

#include "core/text/YString.h"
#include "core/values/YVariant.h"

#include <cstdint>
#include <vector>

class YXMLItem;

namespace presetkeys {
inline constexpr char kPreset[] = "preset";
inline constexpr char kDirectory[] = "Directory";
inline constexpr char kFolderName[] = "Name";
inline constexpr char kName[] = "name";
inline constexpr char kInfo[] = "info";
inline constexpr char kCompressed[] = "compressed";
inline constexpr char kFavourite[] = "Favourite";
inline constexpr char kExchangeIndex[] = "ExchangeIndex";
inline constexpr char kRandomizer[] = "Randomizer";
inline constexpr char kRandomizerMulti[] = "Randomizer Multi";
inline constexpr char kOnlineExchange[] = "ONLINE EXCHANGE";
} // namespace presetkeys

using YPresetList = std::vector<YXMLItem*>;

// Typed attribute values as the documents store them.
YVariant TextValue(const YString& text);
YVariant Int32Value(int32_t value);
YVariant Int8Value(int8_t value);

// Whether the item's name is "preset" or "Directory" (letter case ignored).
bool IsPresetItem(const YXMLItem& item);
bool IsFolderItem(const YXMLItem& item);

// The "SecretFeatures" switch of the global GUI settings: it shows the randomizer folders in the
// flat list. Off until the GUI module sets it.
void SetPresetSecretFeatures(bool on);
bool GetPresetSecretFeatures();

// Converts every plain preset to compressed form and dissolves the folders inside "ONLINE
// EXCHANGE"; the number of changes, or 0 after stopping at an unnamed preset with content.
int32_t CompressPresets(YXMLItem& document);
// Appends the flat preset list of the folder: its own presets, then each sub-folder's in folder
// name order. With skip (the first level only) the randomizer folders are left out unless the
// secret features are on.
void CollectPresets(YXMLItem& folder, YPresetList& list, bool skip);
void SortFoldersByName(std::vector<YXMLItem*>& folders);
int32_t CompareFolderNames(const YXMLItem& first, const YXMLItem& second);
// The list index of the preset that the path names ("Bass~Soft~Warm", "~3"), or -1.
int32_t FindPresetIndex(YXMLItem& document, const YPresetList& list, const YString& path);
YString GetPresetPath(const YXMLItem& preset, const YPresetList& list);
// The plain content of a preset: a copy, or the compressed block loaded back.
void ExpandPreset(const YXMLItem& preset, YXMLItem& out);
// "SharedAttribute0" on: from the preset, else its parent; the first number neither has ends it.
void CopySharedAttributes(const YXMLItem& preset, YXMLItem& out);
