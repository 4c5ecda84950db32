#pragma once

#include "core/text/YNameIndex.h"
#include "core/text/YString.h"

#include <cstdint>

// A fixed list of names looked up without case and accents through the hashed name index of the
// core: Find gives the index, -1 when absent (the empty text names nothing).
template <int32_t N> class YNameTable {
public:
    explicit constexpr YNameTable(const char* const (&names)[N]) : m_names(names), m_index(names) {}
    YNameTable(const YNameTable&) = delete;
    YNameTable& operator=(const YNameTable&) = delete;
    static constexpr int32_t GetCount() { return N; }
    const char* GetName(int32_t index) const { return index >= 0 && index < N ? m_names[index] : nullptr; }
    int32_t Find(const YString& text) const { return text.IsEmpty() ? -1 : m_index.Find(text); }

private:
    const char* const (&m_names)[N];
    YNameIndex<N> m_index;
};

// A linear look-up over a list of names, for lists made at run time.
int32_t FindNameNoCase(const char* const* names, int32_t count, const YString& text);

// The control types ("controltype"), 0 "empty" to 24 "menubar".
const YNameTable<25>& YControlTypeNames();
// The fonts of a control ("font"): "normal", "bold", "italic", "small", "large1" to "large4".
const YNameTable<8>& YStdFontNames();
// The modal values: "none", "ok", "cancel", "yes", "no".
const YNameTable<5>& YModalValueNames();
// The caption types: "none", "small", "normal", "large".
const YNameTable<4>& YCaptionTypeNames();
