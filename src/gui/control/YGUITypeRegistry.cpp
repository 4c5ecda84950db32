// The GUI type registry and the description reader: a control reads its common attributes and
// creates its children from the sub-items in order through the registry.

#include "gui/control/YGUITypeRegistry.h"

#include "core/YException.h"
#include "gui/control/DescriptionAttribute.h"
#include "gui/control/YControl.h"
#include "gui/control/ControlText.h"
#include "gui/control/layouts/YLayout.h"
#include "gui/control/names/YNameTable.h"
#include "gui/control/YValueTypes.h"
#include "system/module/YFrameworkGlobals.h"
#include "xml/YXMLAttributeList.h"
#include "xml/YXMLItem.h"

#include <algorithm>

namespace {
// Builds a control tree from an XML description, using a table that maps type names to factory
// functions. CreateFromDescription looks up an item's type and calls its factory. The container
// factory makes a control that loads its own attributes, while the layout factories set up a
// layout on the parent they are given. Both then run CreateChildren, which calls
// CreateFromDescription again for each typed sub-item, so the recursion follows the XML nesting.
// The attribute readers leave their target alone when an attribute is absent, so values set
// beforehand act as defaults. EnsureTypeRegistry must supply the registry, because it registers
// the built-in types on first use.
uint32_t BucketOf(const YString& name) { return HashTextNoCase(name); }

// --- Attribute reading ---

using controlvalues::Find;

// A missing attribute comes back as an empty string, so callers test IsEmpty and treat missing and
// empty alike.
YString Text(const YXMLItem& item, const char* name) {
    YString text;
    if (const YVariant* value = Find(item, name)) text = *value;
    return text;
}

void ReadInt(const YXMLItem& item, const char* name, int32_t& out) {
    if (const YVariant* value = Find(item, name)) out = value->ToInt32();
}

void ReadBool(const YXMLItem& item, const char* name, bool& out) {
    if (const YVariant* value = Find(item, name)) {
        YString text;
        text = *value;
        // The four words are tried first and anything else is read as a number, so "yes" and "2"
        // both give true and "0" gives false.
        if (text.CompareNoCase(YString("true")) == 0 || text.CompareNoCase(YString("yes")) == 0)
            out = true;
        else if (text.CompareNoCase(YString("false")) == 0 || text.CompareNoCase(YString("no")) == 0)
            out = false;
        else
            out = value->ToInt32() != 0;
    }
}

// A name of the list or a number.
template <int32_t N>
void ReadNamed(const YXMLItem& item, const char* name, const YNameTable<N>& names, int32_t& out) {
    const YVariant* value = Find(item, name);
    if (!value) return;
    YString text;
    text = *value;
    // Names win over numbers: the text is read as a number only when it matches no name in the
    // list.
    const int32_t index = names.Find(text);
    out = index >= 0 ? index : value->ToInt32();
}

// Searches for the words anywhere in the text, so order and separators do not matter: "left top"
// gives 1 | 4 = 5 and "BottomRight" gives 8 | 2 = 10. Text with none of the words gives 0, which
// LoadDescription takes as the cue to read a number instead.
int32_t Placement(const YString& text) {
    int32_t bits = 0;
    if (text.FindNoCase(YString("left")) >= 0) bits |= 1;
    if (text.FindNoCase(YString("right")) >= 0) bits |= 2;
    if (text.FindNoCase(YString("top")) >= 0) bits |= 4;
    if (text.FindNoCase(YString("bottom")) >= 0) bits |= 8;
    return bits;
}

// Counts nesting and elements of the description being read on this thread.
struct DescriptionGuard {
    static thread_local int32_t depth;
    static thread_local int32_t elements;
    DescriptionGuard() {
        // Only the outermost guard on this thread starts a new count; nested guards add to the
        // same total.
        if (depth == 0) elements = 0;
        if (++depth > kMaxDescriptionDepth) {
            // A constructor that throws never gets its destructor run, so the increment is undone
            // by hand here and below. Otherwise depth would stay raised on this thread and later
            // descriptions would be refused too early. Level 64 is still accepted, level 65
            // throws.
            --depth;
            throw YException(YString("The GUI description is nested too deeply."));
        }
        if (++elements > kMaxDescriptionElements) {
            --depth;
            throw YException(YString("The GUI description has too many elements."));
        }
    }
    // Lowers the depth only. The element count keeps growing across siblings, since it limits the
    // total and not the nesting. This also runs while an exception unwinds, which brings depth
    // back to 0.
    ~DescriptionGuard() { --depth; }
    DescriptionGuard(const DescriptionGuard&) = delete;
    DescriptionGuard& operator=(const DescriptionGuard&) = delete;
};
thread_local int32_t DescriptionGuard::depth = 0;
thread_local int32_t DescriptionGuard::elements = 0;

// Creates the children of the item's sub-items that name a type; an unknown type is an error
// that names the element.
void CreateChildren(YControl* parent, const YXMLItem& item) {
    YGUITypeRegistry& registry = EnsureTypeRegistry();
    for (const YXMLItem* sub = item.GetFirstSubItem(); sub; sub = sub->GetNext()) {
        const YString type = Text(*sub, "type");
        // Sub-items without a type are passed over without an error, and their own sub-items are
        // not visited.
        if (type.IsEmpty()) continue;
        // Checked here because CreateFromDescription answers an unknown type with a plain null,
        // which would drop the element without a message. The error names the "name" attribute, or
        // the XML item's own name if that is empty.
        if (!registry.FindElement(type)) {
            YString name = Text(*sub, "name");
            if (name.IsEmpty()) name = sub->GetName();
            throw YException(JoinText({YString("Unknown GUI element type \""), type,
                                       YString("\" in element \""), name, YString("\".")}));
        }
        YGUITypeRegistry::CreateFromDescription(registry, parent, *sub, true);
    }
}

// --- Factories of the control base ---

YControl* MakeContainer(YControl* parent, const YXMLItem& item, bool add) {
    auto* control = new YControl(parent, YString());
    // A container is passive unless its description makes it a tab stop.
    control->tabStop = false;
    // Until the return, only this function's raw pointer is at hand for the new control. Loading
    // also creates the whole subtree, so an error in a deeply nested element passes through here
    // and each enclosing container is deleted on the way out.
    try {
        control->LoadDescription(item);
    } catch (...) {
        delete control;
        throw;
    }
    // The control joins the layout only after its description has been read, so its size,
    // placement and border attributes are already set. A control that is the parent's client
    // control is not added as a layout item.
    if (add && parent && parent->GetCurrentLayout() && parent->GetClientControl() != control)
        parent->GetCurrentLayout()->AddChild(control);
    return control;
}

// Creates no control: the sub-items become children of the parent itself, and the parent is
// returned. Callers must therefore not treat the result as a new object. The make step comes first
// because containers created afterwards join whatever GetCurrentLayout then answers for the
// parent.
template <class Make> YControl* MakeLayout(YControl* parent, const YXMLItem& item, Make make) {
    if (!parent || parent->IsRoot()) throw YException(YString("A layout needs a control to lay out."));
    make(parent, item);
    CreateChildren(parent, item);
    return parent;
}

int32_t Spacing(const YXMLItem& item) {
    int32_t spacing = 0;
    ReadInt(item, "spacing", spacing);
    return spacing;
}

// The side is a template argument, so each side gets its own plain function that fits the
// ElementFactory pointer. The unnamed flag is ignored, as there is no new control to add.
template <int32_t Side> YControl* MakeSide(YControl* parent, const YXMLItem& item, bool) {
    return MakeLayout(parent, item,
                      [](YControl* p, const YXMLItem& i) { new YSideLayout(p, Side, Spacing(i)); });
}

template <int32_t Orientation> YControl* MakeStack(YControl* parent, const YXMLItem& item, bool) {
    return MakeLayout(parent, item, [](YControl* p, const YXMLItem& i) {
        bool fromEnd = false;
        ReadBool(i, "fromend", fromEnd);
        new YStackLayout(p, Orientation, Spacing(i), fromEnd);
    });
}

YControl* MakeGrid(YControl* parent, const YXMLItem& item, bool) {
    return MakeLayout(parent, item, [](YControl* p, const YXMLItem& i) {
        // Two columns unless the description says otherwise.
        int32_t columns = 2;
        ReadInt(i, "columns", columns);
        new YGridLayout(p, columns, Spacing(i));
    });
}

YControl* MakeOverlay(YControl* parent, const YXMLItem& item, bool) {
    return MakeLayout(parent, item, [](YControl* p, const YXMLItem& i) {
        bool measureHidden = false;
        ReadBool(i, "measurehidden", measureHidden);
        new YOverlayLayout(p, measureHidden);
    });
}

YControl* MakeOccupyBorder(YControl* parent, const YXMLItem& item, bool) {
    return MakeLayout(parent, item, [](YControl* p, const YXMLItem& i) {
        int32_t left = 0, top = 0, right = 0, bottom = 0, kind = 0;
        ReadInt(i, "left", left);
        ReadInt(i, "top", top);
        ReadInt(i, "right", right);
        ReadInt(i, "bottom", bottom);
        ReadInt(i, "kind", kind);
        new YPlacementLayout(p, left, top, right, bottom, kind);
    });
}

} // namespace

// --- YGUITypeRegistry ---

YGUITypeRegistry::YGUITypeRegistry() = default;

YGUITypeRegistry::~YGUITypeRegistry() {
    for (auto& bucket : m_values) bucket.clear();
    for (auto& bucket : m_valueObjects) bucket.clear();
    for (auto& bucket : m_elements) bucket.clear();
}

void YGUITypeRegistry::RegisterElement(const YString& name, ElementFactory factory) {
    // The mask matches the 32 buckets, and lookups must use the same one. The hash ignores case
    // just as the comparison below does, so "Left" and "left" meet in one bucket.
    auto& bucket = m_elements[BucketOf(name) & 31];
    for (auto& entry : bucket)
        if (entry.name.CompareNoCase(name) == 0) {
            // Registering a known name replaces its factory, so the last registration wins and a
            // name never has two entries.
            entry.factory = factory;
            return;
        }
    bucket.push_back({name, factory});
}

void YGUITypeRegistry::RegisterValue(const YString& name, ValueFactory factory) {
    // Value types and value objects have 8 buckets each, hence the mask 7 here and in their
    // lookups.
    auto& bucket = m_values[BucketOf(name) & 7];
    for (auto& entry : bucket)
        if (entry.name.CompareNoCase(name) == 0) {
            entry.factory = factory;
            return;
        }
    bucket.push_back({name, factory});
}

void YGUITypeRegistry::RegisterValueObject(const YString& name, ValueObjectFactory factory) {
    auto& bucket = m_valueObjects[BucketOf(name) & 7];
    for (auto& entry : bucket)
        if (entry.name.CompareNoCase(name) == 0) {
            entry.factory = factory;
            return;
        }
    bucket.push_back({name, factory});
}

YGUITypeRegistry::ValueObjectFactory YGUITypeRegistry::FindValueObject(const YString& name) const {
    for (const auto& entry : m_valueObjects[BucketOf(name) & 7])
        if (entry.name.CompareNoCase(name) == 0) return entry.factory;
    return nullptr;
}

YGUITypeRegistry::ElementFactory YGUITypeRegistry::FindElement(const YString& name) const {
    for (const auto& entry : m_elements[BucketOf(name) & 31])
        if (entry.name.CompareNoCase(name) == 0) return entry.factory;
    return nullptr;
}

YGUITypeRegistry::ValueFactory YGUITypeRegistry::FindValue(const YString& name) const {
    for (const auto& entry : m_values[BucketOf(name) & 7])
        if (entry.name.CompareNoCase(name) == 0) return entry.factory;
    return nullptr;
}

YControl* YGUITypeRegistry::CreateFromDescription(YGUITypeRegistry& registry, YControl* parent,
                                                  const YXMLItem& item, bool add) {
    const ElementFactory factory = registry.FindElement(Text(item, "type"));
    if (!factory) return nullptr;
    // Lives until the factory returns, and the factory creates the nested elements, so depth
    // equals the number of factories currently running on this thread. Unknown types have already
    // returned and are not counted.
    DescriptionGuard guard;
    return factory(parent, item, add);
}

YGUITypeRegistry& EnsureTypeRegistry() {
    YSystem& system = GetSystem();
    // The system object holds the registry as a base type. If there is none, or the object is of
    // another type, a new one is built and set below.
    if (auto* registry = dynamic_cast<YGUITypeRegistry*>(system.GetGUITypeRegistry())) return *registry;
    auto registry = std::make_unique<YGUITypeRegistry>();
    registry->RegisterElement(YString("container"), &MakeContainer);
    registry->RegisterElement(YString("left"), &MakeSide<YSideLayout::kLeft>);
    registry->RegisterElement(YString("right"), &MakeSide<YSideLayout::kRight>);
    registry->RegisterElement(YString("top"), &MakeSide<YSideLayout::kTop>);
    registry->RegisterElement(YString("bottom"), &MakeSide<YSideLayout::kBottom>);
    registry->RegisterElement(YString("horizontal"), &MakeStack<YStackLayout::kHorizontal>);
    registry->RegisterElement(YString("vertical"), &MakeStack<YStackLayout::kVertical>);
    registry->RegisterElement(YString("grid"), &MakeGrid);
    registry->RegisterElement(YString("overlay"), &MakeOverlay);
    registry->RegisterElement(YString("occupyborder"), &MakeOccupyBorder);
    RegisterValueTypes(*registry);
    // The reference is taken before the move. Moving the unique_ptr hands over ownership but
    // leaves the registry at the same address, so the result stays valid.
    YGUITypeRegistry& result = *registry;
    system.SetGUITypeRegistry(std::move(registry));
    return result;
}

// --- The description reader of a control ---

void YControl::LoadDescription(const YXMLItem& item) {
    if (const YVariant* name = Find(item, "name")) m_name = *name;
    ReadInt(item, "posx", m_position.x);
    ReadInt(item, "posy", m_position.y);
    ReadInt(item, "sizex", m_size.width);
    ReadInt(item, "sizey", m_size.height);
    ReadNamed(item, "controltype", YControlTypeNames(), m_controlType);
    ReadNamed(item, "font", YStdFontNames(), m_fontIndex);
    ReadInt(item, "layoutratiox", layoutRatioX);
    ReadInt(item, "layoutratioy", layoutRatioY);
    if (const YVariant* placement = Find(item, "layoutplacement")) {
        YString text;
        text = *placement;
        layoutPlacement = Placement(text);
        // No side word was found, so the value is read as the bit sum itself: "5" means the same
        // as "left top".
        if (layoutPlacement == 0) layoutPlacement = placement->ToInt32();
    }
    ReadInt(item, "layoutborderx", layoutBorderX);
    ReadInt(item, "layoutbordery", layoutBorderY);
    ReadInt(item, "minclientsizex", minClientSize.width);
    ReadInt(item, "minclientsizey", minClientSize.height);
    ReadInt(item, "hspan", hSpan);
    ReadInt(item, "vspan", vSpan);
    ReadNamed(item, "modalvalue", YModalValueNames(), modalValue);
    ReadBool(item, "plastic", plastic);
    ReadBool(item, "plasticadaptsize", plasticAdaptSize);
    ReadBool(item, "autodetectminimalsize", autoDetectMinimalSize);
    ReadBool(item, "overlaycontrol", overlayControl);
    ReadBool(item, "tabstop", tabStop);
    ReadBool(item, "useparenthelp", useParentHelp);
    ReadBool(item, "collapsable", collapsable);
    ReadBool(item, "enablesavestate", enableSaveState);
    ReadBool(item, "savesubcontrolstate", saveSubControlState);
    ReadBool(item, "savewindowsize", saveWindowSize);
    ReadBool(item, "autosavestate", autoSaveState);
    ReadBool(item, "closeonescape", closeOnEscape);
    ReadBool(item, "ResizableX", resizableX);
    ReadBool(item, "ResizableY", resizableY);
    ReadBool(item, "EnableUpperCase", enableUpperCase);
    ReadBool(item, "movetoscreencenter", moveToScreenCenter);
    ReadBool(item, "savewindowpos", saveWindowPos);
    // Read as 64 bits and then cut to 32, so a colour with its top bit set, such as 4278190080
    // (0xFF000000), does not have to fit a signed 32-bit integer.
    if (const YVariant* colorizeValue = Find(item, "colorize"))
        colorize = static_cast<uint32_t>(colorizeValue->ToInt64());
    // -1 stands for "not given": without the attribute, or with a negative number, m_captionType
    // keeps its value.
    int32_t captionType = -1;
    ReadNamed(item, "captiontype", YCaptionTypeNames(), captionType);
    if (const YVariant* caption = Find(item, "caption")) m_caption = *caption;
    if (captionType >= 0) m_captionType = captionType;
    if (const YVariant* info = Find(item, "info")) {
        YString help;
        help = *info;
        SetHelpText(help);
    }
    // Children come last, so they are created under a parent whose own attributes are already in
    // place.
    CreateChildren(this, item);
}
