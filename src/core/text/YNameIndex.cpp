#include "core/text/YNameIndex.h"

#include "core/text/YStringCompare.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace ytext {

namespace {

template <class Unit>
int32_t HomeSlot(const Unit* chars, int32_t length, int32_t prefixLength, int32_t count) {
    const int32_t used = std::min(prefixLength, length);
    uint32_t hash = 1;
    for (int32_t k = 0; k < used; ++k) {
        // Accents are folded as well as case, so that every text that compares equal to a name
        // starts at that name's home slot. Names are ASCII, so their home slots are the same
        // as with case folding alone.
        uint32_t c = FoldAccentedCharacter(static_cast<char16_t>(chars[k]));
        if (c >= 'A' && c <= 'Z') c += 32;
        // Only the low byte counts, as a signed value, so a byte of an 8-bit text and the
        // same Latin-1 character in UTF-16 hash alike.
        const int64_t term = static_cast<int64_t>(static_cast<int8_t>(c & 0xFF)) * (k + 5);
        hash ^= static_cast<uint32_t>(term);
    }
    return static_cast<int32_t>(hash % static_cast<uint32_t>(count));
}

int32_t LengthOfName(const char* name) { return static_cast<int32_t>(std::strlen(name)); }

int32_t HomeSlotOfName(const char* name, int32_t prefixLength, int32_t count) {
    return HomeSlot(reinterpret_cast<const unsigned char*>(name), LengthOfName(name), prefixLength, count);
}

// How badly a prefix length spreads the names: the number of slots that are nobody's home times
// the most names sharing one home. Returns the cost and the crowding.
struct SpreadCost {
    int32_t cost;
    int32_t crowding;
};

SpreadCost CostOfPrefix(const char* const* names, int32_t count, int32_t prefixLength) {
    std::vector<int32_t> homes(static_cast<std::size_t>(count), 0);
    for (int32_t i = 0; i < count; ++i) ++homes[HomeSlotOfName(names[i], prefixLength, count)];
    const int32_t crowding = *std::max_element(homes.begin(), homes.end());
    const auto unused = static_cast<int32_t>(std::count(homes.begin(), homes.end(), 0));
    return {unused * crowding, crowding};
}

// Short prefixes are preferred: a longer one must beat the best cost by more than a quarter of its
// length. A prefix with at most two names per home is taken at once.
int32_t ChoosePrefixLength(const char* const* names, int32_t count) {
    int32_t longest = 0;
    for (int32_t i = 0; i < count; ++i) longest = std::max(longest, LengthOfName(names[i]));
    int32_t best = INT32_MAX;
    int32_t chosen = 1;
    for (int32_t t = 1; t <= longest; ++t) {
        const SpreadCost spread = CostOfPrefix(names, count, t);
        if (static_cast<int64_t>(t) + spread.cost >= best) continue;
        if (spread.crowding < 3) return t;
        chosen = t;
        best = spread.cost + t / 4;
    }
    return chosen;
}

} // namespace

int32_t NameHomeSlot(const unsigned char* chars, int32_t length, int32_t prefixLength, int32_t count) {
    return HomeSlot(chars, length, prefixLength, count);
}

int32_t NameHomeSlot(const char16_t* chars, int32_t length, int32_t prefixLength, int32_t count) {
    return HomeSlot(chars, length, prefixLength, count);
}

int32_t BuildNameIndex(const char* const* names, int32_t count, int32_t* slots, int32_t* next) {
    const int32_t prefixLength = ChoosePrefixLength(names, count);
    constexpr int32_t kFree = -1;
    std::vector<int32_t> homes(static_cast<std::size_t>(count));
    std::vector<bool> placed(static_cast<std::size_t>(count), false);
    for (int32_t i = 0; i < count; ++i) {
        homes[i] = HomeSlotOfName(names[i], prefixLength, count);
        slots[i] = kFree;
        next[i] = count;
    }
    // Every name that can have its home slot takes it first, so a slot left free is nobody's home
    // and every chain starts at its own home slot.
    for (int32_t i = 0; i < count; ++i) {
        if (slots[homes[i]] != kFree) continue;
        slots[homes[i]] = i;
        placed[i] = true;
    }
    int32_t cursor = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (placed[i]) continue;
        while (slots[cursor] != kFree) ++cursor;
        slots[cursor] = i;
        next[cursor] = next[homes[i]];
        next[homes[i]] = cursor;
        ++cursor;
    }
    return prefixLength;
}

int32_t FindInNameIndex(const YString& text, const char* const* names, int32_t count, const int32_t* slots,
                        const int32_t* next, int32_t prefixLength) {
    return text.VisitText([&](const auto* chars, int32_t length) {
        for (int32_t slot = HomeSlot(chars, length, prefixLength, count); slot != count; slot = next[slot]) {
            const char* name = names[slots[slot]];
            // Folding keeps the number of characters, so only texts of the name's length can be
            // equal; this also keeps a text with a zero inside from matching its first part.
            if (LengthOfName(name) != length) continue;
            int32_t difference;
            if constexpr (sizeof(*chars) == 1)
                difference = CompareTextNoCase(name, reinterpret_cast<const char*>(chars), INT32_MAX);
            else
                difference = CompareTextNoCase(name, chars, INT32_MAX);
            if (difference == 0) return slots[slot];
        }
        return -1;
    });
}

} // namespace ytext

const YNameIndex13& GetEnvelopePointTypeIndex() {
    static constinit YNameIndex13 index(kEnvelopePointTypeNames);
    return index;
}
