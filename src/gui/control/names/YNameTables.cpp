// The fixed name lists of the GUI descriptions' value types and of the style.

#include "gui/control/names/YNameTables.h"

// Made by tools/gen_locale_names.py.
extern const char* const kLanguageNameList[142];
// The extent must equal that of the definition: it selects YNameTable<241> below, and the table
// indexes that many entries.
extern const char* const kCountryNameList[241];

// clang-format off
namespace {
// Icon numbers without a name of their own are empty: the empty text finds nothing.
constexpr const char* kStdIcons[138] = {
    "left", "right", "up", "down", "leftthin", "analyse", "collapseh", "downthick", "righttriangle",
    "lefttriangle", "enable", "downtriangle", "add", "delete", "export", "import", "network",
    "replace", "rotate", "", "", "", "", "", "", "", "close", "", "", "minimize", "help",
    "collapse", "", "fullscreen", "", "", "save", "", "", "", "", "", "", "", "", "ok", "cancel",
    "", "pencil", "selector", "eraser", "", "", "", "", "", "", "", "", "", "", "lock", "",
    "clipboardcopy", "clipboardpaste", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "",
    "", "", "zoomin", "zoomout", "zoomdefault", "", "", "", "", "", "", "", "", "", "", "www", "",
    "", "", "", "", "", "", "", "", "", "", "", "", "heartfull", "", "presets", "randomize",
    "process", "", "", "reset", "", "", "", "", "search", "", "", "", "", "graph", "", "", "", "",
    "", "", "", "signal", "pin", "bell", "stepsequencer",
};

// The position is the metric's index, from 0 for "XSpaceInYContent" through 18 for
// "MaxStdIconSizeX" to 49 for "UnitColorizeTracker". A new name in the middle would renumber all
// those after it.
constexpr const char* kStyleMetrics[50] = {
    "XSpaceInYContent",        "YSpaceInYContent",        "XBorderInYContent",
    "YBorderInYContent",       "DefLayoutSpace",          "DefGridLayoutSpace",
    "ScrollerLayoutSpace",     "LabelSpace",              "DefaultListBoxItemHeight",
    "ListBoxItemCheckBoxSize", "DefaultTreeItemHeight",   "TreeItemCheckBoxSize",
    "TabSetLeftSize",          "TabSetRightSize",         "TabSetOverlapSize",
    "MenuBarLeftSize",         "MenuBarRightSize",        "MenuBarOverlapSize",
    "MaxStdIconSizeX",         "MaxStdIconSizeY",         "MaxStdBitmapSizeX",
    "MaxStdBitmapSizeY",       "HSplitterSize",           "VSplitterSize",
    "WindowBorderSizeX",       "WindowBorderSizeY",       "NoColor2ForTextAndShapes",
    "AutoColorInvertLimit",    "AutoColorInvertPhysical", "BarMeterLineSize",
    "BarMeterAlpha",           "BarMeterBackgroundAlpha", "BarMeterColorize",
    "BarMeterMinLightness",    "SelectorGradient",        "SelectorAlpha",
    "ValueButtonAlpha",        "ValueButtonColorize",     "GraphGridAlpha",
    "GraphGridSmallAlpha",     "GraphUnitsAlpha",         "PointGraphAlpha",
    "PointGraphAxisAlpha",     "UnitAlphaValueButton",    "UnitAlphaSwitcher",
    "UnitAlphaTracker",        "UnitAlphaProgressBar",    "UnitColorizeValueButton",
    "UnitColorizeSwitcher",    "UnitColorizeTracker"};

// Numbers hold only within their own list: "no" is 1 here, 5 among the cursors and 4 among the
// modal values.
constexpr const char* kStdBitmaps[5] = {"yes", "no", "notice", "question", "exclamation"};
constexpr const char* kStdCursors[16] = {"arrow", "wait", "cross",   "ibeam",   "link",   "no", "pen", "eraser",
                                         "selection", "move", "size", "arrowud", "arrowlr", "hollow", "", ""};
constexpr const char* kStdColors[5] = {"text", "shape", "red", "green", "blue"};
// Ordered from lowest to highest, so a greater index means a higher priority, with "Normal" in the
// middle at 3.
constexpr const char* kThreadPriorities[7] = {"Idle", "Lowest", "Low", "Normal", "High", "Highest", "Critical"};
constexpr const char* kHorizontalObjectLayouts[3] = {"Left", "Center", "Right"};
// "Center" is 1 here as in the horizontal list, and the two edges take 0 and 2 in both.
constexpr const char* kVerticalObjectLayouts[3] = {"Top", "Center", "Bottom"};
// "off" and "on" fall on 0 and 1, the values of false and true; "grayed" is the third state, 2, so
// the index doesn't fit a bool.
constexpr const char* kCheckBoxStates[3] = {"off", "on", "grayed"};
// The spaces are part of the names: a look-up needs the whole phrase, and "Linear" alone finds
// nothing.
constexpr const char* kBrightnessModes[3] = {"Full brightness", "Linear brightness", "Brightness only saturated"};
constexpr const char* kInversionKinds[4] = {"Not inverted", "Inverted", "By the parent", "Automatic"};
// "Disabled" comes last, at 4, so index 0 means "Stretch" and not the absence of a mode.
constexpr const char* kImageModes[5] = {"Stretch", "HPattern", "VPattern", "Pattern", "Disabled"};
// The index is made of three choices: 4 for horizontal, plus 2 for double, plus 1 for inverted.
// "Horizontal double" is 4 + 2 = 6, and "Vertical double inverted" is 2 + 1 = 3.
constexpr const char* kGradientTypes[8] = {"Vertical",   "Vertical inverted",   "Vertical double",
                                           "Vertical double inverted", "Horizontal", "Horizontal inverted",
                                           "Horizontal double",        "Horizontal double inverted"};
// Indices 3 to 8 are the round variants with lines, first left, right and both, then top, bottom
// and both; the triangles follow at 9 and 10.
constexpr const char* kCornerTypes[11] = {"Normal",           "Round",          "Round exterior",
                                          "Round left line",  "Round right line", "Round left & right line",
                                          "Round top line",   "Round bottom line", "Round top & bottom line",
                                          "Triangle",         "Triangle exterior"};
// Several names begin alike, such as "Color" at 7 and "ColorWithSaturation" at 8, or "Copy" at 12
// after "CopyS" and "CopyV". Whole names are compared, so none hides another.
constexpr const char* kDrawingModes[27] = {
    "None",     "AlphaBlend", "Combine",    "Modulate",  "Screen",      "ModulateScreen", "ScreenModulate",
    "Color",    "ColorWithSaturation",      "ColorMulSaturation",       "CopyS",          "CopyV",
    "Copy",     "Overlay",    "Invert",     "Add",       "Subtract",    "Average",        "Min",
    "Max",      "Lighten",    "Darken",     "Difference", "IncContrast", "DecContrast",   "LightenByContrast",
    "DarkenByContrast"};

} // namespace
// clang-format on

const YNameTable<142>& LanguageNameTable() {
    // A local static is ready by the first call whatever the order in which source files are
    // initialised, and concurrent first calls build it once. The table can't be copied, so callers
    // share it by reference.
    static const YNameTable<142> table(kLanguageNameList);
    return table;
}
const YNameTable<241>& CountryNameTable() {
    static const YNameTable<241> table(kCountryNameList);
    return table;
}
const YNameTable<138>& StdIconNameTable() {
    // GetName gives null only outside 0 to 137; an icon number in range without a name gives empty
    // text, so a null check alone doesn't tell whether an icon is named.
    static const YNameTable<138> table(kStdIcons);
    return table;
}
const YNameTable<50>& StyleMetricNameTable() {
    static const YNameTable<50> table(kStyleMetrics);
    return table;
}
const YNameTable<5>& StdBitmapNameTable() {
    // The array's size must match the template argument or this doesn't compile. That check can't
    // tell lists of equal size apart: the bitmaps, colours and image modes all have 5 names.
    static const YNameTable<5> table(kStdBitmaps);
    return table;
}
const YNameTable<16>& StdCursorNameTable() {
    static const YNameTable<16> table(kStdCursors);
    return table;
}
const YNameTable<5>& StdColorNameTable() {
    static const YNameTable<5> table(kStdColors);
    return table;
}
const YNameTable<7>& ThreadPriorityNameTable() {
    static const YNameTable<7> table(kThreadPriorities);
    return table;
}
const YNameTable<3>& HorizontalObjectLayoutNameTable() {
    // Four lists here have 3 names, so each accessor must be paired with its array by hand.
    static const YNameTable<3> table(kHorizontalObjectLayouts);
    return table;
}
const YNameTable<3>& VerticalObjectLayoutNameTable() {
    static const YNameTable<3> table(kVerticalObjectLayouts);
    return table;
}
const YNameTable<3>& CheckBoxStateNameTable() {
    static const YNameTable<3> table(kCheckBoxStates);
    return table;
}
const YNameTable<3>& BrightnessModeNameTable() {
    static const YNameTable<3> table(kBrightnessModes);
    return table;
}
const YNameTable<4>& InversionKindNameTable() {
    static const YNameTable<4> table(kInversionKinds);
    return table;
}
const YNameTable<5>& ImageModeNameTable() {
    static const YNameTable<5> table(kImageModes);
    return table;
}
const YNameTable<8>& GradientTypeNameTable() {
    static const YNameTable<8> table(kGradientTypes);
    return table;
}
const YNameTable<11>& CornerTypeNameTable() {
    static const YNameTable<11> table(kCornerTypes);
    return table;
}
const YNameTable<27>& DrawingModeNameTable() {
    // YDrawingModeNames takes this accessor's address as a template argument, so its signature and
    // the count 27 must agree with the alias in the header.
    static const YNameTable<27> table(kDrawingModes);
    return table;
}
