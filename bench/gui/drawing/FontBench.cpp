// Glyph rendering and text layout: glyphs per second from the face's cache and rendered fresh,
// and a 10,000-word text laid out and drawn into a coverage mask, beside the same text drawn by a
// plain loop over FreeType (load, render, add into the mask), both in process in interleaved pairs.

#include "support/BenchSupport.h"
#include "support/PairedRuns.h"

#include "gui/drawing/fonts/YFont.h"
#include "gui/drawing/raster/YAlphaMask.h"
#include "gui/drawing/text/YTextLineIterator.h"

#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Both sides open this same file at the same pixel size, so the comparison is of the code and not
// of the fonts.
const char* const kFont = "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Regular.ttf";
constexpr int32_t kSize = 16;
// Serves as the wrapping width and as the mask's width on both sides; changing it for one side
// alone would give the two different work.
constexpr int32_t kWidth = 1200;

YSystemFontDescriptor Descriptor() { return YSystemFontDescriptor{"", 0, 0, YString::FromCString(kFont), 0}; }

// Built once, and the same in each run. As 7 and 12 share no factor, the step of 7 goes through
// the whole word list, and i / 13 shifts the cycle: word 13 is (91 + 1) % 12 = 8, "Tovarine",
// where 91 % 12 would give 7. A newline follows each 40th word, which makes 250 of them, the last
// at the very end of the text.
const std::string& TenThousandWords() {
    static const std::string text = [] {
        static const char* const words[] = {"plug-in", "preset", "the", "install", "folder", "audio", "of",
                                            "package", "Tovarine", "a", "update", "content"};
        std::string out;
        for (int i = 0; i < 10000; ++i) {
            out += words[(i * 7 + i / 13) % 12];
            out += (i % 40 == 39) ? '\n' : ' ';
        }
        return out;
    }();
    return text;
}

void BM_GlyphCached(benchmark::State& state) {
    YFontFace face(Descriptor(), kSize, 0);
    // Asks for the glyphs once before the clock starts, so that the timed loop finds them in the
    // face's cache.
    for (uint32_t c = 32; c < 127; ++c) face.GetGlyph(c);
    for (auto _ : state)
        for (uint32_t c = 32; c < 127; ++c) benchmark::DoNotOptimize(&face.GetGlyph(c));
    // The codes 32 to 126 are 95 characters, the count that turns the time into glyphs per second.
    state.SetItemsProcessed(state.iterations() * 95);
}
BENCHMARK(BM_GlyphCached);

void BM_GlyphUncached(benchmark::State& state) {
    for (auto _ : state) {
        // A new face in each iteration starts with no glyphs rendered. Making and destroying the
        // face is thus part of this figure.
        YFontFace face(Descriptor(), kSize, 0);
        for (uint32_t c = 32; c < 127; ++c) benchmark::DoNotOptimize(&face.GetGlyph(c));
    }
    state.SetItemsProcessed(state.iterations() * 95);
}
BENCHMARK(BM_GlyphUncached);

// Our text drawn into a coverage mask: measured, laid out and drawn.
struct OurText {
    OurText() { font.SetFace(&face); }
    void Draw() {
        YCharacterSource measureSource(text, font);
        // The first pass only finds the height, so the rectangle is as good as bottomless. Half of
        // INT32_MAX leaves room for sums on the edges, such as bottom - top + 1, without overflow.
        YTextLineIterator measure(YRect{0, 0, kWidth - 1, INT32_MAX / 2}, measureSource, 0);
        mask.SetSize(YSize{kWidth, measure.GetTextHeight()});
        // The mask is a member and is used again by the next drawing, so the old coverage has to
        // go first.
        mask.Fill(0);
        YCharacterSource source(text, font);
        YTextLineIterator layout(YRect{0, 0, kWidth - 1, measure.GetTextHeight() - 1}, source, 0);
        mask.DrawGlyphs(layout, 255);
        benchmark::DoNotOptimize(mask.GetBytes());
    }
    // Declared before the font, which is given its address, so that the face is destroyed after
    // it.
    YFontFace face{Descriptor(), kSize, 0};
    YFont font;
    YString text = YString::FromCString(TenThousandWords().c_str());
    YAlphaMask mask;
};

void BM_TextIntoMask(benchmark::State& state) {
    // Made outside the loop, so the face and the glyphs it has cached serve all the iterations.
    OurText ours;
    for (auto _ : state) ours.Draw();
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_TextIntoMask)->Unit(benchmark::kMillisecond);

// The anchor: FreeType by itself, every glyph loaded and rendered as it is met, lines broken at
// blanks by the same width, coverage added into the mask.
struct PlainFreeTypeText {
    PlainFreeTypeText() {
        FT_Init_FreeType(&library);
        FT_New_Face(library, kFont, 0, &face);
        FT_Set_Pixel_Sizes(face, 0, kSize);
        // FreeType gives these metrics in 64ths of a pixel: an ascender of 960 is 15 whole pixels.
        // The advances below are divided for the same reason.
        ascent = static_cast<int32_t>(face->size->metrics.ascender / 64);
        lineHeight = static_cast<int32_t>(face->size->metrics.height / 64);
    }
    ~PlainFreeTypeText() {
        // The face goes before its library, because FT_Done_FreeType also frees the faces still
        // open and the handle would then be dangling.
        FT_Done_Face(face);
        FT_Done_FreeType(library);
    }
    // A copy would share the two handles, and both destructors would free them.
    PlainFreeTypeText(const PlainFreeTypeText&) = delete;
    PlainFreeTypeText& operator=(const PlainFreeTypeText&) = delete;

    void Draw() {
        const std::string& text = TenThousandWords();
        // First pass: the advances, to know the height.
        int32_t lines = 1;
        int32_t x = 0;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\n') {
                ++lines;
                x = 0;
                continue;
            }
            FT_Load_Char(face, static_cast<unsigned char>(text[i]), 36);
            const int32_t advance = static_cast<int32_t>(face->glyph->advance.x / 64);
            // Breaks before the character that would pass the edge: at x = 1191 an advance of 9
            // ends at 1200 and still fits, at 1192 it starts a new line. The second pass must keep
            // the same rule, as the mask's height comes from the lines counted here.
            if (x + advance > kWidth) {
                ++lines;
                x = 0;
            }
            x += advance;
        }
        mask.assign(static_cast<size_t>(kWidth) * static_cast<size_t>(lines * lineHeight), 0);
        int32_t y = 0;
        x = 0;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\n') {
                y += lineHeight;
                x = 0;
                continue;
            }
            FT_Load_Char(face, static_cast<unsigned char>(text[i]), 36);
            const FT_GlyphSlot slot = face->glyph;
            const int32_t advance = static_cast<int32_t>(slot->advance.x / 64);
            if (x + advance > kWidth) {
                y += lineHeight;
                x = 0;
            }
            const FT_Bitmap& bitmap = slot->bitmap;
            for (int32_t row = 0; row < static_cast<int32_t>(bitmap.rows); ++row) {
                // The baseline lies at y + ascent and bitmap_top is the distance from it up to the
                // glyph's first row: with y = 0, ascent 15 and bitmap_top 11, row 0 lands on mask
                // row 4.
                const int32_t ty = y + ascent - slot->bitmap_top + row;
                if (ty < 0 || ty >= lines * lineHeight) continue;
                for (int32_t column = 0; column < static_cast<int32_t>(bitmap.width); ++column) {
                    const int32_t tx = x + slot->bitmap_left + column;
                    // A glyph may reach left of its pen position, so at x = 0 a negative
                    // bitmap_left gives tx below 0, which would index into the row above.
                    if (tx < 0 || tx >= kWidth) continue;
                    uint8_t& d = mask[static_cast<size_t>(ty) * kWidth + static_cast<size_t>(tx)];
                    // The sum is made in int and capped, so overlapping glyphs of 200 and 100 give
                    // 255 and do not wrap to 44. Rows are stepped by pitch, which may be larger
                    // than the width.
                    d = static_cast<uint8_t>(std::min(255, d + bitmap.buffer[row * bitmap.pitch + column]));
                }
            }
            x += advance;
        }
        benchmark::DoNotOptimize(mask.data());
    }

    FT_Library library = nullptr;
    FT_Face face = nullptr;
    int32_t ascent = 0;
    int32_t lineHeight = 0;
    std::vector<uint8_t> mask;
};

void BM_TextIntoMaskPlainFreeType(benchmark::State& state) {
    PlainFreeTypeText plain;
    for (auto _ : state) plain.Draw();
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_TextIntoMaskPlainFreeType)->Unit(benchmark::kMillisecond);

// Both in this process, in interleaved pairs of rounds of three drawings.
void BM_TextIntoMask_vs_PlainFreeType(benchmark::State& state) {
    OurText ours;
    PlainFreeTypeText plain;
    // One untimed drawing each, so that the first pair does not pay for filling our glyph cache or
    // for the masks' first allocation.
    ours.Draw();
    plain.Draw();
    const auto rounds = [](auto& side) {
        // The closure keeps a reference to its side, so ours and plain must live until RunPairs
        // returns. The empty second member of each pair means that nothing is prepared between
        // rounds.
        return [&side] {
            return bench::TimeCall([&] {
                for (int i = 0; i < 3; ++i) side.Draw();
            });
        };
    };
    bench::RunPairs(state, {rounds(ours), {}}, {rounds(plain), {}});
}
BENCHMARK(BM_TextIntoMask_vs_PlainFreeType)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

const bool kFontSummary = bench::AddSummary([](const bench::Runs& runs) {
    if (const auto* run = bench::FindRun(runs, "BM_TextIntoMask_vs_PlainFreeType"))
        std::printf("\n10,000 words laid out and drawn into a mask beside a plain FreeType loop, both in process:\n"
                    "  %s\n",
                    bench::PairedText(run).c_str());
});

} // namespace
