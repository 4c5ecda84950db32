#pragma once

// Fixtures of the scroll bar, splitter, progress bar, zoomer, scroller, viewer and keyboard suites:
// a shipped textured style whose fonts are DejaVu Sans read by path (so that texts measure and
// paint alike on every machine), a headless window system with a manual clock, and scripted
// pointer input through the window layer.

#include "gui/control/HeadlessWindows.h"

#include "core/values/YVariant.h"
#include "gui/controls/StandardControlMakers.h"
#include "gui/controls/YStandardControls.h"
#include "gui/drawing/fonts/YFont.h"
#include "gui/style/YTexturedStyle.h"
#include "system/streams/YFileStream.h"
#include "xml/YXMLItem.h"

#include <array>
#include <cmath>
#include <memory>
#include <string>

namespace ctlb {

constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The shipped style at a "Resize" factor, its eight fonts DejaVu Sans at 12 pixels (larger ones
// for the large fonts) times the factor.
class DejaVuStyle : public YTexturedStyle {
public:
    using YTexturedStyle::GetFont;
    YFont& GetFont(int32_t index, YControl* control, uint8_t state) override {
        const bool upperCase = YTexturedStyle::GetFont(index, control, state).upperCase;
        auto& font = m_dejaVu[static_cast<size_t>(index)];
        if (!font) {
            font = std::make_unique<YFont>();
            static constexpr int32_t kHeights[] = {12, 12, 12, 10, 14, 16, 18, 20};
            const auto height = static_cast<int32_t>(std::lround(kHeights[index] * GetScaleFactor()));
            YFileStream file(YString::FromCString(kDejaVu), YFileStream::kRead);
            font->LoadFromStream(file, false, false, height, height);
        }
        font->upperCase = upperCase;
        return *font;
    }

private:
    std::array<std::unique_ptr<YFont>, 8> m_dejaVu;
};

inline std::unique_ptr<DejaVuStyle> MakeStyle(int32_t resize, const char* name = "Charcoal") {
    auto style = std::make_unique<DejaVuStyle>();
    style->styleFolder = YString::FromCString((std::string(KW_SOURCE_DIR) + "/data/styles").c_str());
    YXMLItem settings;
    YVariant value;
    value.SetText(YString::FromCString(name));
    settings.SetAttribute(YHashedString("Style"), value);
    value.SetInt32(resize);
    settings.SetAttribute(YHashedString("Resize"), value);
    style->ApplySettings(settings);
    style->ReadDefinition(nullptr);
    return style;
}

// The headless window system with the shipped style at 100 %; windows made here are laid out,
// given native windows and shown by Open.
class StandardControls : public HeadlessWindows {
protected:
    void SetUp() override {
        HeadlessWindows::SetUp();
        RegisterStandardControls();
    }
    void TearDown() override {
        owned.clear();
        style.reset();
        HeadlessWindows::TearDown();
        ClearStandardControlMakers();
    }
    // A window of the size using the style (made at the resize factor when there is none yet).
    YControl* MakeStyledWindow(const char* name, YSize size, int32_t resize = 1) {
        if (!style) style = ctlb::MakeStyle(resize);
        YControl* window = MakeWindow(name, size, false);
        window->SetStyle(style.get());
        return window;
    }
    void Open(YControl* window) {
        window->LayoutWindow();
        window->CreateWindow(window->GetName(), window->GetSize());
        window->ShowWindow();
        window->ActivateWindow();
        Pump();
    }
    // A left-button drag from one window point to another through the window layer.
    void Drag(YControl* window, YPoint from, YPoint to) {
        MoveTo(window, from);
        platform::window::InjectMouseButton(0, true);
        Pump();
        MoveTo(window, to);
        Pump();
        platform::window::InjectMouseButton(0, false);
        Pump();
    }
    void Press(YControl* window, YPoint at) {
        MoveTo(window, at);
        platform::window::InjectMouseButton(0, true);
        Pump();
    }
    void Release() {
        platform::window::InjectMouseButton(0, false);
        Pump();
    }
    void Wheel(YControl* window, YPoint at, int32_t delta) {
        MoveTo(window, at);
        platform::window::InjectWheel(delta);
        Pump();
    }

    std::unique_ptr<DejaVuStyle> style;
};

} // namespace ctlb
