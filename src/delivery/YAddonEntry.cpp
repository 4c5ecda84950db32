/*
 * Turns the attributes of one addon element into display texts, yes/no flags and comparable
 * version numbers. The getters read the element anew on each call, so this code keeps no copy that
 * could go stale. Optional texts go through a fallback, while "url" and "www" are demanded from
 * the element. Flags and the image name test for the attribute first and fetch the cached one only
 * after that test succeeded.
 */
#include "delivery/YAddonEntry.h"

#include "core/text/YPathText.h"
#include "core/values/YVariant.h"
#include "xml/YXMLItem.h"

namespace {

// Only the low byte counts: 1 and -1 give true, while 256 (0x100) gives false, as does a missing
// attribute.
bool LowByteFlag(YXMLItem& element, const YHashedString& key) {
    return element.HasAttribute(key) && (element.GetCachedAttribute().ToInt32() & 0xFF) != 0;
}

YString TextOr(YXMLItem& element, const YHashedString& key, const YString& fallback) {
    YString text;
    element.GetAttributeText(text, key, fallback);
    return text;
}

} // namespace

YString YAddonEntry::GetAddonType() const { return TextOr(m_element, "type", "Fennmoor"); }

bool YAddonEntry::IsEssential() const { return LowByteFlag(m_element, "essential"); }

bool YAddonEntry::IsBeta() const { return LowByteFlag(m_element, "beta"); }

YString YAddonEntry::GetURL() const { return m_element.GetRequiredAttribute("url").ToText(); }

YString YAddonEntry::GetImageName() const {
    if (m_element.HasAttribute("image")) return m_element.GetCachedAttribute().ToText();
    return ReplaceFileExtension(GetURL(), "jpg");
}

YString YAddonEntry::GetSizeText() const { return TextOr(m_element, "size", YString()); }

YString YAddonEntry::GetPriceText() const {
    if (IsEssential()) return "Essential!";
    return TextOr(m_element, "price", "FREE");
}

YString YAddonEntry::GetMinimumVersionText() const { return TextOr(m_element, "minversion", "15.00"); }

// Dots are dropped before counting, so "15.00" becomes 1500. Letters stay and take up room in the
// cut, but the first one ends the number: "17.0b2" is kept as "170b2" and yields 170. A text
// without a leading digit yields 0.
int32_t YAddonEntry::VersionNumber(const YString& text, int32_t maxKept) {
    YString kept;
    for (int32_t i = 0; i < text.GetLength(); ++i) {
        const char16_t c = text.GetAt(i);
        if ((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')) kept.Append(c);
    }
    if (maxKept >= 0) kept = kept.Mid(0, maxKept);
    // Held in 64 bits because one more digit on a value just below INT32_MAX would overflow 32.
    int64_t value = 0;
    for (int32_t i = 0; i < kept.GetLength() && kept.GetAt(i) >= u'0' && kept.GetAt(i) <= u'9'; ++i) {
        // More digits than a version can have: keep the number at its largest rather than wrap.
        if (value < INT32_MAX) value = value * 10 + (kept.GetAt(i) - u'0');
    }
    return value > INT32_MAX ? INT32_MAX : static_cast<int32_t>(value);
}

int32_t YAddonEntry::GetMinimumVersion() const { return VersionNumber(GetMinimumVersionText(), -1); }

bool YAddonEntry::IsVersionSufficient(const YString& installedKernelVersion) const {
    const YString installed = installedKernelVersion.IsEmpty() ? YString("17.00") : installedKernelVersion;
    return VersionNumber(installed, 4) >= GetMinimumVersion();
}

YString YAddonEntry::GetWebPage() const { return m_element.GetRequiredAttribute("www").ToText(); }

bool YAddonEntry::HasFlagAttribute(const YString& name) const {
    return LowByteFlag(m_element, YHashedString(name));
}
