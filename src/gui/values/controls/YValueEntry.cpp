/*
 * Keeps one program-wide maker in a function-local static, empty until the setter replaces it.
 */
#include "gui/values/controls/YValueEntry.h"

namespace {
YValueEntryMaker& Maker() {
    static YValueEntryMaker maker;
    return maker;
}
} // namespace

void SetValueEntryMaker(YValueEntryMaker maker) { Maker() = std::move(maker); }

const YValueEntryMaker& GetValueEntryMaker() { return Maker(); }
