// Value types of GUI descriptions: the fixed-list enumerations and the numeric types.

#include "gui/control/YValueTypes.h"

#include "gui/control/DescriptionAttribute.h"
#include "gui/control/YGUITypeRegistry.h"
#include "gui/control/names/YNameTable.h"
#include "gui/control/names/YNameTables.h"
#include "xml/YXMLAttributeList.h"
#include "xml/YXMLItem.h"

#include <type_traits>

namespace {
using controlvalues::Find;

// The item index of a text: an empty or unknown name (a number too, read as its decimal text)
// selects the fallback.
template <int32_t N> int32_t IndexOf(const YNameTable<N>& table, const YString& text, int32_t fallback) {
    if (text.IsEmpty()) return fallback;
    const int32_t index = table.Find(text);
    // Find gives a negative index for an unknown name; 0 is a real item, so it must pass this
    // test.
    return index >= 0 ? index : fallback;
}

// A fixed-list value starts at index 0; "default" sets the start and the default, "value" the
// start alone.
template <int32_t N, const YNameTable<N>& (*Table)(), int32_t Fallback>
YVariant MakeFixedList(const YXMLItem& item) {
    // This 0 is kept when the item has neither attribute; Fallback plays no part then. A
    // "threadpriority" without attributes gives 0, but one whose "value" is an unknown name gives
    // 3.
    int32_t index = 0;
    if (const YVariant* value = Find(item, "default")) index = IndexOf(Table(), value->ToText(), Fallback);
    // Read after "default" so that it wins. An empty or unknown "value" still overwrites the index
    // found for "default", with Fallback.
    if (const YVariant* value = Find(item, "value")) index = IndexOf(Table(), value->ToText(), Fallback);
    YVariant result;
    result.SetInt32(index);
    return result;
}

// Unlike in the fixed lists, "default" is not looked at once "value" exists, whatever its text.
// Null means that the item has neither.
const YVariant* StartAttribute(const YXMLItem& item) {
    if (const YVariant* value = Find(item, "value")) return value;
    return Find(item, "default");
}

// T selects both the conversion and the type stored in the variant. With T as int16_t, a "value"
// of 5 is stored through SetInt16; an item with no start attribute gives a zero of the same type.
template <class T> YVariant MakeNumber(const YXMLItem& item) {
    const YVariant* start = StartAttribute(item);
    YVariant result;
    // The last branch takes every T not named before it, so a new numeric type needs its own
    // branch or it is stored as a double.
    if constexpr (std::is_same_v<T, int64_t>)
        result.SetInt64(start ? start->ToInt64() : 0);
    else if constexpr (std::is_same_v<T, int32_t>)
        result.SetInt32(start ? start->ToInt32() : 0);
    else if constexpr (std::is_same_v<T, int16_t>)
        result.SetInt16(start ? start->ToInt16() : 0);
    else if constexpr (std::is_same_v<T, float>)
        result.SetFloat(start ? start->ToFloat() : 0.0f);
    else
        result.SetDouble(start ? start->ToDouble() : 0.0);
    return result;
}

// The name tables of the control base reached as functions.
const YNameTable<25>& ControlTypeTable() { return YControlTypeNames(); }
const YNameTable<8>& FontTable() { return YStdFontNames(); }
const YNameTable<4>& CaptionTypeTable() { return YCaptionTypeNames(); }
const YNameTable<5>& ModalValueTable() { return YModalValueNames(); }
} // namespace

void RegisterValueTypes(YGUITypeRegistry& registry) {
    struct Entry {
        const char* name;
        YGUITypeRegistry::ValueFactory factory;
    };
    // In a fixed-list entry the first number must equal the size in the table function's return
    // type, or the entry does not compile; the last is the index for empty or unknown names. The
    // numeric names differ only in the stored type: "percents" and "volume" both give a plain
    // double, with no range applied.
    static constexpr Entry kTypes[] = {
        {"int", &MakeNumber<int32_t>},
        {"int32", &MakeNumber<int32_t>},
        {"int64", &MakeNumber<int64_t>},
        {"int16", &MakeNumber<int16_t>},
        {"float", &MakeNumber<float>},
        {"double", &MakeNumber<double>},
        {"stepdouble", &MakeNumber<double>},
        {"percents", &MakeNumber<double>},
        {"signalgeneratorshape", &MakeNumber<int32_t>},
        {"frequency", &MakeNumber<double>},
        {"frequencylog", &MakeNumber<double>},
        {"frequencylinear", &MakeNumber<double>},
        {"volume", &MakeNumber<double>},
        {"panorama", &MakeNumber<double>},
        {"pitch", &MakeNumber<double>},
        {"timems", &MakeNumber<double>},
        {"stdicon", &MakeFixedList<138, &StdIconNameTable, 0>},
        {"stdbitmap", &MakeFixedList<5, &StdBitmapNameTable, 0>},
        {"stdcursor", &MakeFixedList<16, &StdCursorNameTable, 0>},
        {"stdfont", &MakeFixedList<8, &FontTable, 0>},
        {"stdcolor", &MakeFixedList<5, &StdColorNameTable, 1>},
        {"horizontalobjectlayout", &MakeFixedList<3, &HorizontalObjectLayoutNameTable, 1>},
        {"verticalobjectlayout", &MakeFixedList<3, &VerticalObjectLayoutNameTable, 1>},
        {"language", &MakeFixedList<142, &LanguageNameTable, kLanguageEnglish>},
        {"country", &MakeFixedList<241, &CountryNameTable, 0>},
        {"threadpriority", &MakeFixedList<7, &ThreadPriorityNameTable, 3>},
        {"controltype", &MakeFixedList<25, &ControlTypeTable, 2>},
        {"captiontype", &MakeFixedList<4, &CaptionTypeTable, 0>},
        {"modalvalue", &MakeFixedList<5, &ModalValueTable, 0>},
        {"checkboxstate", &MakeFixedList<3, &CheckBoxStateNameTable, 0>},
    };
    for (const Entry& type : kTypes) registry.RegisterValue(YString::FromCString(type.name), type.factory);
}

// A missing "type" also returns false, and value is assigned only on success, so the caller's
// variant stays as it was on failure.
bool CreateValueFromDescription(const YXMLItem& item, YVariant& value) {
    const YVariant* type = Find(item, "type");
    if (!type) return false;
    const YGUITypeRegistry::ValueFactory factory = EnsureTypeRegistry().FindValue(type->ToText());
    if (!factory) return false;
    // The factory gets the whole item because it reads the start attributes itself. It has no way
    // to report bad text, so an unknown item name still ends in true, with the fallback index.
    value = factory(item);
    return true;
}
