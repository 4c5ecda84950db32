/*
 * Checks how the list of addons is read, defaulted, filtered and replaced. One XML text serves the
 * three tests: parsed directly for the accessors of a single entry, downloaded from nginx, and
 * loaded from the data folder in offline mode. The offline switch is static and so shared by the
 * tests, which is why they set it themselves.
 */
#include "DeliveryTestSupport.h"

#include "core/streams/YMemoryStream.h"
#include "delivery/YAddonEntry.h"
#include "support/NginxServer.h"
#include "xml/YXMLIterator.h"

namespace {

// Four item elements, each leaving out or bending something the accessors must cope with, and one
// element of another name that the iterator has to pass over.
const char kList[] =
    "<products server=\"http://127.0.0.1:9\">"
    "<item name=\"Strings\" url=\"/download/a/Strings.yproduct\" minversion=\"16.10\">Text[p]more</item>"
    "<item name=\"Kit\" type=\"Gullwick\" essential=\"1\" price=\"10 EUR\" image=\"/p/kit.png\" size=\"3 MB\""
    " minversion=\"17.10\" beta=\"256\" www=\"/kit\"/>"
    "<other name=\"ignored\"/>"
    "<item name=\"Both\" type=\"Fennmoor\" Gullwick=\"1\" url=\"/download/b\" minversion=\"17.00.05\"/>"
    "<item name=\"Wide\" type=\"Fennmoor\" Gullwick=\"256\" url=\"/download/c.x\"/>"
    "</products>";

std::vector<YXMLItem*> Items(YXMLItem& list) {
    std::vector<YXMLItem*> items;
    YXMLSubItemIterator iterator(list, "item");
    while (iterator.Next()) items.push_back(iterator.GetCurrent());
    return items;
}

} // namespace

TEST(YAddonEntryTest, AccessorsGiveTheListsDefaultsAndRules) {
    YMemoryStream stream;
    // The array's size includes the terminating zero, which is no part of the XML. Writing leaves
    // the position at the end, so the stream is rewound before it is parsed.
    stream.Write(kList, sizeof(kList) - 1);
    stream.Seek(0, YStream::kFromStart);
    YXMLItem list;
    list.LoadFromText(stream);
    const auto items = Items(list);
    ASSERT_EQ(items.size(), 4u);
    const YAddonEntry strings(*items[0]), kit(*items[1]), both(*items[2]), wide(*items[3]);
    EXPECT_EQ(Utf8(strings.GetAddonType()), "Fennmoor");
    EXPECT_EQ(Utf8(strings.GetImageName()), "/download/a/Strings.jpg");
    EXPECT_EQ(Utf8(strings.GetPriceText()), "FREE");
    EXPECT_EQ(Utf8(strings.GetSizeText()), "");
    EXPECT_EQ(Utf8(kit.GetPriceText()), "Essential!");
    EXPECT_EQ(Utf8(kit.GetImageName()), "/p/kit.png");
    EXPECT_FALSE(kit.IsBeta()); // only the low 8 bits count
    EXPECT_EQ(Utf8(kit.GetWebPage()), "/kit");
    EXPECT_THROW(strings.GetWebPage(), YException);
    EXPECT_EQ(Utf8(both.GetImageName()), "/download/b.jpg");
    EXPECT_TRUE(both.HasFlagAttribute("gullwick"));
    EXPECT_FALSE(wide.HasFlagAttribute("Gullwick"));

    // Kit needs 17.10, so kernel 17.05.02 is too old for it but enough for Strings with 16.10. An
    // empty kernel version passes for 16.10 and fails for 17.10, blanks inside a version are
    // ignored, and a letter as in 17b2 makes it insufficient.
    struct Case {
        const YAddonEntry* entry;
        const char* kernel;
        bool sufficient;
    } cases[] = {
        {&strings, "17.05.02", true},   {&kit, "17.05.02", false}, {&kit, "", false},
        {&strings, "", true},           {&both, "99.99", false},   {&strings, "17b2", false},
        {&strings, " 1 7 . 0 5", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.entry->IsVersionSufficient(FromUtf8(c.kernel)), c.sufficient) << c.kernel;
    }
    EXPECT_EQ(kit.GetMinimumVersion(), 1710);
}

TEST(YAddonListTest, ListReplacesTheFirstBaseAndFiltersByProduct) {
    YDelivery::SetOffline(false);
    kwtest::NginxServer nginx;
    nginx.WriteFile("download/PRODUCTSX.xml", kList);
    TestDelivery delivery;
    delivery.SetServerHost(FromUtf8(nginx.Url("")));
    ASSERT_TRUE(delivery.LoadAddonList());
    EXPECT_EQ(Utf8(delivery.GetFirstServerBase()), "http://127.0.0.1:9");
    EXPECT_EQ(Utf8(delivery.GetSecondServerBase()), nginx.Url(""));
    EXPECT_EQ(delivery.GetAddonFilter().GetCount(), 2);

    const auto items = Items(delivery.GetAddonList());
    for (YXMLItem* item : items) EXPECT_TRUE(delivery.IsAddonOffered(*item));
    *delivery.GetAddonFilter().Lookup("fennmoor") = 0;
    // With Fennmoor switched off, Strings goes; Kit stays through its type Gullwick and Both
    // through its flag Gullwick=1. Wide goes as well, since the low 8 bits of its 256 are zero.
    std::vector<bool> offered;
    for (YXMLItem* item : items) offered.push_back(delivery.IsAddonOffered(*item));
    EXPECT_EQ(offered, (std::vector<bool>{false, true, true, false}));

    // A list that arrives without items throws, while a list that cannot be fetched, tested
    // further down, returns false and logs a hint.
    nginx.WriteFile("download/PRODUCTSX.xml", "<products/>");
    TestDelivery corrupt;
    corrupt.SetServerHost(FromUtf8(nginx.Url("")));
    EXPECT_EQ(ThrownMessage([&] { corrupt.LoadAddonList(); }),
              "Downloaded list of available addons - PRODUCTSX.xml is corrupt.");
    fs::remove(nginx.Root() + "/download/PRODUCTSX.xml");
    EXPECT_FALSE(corrupt.LoadAddonList());
    EXPECT_TRUE(corrupt.HasLine(
        "Could not download the list of available addons.\nPlease check your internet connection.\n\n"));
}

TEST(YAddonListTest, OfflineListComesFromTheDataFolder) {
    YTempFolder temp;
    TestDelivery delivery;
    delivery.SetDownloaderFolder(FromUtf8(temp / "Downloader"));
    // The checks from here on are EXPECTs, which do not leave the test, so the switch is set back
    // at the end even when one fails.
    YDelivery::SetOffline(true);
    EXPECT_EQ(ThrownMessage([&] { delivery.LoadAddonList(); }),
              "List of available addons is corrupt, please reinstall YKestrawin.");
    WriteFileBytes(temp / "Downloader/PRODUCTSX.xml", kList);
    EXPECT_TRUE(delivery.LoadAddonList());
    EXPECT_TRUE(delivery.HasLine("\nOFFLINE mode: PRODUCTSX.xml successfully loaded."));
    YDelivery::SetOffline(false);
}
