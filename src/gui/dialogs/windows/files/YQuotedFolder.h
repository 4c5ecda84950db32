#pragma once

#include "core/text/YString.h"
#include "gui/dialogs/YMessageBoxes.h"

// A message naming a folder between its before and after texts. Folder names come from the file
// system: shown as they are, never read as markup.
inline YString Quoted(const char* before, const YString& folder, const char* after) {
    YString text = YString::FromCString(before);
    text.Append(EscapeMarkup(folder));
    text.Append(YString::FromCString(after));
    return text;
}
