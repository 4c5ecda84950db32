#include "gui/values/controls/YValueEntry.h"

#include "core/YException.h"
#include "core/format/YFormatScanner.h"
#include "gui/values/expressions/YExpression.h"

#include <charconv>
#include <cmath>

namespace {
YValueEntryMaker& Maker() {
    static YValueEntryMaker maker;
    return maker;
}
} // namespace

void SetValueEntryMaker(YValueEntryMaker maker) { Maker() = std::move(maker); }

const YValueEntryMaker& GetValueEntryMaker() { return Maker(); }

bool ResolveEnteredText(const YString& typed, YString& resolved, YString& error) {
    resolved = typed;
    // Not an expression (a unit, a name, a number form the evaluator does not read): the value's
    // own reader takes the text, unless its number is no finite one.
    const auto keepTyped = [&] {
        if (std::isfinite(TextToDouble(typed))) return true;
        error = YString("Invalid floating point number.");
        return false;
    };
    const YExpressionVariables none;
    // Words the formulas do not know would count as 0: "50% right" or "silence" are the value's
    // own texts, not arithmetic.
    if (YExpression::HasUnknownNames(typed, none)) return keepTyped();
    double number = 0;
    try {
        const std::unique_ptr<YExpression> expression = YExpression::Parse(typed, none);
        number = expression->Evaluate(none);
    } catch (const YException&) {
        return keepTyped();
    }
    if (!std::isfinite(number)) {
        // An infinity or not-a-number would reach the value's reader as a text it cannot hold
        // (an integer would read it as 0): the entry is refused.
        error = YString("Invalid floating point number.");
        return false;
    }
    // The shortest text that reads back as the same number, whatever the process locale.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
    *result.ptr = 0;
    resolved = YString::FromCString(buffer);
    return true;
}
