#pragma once

#include "core/text/YString.h"

#include <cstdint>

// A fixed list of names looked up without case and accents: Find gives the index, -1 when absent.
template <int32_t N> class YNameIndex {
public:
    explicit constexpr YNameIndex(const char* const (&names)[N]) : m_names(names) {}
    static constexpr int32_t GetCount() { return N; }
    const char* GetName(int32_t index) const { return index >= 0 && index < N ? m_names[index] : nullptr; }
    int32_t Find(const YString& text) const;

private:
    const char* const (&m_names)[N];
};

int32_t FindNameNoCase(const char* const* names, int32_t count, const YString& text);

template <int32_t N> int32_t YNameIndex<N>::Find(const YString& text) const {
    return FindNameNoCase(m_names, N, text);
}

// The control types ("controltype"), 0 "empty" to 24 "menubar".
const YNameIndex<25>& YControlTypeNames();
// The fonts of a control ("font"): "normal", "bold", "italic", "small", "large1" to "large4".
const YNameIndex<8>& YStdFontNames();
// The modal values: "none", "ok", "cancel", "yes", "no".
const YNameIndex<5>& YModalValueNames();
// The caption types: "none", "small", "normal", "large".
const YNameIndex<4>& YCaptionTypeNames();
