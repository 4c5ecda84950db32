#pragma once

// Small helpers of the control suite: a description read from XML text, and a control that
// records what reaches it.

#include "core/streams/YMemoryStream.h"
#include "gui/control/YControl.h"
#include "xml/YXMLItem.h"

#include <string>
#include <vector>

inline void ReadDescription(YXMLItem& item, const std::string& xml) {
    YMemoryStream stream;
    stream.Write(xml.data(), static_cast<int64_t>(xml.size()));
    stream.Seek(0, YSeekOrigin::FromStart);
    item.LoadFromText(stream);
}

inline std::string Narrow(const YString& text) {
    std::string out;
    for (int32_t i = 0; i < text.GetLength(); ++i) out += static_cast<char>(text.GetAt(i));
    return out;
}

// A child control of the parent with its rectangle and type.
inline YControl* AddChild(YControl* parent, const char* name, YRect rect, int32_t type) {
    auto* control = new YControl(parent, YString::FromCString(name));
    control->SetRect(rect);
    control->SetControlType(type);
    return control;
}

// The painting suites' tree under a 100 x 80 window: panel a with button a1 inside, an empty
// spacer, and button b.
inline void AddPaintChildren(YControl* window, YControl*& a, YControl*& a1, YControl*& spacer, YControl*& b) {
    a = AddChild(window, "a", {10, 10, 49, 49}, YControl::kPanel);
    a1 = AddChild(a, "a1", {5, 5, 14, 14}, YControl::kButton);
    spacer = AddChild(window, "spacer", {60, 0, 69, 9}, YControl::kEmpty);
    b = AddChild(window, "b", {60, 60, 79, 79}, YControl::kButton);
}

// A control that logs "<name> <type>" for every message and every hook call into a shared log.
class ProbeControl : public YControl {
public:
    ProbeControl(YControl* parent, const char* name, std::vector<std::string>& log)
        : YControl(parent, YString::FromCString(name)), m_log(log) {}
    int32_t answer = 0;
    int32_t hookAnswer = 0;
    int32_t OnMessage(YControlMessage& message) override {
        m_log.push_back(Narrow(GetName()) + " " + std::to_string(message.type));
        const int32_t base = YControl::OnMessage(message);
        return answer ? answer : base;
    }
    int32_t OnWindowMessageHook(YControlMessage& message) override {
        m_log.push_back(Narrow(GetName()) + " hook " + std::to_string(message.type));
        return hookAnswer;
    }

private:
    std::vector<std::string>& m_log;
};
