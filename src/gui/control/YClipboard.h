#pragma once

#include "core/text/YString.h"

// The system clipboard for text: Unicode text in, Unicode text out.
class YClipboard {
public:
    // Empties the clipboard and puts the text there.
    static void PutUnicodeText(const YString& text);
    // The clipboard's text; throws "No data present in clipboard. " when it holds none and
    // "Error accessing system clipboard. " when the program holding it does not hand it over.
    static void GetUnicodeText(YString& out);
};

// Puts the text on the clipboard, replacing what it held.
void CopyTextToClipboard(const YString& text);
