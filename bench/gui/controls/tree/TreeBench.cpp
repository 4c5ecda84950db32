// The tree control at 10,000, 100,000 and 1,000,000 nodes: expanding the whole tree (every node
// becomes a row), repainting a view of 40 rows in the middle, and moving the selection one row
// down. The goal: the cost per row shown must not grow with the size of the tree beyond what is
// shown; at ten times the nodes a row may cost at most 1.5 times what it costs at 100,000. Each
// size is timed beside 100,000 in interleaved pairs; the ratio is the 100,000 figure over the
// other's (above 1: cheaper per row than at 100,000), so the goal is a ratio of at least 1 / 1.5.

#include "support/BenchSupport.h"
#include "support/PairedRuns.h"

#include "gui/control/YControl.h"
#include "gui/controls/tree/YTreeControl.h"
#include "gui/drawing/raster/YBitmap.h"
#include "gui/softdraw/drawer/YDrawerToYBitmap.h"
#include "gui/style/YStyle.h"

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>

namespace {

class BenchStyle : public YStyle {
public:
    BenchStyle() { m_metrics[10] = 16; }
};

constexpr int32_t kViewRows = 40;
constexpr int32_t kFanOut = 10;

// A window with a tree of `nodes` items below a hidden root, ten children to a node, all closed;
// captions share one text, as the rows are what is measured. The nodes are made depth first, so
// that a node's subtree lies together in memory as a description's does.
struct TreeFixture {
    BenchStyle style;
    std::unique_ptr<YControl> window;
    YTreeControl* tree = nullptr;
    int32_t nodes = 0;

    explicit TreeFixture(int32_t count) : nodes(count) {
        window = std::make_unique<YControl>(YControl::WindowTag{}, nullptr, YString("bench"));
        window->SetStyle(&style);
        tree = new YTreeControl(window.get(), YString("tree"));
        tree->treeFlags &= static_cast<uint8_t>(~YTreeControl::kShowRoot);
        tree->SetRect({0, 0, 299, kViewRows * 16 - 1});
        tree->LayoutChildren();
        YTreeItem* root = tree->CreateRoot();
        const YSharedText caption(YString("Node caption"), 1);
        // Built depth first, in the order a description is read: ten children to a node, as deep as
        // the count needs.
        int32_t depth = 1;
        for (int64_t capacity = kFanOut; capacity < count; capacity = capacity * kFanOut + kFanOut) ++depth;
        int32_t made = 0;
        std::vector<YTreeItem*> stack{root};
        while (!stack.empty() && made < count) {
            YTreeItem* parent = stack.back();
            stack.pop_back();
            if (parent->GetDepth() >= depth) continue;
            std::vector<YTreeItem*> children;
            for (int32_t i = 0; i < kFanOut && made < count; ++i, ++made) {
                YTreeItem* child = parent->AddChild(caption);
                child->SetOpen(false);
                children.push_back(child);
            }
            stack.insert(stack.end(), children.rbegin(), children.rend());
        }
        tree->Actualise();
    }
    void CloseAll() {
        std::vector<YTreeItem*> stack{tree->GetRoot()};
        while (!stack.empty()) {
            YTreeItem* item = stack.back();
            stack.pop_back();
            if (item != tree->GetRoot()) item->SetOpen(false);
            for (int32_t i = 0; i < item->GetChildCount(); ++i) stack.push_back(item->GetChild(i));
        }
        tree->Actualise();
    }
    void ExpandAll() {
        tree->SetOpenAll(tree->GetRoot(), true, false);
        tree->Actualise();
    }
};

// The trees are built once per size; they go before the program's own statics (the control tree's
// root among them) are destroyed.
std::map<int32_t, std::unique_ptr<TreeFixture>>& Fixtures() {
    static std::map<int32_t, std::unique_ptr<TreeFixture>> fixtures;
    return fixtures;
}

TreeFixture& Fixture(int32_t nodes) {
    auto& fixture = Fixtures()[nodes];
    if (!fixture) fixture = std::make_unique<TreeFixture>(nodes);
    return *fixture;
}

double Seconds(const std::function<void()>& routine) {
    const auto start = std::chrono::steady_clock::now();
    routine();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Seconds per row of expanding the whole tree (from all closed).
bench::Side ExpandSide(int32_t nodes) {
    TreeFixture& f = Fixture(nodes);
    return {[&f] { return Seconds([&f] { f.ExpandAll(); }) / static_cast<double>(f.tree->GetRows().size()); },
            [&f] { f.CloseAll(); }};
}

// Seconds per shown row of 200 repaints of the view in the middle of the expanded tree.
struct Painter {
    YBitmap target{300, kViewRows * 16};
    std::unique_ptr<YControlDrawerToYBitmap> drawer;
};
bench::Side PaintSide(int32_t nodes) {
    TreeFixture& f = Fixture(nodes);
    auto painter = std::make_shared<Painter>();
    painter->drawer = std::make_unique<YControlDrawerToYBitmap>(&painter->target, f.tree, 1, &f.style, false, 0);
    return {[&f, painter] {
                return Seconds([&] {
                           for (int i = 0; i < 200; ++i) f.tree->PaintContent(*painter->drawer);
                       }) /
                       (200.0 * kViewRows);
            },
            [&f] {
                f.ExpandAll();
                f.tree->ScrollToItem(static_cast<int32_t>(f.tree->GetRows().size() / 2));
            }};
}

// Seconds per move of 2,000 selection moves one row down from the middle.
bench::Side SelectSide(int32_t nodes) {
    TreeFixture& f = Fixture(nodes);
    return {[&f] {
                const auto middle = static_cast<int32_t>(f.tree->GetRows().size() / 2);
                return Seconds([&] {
                           for (int32_t i = 0; i < 2000; ++i) f.tree->SelectRow(middle + i, false);
                       }) /
                       2000.0;
            },
            [&f] {
                f.ExpandAll();
                f.tree->SelectRow(0, false);
            }};
}

void BM_ExpandAll(benchmark::State& state) {
    TreeFixture& f = Fixture(static_cast<int32_t>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        f.CloseAll();
        state.ResumeTiming();
        f.ExpandAll();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(f.tree->GetRows().size()));
}
BENCHMARK(BM_ExpandAll)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_RepaintView(benchmark::State& state) {
    const bench::Side side = PaintSide(static_cast<int32_t>(state.range(0)));
    side.prepare();
    for (auto _ : state) benchmark::DoNotOptimize(side.run());
    state.SetItemsProcessed(state.iterations() * 200 * kViewRows);
}
BENCHMARK(BM_RepaintView)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

struct Goal {
    const char* what;
    bench::Side (*side)(int32_t);
};

const bool kSummary = bench::AddSummary([](const bench::Runs&) {
    std::printf("\nTree control: cost per shown row beside 100,000 nodes (ratio = cost at 100,000 / cost at the "
                "size; goal at 1,000,000: >= 0.67, i.e. at most 1.5 times the cost)\n");
    const Goal goals[] = {{"expand all", &ExpandSide}, {"repaint view", &PaintSide}, {"move selection", &SelectSide}};
    for (const Goal& goal : goals)
        for (const int32_t size : {10000, 1000000}) {
            const bench::PairedTimes times = bench::TimePairs(goal.side(size), goal.side(100000));
            const bool checked = size == 1000000;
            const bool met = times.MedianRatio() >= 1.0 / 1.5;
            std::printf("  %-15s %9d nodes: %8.1f ns/row, at 100,000 %8.1f ns/row, ratio %.2f (median of %zu pairs, "
                        "spread %.2f-%.2f)%s\n",
                        goal.what, size, times.MedianOurs() * 1e9, times.MedianTheirs() * 1e9, times.MedianRatio(),
                        times.ours.size(), times.MinRatio(), times.MaxRatio(),
                        checked ? (met ? "  goal: >= 0.67" : "  goal: >= 0.67 (missed)") : "");
        }
    std::fflush(stdout);
    Fixtures().clear();
});

} // namespace
