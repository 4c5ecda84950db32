#pragma once

#include "core/format/YFormatter.h"
#include "core/text/YString.h"

namespace text_join {
inline const YString& AsText(const YString& text) { return text; }
// Borrowed, not copied: the text outlives the temporary, which only the append reads.
inline YString AsText(const char* text) { return YString::FromLiteral(text); }
} // namespace text_join

// Joins texts (strings or C strings) in order; log lines and messages are built this way.
template <class... Texts> YString Cat(const YString& first, const Texts&... rest) {
    YString out = first;
    (out.Append(text_join::AsText(rest)), ...);
    return out;
}

// The format with its "{0}" replaced by the text.
inline YString Format1(const YString& format, const YString& first) {
    return YFormatter(format).AddText(first).GetResult();
}
