#pragma once

#include "core/text/YString.h"
#include "core/values/YVariant.h"
#include "gui/control/Forward.h"
#include "system/module/YSystem.h"

#include <memory>
#include <vector>

class YValue;
class YXMLItem;

// The GUI type registry: factories of the element types (controls and layouts) and value types
// that GUI descriptions name in their "type" attribute, keyed without case. Owned by the system
// object; created on first use.
class YGUITypeRegistry : public YSystemObject {
public:
    // Creates the element under the parent from the item; with add, the new control joins the
    // parent's current layout. A layout factory answers the parent.
    using ElementFactory = YControl* (*)(YControl* parent, const YXMLItem& item, bool add);
    using ValueFactory = YVariant (*)(const YXMLItem& item);
    // Makes the typed value object that the item describes (the values library registers them).
    using ValueObjectFactory = std::unique_ptr<YValue> (*)(const YXMLItem& item);

    YGUITypeRegistry();
    ~YGUITypeRegistry() override;

    void RegisterElement(const YString& name, ElementFactory factory);
    void RegisterValue(const YString& name, ValueFactory factory);
    ElementFactory FindElement(const YString& name) const;
    ValueFactory FindValue(const YString& name) const;
    void RegisterValueObject(const YString& name, ValueObjectFactory factory);
    ValueObjectFactory FindValueObject(const YString& name) const;

    // Reads "type", finds the factory and calls it; null for an unknown type name.
    static YControl* CreateFromDescription(YGUITypeRegistry& registry, YControl* parent, const YXMLItem& item,
                                           bool add = true);

private:
    template <class Factory> struct Entry {
        YString name;
        Factory factory;
    };
    std::vector<Entry<ElementFactory>> m_elements[32];
    std::vector<Entry<ValueFactory>> m_values[8];
    std::vector<Entry<ValueObjectFactory>> m_valueObjects[8];
};

// The registry of the system object, created with the control base's own types on first use.
YGUITypeRegistry& EnsureTypeRegistry();

// Description limits: deeper nesting or more elements than these is refused as damaged input.
constexpr int32_t kMaxDescriptionDepth = 64;
constexpr int32_t kMaxDescriptionElements = 100000;
