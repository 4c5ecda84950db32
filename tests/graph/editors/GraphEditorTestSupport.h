#pragma once

// Shared pieces of the graph editor suites: texts as std::string, envelope points as pairs, a
// recording drawer whose fonts are DejaVu Sans read by path (so that labels measure alike on every
// machine), and where the golden pictures lie.

#include "core/text/YString.h"
#include "gui/drawing/fonts/YFont.h"
#include "gui/drawing/support/YRecordingDrawer.h"
#include "system/streams/YFileStream.h"

#include "support/TestPaths.h"

#include <memory>
#include <string>

namespace grapheditors {

constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

struct PointXY {
    double x, y;
};

// The kept picture of that name in the suite's data folder.
inline std::string GoldenPath(const char* name) {
    return std::string(KW_TEST_DATA_DIR) + "/" + name + ".png";
}

inline std::string Text(const YString& s) {
    std::string out;
    for (int32_t i = 0; i < s.GetLength(); ++i) out.push_back(static_cast<char>(s.GetAt(i)));
    return out;
}

inline std::unique_ptr<YFont> LoadDejaVu(int32_t height) {
    auto font = std::make_unique<YFont>();
    YFileStream file(YString::FromCString(kDejaVu), YFileStream::kRead);
    font->LoadFromStream(file, false, false, height, height);
    return font;
}

// Every font index answers with DejaVu Sans at 12 pixels.
// The shape colour is opaque dark grey, and the grid and label alphas are set, so that texts and
// lines are drawn.
class FontDrawer : public YRecordingDrawer {
public:
    FontDrawer() {
        colors[1] = YColor::FromArgb(0xFF202020u);
        colors[4] = YColor::FromArgb(0xFF4060A0u);
        metrics[38] = 255;
        metrics[39] = 128;
        metrics[40] = 200;
    }
    YFont* GetFont(int32_t) override {
        if (!m_font) m_font = LoadDejaVu(12);
        return m_font.get();
    }

private:
    std::unique_ptr<YFont> m_font;
};

} // namespace grapheditors
