// The menu of the 16 built-in shapes that the viewer's right click and the Shape knob's double
// click open, with a picture of each shape.

#include "gui/generator/YSignalGeneratorEditor.h"

#include "audio/shapes/YBuiltInShapes.h"
#include "gui/control/YStyleBase.h"
#include "gui/controls/YMenuItem.h"
#include "gui/controls/YPopupMenu.h"
#include "gui/drawing/drawer/YPointArray.h"
#include "gui/drawing/raster/YBitmap.h"
#include "gui/drawing/text/YText.h"
#include "gui/generator/YSignalWaveViewer.h"
#include "gui/softdraw/drawer/YDrawerToYBitmap.h"
#include "gui/values/controls/YRotaryControl.h"

#include <algorithm>
#include <cmath>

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

YPopupMenu* YSignalGeneratorEditor::BuildSignalTypeMenu() {
    if (m_signalTypeMenu) {
        m_signalTypeMenu->HideWindow();
        m_signalTypeMenu.reset();
    }
    m_signalTypeMenu = std::make_unique<YPopupMenu>(this, YString("SignalTypeMenu"));
    m_signalTypeMenu->SetColumnCount(4);
    for (int32_t shape = 0; shape < kShapePictures; ++shape) {
        YSharedText caption;
        YSharedText::CreateWithBitmap(caption, GetShapeName(shape), GetShapePicture(shape), 3);
        YText& text = caption.Edit();
        text.borderX = 8;
        text.borderY = 8;
        text.alignmentFlags = 25;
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

void YSignalGeneratorEditor::OnSignalTypeChosen(int64_t shape) {
    if (shape < 0 || shape > 99) return;
    m_shapeValue->SetChanged(true);
    if (m_shapeValue->Get() != static_cast<double>(shape)) m_shapeValue->Store(static_cast<double>(shape));
    if (shapeKnob) shapeKnob->Actualise();
    m_generator->editedSettings.value = static_cast<double>(shape);
    YNotifyEventArgs args;
    args.sender = this;
    m_generator->GetValueEvent(YSignalGenerator::kShapePositionChanged).ExecuteImmediately(args);
    ApplyOrRequest();
    Invalidate();
    ExecuteOnChange();
}

YBitmap* YSignalGeneratorEditor::GetShapePicture(int32_t shape) {
    auto& slot = m_shapePictures[static_cast<size_t>(shape)];
    if (!slot) {
        // Odd sizes give the wave a centre row and a centre column.
        auto* style = dynamic_cast<YDrawerStyle*>(&(GetWindow() ? *GetWindow() : *this).GetStyle());
        const int32_t width = (style ? style->ScaleX(60) : 60) | 1;
        const int32_t height = (style ? style->ScaleY(40) : 40) | 1;
        slot = std::make_unique<YBitmap>(width, height);
        DrawShapePicture(*slot, shape);
    }
    return slot.get();
}

void YSignalGeneratorEditor::DrawShapePicture(YBitmap& picture, int32_t shape) {
    // The menu's style gives the colour, as the menu paints its rows in its current state.
    YControl& menu = m_signalTypeMenu ? static_cast<YControl&>(*m_signalTypeMenu) : *this;
    YControlDrawerToYBitmap drawer(&picture, &menu, menu.GetPaintState(), dynamic_cast<YDrawerStyle*>(&menu.GetStyle()),
                                   false, 0);
    YColor c;
    drawer.GetColor(c, 1);
    const int32_t W = picture.GetWidth(), H = picture.GetHeight();
    YColor clear = c;
    clear.alpha = 0;
    std::fill(picture.GetPixels(), picture.GetPixels() + static_cast<int64_t>(W) * H, clear);
    const float* wave = GetMainShape(shape);
    const int32_t yc = (H - 1) / 2;
    const double a = (H - 1) / 2.0;
    auto rowOf = [&](double v) { return yc - a * v; };
    YColor fill = c;
    fill.alpha = static_cast<uint8_t>((c.alpha + 1) / 4);
    YPointArrayF outline;
    outline.Add({0.0, rowOf(wave[YSignalWaveViewer::kTableLength - 1])});
    for (int32_t x = 0; x < W; ++x) {
        const int64_t i = std::llround(static_cast<double>(x) * 8192.0 / W) % 8192;
        const double y = rowOf(wave[i]);
        outline.Add({static_cast<double>(x), y});
        const auto row = static_cast<int32_t>(std::lround(y));
        YRect column{x, std::min(yc, row), x, std::max(yc, row)};
        drawer.FillRectangle(column, fill, kModeOverlay);
    }
    outline.Add({static_cast<double>(W), rowOf(wave[0])});
    drawer.PolyLineF(outline, YLineStyle{c, 1, kModeOverlay}, YPoint{0, 0});
}
