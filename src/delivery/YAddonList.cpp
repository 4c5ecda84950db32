/*
 * Loads the addon list, from the downloader folder when offline and from the server otherwise, and
 * decides which of its addons are offered. Both ways end in the same document and the same server
 * base, after which the types found are added to the filter. The offer decision reads that filter,
 * so it reflects the list's types only once a load has succeeded.
 */
#include "delivery/YDelivery.h"

#include "core/YException.h"
#include "core/streams/YMemoryStream.h"
#include "core/text/YPathText.h"
#include "core/values/YVariant.h"
#include "delivery/YAddonEntry.h"
#include "system/streams/YFileStream.h"
#include "xml/YXMLIterator.h"

namespace {

constexpr char kListFailed[] =
    "Could not download the list of available addons.\nPlease check your internet connection.\n\n";

} // namespace

// False means the download failed; a list that can't be parsed or lacks "server" throws instead.
bool YDelivery::LoadAddonList() {
    if (IsOffline()) {
        try {
            YFileStream file(CombinePaths(m_downloaderFolder, "PRODUCTSX.xml"), YFileStream::kRead);
            m_addonList.LoadFromText(file);
            m_firstServerBase = m_addonList.GetRequiredAttribute("server").ToText();
        } catch (const YException&) {
            throw YException("List of available addons is corrupt, please reinstall YKestrawin.",
                             YErrorCode::General);
        }
        WriteLogLine("\nOFFLINE mode: PRODUCTSX.xml successfully loaded.");
    } else {
        YMemoryStream memory;
        const YString error = DownloadFile("/download/PRODUCTSX.xml", memory, false, nullptr, -1, -1);
        if (!error.IsEmpty()) {
            if (!IsSilent()) {
                YString text = kListFailed;
                text.Append(error);
                GetApplication().ShowErrorMessage(text, YString());
            }
            WriteLogLine(kListFailed);
            return false;
        }
        try {
            // The download leaves the position behind the written bytes, so parsing needs a
            // rewind.
            memory.Seek(0, YStream::kFromStart);
            m_addonList.LoadFromText(memory);
            m_firstServerBase = m_addonList.GetRequiredAttribute("server").ToText();
        } catch (const YException&) {
            throw YException("Downloaded list of available addons - PRODUCTSX.xml is corrupt.",
                             YErrorCode::General);
        }
    }
    YXMLSubItemIterator items(m_addonList, "item");
    while (items.Next()) {
        const YString type = YAddonEntry(*items.GetCurrent()).GetAddonType();
        // Only new types are added, checked. A type already in the filter keeps its value, so an
        // unchecked one stays unchecked after another load.
        if (!m_addonFilter.Contains(type)) m_addonFilter.Add(type, 1);
    }
    return true;
}

bool YDelivery::IsAddonOffered(YXMLItem& element) const {
    const YAddonEntry entry(element);
    const uint8_t* flag = m_addonFilter.Lookup(entry.GetAddonType());
    // A type the filter doesn't know counts as checked.
    if (!flag || *flag) return true;
    // An addon of an unchecked type is still offered when it carries a set flag attribute named
    // after some checked type.
    bool offered = false;
    m_addonFilter.ForEach([&](const YString& name, const uint8_t& checked) {
        if (!offered && checked && entry.HasFlagAttribute(name)) offered = true;
    });
    return offered;
}
