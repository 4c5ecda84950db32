// The graph editor's paint in a banded dispatch tells its window the rows its graphs have done,
// which the window shows while the rest paints: what it tells is final (nothing painted after it
// changes it: the editor's hover label, its zoomer, a later sibling over it), and the pixels are
// those of the dispatch in one go.

#include "gui/controls/StandardControlsBSupport.h"

#include "GraphEditorTestSupport.h"
#include "graph/YEnvelope.h"
#include "graph/editors/YEnvelopeGraph.h"
#include "graph/editors/YGraphEditor.h"
#include "gui/controls/YStatic.h"
#include "gui/controls/YZoomer.h"
#include "gui/drawing/raster/YBitmap.h"
#include "gui/softdraw/drawer/YDrawerToYBitmap.h"
#include "gui/window/YControlServices.h"
#include "gui/window/YWin32WindowSystem.h"
#include "platform/gdi/Gdi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A graph that paints in one step, first of all, and names a hover text that the editor shows in
// a box after its graphs, in the plot's lower right part.
class HoverGraph : public YGraph {
public:
    void Paint(YGraphEditor& editor, YDrawer&) override {
        editor.SetHoverText(YString("hover"), YColor::FromArgb(0xFF102030u));
        editor.hoverPosition = {600, 400};
    }
};

// A rectangle told final and its pixels at the time it was told.
struct Told {
    YWindowRect rect;
    std::vector<uint32_t> pixels;
};

class EditorFinalRows : public ctlb::StandardControls {
protected:
    void SetUp() override {
        ctlb::StandardControls::SetUp();
        for (int32_t i = 0; i < 3000; ++i)
            envelope.AppendPoint(new YEnvelopePoint(i / 2999.0, 0.5 + 0.4 * std::sin(i * 0.01), 0.0));
        envelope.Validate();
        graph.SetEnvelope(&envelope, false);
        window = MakeStyledWindow("editorWindow", {900, 640});
        editor = new YGraphEditor(window, YString("editor"));
        editor->SetRect({0, 0, 899, 639});
        // Added last, painted first: the envelope's run of bands is the last of the graphs.
        editor->AddGraph(&graph, true);
        editor->AddGraph(&hover, false);
        // A later sibling over the editor's middle rows.
        cover = new YStatic(window, YString("cover"), YSharedText{}, true);
        cover->SetRect({200, 250, 420, 300});
        Open(window);
        editor->UpdateLayout();
        auto* drawer = dynamic_cast<YDrawerToYBitmap*>(BackEnd()->GetWindowDrawer(window));
        ASSERT_NE(drawer, nullptr);
        buffer = drawer->GetTarget();
        ASSERT_NE(buffer, nullptr);
    }
    void TearDown() override {
        graph.SetEnvelope(nullptr, false);
        ctlb::StandardControls::TearDown();
    }

    std::vector<uint32_t> Pixels(const YWindowRect& rect) const {
        std::vector<uint32_t> pixels;
        for (int32_t y = rect.top; y <= rect.bottom; ++y)
            for (int32_t x = rect.left; x <= rect.right; ++x) pixels.push_back(buffer->PixelAt(x, y).ToArgb());
        return pixels;
    }
    // The buffer after a full repaint over a marker colour, in one go or in bands.
    std::vector<uint32_t> Paint(const YPaintBands* bands) {
        buffer->Fill(YColor::FromArgb(0xFF12EF34));
        window->InvalidateWholeWindow();
        YControl::PerformPaintDispatch(window, bands);
        return Pixels({0, 0, buffer->GetWidth() - 1, buffer->GetHeight() - 1});
    }

    YEnvelope envelope;
    YEnvelopeGraph graph;
    HoverGraph hover;
    YControl* window = nullptr;
    YGraphEditor* editor = nullptr;
    YControl* cover = nullptr;
    YBitmap* buffer = nullptr;
};

bool Meets(const YWindowRect& a, const YRect& b) {
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

TEST_F(EditorFinalRows, TheRowsToldAreFinalAndThePixelsThoseOfOneGo) {
    const std::vector<uint32_t> once = Paint(nullptr);
    const int32_t bottom = buffer->GetHeight() - 1;
    for (int32_t pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "the pass that meets the editor" : "a later pass, in one band");
        std::vector<Told> told;
        std::vector<std::pair<int32_t, int32_t>> bands;
        YPaintBands banded{0, bottom, 100, [&](int32_t top, int32_t last) { bands.emplace_back(top, last); },
                           [&](const YWindowRect& rect) { told.push_back({rect, Pixels(rect)}); }};
        EXPECT_TRUE(Paint(&banded) == once);
        ASSERT_FALSE(told.empty());
        const YRect plot = editor->GetPlotRect();
        const YPoint at = editor->GetPositionInWindow();
        const YRect zoomer = editor->GetZoomerY()->GetRectInWindow();
        for (size_t i = 0; i < told.size(); ++i) {
            const YWindowRect& rect = told[i].rect;
            EXPECT_TRUE(told[i].pixels == Pixels(rect)) << "told at " << rect.top << ".." << rect.bottom;
            EXPECT_FALSE(Meets(rect, cover->GetRectInWindow()));
            EXPECT_FALSE(Meets(rect, zoomer));
            EXPECT_LT(rect.bottom, plot.bottom + at.y) << "ends above the hover label";
            // Within a band, one run of the same columns from row to row.
            if (i > 0 && told[i - 1].rect.bottom + 1 == rect.top) {
                EXPECT_EQ(rect.left, told[i - 1].rect.left);
            }
        }
        // Told before its band ended.
        EXPECT_GE(told.front().rect.top, bands.front().first);
        EXPECT_LE(told.back().rect.bottom, bands.back().second);
    }
}

// The window's own paint puts every pixel of the frame once, the parts told early among the puts
// before the rest around them; a part whose put fails is put with the rest of its band's rows.
TEST_F(EditorFinalRows, TheWindowPutsEachPixelOnceAndTheToldPartsFirst) {
    const int32_t width = buffer->GetWidth() + 1, height = buffer->GetHeight() + 1;
    for (const bool failing : {false, true}) {
        SCOPED_TRACE(failing ? "the first put fails" : "every put succeeds");
        platform::gdi::StartRecording();
        if (failing) platform::gdi::FailNextCalls("BitBlt", 1);
        window->InvalidateWholeWindow();
        Pump();
        const std::vector<platform::gdi::Call> calls = platform::gdi::StopRecording();
        std::vector<int32_t> puts(static_cast<size_t>(width) * height, 0);
        size_t count = 0;
        for (const platform::gdi::Call& call : calls) {
            if (call.name != "BitBlt" || call.args.size() < 5) continue;
            ++count;
            if (failing && count == 1) continue;
            const auto x = static_cast<int32_t>(call.args[1]), y = static_cast<int32_t>(call.args[2]);
            for (int32_t row = y; row < y + call.args[4]; ++row)
                for (int32_t column = x; column < x + call.args[3]; ++column)
                    if (row >= 0 && row < height && column >= 0 && column < width) ++puts[row * width + column];
        }
        // A failed put of the one part told leaves the band's rows to a single put: only a paint
        // whose puts all go is sure to show the told part apart.
        if (!failing) {
            EXPECT_GT(count, 2u) << "parts told early, then the rest around them";
        }
        const auto [fewest, most] = std::minmax_element(puts.begin(), puts.end());
        EXPECT_EQ(*fewest, 1);
        EXPECT_EQ(*most, 1);
    }
}

} // namespace
