#pragma once

// Small helpers of the control suite: a description read from XML text, and a control that
// records what reaches it.

#include "core/streams/YMemoryStream.h"
#include "gui/control/YControl.h"
#include "xml_net/YXMLItem.h"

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
