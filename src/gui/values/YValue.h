#pragma once

#include "gui/values/YXMLLoadable.h"

#include <cstdint>

class YCharacterFilter;
class YControl;
class YSharedText;

// The operations every typed value provides. Value controls, menus and editors never interpret
// the number: they show its texts, read typed texts back, step it, and move it by a position in
// [0, 1] that each type maps onto its own scale.
class YValue : public YXMLLoadable {
public:
    // Alignment flags of the captions that values make.
    static constexpr int kCaptionFlags = 24;

    // Reads the description's attributes; every type's reader calls ReadIdAttribute first.
    virtual void LoadDescription(const YXMLItem& item) = 0;
    // Which characters an edit field accepts for typing the value.
    virtual const YCharacterFilter& GetCharacterFilter() const = 0;
    virtual void GetDisplayText(YString& out) const { FormatValue(out); }
    virtual void FormatValue(YString& out) const = 0;
    virtual void GetDisplayCaption(YSharedText& out) const;
    // Reads a typed text back; true when the value changed.
    virtual bool SetFromDisplayText(const YString& text) = 0;
    // Adds a control that helps typing the value to the direct-entry dialog; null when none.
    virtual YControl* AddEntryControl(YControl& dialog);
    virtual void Clamp() = 0;
    // Key and button steps, the increment doubled per acceleration step up to the largest one.
    virtual bool Step(int32_t count, int32_t acceleration) = 0;
    // Wheel and drag steps in quarter steps: a wheel notch sends 4.
    virtual bool StepFine(int32_t count) = 0;
    // Takes the time between two taps; false when the type has no use for it.
    virtual bool SetFromInterval(double seconds);
    virtual double FractionToPosition(double fraction) const { return fraction; }
    virtual double PositionToFraction(double position) const { return position; }
    virtual void PositionsToFractions(double* positions, int32_t count) const;
    virtual void PositionsToFractions(float* positions, int32_t count) const;
    virtual double ValueToPosition(double value) const = 0;
    virtual double GetPosition() const = 0;
    virtual double GetSteppedPosition() const { return GetPosition(); }
    virtual bool SetPosition(double position) = 0;
    virtual void FormatPosition(YString& out, double position) const = 0;
    virtual void GetPositionCaption(YSharedText& out, double position) const;
    virtual double PositionFromDisplayText(const YString& text) const = 0;
    virtual double GetOriginPosition() const = 0;
    // The number of discrete values; 0 for a continuous value.
    virtual int32_t GetStepCount() const = 0;
    virtual void GetStepCaption(YSharedText& out, int32_t index) const;
    virtual bool SetStep(int32_t index);
    virtual int32_t GetMenuGroupSize() const { return 0; }

    // The description's "id" replaces the identifier.
    void ReadIdAttribute(const YXMLItem& item);
    void Serialize(const YValueState& state) override;

    // Integer values are stepped through by the mouse.
    bool IsInteger() const { return m_integer; }
    // Raised by every change; its users clear it.
    bool IsChanged() const { return m_changed; }
    void SetChanged(bool changed) { m_changed = changed; }

protected:
    explicit YValue(bool integer) : m_integer(integer) {}
    // The position of a step index: index / (count - 1), or 0 below two steps.
    double StepPosition(int32_t index) const;

    bool m_integer;
    bool m_changed = true;
};

// An attribute of a description item, or null.
const YVariant* FindValueAttribute(const YXMLItem& item, const char* name);
