// Typing into a long multi-line edit: 10,000 characters typed at the end of a word-wrapped text of
// 100,000, 1,000,000 and 10,000,000 characters (after a first key that makes the text the edit's
// own), each key routed as a character message and the
// edit's text area painted after it; beside the same characters appended to a plain YString of the
// same size. The goal: a key does not cost more with more text, so a key at 10 MB costs at most
// 1.5 times a key at 1 MB (both timed in this process, in interleaved pairs). Typing in the middle
// of the text is printed as well, without a goal: every key there moves the text after the caret.

#include "support/BenchSupport.h"
#include "support/PairedRuns.h"

#include "gui/controls/YEdit.h"
#include "gui/drawing/fonts/YFont.h"
#include "gui/drawing/support/YRecordingDrawer.h"
#include "support/YTestStyle.h"
#include "system/streams/YFileStream.h"

#include <cstdio>
#include <memory>

namespace {

constexpr int32_t kKeys = 10000;
constexpr const char* kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The test tree's minimal style with DejaVu Sans 13 for every font.
class TextStyle : public YTestStyle, public YDrawerStyle {
public:
    TextStyle() {
        YFileStream file(YString::FromCString(kSans), YFileStream::kRead);
        m_font.LoadFromStream(file, false, false, 13, 13);
    }
    YFont* GetFont(YControl*, uint8_t, int32_t) override { return &m_font; }
    YAlphaMask* GetIcon(YControl*, uint8_t, int32_t) override { return nullptr; }
    YBitmap* GetStdBitmap(YControl*, uint8_t, int32_t) override { return nullptr; }
    void GetColor(YControl*, uint8_t, YColor& color, int32_t) override { color = YColor::FromArgb(0xFF000000u); }
    void AdjustColor(YControl*, uint8_t, YColor&, YColor) override {}
    int32_t GetMetric(YControl*, uint8_t, int32_t) override { return 0; }
    int32_t ScaleX(int32_t value) override { return value; }
    int32_t ScaleY(int32_t value) override { return value; }

private:
    YFont m_font;
};

TextStyle& Style() {
    static TextStyle style;
    return style;
}

// Sentences of words broken into paragraphs of about 400 characters.
YString MakeText(int32_t characters) {
    static const char* const kWords[] = {"the", "edit", "wraps", "long", "lines", "of", "text", "between", "words",
                                         "and", "keeps", "its", "caret", "in", "view"};
    YString text;
    text.Reserve(characters);
    int32_t paragraph = 0;
    for (int32_t word = 0; text.GetLength() < characters; ++word) {
        text.Append(YString::FromCString(kWords[(word * 7) % 15]));
        paragraph += 6;
        if (paragraph > 400) {
            text.Append(u'\n');
            paragraph = 0;
        } else {
            text.Append(u' ');
        }
    }
    return text.Mid(0, characters);
}

// The drawer the text area is painted into after each key: it keeps the calls of the last paint.
class PaintSink : public YRecordingDrawer {
public:
    YFont* GetFont(int32_t) override { return Style().GetFont(nullptr, 0, 0); }
};

struct Editor {
    std::unique_ptr<YControl> window;
    YEdit* edit = nullptr;
};

std::unique_ptr<Editor> MakeEditor(const YString& text, bool middle) {
    auto editor = std::make_unique<Editor>();
    editor->window = std::make_unique<YControl>(&YControl::GetRoot(), YString("EditBench"));
    editor->window->SetStyle(&Style());
    editor->window->SetSize({640, 480});
    editor->edit = new YEdit(editor->window.get(), YString("Edit"), text, false);
    editor->edit->SetMultiLine(true);
    editor->edit->layoutRatioY = 100;
    editor->window->SetClientControl(editor->edit);
    editor->window->LayoutWindow();
    editor->edit->SetCaret(middle ? text.GetLength() / 2 : text.GetLength());
    editor->edit->EnsureCaretVisible();
    // The first key makes the text the edit's own (it shares the caller's until then): a copy of
    // the whole text once, which the keys timed after it do not pay.
    YControlMessage message;
    message.type = YControlMessage::kCharacter;
    message.character = u' ';
    YControl::SendMessage(editor->edit, message, true);
    YControl::ExecutePendingChanges();
    return editor;
}

// Seconds for the keys: each a character message to the edit and a paint of its text area; the
// change notifications they queued run at the end.
double TypeKeys(Editor& editor) {
    PaintSink drawer;
    drawer.clip = editor.edit->GetClientRect();
    return bench::TimeCall([&] {
        for (int32_t i = 0; i < kKeys; ++i) {
            YControlMessage message;
            message.type = YControlMessage::kCharacter;
            message.character = i % 6 == 5 ? u' ' : static_cast<char16_t>(u'a' + i % 26);
            YControl::SendMessage(editor.edit, message, true);
            drawer.calls.clear();
            editor.edit->PaintContent(drawer);
        }
        YControl::ExecutePendingChanges();
    });
}

double AppendKeys(YString& text) {
    return bench::TimeCall([&] {
        for (int32_t i = 0; i < kKeys; ++i) text.Append(i % 6 == 5 ? u' ' : static_cast<char16_t>(u'a' + i % 26));
        benchmark::DoNotOptimize(text.GetLength());
    });
}

// One side that types into a fresh editor of the size (made outside the timing).
bench::Side TypingSide(int32_t characters, bool middle) {
    auto editor = std::make_shared<std::unique_ptr<Editor>>();
    auto text = std::make_shared<YString>(MakeText(characters));
    return {[editor] { return TypeKeys(**editor); },
            [editor, text, middle] {
                editor->reset();
                *editor = MakeEditor(*text, middle);
            }};
}

bench::Side AppendSide(int32_t characters) {
    auto target = std::make_shared<YString>();
    auto text = std::make_shared<YString>(MakeText(characters));
    return {[target] { return AppendKeys(*target); },
            [target, text] {
                *target = *text;
                target->Reserve(text->GetLength() + 1);
            }};
}

template <int32_t Characters> void BM_TypeAtEnd_vs_Append(benchmark::State& state) {
    bench::RunPairs(state, TypingSide(Characters, false), AppendSide(Characters));
}
BENCHMARK(BM_TypeAtEnd_vs_Append<100000>)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_TypeAtEnd_vs_Append<1000000>)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_TypeAtEnd_vs_Append<10000000>)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// The scaling goal: 10 MB (ours) against 1 MB (the anchor), and 1 MB against 100 kB.
template <int32_t Larger, int32_t Smaller> void BM_TypeAtEnd_Larger_vs_Smaller(benchmark::State& state) {
    bench::RunPairs(state, TypingSide(Larger, false), TypingSide(Smaller, false));
}
BENCHMARK(BM_TypeAtEnd_Larger_vs_Smaller<10000000, 1000000>)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);
BENCHMARK(BM_TypeAtEnd_Larger_vs_Smaller<1000000, 100000>)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

void BM_TypeInMiddle_10MB_vs_1MB(benchmark::State& state) {
    bench::RunPairs(state, TypingSide(10000000, true), TypingSide(1000000, true));
}
BENCHMARK(BM_TypeInMiddle_10MB_vs_1MB)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

void PrintKey(const bench::Runs& runs, const char* name, const char* size) {
    const auto* run = bench::FindRun(runs, name);
    if (!run) return;
    const double ours = bench::CounterOf(run, "ours_s");
    const double anchor = bench::CounterOf(run, "anchor_s");
    std::printf("  %-6s a key %7.2f us, a plain append %6.3f us; %s\n", size, ours * 1e6 / kKeys,
                anchor * 1e6 / kKeys, bench::PairedText(run).c_str());
}

const bool kSummary = bench::AddSummary([](const bench::Runs& runs) {
    std::printf("\n10,000 keys typed at the end of a word-wrapped multi-line edit, each painted, beside a plain "
                "append to a YString (both in process):\n");
    PrintKey(runs, "BM_TypeAtEnd_vs_Append<100000>", "100 kB");
    PrintKey(runs, "BM_TypeAtEnd_vs_Append<1000000>", "1 MB");
    PrintKey(runs, "BM_TypeAtEnd_vs_Append<10000000>", "10 MB");
    if (const auto* run = bench::FindRun(runs, "BM_TypeAtEnd_Larger_vs_Smaller<10000000, 1000000>")) {
        const double ratio = bench::PairedRatio(run);
        std::printf("  a key at 10 MB against a key at 1 MB: %s; goal: >= 0.67 (at most 1.5 times)%s\n",
                    bench::PairedText(run).c_str(), ratio >= 1 / 1.5 ? "" : " (missed)");
    }
    if (const auto* run = bench::FindRun(runs, "BM_TypeAtEnd_Larger_vs_Smaller<1000000, 100000>"))
        std::printf("  a key at 1 MB against a key at 100 kB: %s\n", bench::PairedText(run).c_str());
    if (const auto* run = bench::FindRun(runs, "BM_TypeInMiddle_10MB_vs_1MB"))
        std::printf("  in the middle of the text, 10 MB against 1 MB (no goal: the text after the caret moves): "
                    "%s\n",
                    bench::PairedText(run).c_str());
});

} // namespace
