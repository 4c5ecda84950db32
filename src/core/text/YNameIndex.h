#pragma once

#include "core/text/YString.h"

#include <cstdint>

namespace ytext {

// The home slot of a text in a table of count slots, hashed over its first prefixLength
// characters with accents folded and 'A' to 'Z' lowered, so a name and its look-up text meet
// whatever their case and accents.
// chars are Latin-1 bytes or UTF-16 units.
int32_t NameHomeSlot(const unsigned char* chars, int32_t length, int32_t prefixLength, int32_t count);
int32_t NameHomeSlot(const char16_t* chars, int32_t length, int32_t prefixLength, int32_t count);

// Chooses the prefix length and places the count names into slots, chaining the names that share
// a home slot through the free slots. Returns the prefix length.
int32_t BuildNameIndex(const char* const* names, int32_t count, int32_t* slots, int32_t* next);

// The index of the name equal to the text (case and accents ignored), or -1.
int32_t FindInNameIndex(const YString& text, const char* const* names, int32_t count, const int32_t* slots,
                        const int32_t* next, int32_t prefixLength);

} // namespace ytext

// A fixed list of keywords that answers the index of a keyword read from a file or a description,
// ignoring case and accents. The table is a hash with one slot per name, built on the first
// look-up, so lists that are never used cost nothing; afterwards a look-up hashes a few leading
// characters and usually compares one name. The object is meant to be a function-local constant:
// it is constant-initialised, and its first look-up fills the table without a lock, so the first
// look-up of a list must not race with another (the keyword readers run on one thread).
template <int32_t N> class YNameIndex {
    static_assert(N >= 1);

public:
    constexpr explicit YNameIndex(const char* const (&names)[N]) noexcept : m_names(names) {}
    YNameIndex(const YNameIndex&) = delete;
    YNameIndex& operator=(const YNameIndex&) = delete;

    int32_t Find(const YString& text) const {
        Build();
        return ytext::FindInNameIndex(text, m_names, N, m_slots, m_next, m_prefixLength);
    }

    // The table's layout: how many leading characters the hash reads, the name index held by a
    // slot, the next slot of its chain (N at the end) and a text's home slot.
    int32_t GetPrefixLength() const { return Build(), m_prefixLength; }
    int32_t GetSlotName(int32_t slot) const { return Build(), m_slots[slot]; }
    int32_t GetNextSlot(int32_t slot) const { return Build(), m_next[slot]; }
    int32_t GetHomeSlot(const YString& text) const {
        Build();
        return text.VisitText([this](const auto* chars, int32_t length) {
            return ytext::NameHomeSlot(chars, length, m_prefixLength, N);
        });
    }

private:
    void Build() const {
        if (m_built) return;
        m_prefixLength = ytext::BuildNameIndex(m_names, N, m_slots, m_next);
        m_built = true;
    }

    const char* const* m_names;
    mutable int32_t m_slots[N] = {};
    mutable int32_t m_next[N] = {};
    mutable int32_t m_prefixLength = 0;
    mutable bool m_built = false;
};

using YNameIndex2 = YNameIndex<2>;
using YNameIndex3 = YNameIndex<3>;
using YNameIndex7 = YNameIndex<7>;
using YNameIndex8 = YNameIndex<8>;
using YNameIndex13 = YNameIndex<13>;

// The point types of envelope points, in the order of their type codes.
inline constexpr const char* kEnvelopePointTypeNames[13] = {
    "Mode 1",   "Mode 2", "Mode 3", "Free 1", "Double 1",  "Double 2", "Smooth 1",
    "Smooth 2", "Stairs", "Pulses", "Saw",    "Triangles", "Sines"};

// The table over kEnvelopePointTypeNames.
const YNameIndex13& GetEnvelopePointTypeIndex();
