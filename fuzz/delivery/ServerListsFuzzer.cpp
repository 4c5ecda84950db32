// libFuzzer target for the lists the server publishes: the addon list "PRODUCTSX.xml" and the
// version list "YKESTRAWINDATABASE.xml" (the input's two parts, cut by "\n%%\n"), fetched by the
// download engine from a local source folder as from the server and interpreted as on start-up:
// every addon's texts and availability, and the self-update decision. A list may be refused only
// with a YException. Built by scripts/fuzz only.

#include "FuzzSupport.h"
#include "core/YException.h"
#include "delivery/YAddonEntry.h"
#include "delivery/YDelivery.h"
#include "xml/YXMLIterator.h"

#include <cstddef>
#include <cstdint>

namespace {

// Without a log file its lines go nowhere; the dialogs of the engine's headless form take their
// safe answers.
class QuietDelivery : public YDelivery {};

uint32_t Addons(QuietDelivery& delivery) {
    uint32_t sum = 0;
    YXMLSubItemIterator items(delivery.GetAddonList(), YString("item"));
    while (items.Next()) {
        YXMLItem& element = *items.GetCurrent();
        const YAddonEntry entry(element);
        try {
            sum += fuzzsupport::Touch(entry.GetAddonType()) + fuzzsupport::Touch(entry.GetImageName()) +
                   fuzzsupport::Touch(entry.GetSizeText()) + fuzzsupport::Touch(entry.GetPriceText()) +
                   fuzzsupport::Touch(entry.GetMinimumVersionText()) + fuzzsupport::Touch(entry.GetURL());
            sum += entry.IsEssential() + entry.IsBeta() + static_cast<uint32_t>(entry.GetMinimumVersion());
            sum += entry.IsVersionSufficient(YString("17.05.02")) + entry.IsVersionSufficient(YString());
            sum += delivery.IsAddonOffered(element);
            sum += fuzzsupport::Touch(entry.GetWebPage());
        } catch (const YException&) {
        }
    }
    return sum;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto parts = fuzzsupport::Parts(data, size, 2);
    const auto source = fuzzsupport::Scratch::Get().Fresh("lists");
    fuzzsupport::WriteBytes(source / "PRODUCTSX.xml", parts[0]);
    fuzzsupport::WriteBytes(source / "YKESTRAWINDATABASE.xml", parts[1]);
    YDelivery::SetOffline(false);
    uint32_t sum = 0;
    {
        QuietDelivery delivery;
        delivery.SetSilent(true);
        delivery.SetLocalSourceFolder(fuzzsupport::PathText(source));
        delivery.SetDownloadsFolder(fuzzsupport::PathText(source / "Downloads"));
        // A newer version is offered through the question, whose safe answer declines: no setup is
        // fetched from a server the list names, and none is started.
        delivery.SetCheckAutoSelfUpdate(0);
        try {
            if (delivery.LoadAddonList()) sum += Addons(delivery);
        } catch (const YException&) {
        }
        try {
            delivery.CheckForSelfUpdate();
            sum += delivery.GetRunNormally() + fuzzsupport::Touch(delivery.GetNewestVersion());
        } catch (const YException&) {
        }
    }
    volatile uint32_t sink = sum;
    (void)sink;
    return 0;
}
