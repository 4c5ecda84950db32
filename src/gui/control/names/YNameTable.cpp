/*
 * Turns names into their numbers and back for several small lists. Each accessor gives one shared
 * table over a constant array, in which a name's position is its number, while FindNameNoCase
 * scans a caller's own array and needs no index. The tables keep a reference to their array, so
 * the arrays have static storage.
 */
#include "gui/control/names/YNameTable.h"

#include "core/text/YStringCompare.h"

#include <string>

int32_t FindNameNoCase(const char* const* names, int32_t count, const YString& text) {
    const int32_t length = text.GetLength();
    for (int32_t i = 0; i < count; ++i) {
        // Equal lengths let one length bound the comparison of both texts. Every entry must be
        // non-null, and empty text is not turned away here as it is in YNameTable::Find.
        if (static_cast<int32_t>(std::char_traits<char>::length(names[i])) != length) continue;
        const int32_t order = text.VisitText([&](const auto* chars, int32_t) {
            if constexpr (sizeof(*chars) == 1)
                return CompareTextNoCase(names[i], reinterpret_cast<const char*>(chars), length);
            else
                return CompareTextNoCase(names[i], chars, length);
        });
        // With duplicates the lowest index wins.
        if (order == 0) return i;
    }
    return -1;
}

namespace {
// Order is the numbering: "knob" gives 14, so an insertion shifts every later type.
constexpr const char* kControlTypes[25] = {
    "empty",       "nobackground", "window",        "panel",    "control",  "display",  "editor",
    "static",      "button",       "captionbutton", "checkbox", "tracker",  "vtracker", "rotator",
    "knob",        "hscrollbar",   "vscrollbar",    "edit",     "switcher", "value",    "selector",
    "progressbar", "tabset",       "menu",          "menubar"};
constexpr const char* kFonts[8] = {"normal", "bold",   "italic", "small",
                                   "large1", "large2", "large3", "large4"};
constexpr const char* kModalValues[5] = {"none", "ok", "cancel", "yes", "no"};
constexpr const char* kCaptionTypes[4] = {"none", "small", "normal", "large"};
} // namespace

const YNameTable<25>& YControlTypeNames() {
    static const YNameTable<25> index(kControlTypes);
    return index;
}
const YNameTable<8>& YStdFontNames() {
    static const YNameTable<8> index(kFonts);
    return index;
}
const YNameTable<5>& YModalValueNames() {
    static const YNameTable<5> index(kModalValues);
    return index;
}
const YNameTable<4>& YCaptionTypeNames() {
    static const YNameTable<4> index(kCaptionTypes);
    return index;
}
