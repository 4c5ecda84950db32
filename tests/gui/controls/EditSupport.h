#pragma once

// Fixtures of the edit suites: a style that measures and paints text with DejaVu Sans named by
// path, a window on the headless window layer whose client control is the edit under test, and
// scripted keys, characters and mouse input.

#include "gui/control/HeadlessWindows.h"
#include "gui/controls/StandardControlMakers.h"
#include "support/WindowSystemTick.h"
#include "support/YTestStyle.h"

#include "core/codecs/YUTF8.h"
#include "gui/controls/YEdit.h"
#include "gui/drawing/fonts/YFont.h"
#include "system/streams/YFileStream.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace edittest {

constexpr const char* kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kOblique = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Oblique.ttf";
constexpr int32_t kFontHeight = 13;

inline std::unique_ptr<YFont> LoadFont(const char* path, int32_t height) {
    auto font = std::make_unique<YFont>();
    YFileStream file(YString::FromCString(path), YFileStream::kRead);
    font->LoadFromStream(file, false, false, height, height);
    return font;
}

// The test style with text: font 2 ("italic") is DejaVu Sans Oblique, font 4 ("large1") a larger
// DejaVu Sans, every other font DejaVu Sans; colour 0 (text) is black.
class EditStyle : public YTestStyle, public YDrawerStyle {
public:
    EditStyle()
        : m_normal(LoadFont(kSans, kFontHeight)), m_italic(LoadFont(kOblique, kFontHeight)),
          m_large(LoadFont(kSans, 20)) {}
    YFont* GetFont(YControl* control, uint8_t, int32_t index) override {
        if (index < 0 && control) index = control->GetFontIndex();
        return index == 2 ? m_italic.get() : index == 4 ? m_large.get() : m_normal.get();
    }
    YAlphaMask* GetIcon(YControl*, uint8_t, int32_t) override { return nullptr; }
    YBitmap* GetStdBitmap(YControl*, uint8_t, int32_t) override { return nullptr; }
    void GetColor(YControl*, uint8_t, YColor& color, int32_t index) override {
        color = index == 0 ? YColor::FromArgb(0xFF000000u) : YColor::FromArgb(0xFF808080u);
    }
    void AdjustColor(YControl*, uint8_t, YColor&, YColor) override {}
    int32_t GetMetric(YControl*, uint8_t, int32_t) override { return 0; }
    int32_t ScaleX(int32_t value) override { return value; }
    int32_t ScaleY(int32_t value) override { return value; }
    YFontFace& Face() { return *m_normal->GetFace(); }
    // Windows light grey, edits white with a grey outline, buttons and bars in darker greys.
    bool PaintElement(YControl& control, YDrawer& drawer, uint8_t state) override {
        YTestStyle::PaintElement(control, drawer, state);
        uint32_t fill = 0;
        switch (control.GetControlType()) {
        case YControl::kWindow: fill = 0xFFE0E0E0u; break;
        case YControl::kEdit: fill = 0xFFFFFFFFu; break;
        case YControl::kButton: fill = (state & YControl::kPaintClicked) ? 0xFF909090u : 0xFFC0C0C0u; break;
        case YControl::kHScrollBar:
        case YControl::kVScrollBar: fill = (state & YControl::kPaintEnabled) ? 0xFFA0A0A0u : 0xFFD0D0D0u; break;
        default: return true;
        }
        YRect rect = control.GetClientRect();
        drawer.FillRectangle(rect, YColor::FromArgb(fill), kModeCopy);
        if (control.GetControlType() == YControl::kEdit)
            drawer.Rectangle(rect, YColor::FromArgb(0xFF808080u), kModeCopy);
        return true;
    }

private:
    std::unique_ptr<YFont> m_normal, m_italic, m_large;
};

inline std::string Utf8(const YString& text) {
    const YBuffer bytes = EncodeUTF8(text, false);
    return bytes.GetData() ? std::string(reinterpret_cast<const char*>(bytes.GetData()), bytes.GetSize()) : "";
}

inline YString Text(const char* utf8) {
    return DecodeUTF8(reinterpret_cast<const uint8_t*>(utf8), static_cast<int64_t>(std::char_traits<char>::length(utf8)));
}

// An edit whose text area is fixed, so that line tables depend on the width alone.
class FixedAreaEdit : public YEdit {
public:
    FixedAreaEdit(YControl* parent, const YString& text, YRect area)
        : YEdit(parent, YString("Edit"), text, false), area(area) {}
    YRect GetTextRect() override { return area; }
    YRect area;
};

class EditFixture : public HeadlessWindows {
protected:
    void SetUp() override {
        ClearStandardControlMakers();
        HeadlessWindows::SetUp();
        windows->StartTick();
        style = &MakeStyle<EditStyle>();
        window = MakeWindow("EditWindow", {240, 120});
        window->SetStyle(style);
    }
    void TearDown() override {
        HeadlessWindows::TearDown();
        ClearStandardControlMakers();
    }

    // An edit filling the window (single-line edits keep their height), laid out and focused.
    template <class Edit = YEdit, class... Args> Edit* Make(bool multiLine, Args&&... args) {
        auto* edit = new Edit(window, YString("Edit"), std::forward<Args>(args)...);
        if (multiLine) {
            edit->SetMultiLine(true);
            edit->layoutRatioY = 100;
        }
        window->SetClientControl(edit);
        window->LayoutWindow();
        edit->SetFocus();
        changes = 0;
        edit->GetNotifyEvent(YControl::kOnChange).Add([this](YControl&) { ++changes; });
        return edit;
    }

    int32_t Send(int32_t type, uint32_t key, uint8_t modifiers = 0, char16_t character = 0) {
        YControlMessage message;
        message.type = type;
        message.key = key;
        message.inputState = modifiers;
        message.character = character;
        return YControl::DispatchMessage(window, message);
    }
    // Key down and up; the answer of the key down.
    int32_t Key(uint32_t key, uint8_t modifiers = 0) {
        const int32_t handled = Send(YControlMessage::kKeyDown, key, modifiers);
        Send(YControlMessage::kKeyUp, key, modifiers);
        return handled;
    }
    void Type(const char* utf8) {
        const YString text = Text(utf8);
        for (int32_t i = 0; i < text.GetLength(); ++i) Send(YControlMessage::kCharacter, 0, 0, text.GetAt(i));
    }
    // A mouse message at a point of the window.
    void Mouse(int32_t type, YPoint point, uint8_t modifiers = 0) {
        YControlMessage message;
        message.type = type;
        message.position = {point.x, point.y};
        message.inputState = modifiers;
        YControl::DispatchMessage(window, message);
    }
    // One tick of the window system: it runs the queued notifications.
    void RunPending() { kwtest::RunWindowSystemTick(); }

    EditStyle* style = nullptr;
    YControl* window = nullptr;
    int32_t changes = 0;
};

} // namespace edittest
