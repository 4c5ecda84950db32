// The envelope menu's tools through their real dialogs, scripted: the CSV export names a new file
// in the file window's save mode, the import picks it and replaces or adds the points, and the
// expression dialog fills the envelope from a formula.

#include "gui/dialogwindows/DialogTestSupport.h"

#include "graph/editors/YEnvelopeGraph.h"
#include "graph/editors/YEnvelopeGraphMenu.h"
#include "graph/editors/YEnvelopeToolWindows.h"
#include "gui/controls/YCheckBox.h"
#include "gui/controls/YEdit.h"
#include "gui/dialogs/windows/files/YFileSelectionWindow.h"
#include "support/TempFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using namespace dlgtest;

namespace {

YString Y(const fs::path& path) { return YString::FromCString(path.string().c_str()); }

// Each test starts from a two-point envelope held by the graph, with a menu built over its points.
// A test queues the dialog steps with Script and then calls a menu handler, which opens the dialog
// that those steps drive; message boxes end up in boxes.
class EnvelopeToolDialogs : public Dialogs {
protected:
    void SetUp() override {
        Dialogs::SetUp();
        SetDialogPresenter(&boxes);
        e.Clear();
        e.AppendPoint(new YEnvelopePoint(0.0, 0.25, 0.0));
        e.AppendPoint(new YEnvelopePoint(1.0, 1.0, 0.0));
        e.Validate();
        // The points are collected once the envelope is filled, because the menu is built from
        // this list.
        graph.CollectMenuPoints(targets);
        menu = std::make_unique<YEnvelopeGraphMenu>(nullptr, graph, nullptr, targets, true);
    }
    void TearDown() override {
        // The menu goes first, while the graph and the point list it was built with still exist.
        menu.reset();
        Dialogs::TearDown();
    }

    YTempFolder folder{"kw-envelope-csvfiles"};
    YEnvelopeGraph graph;
    // Bound to the envelope inside graph, so graph has to stay declared above it: members are
    // initialised in declaration order.
    YEnvelope& e = *graph.GetEnvelope();
    std::vector<YEnvelopePoint*> targets;
    std::unique_ptr<YEnvelopeGraphMenu> menu;
    YScriptedDialogPresenter boxes;
};

TEST_F(EnvelopeToolDialogs, ExportNamesANewFileAndImportReadsItBack) {
    const fs::path dir = folder.Path();
    bool saving = false;
    // The script must be queued before the handler runs. A failing ASSERT in here leaves only this
    // lambda, so the test itself goes on with the next step.
    Script({Inspect([&](YControl& window) {
                auto* selection = dynamic_cast<YFileSelectionWindow*>(&window);
                ASSERT_NE(selection, nullptr);
                saving = selection->IsSaveMode();
                selection->ShowPath(Y(dir));
                // Typed without an extension; the file is then looked for as points.csv, so the
                // export has to add it.
                selection->GetFileNameEdit()->SetText(YString("points"));
            }),
            ClickOn("ok")});
    menu->OnExportCSV();
    EXPECT_TRUE(saving);
    EXPECT_EQ(windowTitle, "Export a CSV file");
    // Binary mode keeps the line ends as written; text mode on Windows would turn \r\n into \n and
    // the comparison would fail.
    std::ifstream in(dir / "points.csv", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // One line for each point, x;y with six decimals: the fixture's (0, 0.25) and (1, 1).
    EXPECT_EQ(text.str(), "0.000000;0.250000\r\n1.000000;1.000000\r\n");
    EXPECT_TRUE(boxes.GetRequests().empty()) << "nothing is shown on success";

    // The import adds the file's points when the replace option is switched off.
    Script({Inspect([&](YControl& window) {
                auto* selection = dynamic_cast<YFileSelectionWindow*>(&window);
                ASSERT_NE(selection, nullptr);
                EXPECT_FALSE(selection->IsSaveMode());
                selection->ShowPath(Y(dir / "points.csv"));
            }),
            ClickOn("Replace"), ClickOn("ok")});
    menu->OnImportCSV();
    EXPECT_EQ(windowTitle, "Import a CSV file");
    ASSERT_EQ(boxes.GetRequests().size(), 1u);
    EXPECT_EQ(::Narrow(boxes.GetRequests()[0].message), "2 points have been imported.");
    // The 2 points already there plus the 2 imported; with the replace option left on there would
    // be 2.
    EXPECT_EQ(e.GetCount(), 4);

    // Cancel writes nothing.
    Script({Inspect([&](YControl& window) {
                auto* selection = dynamic_cast<YFileSelectionWindow*>(&window);
                ASSERT_NE(selection, nullptr);
                selection->ShowPath(Y(dir));
                // A valid name is entered before cancelling, so the missing file is due to the
                // cancel and not to an empty name.
                selection->GetFileNameEdit()->SetText(YString("other"));
            }),
            ClickOn("cancel")});
    menu->OnExportCSV();
    EXPECT_FALSE(fs::exists(dir / "other.csv"));
}

TEST_F(EnvelopeToolDialogs, TheExpressionDialogFillsTheEnvelopeFromTheFormula) {
    Script({Inspect([](YControl& window) {
                auto* dialog = dynamic_cast<YGraphExpressionWindow*>(&window);
                ASSERT_NE(dialog, nullptr);
                ASSERT_NE(FindDialogControl(*dialog->GetExtensionContainer(), YString("Count")), nullptr);
                EXPECT_TRUE(dialog->GetEdit()->GetText().IsEmpty());
                // Five points over the view from 0 to 1 lie 0.25 apart.
                dialog->pointCount.Store(5);
                dialog->GetEdit()->SetText(YString("1-x"));
            }),
            ClickOn("Ok")});
    menu->OnExpressionEvaluator();
    EXPECT_EQ(windowTitle, "Expression evaluator");
    // Five and not seven: the fixture's two points are replaced. The ASSERT also keeps the loop
    // from asking for points that don't exist.
    ASSERT_EQ(e.GetCount(), 5);
    for (int32_t i = 0; i < 5; ++i) {
        // For i = 3 the point is x = 0.75, y = 1 - 0.75 = 0.25.
        EXPECT_NEAR(e.GetPoint(i).x, i * 0.25, 1e-12) << i;
        EXPECT_NEAR(e.GetPoint(i).y, 1 - i * 0.25, 1e-12) << i;
    }
}

} // namespace
