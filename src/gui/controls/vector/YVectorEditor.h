#pragma once

// The vector editor: a direction in the plane (a unit vector of two doubles), shown as a circle with
// a line from its centre; pressing or dragging with the left button points it at the pointer.

#include "gui/control/YBinding.h"
#include "gui/control/YControl.h"

#include <cstdint>

class YGUITypeRegistry;

struct YVector2 {
    double x = 0.0;
    double y = 0.0;
};

class YVectorEditor : public YControl {
public:
    // Option bit: y grows upwards.
    static constexpr uint8_t kYUp = 1;

    YVectorEditor(YControl* parent, const YString& name, const YBinding<YVector2>& vector);

    // Raises the set flag; a vector within 1e-10 of the one in use changes nothing. Otherwise it is
    // stored, made of length 1 unless it is (0, 0), and the editor repaints.
    void SetVector(double x, double y);
    const YVector2& GetVector() const { return m_vector.Get(); }
    bool HasVector() const { return m_vector.HasValue(); }
    uint8_t options = 0;

    void LoadDescription(const YXMLItem& item) override;
    void GetContentSize(int32_t& width, int32_t& height) override;
    void PaintContent(YDrawer& drawer) override;
    bool HasBuiltInHelp() const override { return true; }
    virtual void SaveHelpText(YXMLItem& item);
    int32_t OnMessage(YControlMessage& message) override;
    bool SaveWindowState(YXMLItem& item) override;
    void LoadWindowState(const YXMLItem& item) override;

private:
    YPoint Centre() const;
    YBinding<YVector2> m_vector;
    bool m_dragging = false;
};

void RegisterVectorEditor(YGUITypeRegistry& registry);
