#include "gui/drawing/drawer/YStandardImages.h"

#include "core/text/YString.h"
#include "core/text/YStringCompare.h"

#include <cstdint>

namespace {

constexpr const char* kStdBitmapNames[kStdBitmapCount] = {"yes", "no", "notice", "question", "exclamation"};

// The names the pictures are known by; the help texts' icon names sit in slots of their own, and the
// rest carry "std" and their index so that no word of a text can match them by accident.
constexpr const char* kStdIconNames[kStdIconCount] = {
    "left", "right", "up", "down", "leftthin", "std5", "std6", "std7", "righttriangle", "lefttriangle",
    "std10", "downtriangle", "add", "delete", "collapseh", "downthick", "analyse", "export", "import",
    "network", "replace", "rotate", "enable", "std23", "std24", "std25", "close", "std27", "std28",
    "minimize", "help", "collapse", "std32", "fullscreen", "std34", "std35", "save", "std37", "std38",
    "std39", "std40", "std41", "std42", "std43", "drive", "ok", "cancel", "std47", "pencil", "selector",
    "eraser", "std51", "std52", "std53", "std54", "std55", "std56", "std57", "std58", "std59", "std60",
    "lock", "std62", "clipboardcopy", "clipboardpaste", "std65", "std66", "std67", "std68", "std69", "std70",
    "std71", "std72", "std73", "std74", "std75", "std76", "std77", "std78", "std79", "std80", "std81",
    "zoomin", "zoomout", "zoomdefault", "std85", "std86", "std87", "std88", "std89", "std90", "std91",
    "std92", "std93", "std94", "www", "std96", "std97", "std98", "std99", "std100", "std101", "std102",
    "std103", "std104", "std105", "std106", "std107", "std108", "heartfull", "std110", "presets", "randomize",
    "process", "std114", "std115", "reset", "std117", "std118", "std119", "std120", "search", "std122",
    "std123", "std124", "std125", "graph", "std127", "std128", "std129", "std130", "std131", "std132",
    "std133", "signal", "pin", "bell", "stepsequencer",
};

constexpr const char* kCursorNames[14] = {"arrow", "wait", "cross", "ibeam", "link", "no",
                                          "pen", "eraser", "selection", "move", "size", "arrowud", "arrowlr", "hollow"};

// Compared in place, as CompareNoCase compares: a control that looks its icon up by name makes no
// copy of each name it passes. The names are lower-case ASCII, so a name whose first or second
// character is another ASCII character than theirs, in either case, is passed over without a
// comparison (most of the names share their first letter: the "std" ones). A name of one
// character ends where theirs have their second.
template <int32_t N> int32_t FindIn(const char* const (&names)[N], const YString& name) {
    return name.VisitText([&names](const auto* chars, int32_t length) {
        const auto fold = [](uint32_t unit) {
            return static_cast<char>(unit >= 'A' && unit <= 'Z' ? unit + 32 : unit);
        };
        const uint32_t first = length > 0 ? static_cast<uint32_t>(chars[0]) : 0;
        const uint32_t second = length > 1 ? static_cast<uint32_t>(chars[1]) : 0;
        const bool firstAscii = first < 128;
        const bool secondAscii = second < 128;
        const char foldedFirst = fold(first);
        const char foldedSecond = fold(second);
        for (int32_t i = 0; i < N; ++i) {
            if (firstAscii && names[i][0] != foldedFirst) continue;
            if (secondAscii && names[i][1] != foldedSecond) continue;
            int32_t difference;
            if constexpr (sizeof(*chars) == 1)
                difference = CompareTextNoCase(reinterpret_cast<const char*>(chars), names[i], INT32_MAX);
            else
                difference = CompareTextNoCase(chars, names[i], INT32_MAX);
            if (difference == 0) return i;
        }
        return int32_t{-1};
    });
}

} // namespace

const char* GetStdBitmapName(int32_t index) {
    return index >= 0 && index < kStdBitmapCount ? kStdBitmapNames[index] : nullptr;
}
int32_t FindStdBitmap(const YString& name) { return FindIn(kStdBitmapNames, name); }

const char* GetStdIconName(int32_t index) { return index >= 0 && index < kStdIconCount ? kStdIconNames[index] : nullptr; }
int32_t FindStdIcon(const YString& name) { return FindIn(kStdIconNames, name); }

const char* GetCursorName(int32_t kind) { return kind >= 0 && kind < 14 ? kCursorNames[kind] : nullptr; }
int32_t FindCursor(const YString& name) { return FindIn(kCursorNames, name); }
