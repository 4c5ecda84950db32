#include "core/containers/YArraySorts.h"

#include "core/text/YStringCompare.h"

namespace {

// The comparison functions take 8-bit texts as char.
const char* AsText(const unsigned char* text) { return reinterpret_cast<const char*>(text); }
const char16_t* AsText(const char16_t* text) { return text; }

} // namespace

int32_t CompareHashedNames(const YHashedString& a, const YHashedString& b) noexcept {
    // Unsigned comparison, not the wrapped difference of the hashes: that difference changes sign
    // for hashes far apart, which would make the order circular.
    if (a.GetHash() != b.GetHash()) return a.GetHash() < b.GetHash() ? -1 : 1;
    return a.GetText().VisitText([&](const auto* x, int32_t) {
        return b.GetText().VisitText(
            [&](const auto* y, int32_t) { return CompareTextNoCase(AsText(x), AsText(y), INT32_MAX); });
    });
}
