#include "installer/YVersionText.h"

namespace {

struct VersionPart {
    int32_t number = 0;
    // The third character's low byte as a signed value, 0 for none: version texts are ASCII, and a
    // letter beyond it sorts by that byte alone.
    int8_t suffix = 0;
};

VersionPart ReadPart(const YString& text) {
    VersionPart part;
    if (text.GetLength() < 2) return part;
    int32_t i = 0;
    bool negative = false;
    if (text.GetAt(0) == u'-') {
        negative = true;
        i = 1;
    }
    for (; i < 2; ++i) {
        const char16_t c = text.GetAt(i);
        if (c < u'0' || c > u'9') break;
        part.number = part.number * 10 + (c - u'0');
    }
    if (negative) part.number = -part.number;
    if (text.GetLength() > 2) part.suffix = static_cast<int8_t>(static_cast<uint8_t>(text.GetAt(2) & 0xFF));
    return part;
}

} // namespace

int32_t CompareVersionPart(YString a, YString b) {
    const VersionPart left = ReadPart(a);
    const VersionPart right = ReadPart(b);
    if (left.number != right.number) return left.number < right.number ? -1 : 1;
    // A number without a suffix sorts before the same number with any suffix.
    if ((left.suffix == 0) != (right.suffix == 0)) return left.suffix == 0 ? -1 : 1;
    if (left.suffix != right.suffix) return left.suffix < right.suffix ? -1 : 1;
    return 0;
}
