#pragma once

// A control tree made from a description's XML text by the type registry, as a window's
// description file makes it.

#include "ControlTestSupport.h"

#include "gui/control/YGUITypeRegistry.h"

#include <memory>
#include <string>

// The control under the root that the description makes; null when the registry refuses it.
inline std::unique_ptr<YControl> ControlFromDescription(const std::string& xml) {
    YXMLItem item;
    ReadDescription(item, xml);
    return std::unique_ptr<YControl>(
        YGUITypeRegistry::CreateFromDescription(EnsureTypeRegistry(), &YControl::GetRoot(), item));
}
