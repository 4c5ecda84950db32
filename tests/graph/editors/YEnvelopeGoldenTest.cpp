// Golden pictures of the envelope editor window and of the envelope menu with its curve icons,
// under the shipped "Charcoal" style with DejaVu Sans read by path, painted headless. A missing
// picture is written to be looked at, and the test fails.

#include "gui/controls/StandardControlsBSupport.h"

#include "GraphEditorTestSupport.h"
#include "graph/editors/YEnvelopeEditor.h"
#include "graph/editors/YEnvelopeGraphMenu.h"
#include "graph/editors/YEnvelopeToolWindows.h"
#include "graph/editors/YGraphEditor.h"
#include "gui/control/YStyleBase.h"
#include "gui/controls/YCheckBox.h"
#include "gui/style/YStyle.h"
#include "gui/drawing/raster/YBitmap.h"
#include "gui/window/YWin32WindowSystem.h"
#include "support/GoldenPictures.h"

#include <gtest/gtest.h>

namespace {

// Shows real windows under one style, takes a screenshot and compares it with a kept picture, or
// reads the laid out rectangles where numbers say more than a picture. SetUp installs the style as
// the default and fills one envelope of four points, which the tests lend to a window or a graph.
// Show brings a window up and returns its pixels. A graph that was lent the envelope is detached
// before the test ends, and TearDown puts the default style back.
class EnvelopeGoldens : public ctlb::StandardControls {
protected:
    void SetUp() override {
        ctlb::StandardControls::SetUp();
        style = ctlb::MakeStyle(1);
        // The default style is shared by the whole program. Without the saved one put back in
        // TearDown it would still point at this fixture's style after the fixture is gone.
        m_previousStyle = &GetDefaultStyle();
        SetDefaultStyle(style.get());
        envelope.Clear();
        const double points[][2] = {{0, 0.1}, {0.3, 0.8}, {0.55, 0.45}, {1, 0.9}};
        for (const auto& p : points) envelope.AppendPoint(new YEnvelopePoint(p[0], p[1], 0.0));
        // Gives the picture something to tell apart: one point with a curve type and curvature,
        // the next one selected and smoothed.
        envelope.GetPoint(1).type = 9;
        envelope.GetPoint(1).c = 0.3;
        envelope.GetPoint(2).flags |= yenvelopeflags::kSelected;
        envelope.GetPoint(2).SmoothX1 = 0.6;
        envelope.Validate();
    }
    void TearDown() override {
        // Runs in the reverse order of SetUp, so the default no longer points at this style when
        // the base class tears down.
        SetDefaultStyle(m_previousStyle);
        ctlb::StandardControls::TearDown();
    }
    std::unique_ptr<YBitmap> Show(YControl& window) {
        // The layout comes first because the system window is created with the size it yields.
        window.LayoutWindow();
        if (!window.HasSystemWindow()) window.CreateWindow(window.GetCaption(), window.GetSize());
        window.MoveWindowOnScreen({0, 0});
        window.ShowWindow();
        Pump();
        // The first Pump handles what showing the window queued. The whole window is then
        // invalidated and pumped again, so the screenshot follows one full paint.
        window.InvalidateWholeWindow();
        Pump();
        auto shot = std::make_unique<YBitmap>();
        // An EXPECT, since the ASSERT macros cannot be used in a function that returns a value.
        // The bitmap is returned even if the capture failed.
        EXPECT_TRUE(BackEnd()->TakeScreenshot(&window, shot.get()));
        return shot;
    }

    YEnvelope envelope;
    YStyleBase* m_previousStyle = nullptr;
};

} // namespace

TEST_F(EnvelopeGoldens, TheEditorWindowPaintsAsKept) {
    YEnvelopeEditorWindow window(nullptr, YString("EnvelopeWindow"), YString("Envelope"), envelope);
    kwtest::ExpectGoldenPicture(*Show(window), grapheditors::GoldenPath("EnvelopeEditorWindow"));
}

TEST_F(EnvelopeGoldens, TheMenuWithItsCurveIconsPaintsAsKept) {
    YControl owner(nullptr, YString("owner"));
    YGraphEditor* editor = new YGraphEditor(&owner, YString("graph"));
    YEnvelopeGraph graph;
    graph.SetEnvelope(&envelope, false);
    editor->AddGraph(&graph, true);
    // These are plain pointers into the envelope, so no point may be removed while the menu is in
    // use.
    std::vector<YEnvelopePoint*> targets{&envelope.GetPoint(1), &envelope.GetPoint(2)};
    YEnvelopeGraphMenu menu(editor, graph, nullptr, targets, true);
    kwtest::ExpectGoldenPicture(*Show(menu), grapheditors::GoldenPath("EnvelopeMenu"));
    graph.SetEnvelope(nullptr, false);
    delete editor;
}

TEST_F(EnvelopeGoldens, TheSnapCaptionsStandBesideTheirKeyButtons) {
    YControl owner(nullptr, YString("owner"));
    YGraphEditor* editor = new YGraphEditor(&owner, YString("graph"));
    YEnvelopeGraph graph;
    graph.SetEnvelope(&envelope, false);
    editor->AddGraph(&graph, true);
    std::vector<YEnvelopePoint*> targets{&envelope.GetPoint(1)};
    YEnvelopeGraphMenu menu(editor, graph, nullptr, targets, true);
    menu.LayoutWindow();
    for (auto [box, key] : {std::pair{menu.snapXSwitch, "SnapX"}, std::pair{menu.snapYSwitch, "SnapY"}}) {
        SCOPED_TRACE(key);
        YControl* button = box->FindChild(YString::FromCString(key));
        ASSERT_NE(button, nullptr);
        const YPoint at = button->GetOffsetInParent();
        // Rectangles include their last pixel, hence the - 1: a button at x 4 with width 20 ends
        // at 23, and the caption must start at 24 or later.
        const YRect keyRect{at.x, at.y, at.x + button->GetSize().width - 1, at.y + button->GetSize().height - 1};
        const YRect caption = box->GetStyle().GetContentRect(*box);
        EXPECT_GT(caption.left, keyRect.right) << "the caption starts under the key button";
        EXPECT_LE(caption.left, caption.right);
        // Only the left strip is taken: the caption keeps the box's whole right side.
        YRect frame, client;
        dynamic_cast<YStyle&>(box->GetStyle()).GetWindowRects(*box, frame, client);
        EXPECT_EQ(caption.right, client.right);
    }
    graph.SetEnvelope(nullptr, false);
    delete editor;
}

TEST_F(EnvelopeGoldens, TheAnalyserTagsStartAtTheTopRightAndEndAtTheBottomLeft) {
    YEnvelopeGraph graph;
    graph.SetEnvelope(&envelope, false);
    {
        YSampleLevelAnalyzer window(nullptr, graph);
        // One channel at 1000 samples a second with 2000 samples makes 2 seconds. UpdateView runs
        // after this, so that the view takes in the new length.
        window.sample.SetFormat(1, 1000, 2000, true);
        window.UpdateView();
        Show(window);
        const YRect plot = window.editor->GetPlotRect();
        // The tag rectangles are read after Show, when the window has been laid out and painted.
        // The two asserts below make sure that both have a width before their edges are compared.
        const YRect start = window.startMarker.labelRect, end = window.endMarker.labelRect;
        ASSERT_LT(start.left, start.right);
        ASSERT_LT(end.left, end.right);
        // "Start" marks 0 s, the plot's left edge, with its tag to the right at the top; "End"
        // marks 1 s of 2 s, the middle, with its tag to the left at the bottom.
        EXPECT_EQ(start.left, plot.left);
        EXPECT_EQ(start.top, plot.top);
        EXPECT_NEAR(end.right, (plot.left + plot.right) / 2.0, 1.0);
        EXPECT_EQ(end.bottom, plot.bottom);
    }
    graph.SetEnvelope(nullptr, false);
}
