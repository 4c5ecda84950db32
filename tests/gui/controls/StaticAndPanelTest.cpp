// Static texts, labels, colour labels and panels: what they measure, where layouts put them at 100 %
// and 200 %, and how the collapsible panel folds its window.

#include "ControlsSupport.h"

#include "gui/control/layouts/YLayout.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YCheckBox.h"
#include "gui/controls/YPanel.h"
#include "gui/controls/YStatic.h"
#include "xml/YXMLAttributeList.h"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

using namespace controlstest;

namespace {
class Passive : public ControlsTest {
protected:
    // Runs what the base set-up left pending, so that each test starts from a settled state.
    void SetUp() override {
        ControlsTest::SetUp();
        RunPending();
    }
};

// A window of every control of the family from one description, in the shipped style at the scale.
struct DescribedWindow {
    // The window holds only a plain pointer to the style. Members are destroyed in reverse order,
    // so with the style declared first the window goes before it.
    std::unique_ptr<YTexturedStyle> style;
    std::unique_ptr<YControl> window;
};

const char kDescription[] =
    "<w><l type=\"vertical\">"
    "<c type=\"static\" name=\"static\" text=\"Static text\"/>"
    "<c type=\"label\" name=\"label\" text=\"Label\"/>"
    "<c type=\"multilinestatic\" name=\"multi\" text=\"Wrapped text over lines\"/>"
    "<c type=\"button\" name=\"button\" text=\"Button\"/>"
    "<c type=\"repeaterbutton\" name=\"repeater\" text=\"Repeat\"/>"
    "<c type=\"checkbox\" name=\"check\" text=\"Check box\"/>"
    "<c type=\"panel\" name=\"panel\"><l type=\"horizontal\">"
    "<c type=\"button\" name=\"inner\" text=\"In panel\"/>"
    "</l></c>"
    "</l></w>";

// The style is set before the description is loaded and laid out, because the measures depend on
// it. Only the width grows with the scale; the height of 0 makes the layout raise the window to
// the least height its controls need. Returning the struct moves the owners, so the window's
// pointer to the style stays good.
DescribedWindow BuildDescribed(int32_t scale) {
    DescribedWindow d;
    d.style = MakeShippedStyle("Charcoal", scale);
    d.window = std::make_unique<YControl>(YControl::WindowTag{}, nullptr, YString("layout"));
    d.window->SetStyle(d.style.get());
    YXMLItem item;
    ReadDescription(item, kDescription);
    d.window->LoadDescription(item);
    d.window->SetSize({300 * scale, 0});
    d.window->LayoutWindow();
    return d;
}

// Writes one line per control in the order of the description, so a failure shows which control
// moved. The button "inner" lies inside the panel and is still found from the window. Each name
// must exist, since the result is used without a check.
std::string RectsOf(YControl& window) {
    std::ostringstream out;
    for (const char* name : {"static", "label", "multi", "button", "repeater", "check", "panel", "inner"}) {
        const YRect r = window.FindChild(YString::FromCString(name))->GetRectInWindow();
        out << name << " " << r.left << "," << r.top << "," << r.right << "," << r.bottom << "\n";
    }
    return out.str();
}
} // namespace

// The numbers can be checked by hand: the static text is 64 wide, so in 300 pixels it starts at
// (300 - 64) / 2 = 118. At 200 % it is 134 wide and starts at (600 - 134) / 2 = 233. The panel
// leaves 6 pixels above and below its button, and 12 at 200 %.
TEST_F(Passive, TheDescribedFamilyLaysOutAsKeptAtBothScales) {
    // Texts keep their natural width (a static centred, a label at the left), the multi-line text,
    // buttons and check boxes take the row, the framed panel holds its button inside its frame. The
    // window starts at its minimal height, so each control has its own minimal height.
    const std::string kept[] = {
        "static 118,4,181,18\nlabel 0,19,35,33\nmulti 0,34,299,48\nbutton 2,51,297,73\n"
        "repeater 2,78,297,100\ncheck 0,103,299,119\npanel 0,120,299,154\ninner 2,126,297,148\n",
        "static 233,8,366,36\nlabel 0,37,72,65\nmulti 0,66,599,94\nbutton 4,99,595,143\n"
        "repeater 4,152,595,196\ncheck 0,201,599,233\npanel 0,234,599,302\ninner 4,246,595,290\n",
    };
    for (int32_t scale : {1, 2}) {
        DescribedWindow d = BuildDescribed(scale);
        EXPECT_EQ(RectsOf(*d.window), kept[scale - 1]) << "at " << scale * 100 << " %";
        // The label's width is its caption's and the style's label space.
        auto* label = static_cast<YLabel*>(d.window->FindChild(YString("label")));
        int32_t plainWidth = 0, plainHeight = 0, width = 0, height = 0;
        // The qualified call goes past the label's own GetContentSize to the caption's plain size,
        // which leaves the label space as the only difference in width.
        label->YCaptionControl::GetContentSize(plainWidth, plainHeight);
        label->GetContentSize(width, height);
        EXPECT_EQ(width, plainWidth + d.style->GetMetric(kMetricLabelSpace));
    }
}

TEST_F(Passive, TextsAndPanelsLeaveClicksToWhatLiesUnder) {
    YControl* window = MakeWindow("w", {200, 100});
    window->ShowWindow();
    Pump();
    int clicks = 0;
    // Fills the whole window and is created first, so the text, the label and the panel added
    // after it lie over it.
    auto* button = new YButton(window, YString("under"), YSharedText(YString("Under"), 24));
    button->SetRect({0, 0, 199, 99});
    button->GetClickEvent(YControl::kClick).Add([&](YControl&) { ++clicks; });
    auto* text = new YStatic(window, YString("text"), YSharedText(YString("Over"), 24), false);
    text->SetRect({10, 10, 59, 29});
    auto* label = new YLabel(window, YString("label"), YSharedText(YString("Label"), 24));
    label->SetRect({70, 10, 119, 29});
    auto* panel = new YPanel(window, YString("panel"), true);
    panel->SetRect({130, 10, 189, 89});
    auto* inPanel = new YButton(panel, YString("in"), YSharedText(YString("In"), 24));
    // The rectangle is relative to the panel at (130, 10), so in the window the button covers 135
    // to 184 and 50 to 79. The point (140, 20) therefore hits only the panel, while (150, 60) hits
    // this button.
    inPanel->SetRect({5, 40, 54, 69});
    int inner = 0;
    inPanel->GetClickEvent(YControl::kClick).Add([&](YControl&) { ++inner; });
    for (YPoint point : {YPoint{20, 20}, YPoint{80, 20}, YPoint{140, 20}}) {
        // The manual clock does not run by itself; a second between the clicks keeps them from
        // being joined into a double click.
        platform::window::AdvanceManualClock(1000);
        Click(window, point);
    }
    platform::window::AdvanceManualClock(1000);
    Click(window, {150, 60});
    Pump();
    RunPending();
    // One click each came through the text, the label and the panel. The fourth went to the button
    // in the panel and did not reach the one underneath.
    EXPECT_EQ(clicks, 3);
    EXPECT_EQ(inner, 1);
    // None of these values was set by the test: they are what the constructors give.
    EXPECT_FALSE(text->tabStop);
    EXPECT_EQ(text->layoutRatioX, 0);
    EXPECT_FALSE(text->enableUpperCase);
    EXPECT_EQ(text->alpha, 180);
    EXPECT_EQ(label->layoutPlacement, 1);
}

TEST_F(Passive, AColourLabelWithoutCaptionAsksForOnePixel) {
    YControl* window = MakeWindow("w", {100, 50}, false);
    YColorLabel colour(window, YString("c"));
    int32_t width = 0, height = 0;
    colour.GetContentSize(width, height);
    EXPECT_EQ(width, 1);
    EXPECT_EQ(height, 1);
    EXPECT_EQ(colour.GetControlType(), YControl::kNoBackground);
    EXPECT_EQ(colour.GetHitArea({0, 0}), YControl::kHitNone);
    // The flag alone turns the label from one that lets the pointer through into one that answers
    // as a link.
    colour.flags |= YColorLabel::kLinkCursor;
    EXPECT_EQ(colour.GetHitArea({0, 0}), YControl::kHitLink);
}

TEST_F(Passive, ADescribedPanelIsFramedAndTheHelpPanelTogglesItsColours) {
    YControl* window = MakeWindow("w", {100, 50}, false);
    Describe(window, "<w><l type=\"vertical\"><p type=\"panel\" name=\"p\"/></l></w>");
    auto* panel = dynamic_cast<YPanel*>(window->FindChild(YString("p")));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetControlType(), YControl::kPanel);
    // Taking the frame away changes the control type as well, from panel to empty.
    panel->SetFramed(false);
    EXPECT_EQ(panel->GetControlType(), YControl::kEmpty);

    YHelpButtonPanel help(window, YString("h"), true);
    ASSERT_NE(help.GetHelpButton(), nullptr);
    EXPECT_EQ(help.GetHelpButton()->GetControlType(), YControl::kNoBackground);
    EXPECT_FALSE(help.useParentHelp);
    std::vector<std::string> texts;
    help.textCallback = [&](const YString& text) { texts.push_back(Narrow(text)); };
    help.text = YString("hello");
    // The click hands the panel's text to the callback once. The toggle callback is not set yet,
    // so this click is not in the count below.
    help.OnClick(true);
    EXPECT_EQ(texts, (std::vector<std::string>{"hello"}));
    help.pressedLook = true;
    int toggles = 0;
    help.toggleCallback = [&](YHelpButtonPanel&) { ++toggles; };
    // OnClick(true) sets the toggled state and keeps it on a second call; OnClick(false) flips it.
    // That is why the two false steps give off and then on again.
    struct Step {
        bool set;
        bool toggled;
    } steps[] = {{true, true}, {true, true}, {false, false}, {false, true}};
    for (const Step& step : steps) {
        help.OnClick(step.set);
        EXPECT_EQ(help.toggled, step.toggled);
        // Fill strength and colour index follow the toggled state together: 55 with index 3 when
        // on, 16 with index 1 when off.
        EXPECT_EQ(help.fillAlpha, step.toggled ? 55 : 16);
        EXPECT_EQ(help.fillColorIndex, step.toggled ? 3 : 1);
    }
    // The callback runs on each of the four steps, including the second, which leaves the state
    // unchanged.
    EXPECT_EQ(toggles, 4);
}

TEST_F(Passive, ACollapsiblePanelFoldsItsWindowAndGrowsItBack) {
    YControl* window = MakeWindow("w", {0, 0}, false);
    // With no minimum of its own and a starting size of 0, the window is as large as its content
    // needs, so folding the panel can be read from its height.
    window->minClientSize = {0, 0};
    auto* row = new YStackLayout(window, YStackLayout::kVertical);
    auto* top = new YControl(window, YString("top"));
    top->minClientSize = {100, 20};
    auto* panel = new YCollapsiblePanel(window, YString("symbols"), YString("Symbols"), 2, 2, nullptr, nullptr,
                                        false, false);
    // The content goes into the panel's container and not into the panel itself, because folding
    // hides the container while the expand button has to stay visible.
    auto* content = new YControl(panel->GetContainer(), YString("content"));
    content->minClientSize = {100, 60};
    (new YStackLayout(panel->GetContainer(), YStackLayout::kVertical))->AddChild(content);
    row->AddChild(top);
    row->AddChild(panel);
    window->LayoutWindow();
    const YSize open = window->GetSize();
    EXPECT_EQ(Narrow(panel->GetContainer()->GetName()), "symbolsContainer");
    EXPECT_TRUE(panel->GetContainer()->IsVisible());
    EXPECT_FALSE(panel->GetExpandButton()->IsVisible());

    panel->OnToggle();
    EXPECT_TRUE(panel->IsPanelCollapsed());
    EXPECT_FALSE(panel->GetContainer()->IsVisible());
    EXPECT_FALSE(panel->GetCollapseButton()->IsVisible());
    EXPECT_TRUE(panel->GetExpandButton()->IsVisible());
    const YSize folded = window->GetSize();
    // Only a smaller height is asked for, since the part with the expand button still takes room.
    EXPECT_LT(folded.height, open.height);

    panel->OnToggle();
    EXPECT_FALSE(panel->IsPanelCollapsed());
    EXPECT_TRUE(panel->GetContainer()->IsVisible());
    EXPECT_EQ(window->GetSize().height, open.height);

    // Saved state: the key, and a missing key loads as collapsed (applied by Actualise).
    YXMLItem state(YString("symbols"));
    panel->SaveWindowState(state);
    EXPECT_EQ(state.GetRequiredAttribute(YHashedString("CollapsedState")).ToInt32(), 0);
    YXMLItem empty(YString("symbols"));
    // Loading only records the collapsed state: IsPanelCollapsed changes at once, but the
    // container stays visible until Actualise applies it.
    panel->LoadWindowState(empty);
    EXPECT_TRUE(panel->IsPanelCollapsed());
    EXPECT_TRUE(panel->GetContainer()->IsVisible());
    panel->Actualise();
    EXPECT_FALSE(panel->GetContainer()->IsVisible());
    // A reset of the parent's state always expands it.
    panel->OnParentStateChanged();
    EXPECT_FALSE(panel->IsPanelCollapsed());
    EXPECT_TRUE(panel->GetContainer()->IsVisible());
}

// Tab, typed on the keyboard, walks a dialog's input controls in tree order and wraps, Shift+Tab
// walks back; texts, labels, panels, bars and plain containers are passed over.
TEST_F(Passive, TabWalksTheInputControlsAndPassesOverThePassiveOnes) {
    namespace pw = platform::window;
    YControl* window = MakeWindow("TabWalk", {320, 360}, false);
    Describe(window,
             "<w><l type=\"vertical\">"
             "<c type=\"label\" name=\"label\" text=\"Name\"/>"
             "<c type=\"edit\" name=\"edit\"/>"
             "<c type=\"listbox\" name=\"list\"/>"
             "<c type=\"container\" name=\"box\"><l type=\"horizontal\">"
             "<c type=\"static\" name=\"note\" text=\"Note\"/><c type=\"progressbar\" name=\"bar\"/>"
             "</l></c>"
             "<c type=\"checkbox\" name=\"check\" text=\"Check\"/>"
             "<c type=\"panel\" name=\"buttons\"><l type=\"horizontal\">"
             "<c type=\"button\" name=\"ok\" text=\"Ok\"/><c type=\"button\" name=\"cancel\" text=\"Cancel\"/>"
             "</l></c>"
             "</l></w>");
    window->LayoutWindow();
    window->CreateWindow(window->GetName(), window->GetSize());
    window->ShowWindow();
    window->ActivateWindow();
    Pump();
    const auto named = [&](const char* name) { return window->FindChild(YString::FromCString(name)); };
    ASSERT_NE(named("edit"), nullptr);
    // Makes sure the progress bar was really created; otherwise passing over it would prove
    // nothing.
    ASSERT_NE(named("bar"), nullptr);
    // The walk starts at the edit, so the first Tab is expected on the list.
    named("edit")->SetFocus();
    // The fifth Tab wraps from the last button to the edit, and the first Shift+Tab wraps back
    // from the edit to that button. Each step depends on the focus left by the one before.
    const struct {
        bool shift;
        const char* focused;
    } steps[] = {{false, "list"}, {false, "check"}, {false, "ok"},   {false, "cancel"},
                 {false, "edit"}, {true, "cancel"}, {true, "ok"},   {true, "check"}};
    for (const auto& step : steps) {
        // Shift goes down before Tab and comes up after it, so that it counts as held for the
        // whole key press.
        if (step.shift) pw::InjectKey(pw::kKeyShift, true, 0);
        pw::InjectKey('\t', true, u'\t');
        pw::InjectKey('\t', false, 0);
        if (step.shift) pw::InjectKey(pw::kKeyShift, false, 0);
        // The injected keys have to be delivered and pending work done before the focus is read.
        Pump();
        RunPending();
        const YControl* focused = window->GetFocusedControl();
        EXPECT_EQ(focused, named(step.focused))
            << step.focused << " expected, " << (focused ? Narrow(focused->GetName()) : "none") << " has it";
    }
}

// A side panel folded by its saved state gives up its share of the row as one folded by a click does.
TEST_F(Passive, AHorizontalPanelFoldedByItsStateTakesNoShareOfTheRow) {
    YControl* window = MakeWindow("w", {400, 100}, false);
    auto* row = new YStackLayout(window, YStackLayout::kHorizontal);
    auto* left = new YControl(window, YString("left"));
    left->minClientSize = {20, 20};
    auto* panel = new YCollapsiblePanel(window, YString("side"), YString("Side"), 1, 0, nullptr, nullptr,
                                        false, false);
    panel->flags = 0;
    auto* content = new YControl(panel->GetContainer(), YString("content"));
    content->minClientSize = {50, 20};
    (new YStackLayout(panel->GetContainer(), YStackLayout::kVertical))->AddChild(content);
    row->AddChild(left);
    row->AddChild(panel);
    window->LayoutWindow();
    const int32_t share = panel->GetSize().width;
    // Over 150 of the 400 pixels shows that the panel got a share of the row and not just the 50
    // its content needs. Without that, the drop below 50 later would show little.
    ASSERT_GT(share, 150);

    panel->LoadWindowState(YXMLItem(YString("side"))); // no key: collapsed
    panel->Actualise();
    // Actualise changes the panel's ratio; the row is divided anew by this layout pass.
    window->LayoutWindow();
    // With a ratio of 0 the panel takes no part in sharing the free width and falls back to what
    // its folded form needs.
    EXPECT_EQ(panel->layoutRatioX, 0);
    EXPECT_LT(panel->GetSize().width, 50);
    panel->OnToggle();
    window->LayoutWindow();
    // Unfolding restores the ratio that folding had set to 0, so the next layout gives exactly the
    // earlier width.
    EXPECT_EQ(panel->layoutRatioX, 100);
    EXPECT_EQ(panel->GetSize().width, share);
}
