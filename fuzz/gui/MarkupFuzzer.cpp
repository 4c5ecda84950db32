// libFuzzer target for the markup reader: any input, read as UTF-8, must give an element tree
// without crashing, and the tree must copy. Built by scripts/fuzz only.

#include "core/codecs/YUTF8.h"
#include "gui/drawing/text/YFormattedText.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    YFormattedText text;
    text.SetText(DecodeUTF8(data, static_cast<int64_t>(size)));
    YFormattedText copy(text);
    (void)copy.HasContent();
    return 0;
}
