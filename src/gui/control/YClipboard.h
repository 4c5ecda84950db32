#pragma once

#include "core/text/YString.h"

#include <cstdint>

// The system clipboard for text: Unicode text in, Unicode text out.
class YClipboard {
public:
    // The clipboard format of Unicode text: UTF-16 units ending with a zero unit.
    static constexpr int32_t kFormatUnicodeText = 13;
    // Empties the clipboard and puts the bytes of the format there; the clipboard of this system
    // holds text only, so another format is refused ("Error accessing system clipboard. ").
    static void PutData(int32_t format, const void* data, int64_t size);
    // Empties the clipboard and puts the text there.
    static void PutUnicodeText(const YString& text);
    // The clipboard's text; throws "No data present in clipboard. " when it holds none and
    // "Error accessing system clipboard. " when the program holding it does not hand it over.
    static void GetUnicodeText(YString& out);
};

// Puts the text on the clipboard, replacing what it held.
void CopyTextToClipboard(const YString& text);
