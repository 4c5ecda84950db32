/*
 * Drives the plug-in tiles of the main window in-process and checks what a user would see of them:
 * captions, install marks, selections, messages and opened addresses. Most tests share a fixture
 * that builds the window from one XML definition with the kernel at 17.03.01, then call the
 * window's handlers directly and read the outcome from the tile, the entry and the settings item.
 * Message boxes go to a scripted presenter, so answers are queued before the call that asks and
 * the texts are collected afterwards. Cases that need another definition or host setting have
 * fixtures of their own, because those must be in place before the window is built.
 */
#include "MainWindowSupport.h"

#include "gui/controls/YButton.h"
#include "gui/drawing/text/YFormattedText.h"

#include <gtest/gtest.h>

using namespace mainwindowtest;

namespace {

// Several tests lean on details here: the stray semicolons in Aurora's components, bundle 12 of
// Basalt Bass containing the digit 1, Future Synth needing 17.05.00 against the fixture's
// 17.03.01, and the escaped name that decodes to Echo <b>Box. Delta Delay has no bundles, so a
// bundle click cannot account for its selection.
constexpr char kDefinition[] = R"xml(<installer>
  <category name="Synths" columns="4">
    <item name="Aurora Synth" bundles="1;3">Aurora VST;;Aurora Presets;</item>
    <item name="Basalt Bass" bundles="12" postfix="(NEW)"/>
    <item name="Future Synth" minkernel="17.05.00" bundles="1"/>
    <item name="Cirrus Keys" postfix="(alpha)"/>
  </category>
  <category name="Free effects" columns="2">
    <item name="Delta Delay" postfix="(new)"/><item name="Echo &lt;b&gt;Box" postfix="beta"/>
  </category>
</installer>)xml";

class PluginRows : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        // The version is written through the returned reference. Later tests raise it the same way
        // without rebuilding the window, so the click and bundle handlers have to compare versions
        // at the time of the call.
        host.engine.GetKernelVersion() = "17.03.01";
        Build(kDefinition);
    }
    // Reads the toggle state of the tile, not the flag of the entry, so a row whose tile was not
    // brought up to date is noticed.
    bool Selected(const std::string& name) { return Tile(Named(name).listIndex).tile->toggled; }
    // Collects the texts and empties the presenter's list, so each call returns what was asked
    // since the one before. An empty result therefore speaks only for the latest steps.
    std::vector<std::string> Messages() {
        std::vector<std::string> texts;
        for (const YDialogRequest& request : dialogs.GetRequests()) texts.push_back(Text(request.message));
        dialogs.ClearRequests();
        return texts;
    }
    YScriptedDialogPresenter dialogs;
    // Declared after dialogs because it refers to it: members are destroyed in reverse order, so
    // the scope ends while the presenter still exists.
    YDialogPresenterScope scope{dialogs};
};

// Asks the control itself for its caption instead of deriving the text from the entry, so what is
// compared is what the tile holds.
std::string StateText(YPluginTileControls& controls) {
    YSharedText caption;
    controls.stateText->GetCaption(caption, nullptr, YSize{});
    YString text;
    caption.GetText(text);
    return Text(text);
}

} // namespace

TEST_F(PluginRows, EntriesComeFromTheDefinitionAndCaptionsEscapeServerText) {
    YPluginRecord& aurora = Named("Aurora Synth");
    // "Aurora VST;;Aurora Presets;" splits into four parts, two of them empty. The empty ones are
    // dropped, which leaves 2.
    ASSERT_EQ(aurora.entry->GetComponents().GetCount(), 2);
    EXPECT_EQ(Text(aurora.entry->GetComponents()[0]), "Aurora VST");
    EXPECT_EQ(Text(aurora.entry->GetComponents()[1]), "Aurora Presets");
    EXPECT_EQ(Named("Basalt Bass").entry->GetComponents().GetCount(), 0);
    EXPECT_EQ(Text(Tile(aurora.listIndex).webLink), "https://www.tovarine.com/Aurora%20Synth");

    // A postfix of new, in either case, is green and alpha is blue. Delta Delay keeps its green
    // mark although it is a free effect, while Echo's "beta" gives way to the red FREE of its
    // category. Echo's name must be escaped again, or its <b> would be read as a tag.
    const struct {
        const char* name;
        const char* markup;
    } cases[] = {
        {"Basalt Bass", "<center><l1>Basalt Bass</l1><spacer><spacer><i><cgreen>(NEW)</cgreen></i>"},
        {"Cirrus Keys", "<center><l1>Cirrus Keys</l1><spacer><spacer><i><cblue>(alpha)</cblue></i>"},
        {"Aurora Synth", "<center><l1>Aurora Synth</l1><spacer><spacer><i></i>"},
        {"Delta Delay", "<center><l1>Delta Delay</l1><spacer><spacer><i><cgreen>(new)</cgreen></i>"},
        {"Echo <b>Box", "<center><l1>Echo &lt;b&gt;Box</l1><spacer><spacer><i><cred>FREE</cred></i>"},
    };
    for (const auto& c : cases) {
        YPluginRecord& record = Named(c.name);
        EXPECT_EQ(Text(TileCaptionMarkup(record.shownName, record.postfix, record.category)), c.markup) << c.name;
    }
}

namespace {

// Both trees alike: kinds, settings, texts (with the form they are stored in) and children.
void ExpectSameTree(const YFormattedTextElement& made, const YFormattedTextElement& read, const std::string& where) {
    // An ASSERT leaves only this call, not the whole test. Stopping here on differing kinds keeps
    // the casts to YFormattedTextRun below from being applied to an element of another kind.
    ASSERT_EQ(made.GetKind(), read.GetKind()) << where;
    EXPECT_EQ(made.fontIndex, read.fontIndex) << where;
    EXPECT_EQ(made.colorIndex, read.colorIndex) << where;
    EXPECT_EQ(made.alpha, read.alpha) << where;
    EXPECT_EQ(made.alignment, read.alignment) << where;
    EXPECT_EQ(made.value, read.value) << where;
    EXPECT_EQ(made.padding, read.padding) << where;
    EXPECT_EQ(made.spacing, read.spacing) << where;
    EXPECT_EQ(made.flags, read.flags) << where;
    EXPECT_EQ(made.fillAlpha, read.fillAlpha) << where;
    if (made.GetKind() == YFormattedTextElement::kText) {
        const YString& a = static_cast<const YFormattedTextRun&>(made).text;
        const YString& b = static_cast<const YFormattedTextRun&>(read).text;
        EXPECT_EQ(Text(a), Text(b)) << where;
        // Two strings can read the same and still be stored differently, so the presence of wide
        // text is compared apart from the characters.
        EXPECT_EQ(a.GetWideText() != nullptr, b.GetWideText() != nullptr) << where;
    }
    // Either both elements are containers or neither is. A leaf ends the recursion here.
    const auto* a = dynamic_cast<const YFormattedTextContainer*>(&made);
    const auto* b = dynamic_cast<const YFormattedTextContainer*>(&read);
    ASSERT_EQ(a != nullptr, b != nullptr) << where;
    if (!a) return;
    ASSERT_EQ(a->Children().size(), b->Children().size()) << where;
    // The index is added to the path, so a failure at "Basalt Bass/0/1" points to the second child
    // of the root's first child.
    for (size_t i = 0; i < a->Children().size(); ++i)
        ExpectSameTree(*a->Children()[i], *b->Children()[i], where + "/" + std::to_string(i));
}

} // namespace

TEST(TileCaption, TheMadeTreeIsTheTreeItsMarkupReadsAs) {
    // Beyond the plain postfixes, the rows cover an empty name, tabs and line breaks, markup
    // characters, letters outside ASCII, and category and postfix in capitals. In each of them the
    // direct builder has to follow the markup reader exactly.
    const struct {
        const char16_t* name;
        const char* postfix;
        const char* category;
    } cases[] = {
        {u"Basalt Bass", "(NEW)", "Synths"},      {u"Cirrus Keys", "(alpha)", "Synths"},
        {u"Aurora Synth", "", "Synths"},          {u"Delta Delay", "(new)", "Free effects"},
        {u"Echo <b>Box", "beta", "FREE EFFECTS"}, {u"Fjord", "beta", "Synths"},
        {u"", "", ""},                            {u"Tab\tand\nbreak", "late\r\nline", "Synths"},
        {u"Gr\u00fcn & \u03a9", "(ALPHA)", "Free effects"}, {u"Plain \u03a9mega", "v2", "Free effects"},
    };
    for (const auto& c : cases) {
        // The name starts as 16-bit text and the other two as narrow text, so the two trees must
        // also agree on the stored form.
        const YString name(c.name), postfix = YString::FromCString(c.postfix),
                      category = YString::FromCString(c.category);
        YFormattedText read;
        // One tree comes from parsing the markup and the other is built without it. A change to
        // the caption has to be made in both TileCaptionMarkup and MakeTileCaption, or this
        // comparison fails.
        read.SetText(TileCaptionMarkup(name, postfix, category));
        const auto made = MakeTileCaption(name, postfix, category);
        ExpectSameTree(*made, read, Text(name));
    }
}

TEST_F(PluginRows, UpdateRowWritesTheMarksAndSelectsByThem) {
    // installed, install request, uninstall request, the user's selection before -> selected after.
    const struct {
        // The rows amount to: selected after = (before or installed or install) and not uninstall.
        // In the last row install and before are both true, yet the uninstall request wins and the
        // result is false.
        bool installed, install, uninstall, before, after;
    } cases[] = {
        {false, false, false, true, true},  {false, false, false, false, false}, {true, false, false, false, true},
        {false, true, false, false, true},  {true, false, true, true, false},    {false, true, true, true, false},
    };
    YPluginRecord& record = Named("Aurora Synth");
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.installed << c.install << c.uninstall << c.before);
        // The same record serves every row, so all four flags are set afresh each time. Otherwise
        // the selection left by one row would become the starting point of the next.
        record.entry->SetSelected(c.before);
        record.entry->SetInstalled(c.installed);
        record.entry->SetInstallRequested(c.install);
        record.entry->SetUninstallRequested(c.uninstall);
        window->UpdateRow(*record.entry);
        EXPECT_EQ(Selected("Aurora Synth"), c.after);
        EXPECT_EQ(record.entry->IsSelected(), c.after);
        // The three marks are stored independently of the selection: with both requests set,
        // Install and Uninstall are each written as 1 although the row ends up unselected.
        EXPECT_EQ(record.settingsItem->GetRequiredAttribute("Installed").ToInt32(), c.installed ? 1 : 0);
        EXPECT_EQ(record.settingsItem->GetRequiredAttribute("Install").ToInt32(), c.install ? 1 : 0);
        EXPECT_EQ(record.settingsItem->GetRequiredAttribute("Uninstall").ToInt32(), c.uninstall ? 1 : 0);
        // The padding is part of the expected text. A plug-in that is not installed shows blanks,
        // not an empty caption.
        EXPECT_EQ(StateText(Tile(record.listIndex)), c.installed ? "         Installed" : "        ");
        EXPECT_EQ(CountShown(), c.after ? "1" : "0");
    }
}

TEST_F(PluginRows, ClicksToggleCompatiblePluginsAndExplainIncompatibleOnes) {
    YPluginTileControls& aurora = Tile(Named("Aurora Synth").listIndex);
    // The handler receives the part that was clicked and finds the row from it, so the caption,
    // the picture and the state text of a tile must all lead to the same plug-in.
    window->OnPluginClick(*aurora.caption);
    EXPECT_TRUE(Selected("Aurora Synth"));
    EXPECT_EQ(CountShown(), "1");
    window->OnPluginClick(*aurora.picture);
    EXPECT_FALSE(Selected("Aurora Synth"));
    EXPECT_EQ(CountShown(), "0");

    YPluginTileControls& future = Tile(Named("Future Synth").listIndex);
    window->OnPluginClick(*future.stateText);
    EXPECT_EQ(Messages(), (std::vector<std::string>{
                              "The Future Synth plugin is not compatible with current version: 17.03.01. It requires "
                              "minimum version: 17.05.00.\nTo (un)install this plugin, update your packages or enable "
                              "beta versions."}));
    // From now on a press on the tile itself refuses too, with the shorter text.
    future.tile->OnClick(false);
    // This is a separate text, not a shortened copy: it names no minimum version and has a blank
    // before the colon. The comparison is exact.
    EXPECT_EQ(Messages(), (std::vector<std::string>{"The Future Synth plugin is not compatible with current version : "
                                                    "17.03.01.\nTo (un)install this plugin, update your packages or "
                                                    "enable beta versions."}));
    EXPECT_FALSE(Selected("Future Synth"));
    EXPECT_EQ(CountShown(), "0");

    // Once the kernel catches up, a click on its text makes it toggleable again.
    host.engine.GetKernelVersion() = "17.05.00";
    window->OnPluginClick(*future.caption);
    EXPECT_TRUE(Selected("Future Synth"));
    EXPECT_TRUE(Messages().empty());
}

TEST_F(PluginRows, SelectAllNoneAndBundles) {
    // Setting the text is followed by the change handler and a layout, since selecting all goes by
    // the rows left in view. "Synth" keeps Aurora and Future. Basalt Bass stays out although its
    // category is Synths, so the category's name does not count as a match.
    window->GetSearchEdit()->SetText(YString("Synth"));
    window->OnSearchChanged();
    window->LayoutWindow();
    window->SelectAllPlugins();
    // Only rows left in view, and never an incompatible one.
    EXPECT_TRUE(Selected("Aurora Synth"));
    EXPECT_FALSE(Selected("Future Synth"));
    EXPECT_FALSE(Selected("Basalt Bass"));
    EXPECT_EQ(CountShown(), "1");

    window->OnClearSearch();
    window->LayoutWindow();
    // Selects a second plug-in by hand, one the search had hidden, so that clearing has to reach
    // more than the earlier result.
    Tile(Named("Cirrus Keys").listIndex).tile->OnClick(false);
    window->SelectNoPlugins();
    EXPECT_FALSE(Selected("Aurora Synth"));
    EXPECT_FALSE(Selected("Cirrus Keys"));

    // Bundle 1 matches "1;3" and, by substring, "12"; the incompatible one stays out.
    YButton bundle(window->GetBundlesBody(), YString("bundle"), YSharedText());
    // The bundle number travels in the button's tagged entry 0 as a pointer-sized integer. It is a
    // value, not an address, and must not be dereferenced.
    bundle.GetTaggedEntries().StoreValue(0, reinterpret_cast<void*>(intptr_t{1}));
    Tile(Named("Delta Delay").listIndex).tile->OnClick(false);
    window->OnBundleClicked(bundle);
    EXPECT_TRUE(Selected("Aurora Synth"));
    EXPECT_TRUE(Selected("Basalt Bass"));
    EXPECT_FALSE(Selected("Future Synth"));
    EXPECT_TRUE(Selected("Delta Delay")) << "a bundle never clears a selection";
    // Aurora and Basalt come from the bundle and Delta from the click before it, which makes 3.
    EXPECT_EQ(CountShown(), "3");
}

// A plug-in refused while the kernel was older is chosen by its bundle once the kernel equals its
// minimum; its tile then toggles like any other instead of refusing again.
TEST_F(PluginRows, ABundleChoosesAPluginWhoseKernelCaughtUpAndItsTileTogglesAgain) {
    window->LayoutWindow();
    YPluginTileControls& future = Tile(Named("Future Synth").listIndex);
    // This refusal also makes the tile itself refuse later presses, which is the state the bundle
    // has to undo.
    window->OnPluginClick(*future.caption);
    // Reading the messages empties the list as well, so the check for none further down covers
    // only the last click.
    ASSERT_EQ(Messages().size(), 1u);

    host.engine.GetKernelVersion() = "17.05.00";
    YButton bundle(window->GetBundlesBody(), YString("bundle"), YSharedText());
    bundle.GetTaggedEntries().StoreValue(0, reinterpret_cast<void*>(intptr_t{1}));
    window->OnBundleClicked(bundle);
    EXPECT_TRUE(Selected("Future Synth"));
    future.tile->OnClick(false);
    EXPECT_TRUE(Messages().empty());
    EXPECT_FALSE(Selected("Future Synth"));
}

class ColumnCount : public MainWindowTest {};

// A category asking for more columns than it has tiles lays its tiles out side by side in one row;
// a count far beyond any screen costs no more than that.
TEST_F(ColumnCount, ColumnsBeyondTheTilesAddNothing) {
    // The count fits a signed 32-bit integer, whose limit is 2147483647, but multiplied by a
    // column width of two pixels or more it no longer would. The layout therefore has to limit it
    // to the number of tiles first.
    Build(R"(<installer><category name="Synths" columns="2000000000">
        <item name="Aurora Synth"/><item name="Basalt Bass"/></category></installer>)");
    const YHelpButtonPanel* first = Tile(0).tile;
    const YHelpButtonPanel* second = Tile(1).tile;
    // Equal y means one row, and the first tile's right edge not passing the second's left edge
    // means they do not overlap.
    EXPECT_EQ(first->GetPosition().y, second->GetPosition().y);
    EXPECT_LE(first->GetPosition().x + first->GetSize().width, second->GetPosition().x);
}

TEST_F(PluginRows, HomeButtonOpensOnlyWebAddresses) {
    YPluginTileControls& aurora = Tile(Named("Aurora Synth").listIndex);
    window->OnPluginWebPage(*aurora.webButton);
    EXPECT_EQ(host.opened, (std::vector<std::string>{"https://www.tovarine.com/Aurora%20Synth"}));
}

// Has its own fixture because the host's address must be set before Build, and PluginRows already
// builds in its SetUp.
class UnsafeAddress : public MainWindowTest {};

TEST_F(UnsafeAddress, AHomeLinkThatIsNoWebAddressIsNotOpened) {
    host.webAddress = "file:///usr/bin/";
    Build(kDefinition);
    window->OnPluginWebPage(*Tile(0).webButton);
    EXPECT_TRUE(host.opened.empty());
}

// A handler of the tab container learns which control changed: the tab set, as its own handlers do.
TEST_F(PluginRows, TheTabContainerPassesTheTabSetsChangeOnWithTheSameSender) {
    std::vector<YControl*> senders;
    window->GetTabContainer()->GetNotifyEvent(YControl::kOnChange).Add([&](YControl& sender) {
        senders.push_back(&sender);
    });
    window->GetTabSet()->ExecuteOnChange();
    // Comparing the whole list checks two things at once: the handler ran exactly once, and its
    // sender was the tab set rather than the container.
    EXPECT_EQ(senders, std::vector<YControl*>{window->GetTabSet()});
}

TEST_F(PluginRows, CloseAsksWhileWorkRunsAndDeclinedKeepsTheWindow) {
    EXPECT_TRUE(window->CanClose());
    EXPECT_TRUE(Messages().empty());

    host.engine.SetOperation(YKestrawinEngine::kOperationInstallOrChange);
    // The answer is queued first, because CanClose asks and needs the reply before it returns.
    dialogs.Add(2); // No
    EXPECT_FALSE(window->CanClose());
    EXPECT_EQ(host.cleared, 0);
    dialogs.Add(1); // Yes
    EXPECT_TRUE(window->CanClose());
    EXPECT_EQ(host.cleared, 1);
    // Nothing was read between the two attempts, so both questions are still in the list.
    const std::vector<std::string> asked = Messages();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0], "Plugin (un)installation is in progress. Do you really want to cancel the whole "
                        "(un)installaion process? ");
    // The operation is ended before the offline job is set, so the next question can only come
    // from that job.
    host.engine.SetOperation(YKestrawinEngine::kOperationNone);

    host.engine.offlineJobKind.store(1);
    dialogs.Add(2);
    EXPECT_FALSE(window->CanClose());
    EXPECT_EQ(Messages().at(0),
              "Download of offline installation data is in progress. Do you really want to cancel this whole process? ");
    host.engine.offlineJobKind.store(0);
}

TEST_F(PluginRows, EnableControlsSwitchesTheActionControlsAndSparesTheOfflineRowsDuringAnOfflineJob) {
    YControl* parent = window->GetBundlesBody();
    std::vector<std::unique_ptr<YControl>> made;
    // Puts a plain control into a slot of the window's action controls. The vector owns the
    // controls, and the slots merely point to them.
    auto make = [&](YControl*& slot) {
        made.push_back(std::make_unique<YControl>(parent, YString("c")));
        slot = made.back().get();
    };
    YActionControls& a = window->GetActionControls();
    for (YControl** slot : {&a.installChange, &a.uninstallAll, &a.repair, &a.deletePackages, &a.allowBetas,
                            &a.offlineDownload, &a.offlineLoad, &a.vstFolder, &a.vst, &a.vst3, &a.aax,
                            &a.fnrInstruments, &a.offlinePC, &a.addonsManual})
        make(*slot);

    window->EnableControls(false);
    for (YControl* c : {a.installChange, a.repair, a.allowBetas, a.offlineDownload, a.vstFolder, a.aax})
        EXPECT_FALSE(c->IsEnabled());
    EXPECT_TRUE(a.offlineLoad->IsEnabled()) << "online, the load button is not switched";
    EXPECT_TRUE(a.offlinePC->IsEnabled());

    // Everything is switched on again first. Otherwise a control found enabled after the next call
    // would not show that it was spared.
    window->EnableControls(true);
    host.engine.offlineJobKind.store(1);
    window->EnableControls(false);
    EXPECT_FALSE(a.installChange->IsEnabled());
    EXPECT_FALSE(a.offlinePC->IsEnabled());
    EXPECT_FALSE(a.addonsManual->IsEnabled());
    // During an offline job the folder, format and offline rows stay usable, while offlinePC, left
    // alone when online, is now switched off.
    for (YControl* c : {a.vstFolder, a.vst, a.offlineDownload, a.offlineLoad}) EXPECT_TRUE(c->IsEnabled());
    host.engine.offlineJobKind.store(0);
    made.clear();
}
