#pragma once

#include "gui/control/YBinding.h"
#include "gui/values/YValue.h"

#include <cstdint>
#include <type_traits>

// A number with its limits, default, increments and display format, in the storage type T:
// int16_t, int32_t ("int"), int64_t, float or double. The value lives where the storage pointer
// points: the own storage, or an outside variable that the value then shows and edits directly.
template <class T> class YNumericValue : public YValue {
public:
    static constexpr bool kInteger = std::is_integral_v<T>;

    // The start state without a description: 0 in [0, 1], default 0, increments 1 and 10.
    YNumericValue();
    // Bound as the binding says; the default is the bound content, which is then limited to
    // [min, max], and the increments follow from the range.
    YNumericValue(const YBinding<T>& binding, T min, T max);

    T Get() const { return *m_storage; }
    T GetMin() const { return m_min; }
    T GetMax() const { return m_max; }
    T GetInc() const { return m_inc; }
    T GetMaxInc() const { return m_maxInc; }
    T GetDefault() const { return m_default; }
    int32_t GetSteps() const { return m_steps; }
    double GetOrigin() const { return m_origin; }
    const YString& GetFormat() const { return m_format; }
    // Code that builds values directly sets these itself; after changing the range it calls
    // UpdateIncrements.
    void SetRange(T min, T max) { m_min = min, m_max = max; }
    void SetDefaultValue(T value) { m_default = value; }
    void SetSteps(int32_t steps) { m_steps = steps; }
    void SetOrigin(double origin) { m_origin = origin; }
    void SetFormat(const YString& format) { m_format = format; }
    // Stores without limiting or raising the changed flag.
    void Store(T value) { *m_storage = value; }

    void GetText(YString& out) const override;
    void SetText(const YString& text) override;
    bool SetDefault() override;
    bool IsDefault() const override;
    void LoadDescription(const YXMLItem& item) override;
    const YCharacterFilter& GetCharacterFilter() const override;
    void FormatValue(YString& out) const override { FormatNumber(out, *m_storage); }
    bool SetFromDisplayText(const YString& text) override;
    void Clamp() override;
    bool Step(int32_t count, int32_t acceleration) override;
    bool StepFine(int32_t count) override;
    double ValueToPosition(double value) const override;
    double GetPosition() const override;
    double GetSteppedPosition() const override;
    bool SetPosition(double position) override;
    void FormatPosition(YString& out, double position) const override;
    double PositionFromDisplayText(const YString& text) const override;
    double GetOriginPosition() const override { return FractionToPosition(m_origin); }
    int32_t GetStepCount() const override;

    // Limits the value, then derives the increments from the range.
    virtual void UpdateIncrements();
    virtual T PositionToValue(double position) const;
    virtual void PositionsToValues(double* positions, int32_t count) const;
    virtual void PositionsToValues(float* positions, int32_t count) const;

protected:
    // The display text of a number of this type, and the number a typed text names (false when
    // the text names none the type accepts).
    virtual void FormatNumber(YString& out, T value) const;
    virtual bool ParseNumber(const YString& text, T& value) const;
    // Stores a new value, raises the changed flag and limits it; true when the value differs
    // from what it was before.
    bool Change(T value);
    void DeriveIncrements();

    T m_own{};
    T* m_storage = &m_own;
    T m_min{};
    T m_max{1};
    T m_inc{1};
    T m_maxInc{10};
    T m_default{};
    int32_t m_steps = 0;
    double m_origin = 0.0;
    YString m_format;
};

extern template class YNumericValue<int16_t>;
extern template class YNumericValue<int32_t>;
extern template class YNumericValue<int64_t>;
extern template class YNumericValue<float>;
extern template class YNumericValue<double>;

using YInt16Value = YNumericValue<int16_t>;
// The "int" type, whose operations every other numeric type repeats at its own width.
using YInt32Value = YNumericValue<int32_t>;
using YInt64Value = YNumericValue<int64_t>;
using YFloatValue = YNumericValue<float>;
