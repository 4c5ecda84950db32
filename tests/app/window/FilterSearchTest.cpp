/*
 * These tests build the plug-in window, or just its catalog, from small XML definitions and check
 * which tiles and headings remain shown. The window tests change a check box or the search field
 * and then call the matching handler themselves, so filtering runs synchronously and without
 * simulated input. The catalog tests need no window: they parse a definition and a settings
 * document, pass both to the catalog's Read, and inspect the records, the settings nodes and the
 * exception raised for a missing attribute. Read can add nodes to the settings document, so
 * whatever is compared with its earlier state has to be captured first.
 */
#include "MainWindowSupport.h"

#include "core/YException.h"
#include "gui/controls/YCheckBox.h"

#include <gtest/gtest.h>

using namespace mainwindowtest;

namespace {

// Categories listed in an order unlike any hash order, one name twice in two spellings, and a
// hidden category last.
constexpr char kShuffledCategories[] = R"(<installer>
  <category name="Zeta synths" columns="2">
    <item name="Aurora Synth"/><item name="Basalt Bass"/>
  </category>
  <category name="Alpha effects" columns="2">
    <item name="Cirrus Reverb"/><item name="Delta Delay" namevisual="Delta Echo"/>
  </category>
  <category name="ZETA SYNTHS" columns="1">
    <item name="Ember Pad"/>
  </category>
  <category name="Mystery" columns="1" hidden="1">
    <item name="Secret Synth"/>
  </category>
</installer>)";

// Fixture around one window built from the shuffled categories. The window and its filter state
// last for a whole test, so a test that runs several scenarios has to reset the boxes and the
// search text between them.
class FilterSearch : public mainwindowtest::MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        Build(kShuffledCategories);
        // Has to follow Build, because it works on headings that exist by then. It takes away the
        // last heading, which is why the definition lists the hidden category at the end.
        window->HideHiddenCategory();
    }
    // Compares the exact spelling, so a category that shares a box is found only under the name
    // written first: "Zeta synths" finds the box, "ZETA SYNTHS" gives null.
    YCheckBox* Check(const std::string& name) {
        for (YCheckBox* box : window->GetCategoryChecks())
            if (Text(box->GetName()) == name) return box;
        return nullptr;
    }
    // The ASSERT leaves only this helper, not the calling test, so a wrong name is reported and
    // the test carries on with the filter unchanged.
    void SetChecked(const std::string& name, bool checked) {
        YCheckBox* box = Check(name);
        ASSERT_NE(box, nullptr) << name;
        if ((box->GetCheckState() != 0) != checked) box->SetChecked(YBinding<int8_t>(checked ? 1 : 0));
        // Called even when the box already had the wanted state, so the rows are filtered again
        // each time.
        window->OnCategoryFilterChanged(*box);
    }
    void Search(const char* text) {
        window->GetSearchEdit()->SetText(YString::FromCString(text));
        window->OnSearchChanged();
    }
};

using Names = std::vector<std::string>;

} // namespace

TEST_F(FilterSearch, OneCheckBoxPerShownCategoryNamedAsFirstWrittenAndCarryingItsHeading) {
    // Three categories are shown but two boxes exist, since "Zeta synths" and "ZETA SYNTHS" differ
    // only in letter case and share one. Their headings stay separate, as the heading list below
    // shows.
    ASSERT_EQ(window->GetCategoryChecks().size(), 2u);
    EXPECT_NE(Check("Zeta synths"), nullptr);
    EXPECT_NE(Check("Alpha effects"), nullptr);
    EXPECT_EQ(ShownTiles(), (Names{"Aurora Synth", "Basalt Bass", "Cirrus Reverb", "Delta Delay", "Ember Pad"}));
    EXPECT_EQ(ShownHeadings(), (Names{"Zeta synths", "Alpha effects", "ZETA SYNTHS"}));
    // The tile is named and captioned by the shown name.
    EXPECT_EQ(Text(Tile(Named("Delta Delay").listIndex).tile->GetName()), "Delta Echo");
}

// Each case: categories unchecked, then the search text; what is shown afterwards.
TEST_F(FilterSearch, CategoryFilterAndSearchNarrowTheRows) {
    // The name is used only for the failure trace. Tiles and headings are compared as ordered
    // lists, so they must be written in the order of the definition.
    struct Case {
        const char* name;
        Names unchecked;
        const char* search;
        Names tiles;
        Names headings;
    };
    const Case cases[] = {
        {"nothing", {}, "", {"Aurora Synth", "Basalt Bass", "Cirrus Reverb", "Delta Delay", "Ember Pad"},
         {"Zeta synths", "Alpha effects", "ZETA SYNTHS"}},
        {"one category off (its heading goes, not another's)", {"Alpha effects"}, "",
         {"Aurora Synth", "Basalt Bass", "Ember Pad"}, {"Zeta synths", "ZETA SYNTHS"}},
        // The box carries the first category's heading; the second keeps its heading over no tiles.
        {"a shared name hides both categories' tiles", {"Zeta synths"}, "", {"Cirrus Reverb", "Delta Delay"},
         {"Alpha effects", "ZETA SYNTHS"}},
        {"search in another letter case", {}, "SYNTH", {"Aurora Synth"}, {"Zeta synths"}},
        {"search matches the name, not the shown name", {}, "delay", {"Delta Delay"}, {"Alpha effects"}},
        {"search never brings back a category that is off", {"Zeta synths"}, "e", {"Cirrus Reverb", "Delta Delay"},
         {"Alpha effects"}},
        {"search finding nothing", {}, "xyz", {}, {}},
        {"the hidden category stays out", {}, "Secret", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases use the same window, so both boxes are switched on and the search is emptied
        // first; otherwise one case's filter would leak into the next.
        for (const char* name : {"Zeta synths", "Alpha effects"}) SetChecked(name, true);
        Search("");
        for (const std::string& name : c.unchecked) SetChecked(name, false);
        // Searching after the boxes are set shows that a search respects them. With "Zeta synths"
        // off, "e" also matches "Ember Pad", yet that tile must stay out. A search that is not
        // empty also drops headings without tiles: "ZETA SYNTHS" stays in the case with no search
        // text but is gone here.
        Search(c.search);
        EXPECT_EQ(ShownTiles(), c.tiles);
        EXPECT_EQ(ShownHeadings(), c.headings);
    }
}

TEST_F(FilterSearch, ClearEmptiesTheFieldAndShowsWhatTheCategoryFilterAllows) {
    SetChecked("Alpha effects", false);
    Search("synth");
    EXPECT_EQ(ShownTiles(), (Names{"Aurora Synth"}));
    // No search handler is called afterwards, so clearing must refresh the rows itself. "Ember
    // Pad" returns while the tiles of "Alpha effects" stay away until their box is checked again.
    window->OnClearSearch();
    EXPECT_TRUE(window->GetSearchEdit()->GetText().IsEmpty());
    EXPECT_EQ(ShownTiles(), (Names{"Aurora Synth", "Basalt Bass", "Ember Pad"}));
    SetChecked("Alpha effects", true);
    EXPECT_EQ(ShownTiles(), (Names{"Aurora Synth", "Basalt Bass", "Cirrus Reverb", "Delta Delay", "Ember Pad"}));
}

// Has no SetUp of its own, so each test builds its definition and then hides the heading itself.
class HiddenCategory : public mainwindowtest::MainWindowTest {};

// The hidden category's heading goes at the start also when the category lists no plug-in.
TEST_F(HiddenCategory, AHiddenCategoryWithoutPluginsShowsNoHeading) {
    Build(R"(<installer><category name="Synths" columns="2"><item name="Aurora Synth"/></category>
        <category name="Mystery" columns="1" hidden="1"/></installer>)");
    window->HideHiddenCategory();
    EXPECT_EQ(ShownHeadings(), (Names{"Synths"}));
    EXPECT_EQ(ShownTiles(), (Names{"Aurora Synth"}));
}

// The last heading goes at the start even when no category is marked hidden; its tiles stay.
TEST_F(HiddenCategory, TheLastHeadingGoesAlsoWithoutAHiddenCategory) {
    Build(R"(<installer><category name="Synths" columns="2"><item name="Aurora Synth"/></category>
        <category name="Effects" columns="1"><item name="Cirrus Reverb"/></category></installer>)");
    window->HideHiddenCategory();
    EXPECT_EQ(ShownHeadings(), (Names{"Synths"}));
    EXPECT_EQ(ShownTiles(), (Names{"Aurora Synth", "Cirrus Reverb"}));
}

TEST(PluginCatalog, EmptyDefinitionGivesNoRowsYetTheFilterRowStands) {
    mainwindowtest::TestHost host;
    YXMLItem definition, settings;
    YPluginCatalog catalog;
    std::vector<std::unique_ptr<YPluginEntry>> owners;
    catalog.Read(host.engine, definition, settings, owners, false);
    EXPECT_TRUE(catalog.GetRecords().empty());
    EXPECT_EQ(catalog.GetCategoryFilter().GetCount(), 0);
}

// Each plug-in finds the settings node that a walk over the document finds first: element names
// ignoring case, "name" values as text values compare (accents folded, letter case kept); a
// plug-in without one gets a single new node, however often it is listed.
TEST(PluginCatalog, SettingsNodesAreFoundAsAWalkFindsThem) {
    mainwindowtest::TestHost host;
    YXMLItem definition, settings;
    kwtest::ParseXML(R"(<installer><category name="A" columns="1">
        <item name="Aurora Synth"/><item name="Basalt Bass"/><item name="Ember Pad"/><item name="Zed"/>
        <item name="Zed"/></category></installer>)",
                     definition);
    // For "Aurora Synth" the first node fails on letter case, and the accented second one matches
    // before the exact spelling in third place. For "Basalt Bass" the "other" element is passed
    // over and "ITEM" is taken.
    kwtest::ParseXML("<KestrawinPluginsSettings><item name=\"aurora synth\" Installed=\"0\"/>"
                     "<item name=\"Aur\xC3\xB3ra Synth\" Installed=\"1\"/><item name=\"Aurora Synth\" Installed=\"0\"/>"
                     "<other name=\"Basalt Bass\" Installed=\"0\"/><ITEM name=\"Basalt Bass\" Installed=\"1\"/>"
                     "<item name=\"Ember Pad\"/></KestrawinPluginsSettings>",
                     settings);
    // The walk has to run before Read, which adds a node for "Zed"; afterwards the null result
    // expected for that name could no longer be seen.
    std::vector<YXMLItem*> walked;
    for (const char* name : {"Aurora Synth", "Basalt Bass", "Ember Pad", "Zed"}) {
        YVariant key;
        key.SetText(YString::FromCString(name));
        walked.push_back(settings.FindSubItemWithAttribute("item", "name", key));
    }
    const int32_t before = settings.GetSubItemCount();
    YPluginCatalog catalog;
    std::vector<std::unique_ptr<YPluginEntry>> owners;
    catalog.Read(host.engine, definition, settings, owners, false);
    const std::vector<YPluginRecord>& records = catalog.GetRecords();
    ASSERT_EQ(records.size(), 5u);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(records[i].settingsItem, walked[i]) << i;
    EXPECT_EQ(walked[3], nullptr);
    // "Zed" is listed twice but adds one node, and both of its records point to it.
    EXPECT_EQ(settings.GetSubItemCount(), before + 1);
    EXPECT_EQ(records[3].settingsItem, records[4].settingsItem);
    EXPECT_EQ(catalog.FindSettingsItem(*records[3].entry), records[3].settingsItem);
    // True only if the accented node was chosen, as the other two candidates hold 0. "Ember Pad"
    // has a node without the attribute, which counts as not installed.
    EXPECT_TRUE(records[0].entry->IsInstalled());
    EXPECT_TRUE(records[1].entry->IsInstalled());
    EXPECT_FALSE(records[2].entry->IsInstalled());
}

// The state marks keep the lowest byte of the stored integer; a missing one is 0.
TEST(PluginCatalog, StateMarksAreTheLowestByteOfTheirIntegers) {
    mainwindowtest::TestHost host;
    YXMLItem definition, settings;
    kwtest::ParseXML(R"(<installer><category name="A" columns="1"><item name="P"/><item name="Q"/><item name="R"/>
        </category></installer>)",
                     definition);
    // 256 and 512 have a lowest byte of 0 and read as false, 257 leaves 1, and -1 leaves 255,
    // which is not zero and so reads as true.
    kwtest::ParseXML(R"(<KestrawinPluginsSettings><item name="P" Installed="256" Install="257" Uninstall="512"/>
        <item name="Q" Installed="1"/><item name="R" Installed="-1" Install="0"/></KestrawinPluginsSettings>)",
                     settings);
    YPluginCatalog catalog;
    std::vector<std::unique_ptr<YPluginEntry>> owners;
    catalog.Read(host.engine, definition, settings, owners, false);
    const struct {
        bool installed, install, uninstall;
    } expected[] = {{false, true, false}, {true, false, false}, {true, false, false}};
    ASSERT_EQ(catalog.GetRecords().size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const YPluginEntry& entry = *catalog.GetRecords()[i].entry;
        EXPECT_EQ(entry.IsInstalled(), expected[i].installed) << i;
        EXPECT_EQ(entry.IsInstallRequested(), expected[i].install) << i;
        EXPECT_EQ(entry.IsUninstallRequested(), expected[i].uninstall) << i;
    }
}

class EmptyWindow : public mainwindowtest::MainWindowTest {};

TEST_F(EmptyWindow, HasTheFilterLabelSearchFieldAndClearButton) {
    Build("");
    EXPECT_TRUE(window->GetCategoryChecks().empty());
    EXPECT_TRUE(window->GetCategoryLabels().empty());
    ASSERT_NE(window->GetSearchEdit(), nullptr);
    EXPECT_NE(window->GetPluginsPage()->FindChild(YString("Clear")), nullptr);
    EXPECT_EQ(CountShown(), "0");
}

// The third definition shows that a shown name does not stand in for the required name.
TEST(PluginCatalog, ACategoryOrItemWithoutItsRequiredAttributeEndsTheStart) {
    const struct {
        const char* definition;
        const char* message;
    } cases[] = {
        {R"(<installer><category columns="2"/></installer>)", "Could not find required attribute (name)."},
        {R"(<installer><category name="A"/></installer>)", "Could not find required attribute (columns)."},
        {R"(<installer><category name="A" columns="1"><item namevisual="X"/></category></installer>)",
         "Could not find required attribute (name)."},
    };
    for (const auto& c : cases) {
        // Host, documents and catalog are made anew for each case, so nothing left by a Read that
        // threw reaches the next one.
        mainwindowtest::TestHost host;
        YXMLItem definition, settings;
        kwtest::ParseXML(c.definition, definition);
        YPluginCatalog catalog;
        std::vector<std::unique_ptr<YPluginEntry>> owners;
        try {
            catalog.Read(host.engine, definition, settings, owners, false);
            // Reached only when Read returns without throwing; it records a failure and lets the
            // remaining cases run.
            ADD_FAILURE() << c.definition;
        } catch (const YException& failure) {
            EXPECT_EQ(Text(failure.GetMessage()), c.message) << c.definition;
        }
    }
}
