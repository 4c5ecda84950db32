#pragma once

#include "core/text/YString.h"
#include "core/values/YVariant.h"

#include <cstdint>

class YGUITypeRegistry;
class YXMLItem;

// The value types that GUI descriptions name in a "type" attribute, in their least form: a value
// made from a description is its starting value, the item index of a fixed-list type or the number
// of a numeric type. The values library registers the typed values over these names.
void RegisterValueTypes(YGUITypeRegistry& registry);

// Reads the item's "type" and makes the value through the registry; false for an unknown type.
bool CreateValueFromDescription(const YXMLItem& item, YVariant& value);
