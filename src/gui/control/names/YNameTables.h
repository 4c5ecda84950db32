#pragma once

#include "gui/control/names/YNameTable.h"

#include <cstdint>

// A fixed list of the program reached through its table: Find (name) gives the index, -1 when
// absent, without regard to case and accents.
template <int32_t N, const YNameTable<N>& (*Table)()> struct YNameList {
    static constexpr int32_t kCount = N;
    static int32_t Find(const YString& text) { return Table().Find(text); }
    static const char* GetName(int32_t index) { return Table().GetName(index); }
    static const YNameTable<N>& GetTable() { return Table(); }
};

const YNameTable<142>& LanguageNameTable();
const YNameTable<241>& CountryNameTable();
const YNameTable<138>& StdIconNameTable();
const YNameTable<50>& StyleMetricNameTable();
const YNameTable<5>& StdBitmapNameTable();
const YNameTable<16>& StdCursorNameTable();
const YNameTable<5>& StdColorNameTable();
const YNameTable<7>& ThreadPriorityNameTable();
const YNameTable<3>& HorizontalObjectLayoutNameTable();
const YNameTable<3>& VerticalObjectLayoutNameTable();
const YNameTable<3>& CheckBoxStateNameTable();
const YNameTable<3>& BrightnessModeNameTable();
const YNameTable<4>& InversionKindNameTable();
const YNameTable<5>& ImageModeNameTable();
const YNameTable<8>& GradientTypeNameTable();
const YNameTable<11>& CornerTypeNameTable();
const YNameTable<27>& DrawingModeNameTable();

// "language": "Default", "C", the languages from "Abkhazian" to "Zulu", then "Nynorsk".
using YLanguageNames = YNameList<142, &LanguageNameTable>;
constexpr int32_t kLanguageEnglish = 31;
// "country": "Default", then the countries from "Afghanistan" to "Zimbabwe".
using YCountryNames = YNameList<241, &CountryNameTable>;
// "stdicon": the standard icons by the style's icon number.
using YStdIconNames = YNameList<138, &StdIconNameTable>;
// The style metrics by index.
using YStyleMetricNames = YNameList<50, &StyleMetricNameTable>;
// "stdbitmap": "yes", "no", "notice", "question", "exclamation".
using YStdBitmapNames = YNameList<5, &StdBitmapNameTable>;
// "stdcursor": the cursor kinds; 14 and 15 have no name.
using YStdCursorNames = YNameList<16, &StdCursorNameTable>;
// "stdcolor": "text", "shape", "red", "green", "blue".
using YStdColorNames = YNameList<5, &StdColorNameTable>;
// "threadpriority": "Idle" to "Critical".
using YThreadPriorityNames = YNameList<7, &ThreadPriorityNameTable>;
// "horizontalobjectlayout", "verticalobjectlayout", "checkboxstate".
using YHorizontalObjectLayoutNames = YNameList<3, &HorizontalObjectLayoutNameTable>;
using YVerticalObjectLayoutNames = YNameList<3, &VerticalObjectLayoutNameTable>;
using YCheckBoxStateNames = YNameList<3, &CheckBoxStateNameTable>;

// The style's enumerations: brightness modes of colourising, inversion kinds, image modes of
// sliced pictures, gradient types, corner types of framed elements and the drawer's modes.
using YBrightnessModeNames = YNameList<3, &BrightnessModeNameTable>;
using YInversionKindNames = YNameList<4, &InversionKindNameTable>;
using YImageModeNames = YNameList<5, &ImageModeNameTable>;
using YGradientTypeNames = YNameList<8, &GradientTypeNameTable>;
using YCornerTypeNames = YNameList<11, &CornerTypeNameTable>;
using YDrawingModeNames = YNameList<27, &DrawingModeNameTable>;
