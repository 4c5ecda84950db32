// The envelope menu's actions on fixture envelopes, as tables of points; CSV export and import and
// their refusals; the formula fill; the audio level analysis; the menu's caption and targets.

#include "gui/control/ModalScript.h"
#include "gui/controls/StandardControlsBSupport.h"

#include "GraphEditorTestSupport.h"
#include "audio/buffer/YSampleBuffer.h"
#include "core/values/YRandomState.h"
#include "graph/editors/YEnvelopeGraph.h"
#include "graph/editors/YEnvelopeGraphMenu.h"
#include "graph/editors/YEnvelopeKindValue.h"
#include "gui/controls/YButton.h"
#include "gui/controls/selector/YItemSelector.h"
#include "graph/editors/YEnvelopePointsText.h"
#include "graph/editors/YEnvelopeToolWindows.h"
#include "gui/controls/YEdit.h"
#include "graph/editors/YGraphEditor.h"
#include "presets/gui/YPresetBarButtons.h"
#include "support/TempFiles.h"
#include "system/streams/YFileStream.h"

#include "platform/window/WindowMessages.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <stdexcept>

#include <cmath>
#include <fstream>
#include <sstream>

using namespace yenvelopeflags;

namespace {

using grapheditors::PointXY;

// Joins one graph, its envelope, the list of target points and the menu that works on them. The
// menu refers to the graph and to the list and may refill the list itself, so it is declared last
// and destroyed first.
class EnvelopeMenu : public ctlb::StandardControls {
protected:
    YEnvelopeGraph graph;
    // Refers to the envelope inside graph, so graph has to be declared above it.
    YEnvelope& e = *graph.GetEnvelope();
    std::vector<YEnvelopePoint*> targets;
    std::unique_ptr<YEnvelopeGraphMenu> menu;

    // Replaces all points. Flags go to the points by index, and a list shorter than the points
    // leaves the others with the flags they were constructed with; a longer one would index past
    // the end. Validate runs last, so it sees the points with their final flags.
    void SetPoints(std::initializer_list<PointXY> points, std::initializer_list<uint8_t> flags = {}) {
        e.Clear();
        for (const PointXY& p : points) e.AppendPoint(new YEnvelopePoint(p.x, p.y, 0.0));
        int32_t i = 0;
        for (uint8_t f : flags) e.GetPoint(i++).flags = f;
        e.Validate();
    }
    // Without indices the graph chooses the targets; otherwise they are the points at the given
    // indices. The targets are pointers into the envelope, so after SetPoints a test has to call
    // this again before it uses the menu.
    void Open(std::initializer_list<int32_t> which = {}) {
        targets.clear();
        if (which.size() == 0)
            graph.CollectMenuPoints(targets);
        else
            for (int32_t i : which) targets.push_back(&e.GetPoint(i));
        // The new menu is built before the assignment destroys the previous one, so for a moment
        // two menus refer to the same graph and targets.
        menu = std::make_unique<YEnvelopeGraphMenu>(nullptr, graph, nullptr, targets, true);
    }
    void Expect(std::initializer_list<PointXY> expected, double tolerance = 1e-12) {
        // A wrong count has to stop here, because the loop would index points that do not exist.
        // The assertion leaves only this helper; the calling test goes on.
        ASSERT_EQ(e.GetCount(), static_cast<int32_t>(expected.size()));
        int32_t i = 0;
        for (const PointXY& p : expected) {
            EXPECT_NEAR(e.GetPoint(i).x, p.x, tolerance) << "point " << i;
            EXPECT_NEAR(e.GetPoint(i).y, p.y, tolerance) << "point " << i;
            ++i;
        }
    }
};

// The modal-run probe, whose repaint can also be made to fail.
class ScriptProbe : public modalscript::ScriptProbe {
public:
    static constexpr uint32_t kScriptKey = modalscript::kScriptKey;
    using modalscript::ScriptProbe::ScriptProbe;
    // A repaint that fails with something other than the framework's own exception.
    void Invalidate() override {
        if (failRepaint) throw std::runtime_error("repaint");
        modalscript::ScriptProbe::Invalidate();
    }
    // Off at first, so that windows can open and paint normally. A test switches it on just for
    // the repaint that should throw and off again before the windows are torn down.
    bool failRepaint = false;
};

} // namespace

TEST_F(EnvelopeMenu, CaptionsCountTheTargetsAgainstTheEnvelope) {
    // One target out of one point counts as all points; the singular caption needs further points
    // that are not targets.
    SetPoints({{0, 0}});
    Open({0});
    EXPECT_EQ(grapheditors::Text(menu->GetCaption()), "Properties of all points");
    SetPoints({{0, 0}, {0.5, 1}, {1, 0}});
    Open({0});
    EXPECT_EQ(grapheditors::Text(menu->GetCaption()), "Point properties");
    Open({0, 2});
    EXPECT_EQ(grapheditors::Text(menu->GetCaption()), "Properties of 2 points");
    // Building the menu writes the clamped kind back to the envelope, so just opening it turns 5
    // into 2.
    e.kind = 5;
    Open();
    EXPECT_EQ(e.kind, 2) << "a kind outside 0..2 is clamped";
    e.Clear();
    Open();
    EXPECT_EQ(menu->locked, 1) << "no targets count as all locked";
    EXPECT_FALSE(menu->hasPointPanels);
}

TEST_F(EnvelopeMenu, PointActionsGiveTheirTables) {
    SetPoints({{0, 0.2}, {0.1, 0.3}, {0.7, 0.9}, {1, 0.4}}, {kXFixed, 0, 0, kXFixed});
    Open();
    // Four targets leave three equal gaps between the fixed ends, so the inner points move to 1/3
    // and 2/3. Only x changes.
    menu->OnDistribute();
    Expect({{0, 0.2}, {1.0 / 3, 0.3}, {2.0 / 3, 0.9}, {1, 0.4}});
    // Mirrors y within the range 0 to 1, so 0.2 becomes 0.8, and a second call restores the first
    // table.
    menu->OnInvertY();
    Expect({{0, 0.8}, {1.0 / 3, 0.7}, {2.0 / 3, 0.1}, {1, 0.6}});
    menu->OnInvertY();
    Expect({{0, 0.2}, {1.0 / 3, 0.3}, {2.0 / 3, 0.9}, {1, 0.4}});
    // Mirror X keeps the fixed ends' x, swaps their y, mirrors and re-sorts the inner points.
    menu->OnInvertX();
    // The ends swap 0.2 and 0.4. The inner point (1/3, 0.3) goes to 2/3 and (2/3, 0.9) to 1/3, so
    // they also change places in the list.
    Expect({{0, 0.4}, {1.0 / 3, 0.9}, {2.0 / 3, 0.3}, {1, 0.2}});
    // Distributing two targets changes nothing but still notifies.
    const int32_t stamp = e.changeStamp;
    Open({1, 2});
    menu->OnDistribute();
    EXPECT_NE(e.changeStamp, stamp);
    Expect({{0, 0.4}, {1.0 / 3, 0.9}, {2.0 / 3, 0.3}, {1, 0.2}});
}

TEST_F(EnvelopeMenu, RandomizeMovesEveryFreePointWithinTheRange) {
    // Both inner points are selected but only point 1 is handed to the menu as a target, which
    // lets the test tell targets, selection and free points apart.
    SetPoints({{0, 0.0}, {0.3, 0.5}, {0.6, 0.5}, {1, 1}}, {kYFixed, kSelected, kSelected, 0});
    Open({1});
    menu->OnRandomize();
    EXPECT_EQ(e.GetPoint(0).y, 0.0) << "Y-fixed";
    int32_t moved = 0;
    for (int32_t i = 1; i < 4; ++i) {
        const double y = e.GetPoint(i).y;
        EXPECT_GE(y, 0.0);
        EXPECT_LE(y, 1.0);
        // The inner points start at 0.5 and have to move by more than 0 and at most 0.1, a tenth
        // of the range. The last point starts at the upper limit, where a move may be cut off, so
        // only its range is checked.
        moved += i < 3 ? (std::fabs(y - 0.5) > 0 && std::fabs(y - 0.5) <= 0.1) : 0;
    }
    EXPECT_EQ(moved, 2) << "the selection is ignored: both inner points move";
}

TEST_F(EnvelopeMenu, RandomizeDrawsFromTheProgramsGenerator) {
    // With both ends Y-fixed only the middle point is free, so a single random number is expected.
    SetPoints({{0, 0.0}, {0.5, 0.5}, {1, 1}}, {kYFixed, 0, kYFixed});
    Open({1});
    uint64_t state = 0x13579BDF2468ull;
    GetRandomState().SetState(state);
    menu->OnRandomize();
    // One step of the 48-bit generator, computed independently of the program. The product may
    // wrap at 64 bits without harm, since 2^48 divides 2^64 and the remainder stays the same.
    state = (state * 25214903917ull + 11) % (uint64_t{1} << 48);
    // The upper 32 of the 48 bits are used. The factor maps them to 0 to 2 and the subtraction to
    // -1 to 1, so the offset is at most a tenth of the envelope's y range in either direction.
    EXPECT_DOUBLE_EQ(e.GetPoint(1).y,
                     0.5 + 0.1 * (e.MaxY - e.MinY) *
                               (static_cast<uint32_t>(state >> 16) * 4.656612874161595e-10 - 1));
    // The equal state shows that exactly one number was drawn: the fixed points used none up.
    EXPECT_EQ(GetRandomState().GetState(), state);
}

TEST_F(EnvelopeMenu, PropertyTogglesWriteEveryTarget) {
    SetPoints({{0, 0}, {0.5, 0.5}, {1, 1}});
    Open({0, 1});
    // Each case sets a value on the menu as its control would, runs the handler, and then checks
    // the points for the result.
    struct Case {
        void (YEnvelopeGraphMenu::*action)();
        std::function<void(YEnvelopeGraphMenu&)> set;
        std::function<bool(const YEnvelopePoint&)> check;
    };
    // The cases that switch a flag off rely on new points carrying that flag, as point 2 must
    // still fail the check. That is why SetPoints gets no flag list here: one would overwrite
    // those flags.
    const Case cases[] = {
        {&YEnvelopeGraphMenu::OnLockChange, [](auto& m) { m.locked = 1; }, [](auto& p) { return p.flags & kLocked; }},
        {&YEnvelopeGraphMenu::OnIntegralCurvature, [](auto& m) { m.integralCurvature = false; },
         [](auto& p) { return !(p.flags & kIntegralCurvature); }},
        {&YEnvelopeGraphMenu::OnLockSidesChange, [](auto& m) { m.lockSides = false; },
         [](auto& p) { return !(p.flags & kLockSides); }},
        {&YEnvelopeGraphMenu::OnProportionalChange, [](auto& m) { m.proportional = false; },
         [](auto& p) { return !(p.flags & kProportional); }},
        {&YEnvelopeGraphMenu::OnSmoothnessCheckChange, [](auto& m) { m.fasterSmoothing = true; },
         [](auto& p) { return p.smoothingType == 1; }},
        {&YEnvelopeGraphMenu::OnCurvatureChange, [](auto& m) { m.curveType = 12; },
         [](auto& p) { return p.type == 12; }},
        {&YEnvelopeGraphMenu::OnClearCurvature, [](auto&) {}, [](auto& p) { return p.cx == 0 && p.c == 0; }},
        {&YEnvelopeGraphMenu::OnClearSmoothing, [](auto&) {},
         [](auto& p) { return p.SmoothX1 == 0 && p.SmoothX2 == 0; }},
    };
    // Gives the two clearing actions something to clear, and leaves point 2 with values that show
    // it was not touched.
    for (int32_t i = 0; i < 3; ++i) {
        e.GetPoint(i).c = 0.4;
        e.GetPoint(i).SmoothX1 = 0.3;
    }
    int32_t k = 0;
    // The cases share one menu and run in order. The first one locks both targets, so the later
    // handlers are run on points that were locked before.
    for (const Case& c : cases) {
        c.set(*menu);
        (menu.get()->*c.action)();
        EXPECT_TRUE(c.check(e.GetPoint(0))) << k;
        EXPECT_TRUE(c.check(e.GetPoint(1))) << k;
        EXPECT_FALSE(c.check(e.GetPoint(2))) << k << ": not a target";
        ++k;
    }
}

TEST_F(EnvelopeMenu, SnapSwitchesAndUnits) {
    SetPoints({{0, 0}, {1, 1}});
    Open();
    // OnGlobalChange takes both snap switches from the menu; only X was set, so Y has to stay off.
    menu->snapX = 1;
    menu->OnGlobalChange();
    EXPECT_TRUE(e.SnapToGridX);
    EXPECT_FALSE(e.SnapToGridY);
    // Pairs of the chosen unit and the stored one, applied in order. Going from 12 to 0 shows that
    // 0 is really stored; choosing 2 after that leaves 0, while 3 and 16 are stored as they are.
    const int32_t cases[][2] = {{12, 12}, {0, 0}, {2, 0}, {3, 3}, {16, 16}};
    for (const auto& c : cases) {
        menu->OnSnapUnits(0, c[0]);
        EXPECT_EQ(e.OverrideUnitsX, c[1]) << c[0];
    }
    // The first argument selects the axis, 0 for X and 1 for Y. A unit of -1 stands for no choice,
    // so the 5 stored just before has to survive it.
    menu->OnSnapUnits(1, 5);
    menu->OnSnapUnits(1, -1);
    EXPECT_EQ(e.OverrideUnitsY, 5) << "closing without a choice changes nothing";
}

TEST_F(EnvelopeMenu, StepSequencerBuildsStairsAndRefreshesTheTargets) {
    SetPoints({{0, 0}, {0.5, 0.5}, {1, 1}}, {kXFixed, 0, kXFixed});
    // The menu fills the step values with the base value before it calls the editor, and the stub
    // below checks that at index 31.
    e.baseValue = 0.25;
    Open({1});
    // The editor is a replaceable function shared by all menus. This stub answers in place of a
    // window: it changes the count and values through its arguments and returns true to accept
    // them.
    YEnvelopeGraphMenu::GetStepEditor() = [](YEnvelopeGraphMenu&, int32_t& count, double* values) {
        EXPECT_EQ(count, 8);
        EXPECT_EQ(values[31], 0.25);
        count = 4;
        values[0] = 0.1, values[1] = 0.2, values[2] = 0.3, values[3] = 0.4;
        return true;
    };
    menu->OnStepSequencer();
    // Four steps are each 0.25 wide. A fifth point closes the envelope at x 1 and repeats the last
    // value, 0.4.
    Expect({{0, 0.1}, {0.25, 0.2}, {0.5, 0.3}, {0.75, 0.4}, {1, 0.4}});
    for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(e.GetPoint(i).type, 8);
    EXPECT_TRUE(e.GetPoint(0).flags & kXFixed);
    EXPECT_TRUE(e.GetPoint(4).flags & kXFixed);
    // The old target is gone: the menu now works on the new points, and clearing works.
    ASSERT_EQ(targets.size(), 5u);
    // Compares addresses, because the list must point at the new points themselves and not at the
    // ones that were replaced.
    EXPECT_EQ(targets[2], &e.GetPoint(2));
    // Clearing removes the targets that are not X-fixed. All five points are targets now, so just
    // the two ends remain.
    menu->FinishMenu(YEnvelopeGraphMenu::kModalClear);
    Expect({{0, 0.1}, {1, 0.4}});
    // Cancelling leaves everything alone.
    YEnvelopeGraphMenu::GetStepEditor() = [](YEnvelopeGraphMenu&, int32_t&, double*) { return false; };
    const int32_t stamp = e.changeStamp;
    menu->OnStepSequencer();
    EXPECT_EQ(e.changeStamp, stamp);
    // The stub would outlive this test and answer for later menus, so the function is emptied
    // again.
    YEnvelopeGraphMenu::GetStepEditor() = nullptr;
}

TEST(EnvelopeCSV, ExportWritesSixDecimalsAndCRLF) {
    YEnvelope e;
    e.AppendPoint(new YEnvelopePoint(0, 0, 0));
    e.AppendPoint(new YEnvelopePoint(1, 1, 0));
    e.AppendPoint(new YEnvelopePoint(0.5, 1e-7, 0));
    // FormatCSVLine returns the text without a line ending; the CRLF appears in the file that
    // OnExportCSV writes.
    EXPECT_EQ(FormatCSVLine(0, 0), "0.000000;0.000000");
    EXPECT_EQ(FormatCSVLine(1, 1), "1.000000;1.000000");
    // A tiny negative value rounds to zero at six decimals and must lose its sign too; plain
    // printf formatting would give -0.000000.
    EXPECT_EQ(FormatCSVLine(0.5, -1e-7), "0.500000;0.000000");
}

TEST(EnvelopeCSV, LinesReadAsTheirSeparatorsSay) {
    struct Case {
        // A view with its own length, so that a text can contain zero bytes. The last case passes
        // 17 for its 8 + 9 characters, and its literal is split so that the digit after the zero
        // byte is not read as part of the escape.
        std::string_view text;
        std::vector<std::pair<double, double>> points;
    };
    // A semicolon takes precedence as separator, and a comma beside it is then a decimal sign:
    // 0,5;0,25 is (0.5, 0.25). Without a semicolon a comma or a tab separates. Lines with no
    // separator, such as 12 or an empty one, give no point, and characters after a number are
    // ignored.
    const Case cases[] = {
        {"0,5;0,25\r\n", {{0.5, 0.25}}},
        {"0.5,0.25\n", {{0.5, 0.25}}},
        {"0.5\t0.25", {{0.5, 0.25}}},
        {"\n12\n  0.1 ; 0.2x\n", {{0.1, 0.2}}},
        {"", {}},
        {"-3;+4e1\n", {{-3, 40}}},
        // A field that does not start with a number reads as 0, so a header line is a point.
        {"x;y\n0.5;abc\nnan;1\n0;inf\n+-5;--1\n-;.5\n", {{0, 0}, {0.5, 0}, {0, 1}, {0, 0}, {0, 0}, {0, 0.5}}},
        // Carriage returns are dropped wherever they stand; leading white space of any kind is skipped.
        {"0.2\r5;\v0.7\r\r\n\r\r\n\f1;\t2\r", {{0.25, 0.7}, {1, 2}}},
        // A zero byte ends a line as a line feed does.
        {std::string_view("0.1;0.2\0" "0.3;0.4\0\n", 17), {{0.1, 0.2}, {0.3, 0.4}}},
    };
    for (const Case& c : cases) {
        const auto got = ParseEnvelopeCSV(c.text);
        // The sizes have to agree before the loop indexes both lists.
        ASSERT_EQ(got.size(), c.points.size()) << c.text;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_DOUBLE_EQ(got[i].x, c.points[i].first) << c.text;
            EXPECT_DOUBLE_EQ(got[i].y, c.points[i].second) << c.text;
        }
    }
}

TEST(EnvelopeCSV, NumbersBeyondADoubleReadAsTypedNumbersDoWhileLongLinesAreRead) {
    // As the typed numbers read them: too large is infinite, too small is 0; the import clamps.
    const double inf = std::numeric_limits<double>::infinity();
    // Covers overflow in both directions and underflow. The infinities are passed on, so the
    // caller has to clamp them.
    const auto huge = ParseEnvelopeCSV("0;1e999\n-1e400;1e-400\n");
    ASSERT_EQ(huge.size(), 2u);
    EXPECT_EQ(huge[0].y, inf);
    EXPECT_EQ(huge[1].x, -inf);
    EXPECT_EQ(huge[1].y, 0.0);
    // A number is read whole however many digits it has.
    const auto digits = ParseEnvelopeCSV("1" + std::string(100, '0') + ";0." + std::string(99, '0') + "1");
    ASSERT_EQ(digits.size(), 1u);
    EXPECT_DOUBLE_EQ(digits[0].x, 1e100);
    EXPECT_DOUBLE_EQ(digits[0].y, 1e-100);
    // A line is read whole however long it is: a spreadsheet's further columns follow y.
    std::string wide = "0.5;0.25";
    // The extra columns make the line about 1500 characters long. If it were read in pieces, they
    // would turn up as additional points, and the count of 2 below would be wrong.
    for (int32_t column = 0; column < 400; ++column) wide += ";" + std::to_string(column);
    const auto got = ParseEnvelopeCSV(wide + "\n0.75;1\n");
    ASSERT_EQ(got.size(), 2u);
    EXPECT_DOUBLE_EQ(got[0].x, 0.5);
    EXPECT_DOUBLE_EQ(got[0].y, 0.25);
    EXPECT_DOUBLE_EQ(got[1].x, 0.75);
}

TEST_F(EnvelopeMenu, ImportRoundTripsExportAndLeavesTheEnvelopeWhenTheFileCannotBeRead) {
    YTempFolder folder{"kw-envelope-csv"};
    // The x value has just six decimals because the file keeps no more; an exact third would come
    // back about 3e-7 off, outside the tolerance of Expect.
    SetPoints({{0, 0.125}, {0.333333, 0.75}, {0.5, 1}, {1, 0}});
    Open();
    const YString path = YString::FromCString((folder.Path() + "/points.csv").c_str());
    // Keeps the program's own chooser, to be put back at the end. The replacement captures path by
    // reference and must not be called once this test has returned.
    const YEnvelopeGraphMenu::CSVFileChooser program = YEnvelopeGraphMenu::GetCSVFileChooser();
    YEnvelopeGraphMenu::GetCSVFileChooser() = [&](YEnvelopeGraphMenu&, bool, YEnvelopeGraphMenu::YCSVChoice& c) {
        c.path = path;
        return true;
    };
    menu->OnExportCSV();
    // Opened in binary, as text mode can turn CRLF into a bare line feed on Windows and hide the
    // line endings being compared.
    std::ifstream in(folder.Path() + "/points.csv", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "0.000000;0.125000\r\n0.333333;0.750000\r\n0.500000;1.000000\r\n1.000000;0.000000\r\n");
    e.Clear();
    // The flag true replaces the envelope's points, false merges into them. The result is the
    // number of points read from the file, not the envelope's new total.
    EXPECT_EQ(menu->ImportCSV(path, true), 4);
    Expect({{0, 0.125}, {0.333333, 0.75}, {0.5, 1}, {1, 0}});
    // Merging and clamping.
    {
        // The inner block closes the stream, so the text is in the file before the import opens
        // it.
        std::ofstream out(folder.Path() + "/more.csv", std::ios::binary);
        out << "2;-1\n0.25;0.5\n1e999;-1e999\n";
    }
    EXPECT_EQ(menu->ImportCSV(YString::FromCString((folder.Path() + "/more.csv").c_str()), false), 3);
    // (2, -1) and (1e999, -1e999) are both clamped to (1, 0). Points with equal x are kept side by
    // side, so 4 + 3 gives 7.
    Expect({{0, 0.125}, {0.25, 0.5}, {0.333333, 0.75}, {0.5, 1}, {1, 0}, {1, 0}, {1, 0}});
    // Replacing is requested here, yet the old points survive: the file has to be read
    // successfully before the envelope is cleared.
    EXPECT_THROW(menu->ImportCSV(YString::FromCString((folder.Path() + "/missing.csv").c_str()), true), YException);
    EXPECT_EQ(e.GetCount(), 7) << "a file that cannot be read leaves the points";
    YEnvelopeGraphMenu::GetCSVFileChooser() = program;
}

TEST(EnvelopeFormula, FillsSamplesClampsAndRefusesWhatIsNotANumber) {
    YEnvelope e;
    ASSERT_TRUE(FillEnvelopeFromFormula(e, YString("x"), 16));
    ASSERT_EQ(e.GetCount(), 16);
    for (int32_t i = 0; i < 16; ++i) {
        // The samples include both ends of the range, so 16 points have 15 gaps and the last one
        // lies at x 1.
        EXPECT_NEAR(e.GetPoint(i).x, i / 15.0, 1e-12);
        EXPECT_NEAR(e.GetPoint(i).y, i / 15.0, 1e-12);
    }
    ASSERT_TRUE(FillEnvelopeFromFormula(e, YString("2*x"), 5));
    // At x 0, 0.25, 0.5, 0.75 and 1 the formula gives 0, 0.5, 1, 1.5 and 2; the last two are
    // clamped to 1.
    const double expected[] = {0, 0.5, 1, 1, 1};
    for (int32_t i = 0; i < 5; ++i) EXPECT_NEAR(e.GetPoint(i).y, expected[i], 1e-12);
    ASSERT_TRUE(FillEnvelopeFromFormula(e, YString("0.5"), 2));
    EXPECT_EQ(e.GetCount(), 2);
    const int32_t stamp = e.changeStamp;
    // The first two texts do not parse. With 8 samples, 10^(400*x) is finite up to x 5/7 and
    // overflows at 6/7, so the refusal comes in the middle of the samples and must still leave the
    // envelope as it was. The last formula takes the root of a negative number.
    for (const char* bad : {"", "x*", "10^(400*x)", "(0-1-x)^0.5"})
        EXPECT_FALSE(FillEnvelopeFromFormula(e, YString::FromCString(bad), 8)) << bad;
    EXPECT_EQ(e.GetCount(), 2);
    EXPECT_EQ(e.changeStamp, stamp);
}

TEST(AudioLevels, PeaksPerDetailWindowScaledToTheRange) {
    YSampleBuffer sample;
    sample.SetFormat(2, 48000, 96000, true);
    for (int32_t i = 0; i < 96000; ++i) {
        // Blocks of 480 frames last 0.01 seconds at 48000 frames per second, so each analysis
        // window falls on exactly one block.
        sample.GetChannel(0)[i] = (i / 480) % 2 ? 0.5f : -0.25f;
        sample.GetChannel(1)[i] = 1.0f;
    }
    YEnvelope e;
    // The range is in seconds: 0 to 1 covers the first half of this two-second sample, and windows
    // of 0.01 give 100 points.
    AnalyseSampleLevels(e, sample, 0, 1, 0.01);
    ASSERT_EQ(e.GetCount(), 100);
    for (int32_t k = 0; k < 100; ++k) {
        EXPECT_NEAR(e.GetPoint(k).x, k / 100.0, 1e-12);
        // The window peaks are the magnitudes 0.25 and 0.5. Scaled so that the loudest one reaches
        // 1, they become 0.5 and 1. The constant 1.0 in the second channel would flatten
        // everything if it counted.
        EXPECT_NEAR(e.GetPoint(k).y, k % 2 ? 1.0 : 0.5, 1e-12) << "only channel 0 counts";
    }
    YSampleBuffer silent;
    silent.SetFormat(1, 4000, 4000, true);
    // A detail of 0.0001 seconds is 0.4 of a frame at this rate, so the window is raised to one
    // frame.
    AnalyseSampleLevels(e, silent, 0, 1, 0.0001);
    EXPECT_EQ(e.GetCount(), 3999) << "at least one frame per point";
    // The loudest peak is 0 here, so scaling must not divide by it; the points have to be 0, not
    // NaN.
    EXPECT_EQ(e.GetPoint(10).y, 0);
    // An empty range removes the points of the previous analysis rather than keeping them.
    AnalyseSampleLevels(e, silent, 0.5, 0.5, 0.01);
    EXPECT_EQ(e.GetCount(), 0);
}

namespace {

// Collects the captions of the buttons without a name, depth first, so the result follows the
// order of the children. Named buttons are left out and are looked up with FindDescendant instead.
std::vector<std::string> ButtonCaptions(YControl& menu) {
    std::vector<std::string> out;
    std::function<void(YControl&)> walk = [&](YControl& c) {
        for (YControl* child : c.GetChildren()) {
            if (dynamic_cast<YButton*>(child) && child->GetName().IsEmpty()) {
                YString text;
                static_cast<YButton*>(child)->GetCaptionHandle()->GetText(text);
                out.push_back(grapheditors::Text(text));
            }
            walk(*child);
        }
    };
    walk(menu);
    return out;
}

// Searches depth first and returns the first match or null. The root's own name is not compared.
YControl* FindDescendant(YControl& root, const char* name) {
    std::function<YControl*(YControl&)> walk = [&](YControl& c) -> YControl* {
        for (YControl* child : c.GetChildren()) {
            if (grapheditors::Text(child->GetName()) == name) return child;
            if (YControl* found = walk(*child)) return found;
        }
        return nullptr;
    };
    return walk(root);
}

} // namespace

TEST_F(EnvelopeMenu, EntriesFollowTheNumberOfTargets) {
    // The number of points, the captions of the unnamed buttons in their order, and whether the
    // panels for point properties exist.
    struct Case {
        int32_t points;
        std::vector<std::string> unnamed;
        bool panels;
    };
    const std::vector<std::string> always = {"Export CSV", "Import CSV", "Expression evaluator", "Analyse audio"};
    // Takes the list by value, so every case gets its own copy with the four constant entries
    // appended.
    auto with = [&](std::vector<std::string> head) {
        head.insert(head.end(), always.begin(), always.end());
        return head;
    };
    // An empty envelope offers nothing that acts on points. Distributing needs a point between two
    // others, so its entry appears at three points but not at two.
    const Case cases[] = {
        {0, with({}), false},
        {2, with({"Clear points", "Randomize", "Mirror X", "Mirror Y"}), true},
        {3, with({"Clear points", "Distribute points", "Randomize", "Mirror X", "Mirror Y"}), true},
    };
    for (const Case& c : cases) {
        e.Clear();
        for (int32_t i = 0; i < c.points; ++i) e.AppendPoint(new YEnvelopePoint(i / 3.0, 0.5, 0.0));
        Open();
        EXPECT_EQ(ButtonCaptions(*menu), c.unnamed) << c.points;
        EXPECT_NE(FindDescendant(*menu, "Insert"), nullptr);
        EXPECT_NE(FindDescendant(*menu, "StepSequencer"), nullptr);
        EXPECT_EQ(FindDescendant(*menu, "Curvature") != nullptr, c.panels) << c.points;
        EXPECT_EQ(menu->curveTypeSelector != nullptr, c.panels);
    }
}

TEST_F(EnvelopeMenu, BellsDisableThePanelsUntilTheKindChanges) {
    SetPoints({{0, 0}, {0.5, 1}, {1, 0}});
    e.GetPoint(0).type = 9;
    e.GetPoint(0).flags |= kLockSides;
    // Kind 2 is the bells kind. The panels are still built for it, but disabled.
    e.kind = 2;
    Open({0, 1});
    ASSERT_EQ(menu->pointGroup.size(), 2u);
    EXPECT_FALSE(menu->pointGroup[0]->IsEnabled());
    EXPECT_EQ(menu->curveTypeSelector->GetSelected(), 9) << "the first target's type";
    EXPECT_TRUE(menu->lockSides);
    // The kind is changed behind the menu's back, so the panels stay as they are until
    // OnGlobalChange brings the menu in line with the envelope.
    e.kind = 0;
    menu->OnGlobalChange();
    EXPECT_TRUE(menu->pointGroup[0]->IsEnabled());
    EXPECT_TRUE(menu->pointGroup[1]->IsEnabled());
    EXPECT_EQ(targets.size(), 3u) << "the targets are refreshed to all points";
}

TEST_F(EnvelopeMenu, InsertAndClearAreEnabledByThePointLimits) {
    SetPoints({{0, 0}, {1, 0}});
    // With two points and a maximum of two the envelope is full, so Insert has to be disabled.
    graph.maximumPointCount = 2;
    graph.minimumPointCount = 2;
    Open();
    EXPECT_FALSE(FindDescendant(*menu, "Insert")->IsEnabled());
    graph.maximumPointCount = 3;
    graph.minimumPointCount = 1;
    // The menu is built again after the limits change; a maximum of 3 then leaves room for one
    // more point.
    Open();
    EXPECT_TRUE(FindDescendant(*menu, "Insert")->IsEnabled());
    // Clearing all points keeps only the fixed ones.
    e.GetPoint(0).flags |= kXFixed;
    menu->FinishMenu(YEnvelopeGraphMenu::kModalClear);
    Expect({{0, 0}});
    // A result other than the clearing one must leave the points alone.
    menu->FinishMenu(1);
    Expect({{0, 0}});
}

TEST(EnvelopeKind, NamesCompareWithoutCaseAndClamp) {
    int32_t kind = 5;
    // The value works directly on the caller's integer and clamps it at construction, 5 to 2 here
    // and -1 to 0 below.
    YEnvelopeKindValue value(kind);
    EXPECT_EQ(kind, 2);
    int32_t low = -1;
    YEnvelopeKindValue other(low);
    EXPECT_EQ(low, 0);
    struct Case {
        const char* text;
        int32_t index;
    };
    // Empty and unknown names fall back to index 0. As every assignment goes through to kind, that
    // variable is what is compared.
    for (const Case& c : {Case{"drawing", 1}, Case{"BELLS", 2}, Case{"", 0}, Case{"Loud", 0}}) {
        value.SetFromDisplayText(YString::FromCString(c.text));
        EXPECT_EQ(kind, c.index) << c.text;
    }
    YString text;
    // The three names are spread evenly over positions 0 to 1, so the middle one lies at 0.5.
    for (const auto& [position, name] : {std::pair{0.0, "Normal"}, {0.5, "Drawing"}, {1.0, "Bells"}}) {
        value.FormatPosition(text, position);
        EXPECT_EQ(grapheditors::Text(text), name);
    }
    // A name read as a number is the kind's index itself.
    for (const Case& c : {Case{"Drawing", 1}, Case{"bells", 2}, Case{"", 0}, Case{"Loud", 0}})
        EXPECT_EQ(value.TextToNumber(YString::FromCString(c.text)), c.index) << c.text;
    // The description has a value but no default. The loop above left kind at 0, so the 2 found
    // afterwards must come from the loaded text.
    YXMLItem item(YString("value"));
    YVariant v;
    v.SetText(YString("Bells"));
    item.SetAttribute(YHashedString("value"), v);
    value.LoadDescription(item);
    EXPECT_EQ(kind, 2);
    EXPECT_EQ(value.GetDefaultIndex(), 2) << "a value without a default becomes the default";
}

TEST_F(EnvelopeMenu, TheExpressionWindowRebuildsAtEveryTextThatParses) {
    SetPoints({{0, 0.3}, {1, 0.3}});
    YGraphExpressionWindow window(nullptr, graph);
    EXPECT_EQ(window.pointCount.Get(), 16);
    window.Apply();
    EXPECT_EQ(e.GetCount(), 2) << "the empty text leaves the envelope";
    window.GetEdit()->SetText(YString("1-x"));
    window.Apply();
    ASSERT_EQ(e.GetCount(), 16);
    // The last of the 16 samples lies at x 1, where 1-x is 0.
    EXPECT_NEAR(e.GetPoint(15).y, 0, 1e-12);
    window.GetEdit()->SetText(YString("1-"));
    window.Apply();
    EXPECT_EQ(e.GetCount(), 16) << "an incomplete text changes nothing";
    // Stores a count above the upper limit, which the clamp then reduces to 256.
    window.pointCount.Store(300);
    window.pointCount.Clamp();
    EXPECT_EQ(window.pointCount.Get(), 256);
}

TEST_F(EnvelopeMenu, TheAnalyserStartsEmptyAndShowsALoadedSample) {
    SetPoints({{0, 0.3}, {1, 0.3}});
    YSampleLevelAnalyzer window(nullptr, graph);
    EXPECT_FALSE(window.editor->IsVisible());
    EXPECT_EQ(window.detail.Get(), 0.01);
    // 2000 frames at 1000 per second last two seconds, which is the upper end the editor's x axis
    // has to show.
    window.sample.SetFormat(1, 1000, 2000, true);
    for (int32_t i = 0; i < 2000; ++i) window.sample.GetChannel(0)[i] = i < 500 ? 0.25f : 1.0f;
    // The sample was filled directly instead of being loaded, so the window has to be told to show
    // it.
    window.UpdateView();
    EXPECT_TRUE(window.editor->IsVisible());
    EXPECT_EQ(window.editor->xHigh, 2.0);
    window.OnSettingChange();
    // A detail of 0.01 gives 100 points for one second. Its first 500 frames are at 0.25, so the
    // first point is quiet and the last is at full level.
    ASSERT_EQ(e.GetCount(), 100);
    EXPECT_NEAR(e.GetPoint(0).y, 0.25, 1e-12);
    EXPECT_NEAR(e.GetPoint(99).y, 1.0, 1e-12);
}

TEST_F(EnvelopeMenu, TheModeSelectorListsTheThreeKinds) {
    SetPoints({{0, 0}, {1, 1}});
    e.kind = 2;
    Open();
    // Stops the test if the list has another length, since the item at index 1 is read next.
    ASSERT_EQ(menu->modeSelector->GetItemCount(), 3);
    YString text;
    menu->modeSelector->GetItem(1).caption.GetText(text);
    EXPECT_EQ(grapheditors::Text(text), "Drawing");
    EXPECT_EQ(menu->modeSelector->GetSelected(), 2);
}

TEST_F(EnvelopeMenu, TheCaptionBarStartsWithTheRandomizerBeforeThePresetBar) {
    // The preset buttons have to be installed before the menu is built, or its caption bar would
    // not contain them.
    InstallPresetControls(false);
    SetPoints({{0, 0}, {1, 1}});
    Open();
    std::vector<std::pair<std::string, int32_t>> buttons;
    // Names and orders are copied out, because the button list goes away with the menu. The
    // comparison comes after the clean-up, so a mismatch cannot leave the preset controls
    // installed for other tests.
    for (const auto& b : menu->GetCaptionButtonList()) buttons.emplace_back(grapheditors::Text(b->name), b->order);
    menu.reset();
    RemovePresetControls();
    // The randomizer (166) comes first; the bar's own "Random" (159) loads a stored preset.
    const std::vector<std::pair<std::string, int32_t>> expected = {
        {"Random", 166}, {"Presets", 156}, {"Previous", 157}, {"Next", 158},
        {"Random", 159}, {"Create", 161},  {"Copy", 165},     {"Paste", 165}};
    EXPECT_EQ(buttons, expected);
}

TEST_F(EnvelopeMenu, AnyFailureOfTheMenuRunIsReportedAndEndsItQuietly) {
    // Static, so that the observer can be a lambda without captures. It keeps its contents if the
    // test is repeated in one process, hence the clear.
    static std::vector<std::string> reports;
    reports.clear();
    SetSystemExceptionObserverForTesting([](const YString& report) { reports.push_back(grapheditors::Text(report)); });
    YControl* main = MakeStyledWindow("main", {400, 300});
    auto* probe = new ScriptProbe(main, YString("probe"));
    probe->SetRect({300, 0, 309, 9});
    StandardControls::Open(main);
    // The key is posted to the main window and has to arrive at the probe, which therefore needs
    // the focus.
    probe->SetFocus();
    SetPoints({{0, 0}, {0.5, 1}, {1, 0}});
    targets = {&e.GetPoint(1)};
    // A local menu hides the fixture's, because this one needs the probe as its first argument:
    // the probe's repaint is what fails.
    YEnvelopeGraphMenu menu(probe, graph, nullptr, targets, true);
    // Runs inside the menu's modal loop. The repaint is made to fail only now, so everything up to
    // the end of the run works normally.
    probe->script = [probe](YControl* modal) {
        probe->failRepaint = true;
        ASSERT_NE(modal, nullptr);
        modal->EndModal(YEnvelopeGraphMenu::kModalClear);
    };
    // Posted before ExecuteMenu, which does not return until the run has ended. The key waits in
    // the queue, and the modal loop delivers it to the probe, whose script closes the menu.
    platform::window::PostMessage(BackEnd()->GetNativeHandle(main), platform::window::msg::kKeyDown,
                                  ScriptProbe::kScriptKey, 1);
    menu.ExecuteMenu();
    SetSystemExceptionObserverForTesting(nullptr);
    // Tearing the windows down may repaint the probe, which must not throw any more.
    probe->failRepaint = false;
    EXPECT_EQ(e.GetCount(), 2) << "the point was cleared before the repaint failed";
    EXPECT_EQ(reports, (std::vector<std::string>{"SYSTEM EXCEPTION! YEnvelopeGraphMenu::ExecuteMenu"}));
}

TEST_F(EnvelopeMenu, EveryHandlerReportsAFailureUnderItsOwnNameAndKeepsItsEdit) {
    static std::vector<std::string> reports;
    SetSystemExceptionObserverForTesting([](const YString& report) { reports.push_back(grapheditors::Text(report)); });
    YControl* main = MakeStyledWindow("main", {400, 300});
    auto* probe = new ScriptProbe(main, YString("probe"));
    StandardControls::Open(main);
    SetPoints({{0, 0.25}, {0.5, 1}, {1, 0}});
    targets = {&e.GetPoint(1)};
    YEnvelopeGraphMenu menu(probe, graph, nullptr, targets, true);
    // Accepts two steps and leaves the values as the menu supplied them, so that OnStepSequencer
    // really edits the envelope and reaches its repaint.
    YEnvelopeGraphMenu::GetStepEditor() = [](YEnvelopeGraphMenu&, int32_t& count, double*) {
        count = 2;
        return true;
    };
    // The repaint that ends every handler fails with something other than the framework's exception.
    probe->failRepaint = true;
    // Each handler with the names that its reports must carry, in the order they arrive.
    const std::pair<void (YEnvelopeGraphMenu::*)(), std::vector<const char*>> cases[] = {
        {&YEnvelopeGraphMenu::OnInvertY, {"OnInvertY"}},
        {&YEnvelopeGraphMenu::OnGlobalChange, {"OnGlobalChange"}},
        {&YEnvelopeGraphMenu::OnLockChange, {"OnLockChange"}},
        {&YEnvelopeGraphMenu::OnDistribute, {"OnDistribute"}},
        {&YEnvelopeGraphMenu::OnRandomize, {"OnRandomize"}},
        {&YEnvelopeGraphMenu::OnCurvatureChange, {"OnCurvatureChange"}},
        {&YEnvelopeGraphMenu::OnClearCurvature, {"OnClearCurvature"}},
        {&YEnvelopeGraphMenu::OnIntegralCurvature, {"OnIntegralCurvature"}},
        {&YEnvelopeGraphMenu::OnLockSidesChange, {"OnLockSidesChange"}},
        {&YEnvelopeGraphMenu::OnProportionalChange, {"OnProportionalChange"}},
        {&YEnvelopeGraphMenu::OnSmoothnessCheckChange, {"OnSmoothnessCheckChange"}},
        {&YEnvelopeGraphMenu::OnClearSmoothing, {"OnClearSmoothing"}},
        {&YEnvelopeGraphMenu::OnStepSequencer, {"OnStepSequencer"}},
        // Mirror X refreshes the menu first, whose repaint fails under the refresh's own name.
        {&YEnvelopeGraphMenu::OnInvertX, {"OnGlobalChange", "OnInvertX"}},
    };
    int32_t stamp = e.changeStamp;
    for (const auto& [action, names] : cases) {
        reports.clear();
        // The exception has to be caught inside the handler; one that escaped would reach the code
        // that called it.
        EXPECT_NO_THROW((menu.*action)()) << names.back();
        std::vector<std::string> expected;
        for (const char* name : names) expected.push_back(std::string("SYSTEM EXCEPTION! YEnvelopeGraphMenu::") + name);
        EXPECT_EQ(reports, expected);
        EXPECT_NE(e.changeStamp, stamp) << names.back() << ": the change was announced before the repaint";
        // Taken anew after every case, so that each handler must announce a change of its own and
        // cannot pass on an earlier one.
        stamp = e.changeStamp;
        // This is the first case, so the point still has its initial y of 1, which the mirror
        // turns into 0. The failed repaint must not undo that.
        if (action == &YEnvelopeGraphMenu::OnInvertY) {
            EXPECT_EQ(e.GetPoint(1).y, 0.0) << "the mirror stays done";
        }
    }
    // The observer, the failing repaint and the step editor are all reset, as the observer and the
    // editor would otherwise carry over into later tests.
    SetSystemExceptionObserverForTesting(nullptr);
    probe->failRepaint = false;
    YEnvelopeGraphMenu::GetStepEditor() = nullptr;
}
