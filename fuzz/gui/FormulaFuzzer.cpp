// libFuzzer target for typed formulas and value entries: any input, read as UTF-8, must parse
// into a tree that evaluates or fail with a YException, and must be taken or refused by the
// numeric value types without crashing. Built by scripts/fuzz only.

#include "core/YException.h"
#include "core/codecs/YUTF8.h"
#include "gui/values/YDoubleValues.h"
#include "gui/values/expressions/YExpression.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const YString text = DecodeUTF8(data, static_cast<int64_t>(size));
    YExpressionVariables variables;
    variables.Add(YString("x"), 0.25);
    try {
        YExpression::Parse(text, variables)->Evaluate(variables);
    } catch (const YException&) {
    }
    YFrequencyValue frequency(YBinding<double>(0.0), 0.0, 20000.0);
    frequency.SetFromDisplayText(text);
    YSignalGeneratorShapeValue shape;
    shape.SetFromDisplayText(text);
    YPanoramaValue panorama;
    panorama.SetFromDisplayText(text);
    return 0;
}
