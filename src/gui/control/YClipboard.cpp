#include "gui/control/YClipboard.h"

#include "core/YException.h"
#include "core/codecs/YUTF8.h"
#include "platform/window/WindowCore.h"

#include <string>

void YClipboard::PutUnicodeText(const YString& text) {
    const YBuffer bytes = EncodeUTF8(text, false);
    platform::window::SetClipboardText(bytes.GetData()
                                           ? std::string(reinterpret_cast<const char*>(bytes.GetData()),
                                                         static_cast<size_t>(bytes.GetSize()))
                                           : std::string());
}

void YClipboard::GetUnicodeText(YString& out) {
    std::string text;
    if (!platform::window::ReadClipboardText(text)) throw YException(YString("Error accessing system clipboard. "));
    if (text.empty()) throw YException(YString("No data present in clipboard. "));
    out = DecodeUTF8(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int64_t>(text.size()));
}

void CopyTextToClipboard(const YString& text) { YClipboard::PutUnicodeText(text); }
