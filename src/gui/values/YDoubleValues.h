#pragma once

#include "gui/values/YNumericValue.h"

// The real value ("double") and the kinds of real number built on it: each overrides only its
// texts, its reading of typed text and, for some, its scale.
class YDoubleValue : public YNumericValue<double> {
public:
    YDoubleValue() = default;
    YDoubleValue(const YBinding<double>& binding, double min, double max)
        : YNumericValue<double>(binding, min, max) {}

protected:
    // Wheel and drag steps that move the knob's position instead of the value: a wheel notch
    // moves 0.001 of the travel whatever the scale.
    bool StepFineByPosition(int32_t count);
};

// A real value rounded to a multiple of its step ("stepdouble").
class YSteppedValue : public YDoubleValue {
public:
    YSteppedValue();
    // A step of 0 or below, or no finite number, rounds nothing.
    void SetStepSize(double step);
    double GetStepSize() const { return m_step; }

    void LoadDescription(const YXMLItem& item) override;
    void Clamp() override;

protected:
    // The description reader's last step: the "step" attribute.
    void ReadStep(const YXMLItem& item);

private:
    double m_step = 0.01;
    double m_reciprocal = 100.0;
};

// A position between the signal generator's 16 named shapes, 0 to 15 ("signalgeneratorshape").
class YSignalGeneratorShapeValue : public YSteppedValue {
public:
    YSignalGeneratorShapeValue();
    void FormatPosition(YString& out, double position) const override;

protected:
    void FormatNumber(YString& out, double value) const override;
    bool ParseNumber(const YString& text, double& value) const override;
};

// A ratio shown and typed in percent ("percents").
class YPercentsValue : public YDoubleValue {
protected:
    void FormatNumber(YString& out, double value) const override;
    bool ParseNumber(const YString& text, double& value) const override;
};

// The real value whose wheel steps move the position, with increments of a hundredth of the
// range (or 1 for wide ranges).
class YNormalisedStepValue : public YDoubleValue {
public:
    YNormalisedStepValue(const YBinding<double>& binding, double min, double max);
    bool StepFine(int32_t count) override { return StepFineByPosition(count); }
};

// A frequency in hertz on a linear scale ("frequencylinear").
class YLinearFrequencyValue : public YNormalisedStepValue {
public:
    YLinearFrequencyValue();
    bool SetFromInterval(double seconds) override;
    YControl* AddEntryControl(YControl& dialog) override;

protected:
    void FormatNumber(YString& out, double value) const override;
    bool ParseNumber(const YString& text, double& value) const override;
};

// A frequency in hertz on a logarithmic scale ("frequency").
class YFrequencyValue : public YNormalisedStepValue {
public:
    YFrequencyValue(const YBinding<double>& binding, double min, double max);

    bool SetFromInterval(double seconds) override;
    YControl* AddEntryControl(YControl& dialog) override;
    double ValueToPosition(double value) const override;
    void UpdateIncrements() override;
    double PositionToValue(double position) const override;
    void PositionsToValues(double* positions, int32_t count) const override;
    void PositionsToValues(float* positions, int32_t count) const override;

protected:
    void FormatNumber(YString& out, double value) const override;
    bool ParseNumber(const YString& text, double& value) const override;

private:
    void StoreLogarithms();

    double m_logMin = 0.0;
    double m_logMax = 0.0;
};

// A frequency stored as log10 of hertz, linear in that logarithm ("frequencylog").
class YLogFrequencyValue : public YDoubleValue {
public:
    YLogFrequencyValue();
    bool SetFromInterval(double seconds) override;
    YControl* AddEntryControl(YControl& dialog) override;

protected:
    void FormatNumber(YString& out, double value) const override;
    bool ParseNumber(const YString& text, double& value) const override;
};

// A linear gain shown and typed in decibels ("volume").
class YVolumeValue : public YDoubleValue {
public:
    YVolumeValue();

protected:
    void FormatNumber(YString& out, double value) const override;
    bool ParseNumber(const YString& text, double& value) const override;
};

// A stereo position from -1 (left) to 1 (right), typed as a signed percentage ("panorama").
class YPanoramaValue : public YDoubleValue {
public:
    YPanoramaValue();

protected:
    void FormatNumber(YString& out, double value) const override;
    bool ParseNumber(const YString& text, double& value) const override;
};

// Semitones, always shown with their sign ("pitch").
class YPitchValue : public YDoubleValue {
public:
    YPitchValue(const YBinding<double>& binding, double min, double max);

protected:
    void FormatNumber(YString& out, double value) const override;
};

// Seconds shown and typed in milliseconds ("timems").
class YTimeValue : public YDoubleValue {
public:
    YTimeValue();
    bool SetFromInterval(double seconds) override;
    // Typed times get the note-length row.
    YControl* AddEntryControl(YControl& dialog) override;

protected:
    void FormatNumber(YString& out, double value) const override;
    bool ParseNumber(const YString& text, double& value) const override;
};

// A fraction of a cycle shown and typed in degrees.
class YPhaseValue : public YDoubleValue {
public:
    YPhaseValue(const YBinding<double>& binding, double min, double max) : YDoubleValue(binding, min, max) {}

protected:
    void FormatNumber(YString& out, double value) const override;
    bool ParseNumber(const YString& text, double& value) const override;
};

// Seconds on a fourth-power taper, so that short times get most of the knob's travel.
class YCurvedTimeValue : public YDoubleValue {
public:
    YCurvedTimeValue();

    bool StepFine(int32_t count) override { return StepFineByPosition(count); }
    bool SetFromInterval(double seconds) override;
    YControl* AddEntryControl(YControl& dialog) override;
    double FractionToPosition(double fraction) const override;
    double PositionToFraction(double position) const override;
    void PositionsToFractions(double* positions, int32_t count) const override;
    void PositionsToFractions(float* positions, int32_t count) const override;

protected:
    void FormatNumber(YString& out, double value) const override;
    bool ParseNumber(const YString& text, double& value) const override;
};
