/*
 * Holds a number between two limits and converts it to and from text, knob position and wheel
 * steps, for three integer and two floating-point types. Display text, steps and positions are
 * turned into a value and handed to Change, which stores it, raises the changed flag and calls the
 * virtual Clamp. Positions pass through a pair of fraction functions that a derived class can bend
 * into a curve. Integer arithmetic saturates at the limits of the type. The increments depend on
 * the limits, so UpdateIncrements has to follow a change of m_min or m_max.
 */
#include "gui/values/YNumericValue.h"

#include "core/format/YFormatScanner.h"
#include "core/format/YFormatter.h"
#include "core/text/YCharacterFilter.h"
#include "core/values/YVariant.h"
#include "gui/values/UnitInterval.h"
#include "kernels/arrays/ArrayKernels.h"
#include "kernels/arrays/DoubleVectorKernels.h"
#include "xml/YXMLItem.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
// The share of the range that one increment of a description's value is.
constexpr double kIncrementShare = 0.00025;

template <class T> T FromVariant(const YVariant& value) {
    if constexpr (std::is_same_v<T, int16_t>)
        return value.ToInt16();
    else if constexpr (std::is_same_v<T, int32_t>)
        return value.ToInt32();
    else if constexpr (std::is_same_v<T, int64_t>)
        return value.ToInt64();
    else if constexpr (std::is_same_v<T, float>)
        return value.ToFloat();
    else
        return value.ToDouble();
}

template <class T> void ReadArgument(YFormatScanner& scanner, T& value) {
    if constexpr (std::is_same_v<T, int16_t>)
        scanner.ReadInt16(value);
    else if constexpr (std::is_same_v<T, int32_t>)
        scanner.ReadInt32(value);
    else if constexpr (std::is_same_v<T, int64_t>)
        scanner.ReadInt64(value);
    else if constexpr (std::is_same_v<T, float>)
        scanner.ReadFloat(value);
    else
        scanner.ReadDouble(value);
}

// A wide integer limited to the range of T, so that sums and products never wrap.
template <class T> T Narrow(int64_t value) {
    // For a 16-bit type, 40000 becomes 32767.
    return static_cast<T>(std::clamp<int64_t>(value, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
}
// A real number limited to the range of the integer type T; not a number gives fallback. The
// extended type holds every 64-bit integer exactly.
template <class T> T NarrowReal(long double value, T fallback) {
    // Not-a-number would pass through std::clamp, and converting it to an integer is undefined, so
    // it is sorted out first.
    if (std::isnan(value)) return fallback;
    constexpr long double kLow = static_cast<long double>(std::numeric_limits<T>::min());
    constexpr long double kHigh = static_cast<long double>(std::numeric_limits<T>::max());
    return static_cast<T>(std::clamp(value, kLow, kHigh));
}
int64_t SaturatedMultiply(int64_t a, int64_t b) {
    int64_t result;
    // A product that overflows has two non-zero factors, so their signs alone tell which limit it
    // passed.
    if (__builtin_mul_overflow(a, b, &result))
        return (a < 0) != (b < 0) ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
    return result;
}
int64_t SaturatedAdd(int64_t a, int64_t b) {
    int64_t result;
    // A sum overflows only when both terms have the same sign, so the sign of b is enough to pick
    // the limit.
    if (__builtin_add_overflow(a, b, &result))
        return b < 0 ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
    return result;
}

// "-" and decimal digits up to the first other character; no digits give 0, and a number beyond
// the type's range stops at its limit.
template <class T> T ParseInteger(const YString& text) {
    int32_t at = 0;
    const bool negative = at < text.GetLength() && text.GetAt(at) == u'-';
    if (negative) ++at;
    // A negative number gathers its digits below zero, so that the lowest 64-bit number, which
    // has no positive counterpart, reads back as itself.
    int64_t value = 0;
    for (; at < text.GetLength() && text.GetAt(at) >= u'0' && text.GetAt(at) <= u'9'; ++at) {
        const int64_t digit = text.GetAt(at) - u'0';
        // "-128" is gathered as -1, -12, -128. Once the sum has reached a 64-bit limit, further
        // digits leave it there.
        value = SaturatedAdd(SaturatedMultiply(value, 10), negative ? -digit : digit);
    }
    return Narrow<T>(value);
}

} // namespace

// Neither limits the value nor derives increments; a derived class that sets its own limits calls
// DeriveIncrements itself.
template <class T> YNumericValue<T>::YNumericValue() : YValue(kInteger) {}

template <class T> YNumericValue<T>::YNumericValue(const YBinding<T>& binding, T min, T max) : YValue(kInteger) {
    // An outside binding makes the value work directly on the owner's variable, which is written
    // through this pointer and so must outlive the value. Otherwise the number is copied into
    // m_own.
    if (binding.IsOutside())
        m_storage = const_cast<T*>(&binding.Get());
    else
        m_own = binding.Get();
    m_changed = binding.HasValue();
    m_min = min;
    m_max = max;
    m_default = *m_storage;
    // Overrides in derived classes cannot run yet, because their part of the object is not built.
    // A class with derived state of its own, such as YFrequencyValue, completes it in its own
    // constructor.
    YNumericValue::Clamp();
    DeriveIncrements();
}

// Writes the bare number, without m_format or a unit, in the form SetText reads. Display texts go
// through FormatNumber and ParseNumber instead.
template <class T> void YNumericValue<T>::GetText(YString& out) const {
    if constexpr (kInteger)
        out = YString::FromInteger(*m_storage);
    else
        out = YString::FromDouble(*m_storage, std::is_same_v<T, float> ? 8 : 10);
}

template <class T> void YNumericValue<T>::SetText(const YString& text) {
    if constexpr (kInteger) {
        *m_storage = ParseInteger<T>(text);
    } else {
        // The conversion to T is tested, not just the parsed number: 1e39 is a finite double but
        // too large for float.
        const double value = TextToDouble(text);
        // A stored state that is no finite number is damaged: keep the value.
        if (!std::isfinite(static_cast<T>(value))) return;
        *m_storage = static_cast<T>(value);
    }
    Clamp();
}

template <class T> bool YNumericValue<T>::SetDefault() {
    m_changed = true;
    // The result tells whether the value differed from the default; the changed flag is raised
    // either way.
    const bool store = *m_storage != m_default;
    if (store) *m_storage = m_default;
    Clamp();
    return store;
}

template <class T> bool YNumericValue<T>::IsDefault() const {
    // Real numbers get a small tolerance, so a default that picked up a rounding error on its way
    // through a text or position still counts as the default.
    if constexpr (kInteger)
        return *m_storage == m_default;
    else
        return std::fabs(*m_storage - m_default) < 1e-10;
}

template <class T> void YNumericValue<T>::LoadDescription(const YXMLItem& item) {
    ReadIdAttribute(item);
    if (const YVariant* min = FindValueAttribute(item, "min")) m_min = FromVariant<T>(*min);
    if (const YVariant* max = FindValueAttribute(item, "max")) m_max = FromVariant<T>(*max);
    const YVariant* def = FindValueAttribute(item, "default");
    // "default" alone also sets the value, and "value" alone also sets the default. With both
    // present, the value is stored last and the default keeps its own number.
    if (def) {
        m_default = FromVariant<T>(*def);
        *m_storage = m_default;
        m_changed = true;
    }
    if (const YVariant* value = FindValueAttribute(item, "value")) {
        *m_storage = FromVariant<T>(*value);
        if (!def) m_default = *m_storage;
    }
    if (const YVariant* inc = FindValueAttribute(item, "inc")) m_inc = FromVariant<T>(*inc);
    if (const YVariant* maxInc = FindValueAttribute(item, "maxinc"))
        m_maxInc = FromVariant<T>(*maxInc);
    else
        m_maxInc = std::max(m_inc, m_maxInc);
    if (const YVariant* format = FindValueAttribute(item, "format")) m_format = format->ToText();
    // Comes last because it limits the value to the limits just read. The call is virtual, which
    // lets YFrequencyValue refresh its logarithms.
    UpdateIncrements();
}

template <class T> const YCharacterFilter& YNumericValue<T>::GetCharacterFilter() const {
    return kInteger ? kIntegerFilter : kDecimalFilter;
}

template <class T> void YNumericValue<T>::FormatNumber(YString& out, T value) const {
    if (m_format.IsEmpty()) {
        if constexpr (kInteger)
            out = YString::FromInteger(value);
        else
            out = YString::FromDouble(value, 4);
        return;
    }
    YFormatter formatter(m_format);
    if constexpr (kInteger)
        formatter.AddInteger(value);
    else
        formatter.AddDouble(value);
    out = formatter.GetResult();
}

// Writes the result only on success. A text that goes with a format is read through that same
// format, and the scanner must report exactly one argument.
template <class T> bool YNumericValue<T>::ParseNumber(const YString& text, T& value) const {
    T number{};
    if (!m_format.IsEmpty()) {
        YFormatScanner scanner(m_format, text);
        if (scanner.GetArgumentCount() != 1) return false;
        ReadArgument(scanner, number);
    } else if constexpr (kInteger) {
        number = ParseInteger<T>(text);
    } else {
        number = static_cast<T>(TextToDouble(text));
    }
    if constexpr (!kInteger) {
        // Infinities and not-a-number have no place on any scale: the entry is refused.
        if (!std::isfinite(number)) return false;
    }
    value = number;
    return true;
}

// False covers both a refused text and a number that leaves the stored value as it was.
template <class T> bool YNumericValue<T>::SetFromDisplayText(const YString& text) {
    T value;
    return ParseNumber(text, value) && Change(value);
}

// The comparison follows the limiting, so stepping up at m_max returns false although the changed
// flag is raised.
template <class T> bool YNumericValue<T>::Change(T value) {
    const T old = *m_storage;
    *m_storage = value;
    m_changed = true;
    Clamp();
    if constexpr (kInteger)
        return *m_storage != old;
    else
        return !(*m_storage == old);
}

// The lower limit is applied last and so wins if the limits are reversed: with m_min 10 and m_max
// 5, a value of 7 becomes 5 and then 10. Not-a-number passes both comparisons.
template <class T> void YNumericValue<T>::Clamp() {
    if (*m_storage > m_max) {
        *m_storage = m_max;
        m_changed = true;
    }
    if (*m_storage < m_min) {
        *m_storage = m_min;
        m_changed = true;
    }
}

template <class T> bool YNumericValue<T>::Step(int32_t count, int32_t acceleration) {
    // At most 62 doublings keep the shifted 1 inside a signed 64-bit integer.
    const int32_t doublings = std::clamp(acceleration, 0, 62);
    if constexpr (kInteger) {
        const int64_t scaled = SaturatedMultiply(m_inc, int64_t{1} << doublings);
        // Acceleration doubles the increment up to m_maxInc, before the count multiplies it. With
        // increments 1 and 10, an acceleration of 3 gives 8 a count, while 4 gives 16, cut to 10.
        const int64_t amount = SaturatedMultiply(std::min<int64_t>(scaled, m_maxInc), count);
        return Change(Narrow<T>(SaturatedAdd(*m_storage, amount)));
    } else {
        const T amount = static_cast<T>(count) * std::min(m_maxInc, static_cast<T>(std::ldexp(m_inc, doublings)));
        return Change(*m_storage + amount);
    }
}

template <class T> bool YNumericValue<T>::StepFine(int32_t count) {
    if constexpr (kInteger) {
        const int64_t magnitude = count < 0 ? -static_cast<int64_t>(count) : count;
        // Integers move one increment for four counts, and one for a smaller movement: 3 gives 1,
        // 9 gives 2. Real values take a full increment for each count.
        const int64_t quarters = magnitude < 4 ? (magnitude > 0 ? 1 : 0) : magnitude / 4;
        const int64_t amount = SaturatedMultiply(count < 0 ? -quarters : quarters, m_inc);
        return Change(Narrow<T>(SaturatedAdd(*m_storage, amount)));
    } else {
        return Change(*m_storage + static_cast<T>(count) * m_inc);
    }
}

template <class T> double YNumericValue<T>::ValueToPosition(double value) const {
    // Both limits are converted before subtracting, as the difference of two wide integers could
    // overflow.
    const double range = static_cast<double>(m_max) - static_cast<double>(m_min);
    // An empty range has no positions to tell apart.
    if (range == 0 || !std::isfinite(range)) return FractionToPosition(0.0);
    // A value of 25 between 20 and 40 is the fraction 0.25, which FractionToPosition then maps
    // onto the travel.
    return FractionToPosition(Limit01((value - static_cast<double>(m_min)) * (1.0 / range)));
}

template <class T> double YNumericValue<T>::GetPosition() const {
    return m_max == m_min ? 0.0 : ValueToPosition(static_cast<double>(*m_storage));
}

template <class T> double YNumericValue<T>::GetSteppedPosition() const {
    const double position = GetPosition();
    if (kInteger || m_steps < 2) return position;
    const double last = static_cast<double>(m_steps) - 1.0;
    // With 5 steps, position 0.3 becomes 1.2, rounds to 1 and is returned as 0.25.
    return std::nearbyint(position * last) / last;
}

template <class T> bool YNumericValue<T>::SetPosition(double position) {
    // Refused before the conversion, so neither infinity nor not-a-number can reach the stored
    // value from here. A finite position outside 0..1 is left for Clamp to limit.
    if (!std::isfinite(position)) return false;
    return Change(PositionToValue(position));
}

// Shows what a position would stand for without storing it, so Clamp has no part in the text.
template <class T> void YNumericValue<T>::FormatPosition(YString& out, double position) const {
    FormatNumber(out, PositionToValue(position));
}

// An unreadable text gives 0.0, the same result as a text for the start of the travel.
template <class T> double YNumericValue<T>::PositionFromDisplayText(const YString& text) const {
    T value;
    return ParseNumber(text, value) ? ValueToPosition(static_cast<double>(value)) : 0.0;
}

template <class T> int32_t YNumericValue<T>::GetStepCount() const {
    if constexpr (kInteger) {
        int64_t difference;
        if (__builtin_sub_overflow(static_cast<int64_t>(m_max), static_cast<int64_t>(m_min), &difference))
            return std::numeric_limits<int32_t>::max();
        // Both ends count: 0 to 127 has 128 steps. Reversed limits give 0, and a count beyond 32
        // bits stops at the largest one.
        return static_cast<int32_t>(std::clamp<int64_t>(SaturatedAdd(difference, 1), 0, std::numeric_limits<int32_t>::max()));
    } else {
        return 0;
    }
}

template <class T> void YNumericValue<T>::UpdateIncrements() {
    Clamp();
    DeriveIncrements();
}

template <class T> void YNumericValue<T>::DeriveIncrements() {
    if constexpr (kInteger) {
        const double share = (static_cast<double>(m_max) - static_cast<double>(m_min)) * kIncrementShare;
        // The increment is at least 1, so a step can move the value: 0 to 127 gives 0.03, cut to 0
        // and raised to 1, while 0 to 20000 gives 5.
        m_inc = std::max<T>(1, NarrowReal<T>(std::trunc(share), 1));
        m_maxInc = Narrow<T>(SaturatedMultiply(m_inc, 10));
    } else {
        m_inc = (m_max - m_min) * static_cast<T>(kIncrementShare);
        // An empty or reversed range, or one that is not a number, falls back to an increment of
        // 1.
        if (!(m_inc > 0)) m_inc = 1;
        m_maxInc = 10 * m_inc;
    }
}

template <class T> T YNumericValue<T>::PositionToValue(double position) const {
    const double fraction = PositionToFraction(position);
    if constexpr (kInteger) {
        const long double range = static_cast<long double>(m_max) - static_cast<long double>(m_min);
        // Adding a half before cutting rounds to the nearest integer: 0.6 on 0 to 4 gives 2.4,
        // then 2.9, then 2.
        return NarrowReal<T>(static_cast<long double>(m_min) + std::trunc(range * fraction + 0.5L), m_min);
    } else {
        return m_min + (m_max - m_min) * static_cast<T>(fraction);
    }
}

// Works in place and does not round, so an integer type gets fractional values here where
// PositionToValue would give whole ones.
template <class T> void YNumericValue<T>::PositionsToValues(double* positions, int32_t count) const {
    PositionsToFractions(positions, count);
    const double min = static_cast<double>(m_min);
    ScaleOffsetD(positions, positions, count, static_cast<double>(m_max) - min, min);
}

template <class T> void YNumericValue<T>::PositionsToValues(float* positions, int32_t count) const {
    PositionsToFractions(positions, count);
    const float min = static_cast<float>(m_min);
    ScaleOffsetF(positions, positions, count, static_cast<float>(m_max) - min, min);
}

// The member definitions are in this source file, so just these types can be used elsewhere. A
// further type also needs a branch in FromVariant and ReadArgument, which otherwise treat it as
// double.
template class YNumericValue<int16_t>;
template class YNumericValue<int32_t>;
template class YNumericValue<int64_t>;
template class YNumericValue<float>;
template class YNumericValue<double>;
