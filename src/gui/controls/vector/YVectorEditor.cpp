// The vector editor: its description, painting, mouse handling, state and help text.

#include "gui/controls/vector/YVectorEditor.h"

#include "core/format/YFormatScanner.h"
#include "gui/control/YGUITypeRegistry.h"
#include "gui/control/layouts/YLayout.h"
#include "gui/controls/YDescriptionAttributes.h"
#include "gui/drawing/drawer/YDrawer.h"
#include "gui/style/YStyle.h"
#include "xml/YXMLItem.h"

#include <algorithm>
#include <cmath>

namespace {
// The half-built editor is deleted when its description throws, so the caller gets either a loaded
// editor or the exception. It joins the parent's current layout only after loading has succeeded.
YControl* MakeVectorEditor(YControl* parent, const YXMLItem& item, bool add) {
    auto* editor = new YVectorEditor(parent, YString(), YBinding<YVector2>());
    try {
        editor->LoadDescription(item);
    } catch (...) {
        delete editor;
        throw;
    }
    if (add && parent && parent->GetCurrentLayout()) parent->GetCurrentLayout()->AddChild(editor);
    return editor;
}

// Leaves out untouched when the attribute is absent, so a caller puts its fallback value there
// first.
bool ReadDouble(const YXMLItem& item, const char* name, double& out) {
    const YVariant* value = controlattributes::Find(item, name);
    if (!value) return false;
    out = value->ToDouble();
    return true;
}
} // namespace

void RegisterVectorEditor(YGUITypeRegistry& registry) {
    registry.RegisterElement(YString("vector2deditor"), &MakeVectorEditor);
}

YVectorEditor::YVectorEditor(YControl* parent, const YString& name, const YBinding<YVector2>& vector)
    : YControl(parent, name) {
    SetControlType(kDisplay);
    layoutRatioX = 0;
    layoutRatioY = 0;
    m_vector.Take(vector);
}

void YVectorEditor::SetVector(double x, double y) {
    const YVector2 current = m_vector.Get();
    // A NaN component makes this condition false, so it goes on to the finite check below instead
    // of passing as unchanged.
    if (std::fabs(x - current.x) < 1e-10 && std::fabs(y - current.y) < 1e-10) {
        m_vector.Set(current);
        return;
    }
    const double length = std::sqrt(x * x + y * y);
    // Components that are not numbers (a damaged description or state) give no direction.
    if (!std::isfinite(length)) {
        x = 0.0;
        y = 0.0;
    } else if (length != 0.0) {
        // For example, (3, 4) has length 5 and becomes (0.6, 0.8), while (0, 0) skips the division
        // and is stored as it is.
        x /= length;
        y /= length;
    }
    m_vector.Set({x, y});
    Invalidate();
}

void YVectorEditor::LoadDescription(const YXMLItem& item) {
    YControl::LoadDescription(item);
    const YVariant* value = controlattributes::Find(item, "value");
    if (!value) return;
    YString text;
    text = *value;
    double x = 0.0;
    double y = 0.0;
    // Both "0.6,0.8" and "0.6;0.8" are accepted: a text that does not give two arguments with the
    // comma pattern is read again with the semicolon one.
    YFormatScanner comma(YString("{0},{1}"), text);
    if (comma.GetArgumentCount() == 2) {
        comma.ReadDouble(x).ReadDouble(y);
    } else {
        YFormatScanner(YString("{0};{1}"), text).ReadDouble(x).ReadDouble(y);
    }
    SetVector(x, y);
}

void YVectorEditor::GetContentSize(int32_t& width, int32_t& height) {
    // A style that is not a YStyle cannot scale, so the size then stays at 64 by 64 unscaled.
    auto* style = dynamic_cast<YStyle*>(&GetStyle());
    width = style ? style->ScaleX(64) : 64;
    height = style ? style->ScaleY(64) : 64;
}

// Painting and mouse handling both measure from this point; if they differed, the line would no
// longer point at the pointer.
YPoint YVectorEditor::Centre() const {
    const YRect client = GetClientRect();
    return {(client.left + client.right) / 2, (client.top + client.bottom) / 2};
}

void YVectorEditor::PaintContent(YDrawer& drawer) {
    const YRect client = GetClientRect();
    YColor line;
    drawer.GetColor(line, 1);
    YColor faint = line;
    // Weakens the line colour for the circle and the centre dot: alpha 255 gives 256 * 120 / 256 =
    // 120, and alpha 127 gives 60.
    faint.alpha = static_cast<uint8_t>(((line.alpha + 1) * 120 / 256) & 0x7F);
    const YPoint centre = Centre();
    // The client bounds are inclusive, hence the + 1: 0 to 63 is 64 pixels and gives radius 32.
    // The smaller side decides, so the circle fits a client area that is not square.
    const int32_t radius = std::min(client.right - client.left + 1, client.bottom - client.top + 1) / 2;
    drawer.FillCircle(centre, 3, faint, kModeAlphaBlend);
    drawer.Circle(centre, radius, faint, kModeAlphaBlend);
    const YVector2 v = m_vector.Get();
    // Truncation rounds towards the centre, so the line's end stays within the radius: with radius
    // 32, (0.6, 0.8) gives the offsets 19 and 25.
    const auto dx = static_cast<int32_t>(std::trunc(radius * v.x));
    const auto dy = static_cast<int32_t>(std::trunc(radius * v.y));
    drawer.Line(centre, {centre.x + dx, (options & kYUp) ? centre.y - dy : centre.y + dy},
                YLineStyle{line, 1, kModeAlphaBlend});
}

// A left press starts a drag and sets the vector at once, and moves keep setting it until the left
// button goes up. Presses and moves end here with 1, while the release clears the flag and still
// reaches the base class.
int32_t YVectorEditor::OnMessage(YControlMessage& message) {
    if (message.type == YControlMessage::kLeftUp) m_dragging = false;
    if (message.type != YControlMessage::kLeftDown && message.type != YControlMessage::kMove)
        return YControl::OnMessage(message);
    if (message.type == YControlMessage::kLeftDown) m_dragging = true;
    Invalidate();
    if (!m_dragging) return 1;
    const YPoint point = WindowToControl(message.position);
    const YPoint centre = Centre();
    double x = point.x - centre.x;
    // Screen y grows downwards, so kYUp flips the sign here just as PaintContent flips it when
    // drawing; the two must change together.
    double y = (options & kYUp) ? centre.y - point.y : point.y - centre.y;
    const double length = std::sqrt(x * x + y * y);
    // A pointer exactly on the centre has no direction, and (0, 0) is stored without dividing by
    // zero.
    if (length != 0.0) {
        x /= length;
        y /= length;
    }
    m_vector.Set({x, y});
    Invalidate();
    // Posted for changes made with the mouse; SetVector makes no such call.
    PostChange();
    return 1;
}

bool YVectorEditor::SaveWindowState(YXMLItem& item) {
    YControl::SaveWindowState(item);
    YVariant value;
    value.SetDouble(m_vector.Get().x);
    item.SetAttribute(YHashedString("x"), value);
    value.SetDouble(m_vector.Get().y);
    item.SetAttribute(YHashedString("y"), value);
    return true;
}

void YVectorEditor::LoadWindowState(const YXMLItem& item) {
    YControl::LoadWindowState(item);
    // Starting from the current components lets a state with only one attribute keep the other.
    // SetVector then normalises the mix: (0.6, 0.8) with a saved x of 1 becomes about (0.78,
    // 0.62).
    double x = m_vector.Get().x;
    double y = m_vector.Get().y;
    ReadDouble(item, "x", x);
    ReadDouble(item, "y", y);
    SetVector(x, y);
}

void YVectorEditor::SaveHelpText(YXMLItem& item) {
    controlattributes::SetText(item, "info", GetHelpText());
    controlattributes::SetText(item, "controlname", YString("Vector editor"));
    controlattributes::SetText(item, "control",
                               YString("Vector editor is a simple control used to specify a 2D vector."));
    item.AppendSubItem(YString("controlitem"))
        .GetValue()
        .SetText(YString("<control>Click and drag using the left mouse button</control> to set the vector direction."));
}
