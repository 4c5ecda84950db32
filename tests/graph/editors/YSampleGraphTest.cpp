// The sample graph: the samples and levels it draws for the editor's view, its colours, the
// cached picture, the chosen channel and the duration text.

#include "GraphEditorTestSupport.h"

#include "audio/buffer/YSampleBuffer.h"
#include "audio/painting/WaveformPainting.h"
#include "graph/editors/YGraphEditor.h"
#include "graph/editors/YSampleGraph.h"

#include <gtest/gtest.h>

using namespace grapheditors;

namespace {

struct Drawn {
    int32_t calls = 0;
    int32_t first = -1;
    int32_t last = -1;
    float low = 0;
    float high = 0;
    YColor even;
    YColor odd;
};

struct SampleGraph : ::testing::Test {
    YControl parent{nullptr, YString("p")};
    YGraphEditor* editor = nullptr;
    YSampleGraph graph;
    YSampleBuffer sample;
    FontDrawer drawer;
    Drawn drawn;

    void SetUp() override {
        editor = new YGraphEditor(&parent, YString("graph"));
        editor->SetSize({400, 300});
        editor->UpdateLayout();
        editor->AddGraph(&graph, false);
        drawer.clip = {0, 0, 399, 299};
        sample.SetFormat(2, 48000, 1000, true);
        for (int32_t i = 0; i < 1000; ++i) sample.GetChannel(0)[i] = static_cast<float>(i % 100) / 100.0f;
        SetSampleWaveformPainter([this](const YSampleBuffer&, YBitmap&, bool, int32_t first, int32_t last, float lo,
                                        float hi, YColor even, YColor odd, int32_t) {
            ++drawn.calls;
            drawn = {drawn.calls, first, last, lo, hi, even, odd};
        });
    }
    // The audio code's painter again, as the program has it: without one the graph draws its plain
    // waveform, and the golden pictures of the suites after this one would change.
    void TearDown() override { SetSampleWaveformPainter(DrawSampleWaveform); }
};

} // namespace

TEST_F(SampleGraph, WithoutASampleNothingIsDrawn) {
    graph.Paint(*editor, drawer);
    EXPECT_TRUE(drawer.calls.empty());
    EXPECT_EQ(graph.GetImage().GetWidth(), 0);
}

TEST_F(SampleGraph, TheViewChoosesTheSamplesAndTheLevels) {
    graph.sample = &sample;
    graph.Paint(*editor, drawer);
    EXPECT_EQ(drawn.first, 0);
    EXPECT_EQ(drawn.last, 999);
    EXPECT_FLOAT_EQ(drawn.low, -1);
    EXPECT_FLOAT_EQ(drawn.high, 1);
    const YRect& plot = editor->GetPlotRect();
    EXPECT_EQ(graph.GetImage().GetWidth(), plot.right - plot.left + 1);
    // The style colour gives red and green channels at least of value 64.
    EXPECT_EQ(drawn.even.red, 64);
    EXPECT_EQ(drawn.even.green, 0);
    EXPECT_EQ(drawn.odd.red, 0);
    EXPECT_GT(drawn.odd.green, 0);

    editor->SetView(0.25, 0.5, 0.5, 1);
    editor->UpdateLayout();
    graph.Paint(*editor, drawer);
    EXPECT_EQ(drawn.first, 250);
    EXPECT_EQ(drawn.last, 500);
    EXPECT_FLOAT_EQ(drawn.low, 0);
    EXPECT_FLOAT_EQ(drawn.high, 1);
}

TEST_F(SampleGraph, ThePictureIsRenderedOnceUntilTheViewOrSizeChanges) {
    graph.sample = &sample;
    graph.Paint(*editor, drawer);
    graph.Paint(*editor, drawer);
    EXPECT_EQ(graph.GetRenderCount(), 1);
    editor->UpdateLayout();
    graph.Paint(*editor, drawer);
    EXPECT_EQ(graph.GetRenderCount(), 2);
}

TEST_F(SampleGraph, AMissingChannelClearsThePicture) {
    graph.sample = &sample;
    graph.channel = 2;
    graph.Paint(*editor, drawer);
    EXPECT_EQ(graph.GetImage().GetWidth(), 0);
    EXPECT_EQ(drawn.calls, 0);
    graph.channel = 1;
    graph.UpdateTransform(*editor);
    graph.Paint(*editor, drawer);
    EXPECT_EQ(drawn.calls, 1);
    // An explicit colour and its hue turned by 40 for the odd channels.
    graph.channel = -1;
    graph.explicitColor = YColor{0, 0, 255, 255};
    graph.UpdateTransform(*editor);
    graph.Paint(*editor, drawer);
    EXPECT_EQ(drawn.even, (YColor{0, 0, 255, 255}));
    EXPECT_NE(drawn.odd, drawn.even);
}

TEST_F(SampleGraph, TheDurationIsWrittenInSecondsWithMilliseconds) {
    struct Case {
        int32_t length;
        const char* text;
    };
    for (const Case& c : {Case{96000, "2.000"}, Case{48000 * 180, "180.000"}, Case{1920, "0.040"}}) {
        YSampleBuffer longer;
        longer.SetFormat(1, 48000, c.length, true);
        graph.sample = &longer;
        graph.sampleFlags |= YSampleGraph::kShowDuration;
        drawer.calls.clear();
        graph.Paint(*editor, drawer);
        bool found = false;
        for (const std::string& call : drawer.calls)
            found |= call.find(std::string("\"") + c.text + "\"") != std::string::npos;
        EXPECT_TRUE(found) << c.text;
    }
    graph.sample = nullptr;
}

// Each graph fills and keeps its own spectrogram block: painting one never changes what the
// other shows, its ramp or its worker tasks.
TEST_F(SampleGraph, TwoAnalysisGraphsKeepTheirOwnSpectrogramSettings) {
    YGraphEditor* other = new YGraphEditor(&parent, YString("other"));
    other->SetSize({200, 100});
    other->UpdateLayout();
    YSampleGraph second;
    other->AddGraph(&second, false);
    graph.sample = second.sample = &sample;
    graph.sampleFlags |= YSampleGraph::kAnalysis;
    second.sampleFlags |= YSampleGraph::kAnalysis;
    graph.levelRangeDb[0] = -90.0;
    graph.levelRangeDb[1] = -10.0;
    editor->SetView(0, 0.5, 0.25, 0.75);
    editor->UpdateLayout();
    // A ramp of blue alone: the picture has no red or green anywhere, and no pixel left empty.
    for (YColor& color : graph.spectrogram.colors) color = YColor{255, 0, 0, 255};
    const auto allBlue = [](const YBitmap& image) {
        for (int32_t y = 0; y < image.GetHeight(); ++y)
            for (int32_t x = 0; x < image.GetWidth(); ++x) {
                const YColor pixel = image.PixelAt(x, y);
                if (pixel.red != 0 || pixel.green != 0 || pixel.alpha == 0) return false;
            }
        return image.GetWidth() > 0;
    };
    for (const int32_t round : {0, 1}) {
        graph.UpdateTransform(*editor);
        graph.Paint(*editor, drawer);
        second.Paint(*other, drawer);
        EXPECT_TRUE(allBlue(graph.GetImage())) << round;
        EXPECT_FALSE(allBlue(second.GetImage())) << round;
        EXPECT_EQ(graph.spectrogram.lastSample, 500);
        EXPECT_EQ(second.spectrogram.lastSample, 999);
        EXPECT_DOUBLE_EQ(graph.spectrogram.viewLow, 0.25);
        EXPECT_DOUBLE_EQ(second.spectrogram.viewLow, 0.0);
        EXPECT_DOUBLE_EQ(graph.spectrogram.levelFloor, -90.0);
        EXPECT_DOUBLE_EQ(second.spectrogram.levelFloor, -140.0);
    }
    ASSERT_GT(graph.spectrogram.tasks.GetCount(), 0);
    ASSERT_GT(second.spectrogram.tasks.GetCount(), 0);
    EXPECT_NE(graph.spectrogram.tasks[0], second.spectrogram.tasks[0]);
    second.sample = nullptr;
}

TEST(PlainWaveform, DrawsEachColumnsSpanInTheChannelsColour) {
    YSampleBuffer sample;
    sample.SetFormat(1, 48000, 4, true);
    const float values[] = {-1, 1, 0, 0};
    for (int32_t i = 0; i < 4; ++i) sample.GetChannel(0)[i] = values[i];
    YBitmap image;
    image.SetSize(2, 5);
    image.Fill(YColor{});
    const YColor red{0, 0, 255, 255};
    PaintPlainWaveform(sample, image, false, 0, 3, -1, 1, red, red);
    // Column 0 covers -1..1 (every row), column 1 only the middle row.
    for (int32_t y = 0; y < 5; ++y) {
        EXPECT_EQ(image.PixelAt(0, y), red) << y;
        EXPECT_EQ(image.PixelAt(1, y) == red, y == 2) << y;
    }
}
