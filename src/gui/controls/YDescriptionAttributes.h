#pragma once

// Attribute reading shared by the tab set, the tree, the selector, the piano and the vector editor:
// the common forms of GUI descriptions (numbers, truth values written as words or numbers) and a
// drawer bound to a control for measuring captions outside painting.

#include "core/text/YString.h"
#include "core/values/YVariant.h"
#include "gui/control/YControl.h"
#include "gui/control/YStyleBase.h"
#include "gui/control/YWindowPainter.h"
#include "gui/controls/ControlDescriptionValues.h"
#include "gui/drawing/drawer/YDrawer.h"
#include "gui/softdraw/drawer/YDrawerToYBitmap.h"
#include "xml/YXMLAttributeList.h"
#include "xml/YXMLItem.h"

#include <memory>

namespace controlattributes {

// The readers and writers of the descriptions' typed attributes, under the names these controls use.
using controlvalues::Find;
using controlvalues::ReadBool;
using controlvalues::ReadInt;

inline void SetInt32(YXMLItem& item, const char* name, int32_t number) {
    controlvalues::WriteInt(item, name, number);
}

inline void SetInt8(YXMLItem& item, const char* name, int8_t number) {
    YVariant value;
    value.SetInt8(number);
    item.SetAttribute(YHashedString(YString::FromCString(name)), value);
}

inline void SetText(YXMLItem& item, const char* name, const YString& text) {
    controlvalues::WriteText(item, name, text);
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
