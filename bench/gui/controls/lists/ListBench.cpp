// A list box of 100,000, 1,000,000 and 10,000,000 rows under the shipped "Charcoal" style: the time
// of a repaint of its 400 x 600 pixels and of a selection change that scrolls far. The anchor of
// each size is the same list ten times shorter: a repaint or a selection change must cost what the
// shown rows cost, so the longer list may take at most 1.5 times as long (ratio >= 0.67).

#include "gui/styles/ShippedStyle.h"
#include "support/BenchSupport.h"
#include "support/PairedRuns.h"

#include "gui/control/YControl.h"
#include "gui/controls/YListBox.h"
#include "gui/drawing/raster/YBitmap.h"
#include "gui/softdraw/drawer/YDrawerToYBitmap.h"
#include "gui/style/YTexturedStyle.h"
#include "xml/YXMLItem.h"

#include <array>
#include <cstdio>
#include <memory>
#include <string>

namespace {

constexpr int32_t kSizes[] = {100000, 1000000, 10000000};
constexpr int32_t kCallsPerRun = 200;
constexpr double kGoal = 1.0 / 1.5;

// The style and the lists live until the process ends: the framework's globals that their
// destructors need are gone by the time static objects are destroyed.
YTexturedStyle& Style() {
    static YTexturedStyle* style = [] {
        auto made = std::make_unique<YTexturedStyle>();
        benchstyle::LoadShippedStyle(*made);
        return made.release();
    }();
    return *style;
}

// Rows made when asked for, from a small pool: the model holds millions of rows without keeping
// them, as an application's model over its own data does.
class GeneratedRows final : public YListModel {
public:
    explicit GeneratedRows(int32_t count) : m_count(count) {
        for (auto& row : m_pool) row.item = std::make_unique<YTextListItem>();
    }
    int32_t GetCount() const override { return m_count; }
    YListItem* GetItem(int32_t index) const override {
        if (index < 0 || index >= m_count) return nullptr;
        Slot& slot = m_pool[static_cast<size_t>(index) % m_pool.size()];
        if (slot.index != index) {
            slot.index = index;
            YSharedText caption(YString::FromCString(("Plug-in number " + std::to_string(index)).c_str()), 0);
            caption.Edit().alignment = 1;
            slot.item->SetCaption(caption);
        }
        return slot.item.get();
    }
    int32_t MoveItem(int32_t, int32_t to) override { return to; }

private:
    struct Slot {
        int32_t index = -1;
        std::unique_ptr<YTextListItem> item;
    };
    int32_t m_count;
    mutable std::array<Slot, 128> m_pool;
};

struct ListFixture {
    std::unique_ptr<YControl> window;
    YListBox* list = nullptr;
    YBitmap target{400, 600};
    int32_t next = 0;

    explicit ListFixture(int32_t rows) {
        window = std::make_unique<YControl>(YControl::WindowTag{}, nullptr, YString("bench"));
        window->SetStyle(&Style());
        window->SetSize({400, 600});
        list = new YListBox(window.get(), YString("list"));
        list->SetRect({0, 0, 399, 599});
        list->itemHeight = 20;
        list->SetModel(new GeneratedRows(rows), true);
        list->RefreshFromModel();
        list->Select(rows / 2, false);
    }
    void Repaint() {
        YControlDrawerToYBitmap drawer(&target, list, list->GetPaintState(), &Style(), false, 0);
        list->PaintContent(drawer);
    }
    // Jumps between rows far apart, so that every change scrolls.
    void ChangeSelection() {
        const int32_t count = list->GetCount();
        next = (next + 1) & 7;
        list->Select(static_cast<int32_t>(static_cast<int64_t>(count) * (2 * next + 1) / 16), true);
    }
};

ListFixture& Fixture(int32_t rows) {
    static ListFixture* fixtures[std::size(kSizes)] = {};
    for (size_t i = 0; i < std::size(kSizes); ++i)
        if (kSizes[i] == rows) {
            if (!fixtures[i]) fixtures[i] = std::make_unique<ListFixture>(rows).release();
            return *fixtures[i];
        }
    std::abort();
}

void BM_ListRepaint(benchmark::State& state) {
    ListFixture& fixture = Fixture(static_cast<int32_t>(state.range(0)));
    for (auto _ : state) {
        fixture.Repaint();
        benchmark::DoNotOptimize(fixture.target.GetPixels());
    }
}
BENCHMARK(BM_ListRepaint)->Arg(kSizes[0])->Arg(kSizes[1])->Arg(kSizes[2])->Unit(benchmark::kMicrosecond);

void BM_ListSelectionChange(benchmark::State& state) {
    ListFixture& fixture = Fixture(static_cast<int32_t>(state.range(0)));
    for (auto _ : state) fixture.ChangeSelection();
}
BENCHMARK(BM_ListSelectionChange)->Arg(kSizes[0])->Arg(kSizes[1])->Arg(kSizes[2])->Unit(benchmark::kMicrosecond);

// Seconds per call of the operation on the list of the size, over one run of calls.
double PerCall(int32_t rows, bool repaint) {
    ListFixture& fixture = Fixture(rows);
    return bench::TimeCall([&] {
               for (int32_t i = 0; i < kCallsPerRun; ++i) {
                   if (repaint)
                       fixture.Repaint();
                   else
                       fixture.ChangeSelection();
               }
           }) /
           kCallsPerRun;
}

const bool kSummary = bench::AddSummary([](const bench::Runs&) {
    std::printf("\nLists ten times longer beside the shorter list (interleaved pairs; ratio = shorter's time / "
                "longer's; goal >= %.2f: at most 1.5 times as long)\n",
                kGoal);
    for (const bool repaint : {true, false})
        for (size_t i = 1; i < std::size(kSizes); ++i) {
            const int32_t longer = kSizes[i];
            const int32_t shorter = kSizes[i - 1];
            const bench::PairedTimes times =
                bench::TimePairs({[&] { return PerCall(longer, repaint); }, {}},
                                 {[&] { return PerCall(shorter, repaint); }, {}});
            const double ratio = times.MedianRatio();
            std::printf("  %-16s %9d rows %9.2f us  %9d rows %9.2f us  ratio %.2f (median of %zu pairs, spread "
                        "%.2f-%.2f)%s\n",
                        repaint ? "repaint" : "selection change", longer, times.MedianOurs() * 1e6, shorter,
                        times.MedianTheirs() * 1e6, ratio, times.ours.size(), times.MinRatio(), times.MaxRatio(),
                        ratio >= kGoal ? "" : "  (missed)");
        }
});

} // namespace
