/*
 * Builds value objects from description items by type name. Each name in the table is tied to two
 * factories, one that returns the typed object itself and one that returns only its starting
 * number. Both go through ConstructFrom, so they construct and load the value the same way and
 * agree on where it starts. RegisterValueObjects puts the factories in the type registry, and
 * CreateValueObject looks them up there, so registration has to come first for these names to give
 * typed objects.
 */
#include "gui/values/YValueObjects.h"

#include "core/values/YVariant.h"
#include "gui/control/YGUITypeRegistry.h"
#include "gui/control/names/YNameTables.h"
#include "gui/values/YDoubleValues.h"
#include "gui/values/YEnumValue.h"

#include <type_traits>

namespace {
// The frequency and pitch types are built from a binding and a range, the others without
// arguments. Because the choice is made at compile time, a type only needs the constructor that
// its own branch uses.
template <class V> std::unique_ptr<V> Construct() {
    if constexpr (std::is_same_v<V, YFrequencyValue>)
        return std::make_unique<V>(YBinding<double>(0.0), 20.0, 20000.0);
    else if constexpr (std::is_same_v<V, YPitchValue>)
        return std::make_unique<V>(YBinding<double>(0.0), -12.0, 12.0);
    else
        return std::make_unique<V>();
}

// The constructor's state comes first and the description is read over it, so the item has the
// last word.
template <class V> std::unique_ptr<V> ConstructFrom(const YXMLItem& item) {
    std::unique_ptr<V> value = Construct<V>();
    value->LoadDescription(item);
    return value;
}

// Returning the base pointer gives every type the same function signature, which the table needs.
// Deleting through that pointer works because YXMLLoadable has a virtual destructor.
template <class V> std::unique_ptr<YValue> MakeObject(const YXMLItem& item) { return ConstructFrom<V>(item); }

// The number or item index that the typed value starts at.
template <class V> YVariant MakeStartValue(const YXMLItem& item) {
    // The typed object lives only for this call; its number is copied into the variant.
    const std::unique_ptr<V> value = ConstructFrom<V>(item);
    YVariant result;
    // Enum types are sorted out first, as their start is an item index. For the rest, the return
    // type of Get picks the variant's setter, so "int16" ends in SetInt16. A type matching no
    // branch is stored as a double.
    if constexpr (std::is_base_of_v<YEnumValueBase, V>) {
        result.SetInt32(value->GetIndex());
    } else {
        using T = decltype(value->Get());
        if constexpr (std::is_same_v<T, int16_t>)
            result.SetInt16(value->Get());
        else if constexpr (std::is_same_v<T, int32_t>)
            result.SetInt32(value->Get());
        else if constexpr (std::is_same_v<T, int64_t>)
            result.SetInt64(value->Get());
        else if constexpr (std::is_same_v<T, float>)
            result.SetFloat(value->Get());
        else
            result.SetDouble(value->Get());
    }
    return result;
}

using YStdIconValue = YFixedEnumValue<138, &StdIconNameTable, 0>;
using YStdBitmapValue = YFixedEnumValue<5, &StdBitmapNameTable, 0>;
using YStdCursorValue = YFixedEnumValue<16, &StdCursorNameTable, 0>;
using YStdFontValue = YFixedEnumValue<8, &YStdFontNames, 0>;
using YStdColorValue = YFixedEnumValue<5, &StdColorNameTable, 1>;
using YHorizontalObjectLayoutValue = YFixedEnumValue<3, &HorizontalObjectLayoutNameTable, 1>;
using YVerticalObjectLayoutValue = YFixedEnumValue<3, &VerticalObjectLayoutNameTable, 1>;
using YLanguageValue = YFixedEnumValue<142, &LanguageNameTable, kLanguageEnglish>;
using YCountryValue = YFixedEnumValue<241, &CountryNameTable, 0>;
using YThreadPriorityValue = YFixedEnumValue<7, &ThreadPriorityNameTable, 3>;
using YControlTypeValue = YFixedEnumValue<25, &YControlTypeNames, 2>;
using YCaptionTypeValue = YFixedEnumValue<4, &YCaptionTypeNames, 0>;
using YModalValueValue = YFixedEnumValue<5, &YModalValueNames, 0>;
using YCheckBoxStateValue = YFixedEnumValue<3, &CheckBoxStateNameTable, 0>;

// The name is passed to YString::FromLiteral, so it should be a string literal.
struct ValueType {
    const char* name;
    YGUITypeRegistry::ValueObjectFactory object;
    YGUITypeRegistry::ValueFactory start;
};
template <class V> constexpr ValueType Type(const char* name) { return {name, &MakeObject<V>, &MakeStartValue<V>}; }

// Two names may share a type, as "int" and "int32" do. A new type needs a row here and a
// constructor that Construct can call.
constexpr ValueType kValueTypes[] = {
    Type<YInt32Value>("int"),
    Type<YInt32Value>("int32"),
    Type<YInt64Value>("int64"),
    Type<YInt16Value>("int16"),
    Type<YFloatValue>("float"),
    Type<YDoubleValue>("double"),
    Type<YSteppedValue>("stepdouble"),
    Type<YPercentsValue>("percents"),
    Type<YSignalGeneratorShapeValue>("signalgeneratorshape"),
    Type<YFrequencyValue>("frequency"),
    Type<YLogFrequencyValue>("frequencylog"),
    Type<YLinearFrequencyValue>("frequencylinear"),
    Type<YVolumeValue>("volume"),
    Type<YPanoramaValue>("panorama"),
    Type<YPitchValue>("pitch"),
    Type<YTimeValue>("timems"),
    Type<YStdIconValue>("stdicon"),
    Type<YStdBitmapValue>("stdbitmap"),
    Type<YStdCursorValue>("stdcursor"),
    Type<YStdFontValue>("stdfont"),
    Type<YStdColorValue>("stdcolor"),
    Type<YHorizontalObjectLayoutValue>("horizontalobjectlayout"),
    Type<YVerticalObjectLayoutValue>("verticalobjectlayout"),
    Type<YLanguageValue>("language"),
    Type<YCountryValue>("country"),
    Type<YThreadPriorityValue>("threadpriority"),
    Type<YControlTypeValue>("controltype"),
    Type<YCaptionTypeValue>("captiontype"),
    Type<YModalValueValue>("modalvalue"),
    Type<YCheckBoxStateValue>("checkboxstate"),
};
} // namespace

void RegisterValueObjects() {
    YGUITypeRegistry& registry = EnsureTypeRegistry();
    for (const ValueType& type : kValueTypes) {
        const YString name = YString::FromLiteral(type.name);
        registry.RegisterValueObject(name, type.object);
        registry.RegisterValue(name, type.start);
    }
}

// Also null when the item has no "type" attribute, so callers must check the result. For "int",
// the lookup finds MakeObject<YInt32Value>, which builds the value and lets it read this same
// item.
std::unique_ptr<YValue> CreateValueObject(const YXMLItem& item) {
    const YVariant* type = FindValueAttribute(item, "type");
    if (!type) return nullptr;
    const YGUITypeRegistry::ValueObjectFactory factory = EnsureTypeRegistry().FindValueObject(type->ToText());
    return factory ? factory(item) : nullptr;
}
