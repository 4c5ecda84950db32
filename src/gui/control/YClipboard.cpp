/*
 * Moves text between the program's UTF-16 strings and the platform clipboard, which is handed
 * UTF-8. Raw data is checked and cut to its text first, then takes the same path as a string.
 * Reading converts back, and failures are thrown as YException.
 */
#include "gui/control/YClipboard.h"

#include "core/YException.h"
#include "core/codecs/YUTF8.h"
#include "platform/window/WindowCore.h"

#include <climits>
#include <string>

void YClipboard::PutData(int32_t format, const void* data, int64_t size) {
    if (format != kFormatUnicodeText || size < 0 || (size > 0 && !data))
        throw YException(YString("Error accessing system clipboard. "));
    // The text ends at the first zero unit (or with the bytes).
    const auto* units = static_cast<const char16_t*>(data);
    // An odd last byte is dropped: 7 bytes give 3 units.
    int64_t count = size / 2;
    for (int64_t i = 0; i < count; ++i)
        if (units[i] == 0) {
            count = i;
            break;
        }
    // Checked after the cut, so only the text's own length counts; it keeps the cast below from
    // overflowing.
    if (count > INT32_MAX) throw YException(YString("System memory error occurred. "));
    PutUnicodeText(count > 0 ? YString(units, static_cast<int32_t>(count)) : YString());
}

void YClipboard::PutUnicodeText(const YString& text) {
    const YBuffer bytes = EncodeUTF8(text, false);
    // A std::string must not be built from a null pointer, hence the separate empty case.
    platform::window::SetClipboardText(bytes.GetData()
                                           ? std::string(reinterpret_cast<const char*>(bytes.GetData()),
                                                         static_cast<size_t>(bytes.GetSize()))
                                           : std::string());
}

void YClipboard::GetUnicodeText(YString& out) {
    std::string text;
    if (!platform::window::ReadClipboardText(text))
        throw YException(YString("Error accessing system clipboard. "));
    // An empty text counts as no data; out is still untouched here.
    if (text.empty()) throw YException(YString("No data present in clipboard. "));
    out = DecodeUTF8(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int64_t>(text.size()));
}

void CopyTextToClipboard(const YString& text) { YClipboard::PutUnicodeText(text); }
