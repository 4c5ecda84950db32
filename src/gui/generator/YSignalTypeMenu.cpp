// The menu of the 16 built-in shapes that the viewer's right click and the Shape knob's double
// click open, with a picture of each shape.

#include "gui/generator/YSignalGeneratorEditor.h"

#include "audio/shapes/YBuiltInShapes.h"
#include "gui/controls/YMenuItem.h"
#include "gui/controls/YPopupMenu.h"
#include "gui/drawing/raster/YBitmap.h"
#include "gui/generator/YSignalWaveViewer.h"
#include "gui/values/controls/YRotaryControl.h"

#include <algorithm>
#include <cmath>

// The two paths end differently. The Ctrl path sets the phase here and tells the generator, the
// host or renderer, and the listeners itself; the menu path leaves all of that to
// OnSignalTypeChosen, which runs only when a row was chosen.
void YSignalGeneratorEditor::OnSignalTypeClick() {
    if ((GetInputState() & YControlMessage::kControl) != 0) {
        m_generator->editedSettings.Phase = 0.0;
        m_generator->GetValueEvent(YSignalGenerator::kPhaseChanged).ExecuteImmediately(YNotifyEventArgs{});
        ApplyOrRequest();
        Invalidate();
        ExecuteOnChange();
        return;
    }
    ShowSignalTypeMenu();
}

// The editor owns the menu, and the next call hides and destroys it, so a pointer from an earlier
// call must not be kept. Each row carries its shape number as its value, which ShowSignalTypeMenu
// gets back as the result.
YPopupMenu* YSignalGeneratorEditor::BuildSignalTypeMenu() {
    if (m_signalTypeMenu) {
        m_signalTypeMenu->HideWindow();
        m_signalTypeMenu.reset();
    }
    m_signalTypeMenu = std::make_unique<YPopupMenu>(this, YString("SignalTypeMenu"));
    for (int32_t shape = 0; shape < kShapePictures; ++shape) {
        YSharedText caption;
        YSharedText::CreateWithBitmap(caption, GetShapeName(shape), GetShapePicture(shape), 3);
        caption.Edit().borderX = 8;
        caption.Edit().borderY = 8;
        m_signalTypeMenu->AddItem(new YMenuItem(caption, shape));
    }
    return m_signalTypeMenu.get();
}

void YSignalGeneratorEditor::ShowSignalTypeMenu() {
    YPopupMenu* menu = BuildSignalTypeMenu();
    // The run's code only tells whether a row was chosen; the shape is the chosen row's value.
    if (menu->ExecuteAt(*this, GetMousePosition()) != YControl::kModalOk) return;
    OnSignalTypeChosen(menu->GetResult());
}

// Accepts 0 to 99, a wider range than the 16 rows of the menu, and ignores the rest. The value
// object and the knob are brought up to date first, then the generator's setting, and only then
// does the event go out, so its handlers find the new shape in place.
void YSignalGeneratorEditor::OnSignalTypeChosen(int64_t shape) {
    if (shape < 0 || shape > 99) return;
    m_shapeValue->SetChanged(true);
    if (m_shapeValue->Get() != static_cast<double>(shape)) m_shapeValue->Store(static_cast<double>(shape));
    if (shapeKnob) shapeKnob->Actualise();
    // Written directly as well, so the setting holds the shape even when the comparison above
    // skipped Store.
    m_generator->editedSettings.value = static_cast<double>(shape);
    YNotifyEventArgs args;
    args.sender = this;
    m_generator->GetValueEvent(YSignalGenerator::kShapePositionChanged).ExecuteImmediately(args);
    ApplyOrRequest();
    Invalidate();
    ExecuteOnChange();
}

// The shape indexes the array unchecked, so it must be 0 to 15. The editor keeps ownership of the
// bitmap; the caller only borrows it.
YBitmap* YSignalGeneratorEditor::GetShapePicture(int32_t shape) {
    auto& slot = m_shapePictures[static_cast<size_t>(shape)];
    if (!slot) {
        const YStyleBase& style = GetStyle();
        (void)style;
        const int32_t width = 61, height = 41;
        slot = std::make_unique<YBitmap>(width, height);
        DrawShapePicture(*slot, shape);
    }
    return slot.get();
}

void YSignalGeneratorEditor::DrawShapePicture(YBitmap& picture, int32_t shape) {
    // The menu paints its text in white on the dark menu of the shipped styles.
    YColor c = YColor::FromArgb(0xFFFFFFFFu);
    const int32_t W = picture.GetWidth(), H = picture.GetHeight();
    YColor clear = c;
    clear.alpha = 0;
    YColor* pixels = picture.GetPixels();
    std::fill(pixels, pixels + static_cast<int64_t>(W) * H, clear);
    const float* wave = GetMainShape(shape);
    // Row of the zero line and height of the amplitude. At 41 rows both are 20, so a sample of 1
    // lands on row 0 and a sample of -1 on row 40.
    const int32_t yc = (H - 1) / 2;
    const double a = (H - 1) / 2.0;
    YColor fill = c;
    fill.alpha = static_cast<uint8_t>((c.alpha + 1) / 4);
    // Starts from the last sample of the period, so the first column's outline joins up as the
    // repeating wave does.
    int32_t previous = static_cast<int32_t>(std::lround(yc - a * wave[YSignalWaveViewer::kTableLength - 1]));
    for (int32_t x = 0; x < W; ++x) {
        // Maps the column to a sample: at width 61, column 1 reads sample 134 and column 60 sample
        // 8058. The remainder keeps a rounded-up index inside the period.
        const int64_t i = std::llround(static_cast<double>(x) * 8192.0 / W) % 8192;
        const int32_t y = std::clamp(static_cast<int32_t>(std::lround(yc - a * wave[i])), 0, H - 1);
        // The faint body between the zero line and the curve goes first, because the outline must
        // overwrite it where they meet.
        for (int32_t row = std::min(yc, y); row <= std::max(yc, y); ++row) pixels[row * W + x] = fill;
        // The outline joins each column to the one before it.
        for (int32_t row = std::min(previous, y); row <= std::max(previous, y); ++row)
            pixels[std::clamp(row, 0, H - 1) * W + x] = c;
        previous = y;
    }
}
