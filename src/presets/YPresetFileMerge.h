#pragma once

// Install-time merging of shipped presets: a shipped "<Type>.presets" file that lands on a presets
// file the user already has is merged into it, so the user's own presets survive.

#include "core/text/YString.h"

#include <cstdint>

class YControl;
struct YDateTime;
class YStream;

// Results besides a count of presets added or replaced.
inline constexpr int32_t kPresetFileWritten = 0x7fffffff; // the shipped content became the file
inline constexpr int32_t kPresetMergeFailed = -1;         // the merge failed; the file is untouched

// Merges the shipped presets (the stream, at its start) into the presets file at the destination
// path, or into the older-named "<path without extension>presets.xml" when only that exists, and
// saves the result (crash-safely) at the destination, keeping a copy of the old file as
// "<path>backup" and giving the saved file the shipped time stamp. A file whose time stamp or bytes
// equal the shipped ones is left alone. Appends its lines to the log (see AppendMergeLogLine).
//
// An existing file that cannot be read is asked about (ShowQuestionYesNoIgnore over the parent):
// Yes writes the shipped content in its place after keeping the unreadable file aside; Ignore, or
// closing the question (also every silent run), leaves it; No throws "Couldn't load existing
// presets. Terminating. " and the load error. Shipped content that cannot be read throws.
//
// Returns 0 (unchanged, ignored or nothing added), kPresetFileWritten, kPresetMergeFailed or the
// number of presets added or replaced. Style-settings files ("StyleSettings_" in the name) merge
// the other way: the user's presets are added to the shipped ones, matched by content.
int32_t MergePresetFile(YControl* parent, const YString& destinationPath, YStream& shipped,
                        const YDateTime& shippedTime, YString& log);
// Appends a line break when the log holds text, then the line.
void AppendMergeLogLine(YString& log, const YString& line);
