#pragma once

// Merging of preset documents: every road by which presets move between files (folder import,
// restore, install-time merging, addon installation) goes through MergePresetTrees.

#include "core/text/YString.h"

#include <cstdint>

class YXMLItem;

enum class PresetMergeMode : int32_t {
    KeepExisting = 0,
    ReplaceExisting = 1,
    AddAll = 2,
};

// Merges the presets and folders of the source folder into the destination folder, recursively;
// the number of presets added or replaced. A non-negative exchange index is stamped on each of
// them. The category option renames incoming folders by keyword; content keys match the top
// level's presets by content instead of by name. Throws "Cannot merge presets without names." and
// the required-attribute message of a folder without "Name"; what was merged before stays.
int32_t MergePresetTrees(YXMLItem& destination, YXMLItem& source, int32_t exchangeIndex, PresetMergeMode mode,
                         bool categories, bool contentKeys);
// The preset's "name", or its content key when it has none.
YString GetPresetMergeKey(YXMLItem& preset);
// The packed value's text of a compressed preset, else "name=value;" over the attributes
// (without "ExchangeIndex"); a preset with sub-items has none and throws.
YString GetPresetContentKey(YXMLItem& preset);
// Sets "ExchangeIndex" to the text on every preset of the folder tree; the number stamped.
int32_t StampExchangeIndex(YXMLItem& folder, const YString& text);
void CleanPresetNames(YXMLItem& item);
// Trims control characters and blanks at both ends and shrinks each inner run of them to its last.
YString CleanPresetName(const YString& name);
// The category folder name for an incoming folder name (the name itself when no keyword fits).
YString GetPresetCategory(const YString& name);
