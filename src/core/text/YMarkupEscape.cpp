/*
 * Escapes text for markup in two steps: a scan for special characters, then a rebuild only if one
 * was found.
 */
#include "core/text/YMarkupEscape.h"

YString EscapeMarkup(const YString& text) {
    // Most texts hold none of the three: they stay as they are, shared.
    const bool plain = text.VisitText([](const auto* chars, int32_t length) {
        for (int32_t i = 0; i < length; ++i)
            if (chars[i] == '&' || chars[i] == '<' || chars[i] == '>') return false;
        // An empty text also ends here and is returned unchanged.
        return true;
    });
    if (plain) return text;
    // Reading from the source and writing elsewhere keeps new ampersands from being escaped again.
    YString out;
    for (int32_t i = 0; i < text.GetLength(); ++i) {
        const char16_t c = text.GetAt(i);
        if (c == u'&')
            out.Append(YString("&amp;"));
        else if (c == u'<')
            out.Append(YString("&lt;"));
        else if (c == u'>')
            out.Append(YString("&gt;"));
        else
            out.Append(c);
    }
    return out;
}
