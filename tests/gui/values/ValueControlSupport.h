/*
 * Builds the surroundings the value control suites need and feeds controls by calling their
 * message handler directly, without a native window procedure. The fixture registers the controls
 * and owns a style and a window; a test places controls in that window, often with a value parsed
 * from XML text, and then sends them messages. Results are read back as plain strings or through a
 * change counter. The entry dialog is replaced by installing a maker whose dialogs record their
 * request, and that replacement lasts as long as the object that installed it.
 */
#pragma once

// Fixtures of the value control suites: a value made from description text, a plain style whose
// scale factor a test sets, a window to hold the controls, messages as the window procedure fills
// them, a counter of change notifications and an entry dialog that records what it was asked.

#include "core/streams/YMemoryStream.h"
#include "gui/control/YGUITypeRegistry.h"
#include "gui/style/YStyle.h"
#include "gui/values/YValueObjects.h"
#include "gui/values/controls/YValueControl.h"
#include "gui/values/controls/YValueControls.h"
#include "gui/values/controls/YValueEntry.h"
#include "xml/YXMLItem.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace valuectl {

inline void LoadXml(YXMLItem& item, const std::string& xml) {
    YMemoryStream stream;
    stream.Write(xml.data(), static_cast<int64_t>(xml.size()));
    // Writing leaves the position at the end of the stream, so it must go back for the parser to
    // find the text.
    stream.Seek(0, YSeekOrigin::FromStart);
    item.LoadFromText(stream);
}

// The caller owns the result and normally passes it on to a control that takes it over. It can be
// null if no object was made, so check it where the description is in question.
inline YValue* NewValue(const std::string& xml) {
    RegisterValueObjects();
    YXMLItem item;
    LoadXml(item, xml);
    return CreateValueObject(item).release();
}

inline std::string Text(const YString& text) {
    std::string out;
    for (int32_t i = 0; i < text.GetLength(); ++i) out += static_cast<char>(text.GetAt(i));
    return out;
}

inline std::string Shown(const YValue& value) {
    YString text;
    value.GetDisplayText(text);
    return Text(text);
}

class YScaledStyle : public YStyle {
public:
    double scale = 1.0;
    double GetScaleFactor() override { return scale; }
    // The index is not checked, so it must be a valid metric of the style.
    void SetMetric(int32_t index, int32_t value) { m_metrics[static_cast<size_t>(index)] = value; }
};

// The handler keeps a pointer to this counter: do not copy or move it in place of the first one,
// and let no change be reported after it has gone.
struct ChangeCounter {
    int32_t count = 0;
    explicit ChangeCounter(YControl& control) {
        control.GetNotifyEvent(YControl::kOnChange).Add([this](YControl&) { ++count; });
    }
};

inline YControlMessage Message(int32_t type, YPoint point = {}, uint8_t modifiers = 0) {
    YControlMessage message;
    message.type = type;
    message.position = {point.x, point.y};
    message.inputState = modifiers;
    return message;
}

inline int32_t Send(YControl& control, int32_t type, YPoint point = {}, uint8_t modifiers = 0) {
    YControlMessage message = Message(type, point, modifiers);
    message.control = &control;
    return control.OnMessage(message);
}

inline int32_t Key(YControl& control, uint32_t key, uint8_t modifiers = 0) {
    YControlMessage message = Message(YControlMessage::kKeyDown, {}, modifiers);
    message.key = key;
    message.control = &control;
    return control.OnMessage(message);
}

inline int32_t Wheel(YControl& control, int32_t delta, uint8_t modifiers = 0) {
    YControlMessage message = Message(YControlMessage::kWheel, {}, modifiers);
    // In units of 120 to a notch; positive and negative values turn in opposite directions.
    message.wheelDelta = delta;
    message.control = &control;
    return control.OnMessage(message);
}

// The entry dialog's stand-in: an editor text, an extension container, and the request.
class FakeEntryDialog : public YControl, public YValueEntryDialog {
public:
    // The request is copied, so a test can still look at it and call accept after the caller's own
    // has gone.
    explicit FakeEntryDialog(const YValueEntryRequest& request)
        : YControl(WindowTag{}, nullptr, request.name), request(request), text(request.text) {
        container = new YControl(this, YString("Extension"));
    }
    YString GetEntryText() const override { return text; }
    void SetEntryText(const YString& newText) override { text = newText; }
    YControl* GetExtensionContainer() override { return container; }
    // OK pressed with the typed text.
    bool Accept(const char* typed, std::string* errorOut = nullptr) {
        // Runs the request's accept callback as OK would, but closes nothing and leaves text as it
        // was. The error text is passed out on success too.
        YString error;
        const bool accepted = request.accept(YString::FromCString(typed), error);
        if (errorOut) *errorOut = Text(error);
        return accepted;
    }

    YValueEntryRequest request;
    YString text;
    YControl* container = nullptr;
};

// Installs a maker of fake dialogs for one test and remembers each one made.
struct EntryDialogs {
    std::vector<FakeEntryDialog*> made;
    // Entry i tells whether made[i] still exists: once the token has expired, that pointer must
    // not be used.
    std::vector<std::weak_ptr<char>> alive;
    EntryDialogs() {
        SetValueEntryMaker([this](const YValueEntryRequest& request) {
            auto dialog = std::make_unique<FakeEntryDialog>(request);
            // Recorded before the return, which moves the ownership away and leaves dialog empty.
            made.push_back(dialog.get());
            alive.push_back(dialog->GetAliveToken());
            return std::unique_ptr<YControl>(std::move(dialog));
        });
    }
    // The maker refers to this object, so it must be removed along with it.
    ~EntryDialogs() { SetValueEntryMaker({}); }
    // Needs at least one dialog made, and the last one still alive.
    FakeEntryDialog& Last() { return *made.back(); }
};

class ValueControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterValueControls();
        window = std::make_unique<YControl>(YControl::WindowTag{}, nullptr, YString("w"));
        window->SetStyle(&style);
        window->SetSize({400, 300});
    }
    void TearDown() override { window.reset(); }
    // The corners are inclusive, so the default rectangle is 200 by 40 pixels.
    template <class C> C* Place(C* control, YRect rect = {0, 0, 199, 39}) {
        control->SetRect(rect);
        return control;
    }

    // Declared before the window, which points to it, and so destroyed after it.
    YScaledStyle style;
    std::unique_ptr<YControl> window;
};

} // namespace valuectl
