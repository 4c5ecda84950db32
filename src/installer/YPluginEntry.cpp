/*
 * Holds the rules that tie a plug-in to install items and to the installed kernel. The flags of a
 * package choose the rule in AppliesToItem; if none fits, the plug-in's own flags and finally its
 * name decide. AppliesToItem is more than a query, since for some kinds it also adds the plug-in's
 * components to the item.
 */
#include "installer/YPluginEntry.h"

#include "core/values/YVariant.h"
#include "installer/InstallerText.h"
#include "installer/YKestrawinEngine.h"
#include "installer/YPackageItem.h"
#include "installer/YPathMacros.h"
#include "installer/YVersionText.h"
#include "xml/YXMLItem.h"

namespace {

bool KindIs(const YString& kind, const char* a, const char* b) {
    return EqualsNoCase(kind, YString::FromCString(a)) || EqualsNoCase(kind, YString::FromCString(b));
}

bool ContainsAscii(const YString& text, const char* part) {
    return FindAsciiNoCase(text, YString::FromCString(part), 0) >= 0;
}

} // namespace

YPluginEntry::YPluginEntry(YKestrawinEngine* owner, YXMLItem* definitionNode, const YString& name)
    : m_owner(owner), m_definitionNode(definitionNode), m_name(name) {
    // Without a definition node the flags stay empty, m_all stays false and the minimum kernel is
    // the default.
    if (!definitionNode) return;
    definitionNode->GetAttributeText(m_flags, "flags", YString());
    m_all = definitionNode->HasAttribute("all") && definitionNode->GetCachedAttribute().ToBool();
}

void YPluginEntry::GetMinKernelVersion(YString& out) const {
    out = "17.00.00";
    if (m_definitionNode) m_definitionNode->GetAttributeText(out, "minkernel", YString("17.00.00"));
}

bool YPluginEntry::IsKernelCompatible() {
    YString& kernel = m_owner->GetKernelVersion();
    // The reference is to the engine's own text, so the default written here remains for later
    // readers.
    if (kernel.IsEmpty()) kernel = "17.00.00";
    YString minimum;
    GetMinKernelVersion(minimum);
    YStringArray minimumParts, kernelParts;
    minimum.Split(".", minimumParts);
    kernel.Split(".", kernelParts);
    // The first differing part decides. Minimum "17.02.00" against kernel "17.10.00" is equal at
    // 17, then 02 is below 10, so the plug-in is compatible. Kernel parts beyond those of the
    // minimum are not looked at.
    for (int32_t i = 0; i < minimumParts.GetCount(); ++i) {
        // A part the installed version lacks counts as "00", older than any real part.
        const int32_t result =
            CompareVersionPart(minimumParts[i], i < kernelParts.GetCount() ? kernelParts[i] : YString());
        if (result < 0) {
            if (m_hasPicture) m_selectable = true;
            return true;
        }
        if (result > 0) {
            if (m_hasPicture) m_selectable = false;
            return false;
        }
    }
    return true;
}

void YPluginEntry::AddComponentsTo(YInstallItem& item) const {
    // A plug-in without listed components is represented by its own name.
    if (m_components.IsEmpty())
        item.GetComponents().Add(m_name);
    else
        for (const YString& component : m_components) item.GetComponents().Add(component);
}

bool YPluginEntry::AppliesToItem(YInstallItem& item, bool all, bool fennmoorInstruments) {
    YString kind;
    // An item that is not a package keeps an empty kind and so skips the rules for named kinds.
    if (item.IsPackage()) kind = static_cast<YPackageItem&>(item).GetFlags();
    YXMLItem* node = item.GetItemNode();
    if (KindIs(kind, "global", "uglobal")) {
        if (node && node->HasAttribute("archenabled") && !node->GetRequiredAttribute("archenabled").ToBool())
            return false;
        if (item.IsKernel()) {
            AddComponentsTo(item);
            return true;
        }
        const YString packageName = item.GetName();
        // An installed global item still applies unless its names mark it as one of four
        // exceptions. One not yet installed is left out only if it is a REDIST package and the
        // engine is restricted.
        if (item.IsInstalled()) {
            YString nodeName;
            if (node) node->GetAttributeText(nodeName, "name", YString());
            return !(ContainsAscii(nodeName, "Global data") || ContainsAscii(nodeName, "Kernel") ||
                     ContainsAscii(packageName, "REDIST") || ContainsAscii(packageName, "USER_PRESETS"));
        }
        return !(ContainsAscii(packageName, "REDIST") && m_owner->IsRestricted());
    }
    if (KindIs(kind, "gbypluginname", "ubypluginname")) {
        // When all plug-ins are meant, the item applies without being given this one's components.
        if (!all) AddComponentsTo(item);
        return true;
    }
    if (fennmoorInstruments && EqualsNoCase(kind, "fnroptional")) {
        if (item.IsInstalled()) return false;
        if (ContainsAscii(m_name, "Fennmoor")) return true;
        return !m_owner->IsRestricted();
    }
    // Two empty texts are equal, so a plug-in without flags takes an item of no kind that is not
    // installed yet.
    if (EqualsNoCase(m_flags, kind)) return !item.IsInstalled();
    if (all) return !item.IsInstalled();
    return FindAsciiNoCase(item.GetName(), m_name, 0) >= 0;
}

void YPluginEntry::AddComponentsToItem(YInstallItem& item, bool flag) {
    if (item.IsKernel()) {
        // The kernel gets the components of installed plug-ins only, whereas AppliesToItem adds
        // them for a global kernel without that test.
        if (m_installed) AddComponentsTo(item);
        return;
    }
    YString kind;
    if (item.IsPackage()) kind = static_cast<YPackageItem&>(item).GetFlags();
    if (!flag && KindIs(kind, "gbypluginname", "ubypluginname")) AddComponentsTo(item);
}
