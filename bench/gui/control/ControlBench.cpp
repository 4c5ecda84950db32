// The control base's two hot paths, each beside a plain loop over the same tree: a window of 2,000
// controls built from a GUI description, laid out and painted into the recording drawer, beside
// empty nodes made from the same XML; and 100,000 mouse moves routed through a 10-level tree, beside
// a plain descent to the deepest node under the point.

#include "support/BenchSupport.h"

#include "core/streams/YMemoryStream.h"
#include "gui/control/YControl.h"
#include "gui/control/YGUITypeRegistry.h"
#include "gui/drawing/support/YRecordingDrawer.h"
#include "support/YTestStyle.h"
#include "xml/YXMLItem.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// A window with a ten-column grid of 100 framed panels, each holding 19 containers in a column:
// 2,001 controls.
std::string WideDescription() {
    std::string xml =
        R"(<window type="container" name="main" controltype="window"><g type="grid" columns="10">)";
    for (int panel = 0; panel < 100; ++panel) {
        xml += R"(<p type="container" controltype="panel" name="panel)" + std::to_string(panel) +
               R"("><v type="vertical" spacing="1">)";
        for (int i = 0; i < 19; ++i)
            xml += R"(<c type="container" controltype="button" minclientsizex="24" minclientsizey="6"/>)";
        xml += "</v></p>";
    }
    return xml + "</g></window>";
}

// Ten nested levels; each level stands in a row after three narrow siblings, takes the rest of the
// row and holds the next level, so that most of the window lies ten levels deep.
std::string DeepDescription() {
    std::string xml;
    std::string tail;
    for (int level = 0; level < 10; ++level) {
        const char* type = level == 0 ? "window" : "panel";
        xml += std::string(R"(<c type="container" controltype=")") + type + R"(" name="level)" +
               std::to_string(level) + R"("><h type="horizontal" spacing="1">)";
        for (int sibling = 0; sibling < 3; ++sibling)
            xml +=
                R"(<s type="container" controltype="button" minclientsizex="4" minclientsizey="4" layoutratiox="0"/>)";
        tail = "</h></c>" + tail;
    }
    return xml + R"(<leaf type="container" controltype="button" minclientsizex="8" minclientsizey="8"/>)" +
           tail;
}

void Read(YXMLItem& item, const std::string& xml) {
    YMemoryStream stream;
    stream.Write(xml.data(), static_cast<int64_t>(xml.size()));
    stream.Seek(0, YSeekOrigin::FromStart);
    item.LoadFromText(stream);
}

// The plain tree of the anchors.
struct PlainNode {
    std::vector<std::unique_ptr<PlainNode>> children;
    YRect rect; // in the parent's coordinates
};

std::unique_ptr<PlainNode> PlainFromItem(const YXMLItem& item) {
    auto node = std::make_unique<PlainNode>();
    for (const YXMLItem* sub = item.GetFirstSubItem(); sub; sub = sub->GetNext())
        node->children.push_back(PlainFromItem(*sub));
    return node;
}

std::unique_ptr<PlainNode> PlainFromControl(const YControl& control) {
    auto node = std::make_unique<PlainNode>();
    const YPoint offset = control.GetOffsetInParent();
    node->rect = {offset.x, offset.y, offset.x + control.GetSize().width - 1,
                  offset.y + control.GetSize().height - 1};
    for (const YControl* child : control.GetChildren()) node->children.push_back(PlainFromControl(*child));
    return node;
}

const PlainNode* PlainDeepest(const PlainNode& node, YPoint point) {
    for (auto it = node.children.rbegin(); it != node.children.rend(); ++it) {
        const YRect& r = (*it)->rect;
        if (point.x < r.left || point.x > r.right || point.y < r.top || point.y > r.bottom) continue;
        const PlainNode* deeper = PlainDeepest(**it, {point.x - r.left, point.y - r.top});
        return deeper ? deeper : it->get();
    }
    return nullptr;
}

std::unique_ptr<YControl> Build(const YXMLItem& item) {
    return std::unique_ptr<YControl>(
        YGUITypeRegistry::CreateFromDescription(EnsureTypeRegistry(), &YControl::GetRoot(), item));
}

void BM_Window2000_Control(benchmark::State& state) {
    YXMLItem item;
    Read(item, WideDescription());
    YTestStyle style;
    style.frame = 2;
    for (auto _ : state) {
        std::unique_ptr<YControl> window = Build(item);
        window->SetStyle(&style);
        window->LayoutWindow();
        YRecordingDrawer drawer;
        drawer.width = window->GetSize().width;
        drawer.height = window->GetSize().height;
        drawer.clip = window->GetClientRect();
        YControl::PerformPaintDispatch(window.get(), drawer);
        benchmark::DoNotOptimize(drawer.calls.size());
    }
    state.SetItemsProcessed(state.iterations() * 2001);
}
BENCHMARK(BM_Window2000_Control)->Unit(benchmark::kMillisecond);

void BM_Window2000_PlainNodes(benchmark::State& state) {
    YXMLItem item;
    Read(item, WideDescription());
    for (auto _ : state) {
        std::unique_ptr<PlainNode> root = PlainFromItem(item);
        benchmark::DoNotOptimize(root.get());
    }
}
BENCHMARK(BM_Window2000_PlainNodes)->Unit(benchmark::kMillisecond);

constexpr int32_t kMoves = 100000;

// The pointer sweeps the window diagonally and back, so that the hovered control keeps changing.
YWindowPoint MoveAt(int32_t i, YSize size) {
    const int32_t span = std::min(size.width, size.height);
    const int32_t step = i % (2 * span);
    const int32_t at = step < span ? step : 2 * span - 1 - step;
    return {at * size.width / span, at * size.height / span};
}

// The ten-level window, built from `item` (which the caller keeps) and laid out at 800 x 600.
std::unique_ptr<YControl> DeepWindowLaidOut(YXMLItem& item) {
    Read(item, DeepDescription());
    std::unique_ptr<YControl> window = Build(item);
    window->SetSize({800, 600});
    window->LayoutWindow();
    return window;
}

void BM_MouseMoves10Levels_Control(benchmark::State& state) {
    YXMLItem item;
    std::unique_ptr<YControl> window = DeepWindowLaidOut(item);
    const YSize size = window->GetSize();
    for (auto _ : state) {
        for (int32_t i = 0; i < kMoves; ++i) {
            YControlMessage message;
            message.type = YControlMessage::kMove;
            message.position = MoveAt(i, size);
            YControl::DispatchMessage(window.get(), message);
        }
    }
    state.SetItemsProcessed(state.iterations() * kMoves);
}
BENCHMARK(BM_MouseMoves10Levels_Control)->Unit(benchmark::kMillisecond);

void BM_MouseMoves10Levels_PlainNodes(benchmark::State& state) {
    YXMLItem item;
    std::unique_ptr<YControl> window = DeepWindowLaidOut(item);
    const YSize size = window->GetSize();
    const std::unique_ptr<PlainNode> root = PlainFromControl(*window);
    window.reset();
    for (auto _ : state) {
        const PlainNode* last = nullptr;
        for (int32_t i = 0; i < kMoves; ++i) {
            const YWindowPoint p = MoveAt(i, size);
            last = PlainDeepest(*root, {p.x, p.y});
            benchmark::DoNotOptimize(last);
        }
    }
    state.SetItemsProcessed(state.iterations() * kMoves);
}
BENCHMARK(BM_MouseMoves10Levels_PlainNodes)->Unit(benchmark::kMillisecond);

const bool kSummary = bench::AddSummary([](const bench::Runs& runs) {
    const double window = bench::SecondsOf(bench::FindRun(runs, "BM_Window2000_Control"));
    const double plainWindow = bench::SecondsOf(bench::FindRun(runs, "BM_Window2000_PlainNodes"));
    if (window > 0 && plainWindow > 0)
        std::printf(
            "2,000 controls built, laid out and painted: %.2f ms; empty nodes from the same XML: %.3f ms; "
            "ratio %.1f\n",
            window * 1e3, plainWindow * 1e3, window / plainWindow);
    const double moves = bench::SecondsOf(bench::FindRun(runs, "BM_MouseMoves10Levels_Control"));
    const double plainMoves = bench::SecondsOf(bench::FindRun(runs, "BM_MouseMoves10Levels_PlainNodes"));
    if (moves > 0 && plainMoves > 0)
        std::printf("100,000 mouse moves through 10 levels: %.2f ms (%.0f ns each); plain descent: %.2f ms; "
                    "ratio %.1f\n",
                    moves * 1e3, moves * 1e9 / kMoves, plainMoves * 1e3, moves / plainMoves);
});

} // namespace
