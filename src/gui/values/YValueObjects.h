#pragma once

#include "gui/values/YValue.h"

#include <memory>

class YXMLItem;

// Gives the 30 value type names of GUI descriptions ("int", "double", "frequency", "stdicon" ...)
// their real value objects in the GUI type registry, in place of the control base's starting
// values: afterwards CreateValueObject makes the typed value, and the registry's plain value
// factories give the starting value that the typed value settles on. A program calls it once at
// start-up, beside RegisterStandardControls; calling it again changes nothing.
void RegisterValueObjects();

// The value the item's "type" names, after it has read the item; null for an unknown type.
std::unique_ptr<YValue> CreateValueObject(const YXMLItem& item);
