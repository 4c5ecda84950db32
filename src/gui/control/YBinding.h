#pragma once

#include <cstdint>

// The value binding by which a control takes its state: either an outside variable that the control
// reads and writes directly, or an own value (with a flag telling whether a value was given).
template <class T> class YBinding {
public:
    // An own value without a value.
    YBinding() = default;
    // An own value with a value.
    explicit YBinding(const T& value) : m_own(value), m_hasValue(1) {}
    // The outside variable.
    static YBinding To(T& outside) {
        YBinding binding;
        binding.m_outside = &outside;
        binding.m_hasValue = 1;
        return binding;
    }

    YBinding(const YBinding& other) { *this = other; }
    YBinding& operator=(const YBinding& other) {
        m_own = other.m_own;
        m_outside = other.m_outside;
        m_hasValue = other.m_hasValue;
        return *this;
    }

    bool IsOutside() const { return m_outside != nullptr; }
    // Leaves an outside variable: the own value, as it stood, is in use again.
    void UseOwn() { m_outside = nullptr; }
    bool HasValue() const { return m_hasValue != 0; }
    const T& Get() const { return m_outside ? *m_outside : m_own; }
    // The value in use for changing in place (marked as set): long texts are edited without a copy.
    T& Edit() {
        m_hasValue = 1;
        return m_outside ? *m_outside : m_own;
    }
    void Set(const T& value) {
        if (m_outside)
            *m_outside = value;
        else
            m_own = value;
        m_hasValue = 1;
    }

    // Takes another binding into a control's member: an outside variable is used directly, an own
    // value with a value is copied, an own value without one leaves the current value alone.
    void Take(const YBinding& other) {
        if (other.m_outside) {
            m_outside = other.m_outside;
            m_hasValue = 1;
        } else if (other.m_hasValue) {
            m_outside = nullptr;
            m_own = other.m_own;
            m_hasValue = 1;
        }
    }

private:
    T m_own{};
    T* m_outside = nullptr;
    uint8_t m_hasValue = 0;
};
