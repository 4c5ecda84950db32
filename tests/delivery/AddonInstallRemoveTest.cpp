/*
 * Installs and removes addon packs in a temporary folder, then checks the files left on disk, the
 * log and status lines, and the flags of the addon list entries. The fixture builds two entries
 * from a small XML list and hands them to a delivery object that records text shown to the user.
 * Removal tests first put install descriptions into the user data folder, by installing a pack or
 * by writing the XML by hand, then load them, mark some and run the uninstall. User data and
 * global settings outlive a single test, so the fixture resets them.
 */
#include "ContentPackTestSupport.h"

#include "core/values/YVariant.h"
#include "delivery/YContentPacks.h"
#include "gui/settings/YGlobalSettings.h"
#include "installer/YInstallItem.h"
#include "fixtures/InstallerFixtures.h"
#include "xml/YXMLItem.h"

using namespace packtest;

namespace {

// Keeps each viewer call as "title:text", so a test can compare the exact error report or, from an
// empty list, see that none was shown.
class AddonApp : public TestDelivery {
public:
    void ShowTextViewer(const YString& title, const YString& text) override {
        viewed.push_back(Utf8(title) + ":" + Utf8(text));
    }
    std::vector<std::string> viewed;
};

// The member order matters: the entries are built from the app and from nodes of the list, and
// members are destroyed in reverse order, so the entries go before both.
class AddonTest : public testing::Test {
protected:
    void SetUp() override {
        fs::remove_all(UserData());
        ResetGlobalSettingsForTesting();
        // Has to follow the wipe of the user data, because the factory path is kept in a config
        // file there.
        SetGullwickFactoryPath(FromUtf8(temp / "Factory"));
        // "Kit One" has a base address without a version and an update of version 3 with its own
        // address, so a file name can select either.
        kwtest::ParseXML("<products><item name=\"Kit One\" url=\"/download/addons/KitOne.ygullwickpack\">"
                         "<update version=\"3\" url=\"/download/addons/KitOne_v3.ygullwickpack\"/></item>"
                         "<item name=\"Vizo\" url=\"/download/addons/Vizo.yproduct\"/></products>",
                         list);
        for (YXMLItem* node = list.GetFirstSubItem(); node; node = node->GetNext())
            items.push_back(std::make_unique<YInstallItem>(&app, node, nullptr));
        for (auto& item : items) app.GetAddonItems().push_back(item.get());
    }
    void TearDown() override {
        // The app holds raw pointers to entries the fixture owns, so they are dropped before the
        // entries are destroyed.
        app.GetAddonItems().clear();
        ResetGlobalSettingsForTesting();
    }
    // The install descriptions of the install log folder, as the addons tab loads them.
    void LoadDescriptions(const std::vector<std::string>& marked) {
        descriptions.clear();
        fileNames = YStringArray();
        for (const auto& name : {std::string("KitOne.ygullwickpack.xml"), std::string("Vizo Pack.yproduct.xml"),
                                 std::string("Hostile.xml"), std::string("Hand.xml")}) {
            // Missing files are skipped in both lists together, so index i of the descriptions and
            // of the file names means the same installation.
            if (!fs::exists(UserData("InstalledProducts/" + name))) continue;
            auto description = std::make_unique<YXMLItem>();
            description->LoadFromFile(FromUtf8(UserData("InstalledProducts/" + name)));
            if (std::find(marked.begin(), marked.end(), name) != marked.end()) {
                // The flag marks a description for removal; those loaded without it must survive
                // the uninstall.
                YVariant flag;
                flag.SetInt32(1);
                description->SetAttribute("uninstallflag", flag);
            }
            descriptions.push_back(std::move(description));
            fileNames.Add(FromUtf8(name));
        }
    }

    YTempFolder temp{"kw-addons"};
    AddonApp app;
    YXMLItem list;
    std::vector<std::unique_ptr<YInstallItem>> items;
    std::vector<std::unique_ptr<YXMLItem>> descriptions;
    YStringArray fileNames;
};

TEST_F(AddonTest, AnAddonFileGoesToTheInstallerItsExtensionNames) {
    const std::string manual = temp / "Pack.YGULLWICKPACK";
    WritePack(manual, "<pack><file path=\"k.wav\" content=\"boom\"/></pack>");
    // The qualified call runs the base class's own code even if the test class overrides this
    // method. With a null entry, the name "Pack" comes from the file name, and the upper case
    // extension is still recognised.
    app.YDelivery::InstallAddon(nullptr, FromUtf8(manual));
    EXPECT_TRUE(app.HasLine("\nINSTALLING " + manual));
    EXPECT_TRUE(app.HasLine("  name Pack"));
    EXPECT_TRUE(app.HasLine("  installing Gullwick pack"));
    EXPECT_EQ(app.Status(), "Installation of Pack addon finished successfully.");
    EXPECT_EQ(ReadFileBytes(temp / "Factory/k.wav"), "boom");
    // No address in the list ends in this file's name, so the install leaves both entries
    // unmarked.
    for (auto& item : items) EXPECT_FALSE(item->IsInstalled());

    const std::string unknown = temp / "KitOne.zip";
    WriteFileBytes(unknown, "zip");
    // An entry is passed this time, so the checks below can show that a failure leaves it
    // uninstalled and clears the running state and the current item.
    EXPECT_EQ(ThrownMessage([&] { app.YDelivery::InstallAddon(items[0].get(), FromUtf8(unknown)); }),
              "Unknown addon type " + unknown);
    EXPECT_TRUE(app.HasLine("  Exception Unknown addon type " + unknown));
    EXPECT_FALSE(app.IsInstallRunning());
    EXPECT_EQ(app.GetItemBeingInstalled(), nullptr);
    EXPECT_FALSE(items[0]->IsInstalled());
}

TEST_F(AddonTest, AChosenFileFindsItsEntryByTheNameOfItsAddress) {
    const std::string file = temp / "kitone.ygullwickpack";
    WritePack(file, "<pack><file path=\"k.wav\" content=\"boom\"/></pack>");
    // Queued beforehand to show that a successful install also takes the entry out of the queue.
    items[0]->SetQueued(true);
    app.YDelivery::InstallAddon(nullptr, FromUtf8(file));
    EXPECT_TRUE(items[0]->IsInstalled());
    EXPECT_FALSE(items[0]->IsQueued());
    EXPECT_EQ(app.Status(), "Installation of Kit One addon finished successfully.");
    EXPECT_FALSE(items[1]->IsInstalled());
    // "kitone.ygullwickpack" matches the last part of the base address despite its case, and a
    // base address without a version counts as version 1.
    EXPECT_EQ(items[0]->GetInstalledVersion(), 1);

    // The file of an update installs that update's version.
    const std::string update = temp / "KitOne_v3.ygullwickpack";
    WritePack(update, "<pack><file path=\"k.wav\" content=\"boom3\"/></pack>");
    app.YDelivery::InstallAddon(nullptr, FromUtf8(update));
    EXPECT_EQ(items[0]->GetInstalledVersion(), 3);
}

TEST_F(AddonTest, RemovalDeletesWhatWasInstalledAndClimbsUpTheEmptiedFolders) {
    const std::string pack = temp / "KitOne.ygullwickpack";
    WritePack(pack, "<pack><dir path=\"Kits/Empty/Deeper\"/><file path=\"Kits/Sub/Deep/a.wav\" content=\"a\"/>"
                    "<file path=\"Kits/Sub/b.wav\" content=\"b\"/><file path=\"Top.txt\" content=\"t\"/></pack>");
    // Installed directly and not through the app, so the list entry has to be marked as installed
    // by hand below.
    InstallGullwickPack(YProgressReporter(), FromUtf8(pack), "Kit One");
    // A file the pack did not bring keeps "Kits" from becoming empty, which is where the climb has
    // to stop.
    WriteFileBytes(temp / "Factory/Kits/Mine.txt", "the user's own");
    items[0]->SetInstalled(true);

    LoadDescriptions({"KitOne.ygullwickpack.xml"});
    app.UninstallAddons(descriptions, fileNames);
    EXPECT_EQ(ListFiles(temp / "Factory"), "Kits/Mine.txt");
    EXPECT_FALSE(fs::exists(temp / "Factory/Kits/Sub"));
    // The pack names only "Kits/Empty/Deeper"; its parent goes too because removing the inner
    // folder left it empty.
    EXPECT_FALSE(fs::exists(temp / "Factory/Kits/Empty"));
    EXPECT_TRUE(fs::exists(temp / "Factory")); // the base is never removed
    EXPECT_FALSE(fs::exists(UserData("InstalledProducts/KitOne.ygullwickpack.xml")));
    EXPECT_FALSE(items[0]->IsInstalled());
    EXPECT_EQ(app.Status(), "Uninstallation of Kit One completed successfully.");
    EXPECT_TRUE(app.viewed.empty());
}

TEST_F(AddonTest, ADescriptionCannotReachOutsideItsFoldersAndErrorsAreNotCalledSuccess) {
    WriteFileBytes(temp / "outside.txt", "keep");
    GetGlobalSettings().sampleRoot = FromUtf8(temp / "Samples");
    WriteFileBytes(temp / "Samples/in.wav", "w");
    // Only "in.wav" lies within the sample root. The other entries leave it by a relative path, an
    // absolute path and a folder path.
    WriteFileBytes(UserData("InstalledProducts/Hostile.xml"),
                   "<Installation name=\"Hostile\"><Samples><file>in.wav</file><file>../outside.txt</file>"
                   "<file>" + (temp / "outside.txt") + "</file><dir>../..</dir></Samples></Installation>");
    WriteFileBytes(UserData("InstalledProducts/Vizo Pack.yproduct.xml"), "<Installation name=\"Vizo\"/>");
    LoadDescriptions({"Hostile.xml"});
    app.UninstallAddons(descriptions, fileNames);
    // A refused entry does not stop the rest: the valid file of the same description is still
    // deleted.
    EXPECT_FALSE(fs::exists(temp / "Samples/in.wav"));
    EXPECT_EQ(ReadFileBytes(temp / "outside.txt"), "keep");
    ASSERT_EQ(app.viewed.size(), 1u);
    // Just the two files are reported; the refused "dir" entry adds no line.
    EXPECT_EQ(app.viewed[0], "Some errors occured:Refused to remove \"../outside.txt\": it lies outside its folder.\n"
                             "Refused to remove \"" + (temp / "outside.txt") + "\": it lies outside its folder.\n");
    EXPECT_TRUE(app.HasLine("  info : Uninstallation of Hostile completed."));
    EXPECT_EQ(app.Status(), "Uninstallation of all items completed with errors.");
    EXPECT_TRUE(fs::exists(UserData("InstalledProducts/Vizo Pack.yproduct.xml"))); // not marked
}

TEST_F(AddonTest, AProductsDevicesAreRemovedFromItsOwnFolder) {
    GetGlobalSettings().sampleRoot = FromUtf8(temp / "Samples");
    const std::string product = temp / "Vizo Pack.yproduct";
    WritePack(product, "<product PluginID=\"Vizorav\"><Devices><file path=\"Dev/a.dev\" content=\"dev\"/></Devices>"
                       "</product>");
    YProgressReporter reporter;
    InstallFennmoorProduct(app, nullptr, FromUtf8(product), reporter, "Vizo");
    // Planted after the install under the same relative path as the product's device, so a removal
    // that picked the wrong folder would delete it.
    WriteFileBytes(UserData("FennmoorInstruments/Dev/a.dev"), "Fennmoor's own");

    LoadDescriptions({"Vizo Pack.yproduct.xml"});
    app.UninstallAddons(descriptions, fileNames);
    EXPECT_FALSE(fs::exists(UserData("VizoravDevices/Dev")));
    EXPECT_EQ(ReadFileBytes(UserData("FennmoorInstruments/Dev/a.dev")), "Fennmoor's own");
    EXPECT_EQ(app.Status(), "Uninstallation of Vizo completed successfully.");
}

// A description written elsewhere: its "Fennmoor" part lies in Fennmoor's own folder whatever
// its "PluginID" says, and its "Devices" part is not read beside a "Fennmoor" part.
TEST_F(AddonTest, AFennmoorPartIsFennmoorsAndADevicesPartBesideItIsIgnored) {
    WriteFileBytes(UserData("InstalledProducts/Hand.xml"),
                   "<Installation name=\"Hand\" PluginID=\"Other\"><Fennmoor><file>a.dev</file></Fennmoor>"
                   "<Devices><file>b.dev</file></Devices></Installation>");
    // Both names exist in both candidate folders, so the one file that disappears shows which part
    // was read and which folder it was resolved against.
    for (const char* file : {"FennmoorInstruments/a.dev", "FennmoorInstruments/b.dev", "OtherDevices/a.dev",
                             "OtherDevices/b.dev"})
        WriteFileBytes(UserData(file), "kept");
    LoadDescriptions({"Hand.xml"});
    app.UninstallAddons(descriptions, fileNames);
    EXPECT_FALSE(fs::exists(UserData("FennmoorInstruments/a.dev")));
    for (const char* file : {"FennmoorInstruments/b.dev", "OtherDevices/a.dev", "OtherDevices/b.dev"})
        EXPECT_TRUE(fs::exists(UserData(file))) << file;
    EXPECT_EQ(app.Status(), "Uninstallation of Hand completed successfully.");
}

} // namespace
