#pragma once

#include "core/text/YString.h"
#include "xml/Forward.h"

#include <cstdint>

// The accessors of one addon of the addon list "PRODUCTSX.xml": a read-only view of its "item"
// element that turns the attributes into presentation texts and availability decisions.
class YAddonEntry {
public:
    explicit YAddonEntry(YXMLItem& element) : m_element(element) {}

    YString GetAddonType() const;
    bool IsEssential() const;
    // "image", else the download address with its extension replaced by "jpg".
    YString GetImageName() const;
    YString GetSizeText() const;
    YString GetPriceText() const;
    bool IsBeta() const;
    YString GetMinimumVersionText() const;
    int32_t GetMinimumVersion() const;
    // Whether the addon may be downloaded with the installed kernel version (empty: "17.00").
    bool IsVersionSufficient(const YString& installedKernelVersion) const;
    // The required "www"; throws the required-attribute exception when it is missing.
    YString GetWebPage() const;
    // The attribute is there and its integer value is non-zero in its low 8 bits.
    bool HasFlagAttribute(const YString& name) const;
    // The download address: "url" of the element.
    YString GetURL() const;

    // The leading decimal number of the text's ASCII letters and digits, cut to maxKept
    // characters first when maxKept is not negative.
    static int32_t VersionNumber(const YString& text, int32_t maxKept);

private:
    YXMLItem& m_element;
};
