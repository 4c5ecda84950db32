#include "installer/YVersionText.h"

namespace {

struct VersionPart {
    int32_t number = 0;
    int32_t letter = -1; // none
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
    if (text.GetLength() > 2) part.letter = text.GetAt(2);
    return part;
}

} // namespace

int32_t CompareVersionPart(YString a, YString b) {
    const VersionPart left = ReadPart(a);
    const VersionPart right = ReadPart(b);
    if (left.number != right.number) return left.number < right.number ? -1 : 1;
    if (left.letter != right.letter) return left.letter < right.letter ? -1 : 1;
    return 0;
}
