#pragma once

// Attribute reading shared by the tab set, the tree, the selector, the piano and the vector editor:
// the common forms of GUI descriptions (numbers, truth values written as words or numbers) and a
// drawer bound to a control for measuring captions outside painting.

#include "core/text/YString.h"
#include "core/values/YVariant.h"
#include "gui/control/YControl.h"
#include "gui/control/YStyleBase.h"
#include "gui/control/YWindowPainter.h"
#include "gui/drawing/drawer/YDrawer.h"
#include "gui/softdraw/drawer/YDrawerToYBitmap.h"
#include "xml/YXMLAttributeList.h"
#include "xml/YXMLItem.h"

#include <memory>

namespace controlattributes {

inline const YVariant* Find(const YXMLItem& item, const char* name) {
    const YXMLAttributeNode* node = item.FindAttribute(YHashedString(YString::FromCString(name)));
    return node ? &node->GetValue() : nullptr;
}

inline bool ReadInt(const YXMLItem& item, const char* name, int32_t& out) {
    const YVariant* value = Find(item, name);
    if (!value) return false;
    out = value->ToInt32();
    return true;
}

// "true"/"yes" and "false"/"no" in any letter case, otherwise a number (not 0 = true).
inline bool ReadBool(const YXMLItem& item, const char* name, bool& out) {
    const YVariant* value = Find(item, name);
    if (!value) return false;
    YString text;
    text = *value;
    if (text.CompareNoCase(YString("true")) == 0 || text.CompareNoCase(YString("yes")) == 0)
        out = true;
    else if (text.CompareNoCase(YString("false")) == 0 || text.CompareNoCase(YString("no")) == 0)
        out = false;
    else
        out = value->ToInt32() != 0;
    return true;
}

inline void SetInt32(YXMLItem& item, const char* name, int32_t number) {
    YVariant value;
    value.SetInt32(number);
    item.SetAttribute(YHashedString(YString::FromCString(name)), value);
}

inline void SetInt8(YXMLItem& item, const char* name, int8_t number) {
    YVariant value;
    value.SetInt8(number);
    item.SetAttribute(YHashedString(YString::FromCString(name)), value);
}

inline void SetText(YXMLItem& item, const char* name, const YString& text) {
    YVariant value;
    value.SetText(text);
    item.SetAttribute(YHashedString(YString::FromCString(name)), value);
}

} // namespace controlattributes

// The drawer captions are measured with: the window painter's, or a software drawer without a
// target bound to the control.
class YControlMeasuringDrawer {
public:
    explicit YControlMeasuringDrawer(YControl& control) {
        if (YWindowPainter* painter = control.GetWindowPainter()) {
            m_drawer = painter->CreateDrawer(control);
        } else {
            m_drawer = std::make_unique<YControlDrawerToYBitmap>(
                nullptr, &control, control.GetPaintState(), dynamic_cast<YDrawerStyle*>(&control.GetStyle()), false, 0);
        }
    }
    YDrawer& Get() { return *m_drawer; }

private:
    std::unique_ptr<YDrawer> m_drawer;
};
