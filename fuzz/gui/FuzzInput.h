#pragma once

// The bytes of one fuzz input, read front to back; past the end every read gives zeros. The
// drawer's fuzz targets build their own values on top.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace fuzzgui {

class InputBytes {
public:
    InputBytes(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool More() const { return m_at < m_size; }
    uint8_t Byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    uint32_t Word() {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i) value = value << 8 | Byte();
        return value;
    }
    // Mostly a small signed value, sometimes any 32-bit value.
    int32_t SmallOrWord() {
        const uint8_t kind = Byte();
        if (kind < 200) return static_cast<int8_t>(Byte());
        return static_cast<int32_t>(Word());
    }
    // Any double, non-finite ones included, from the next eight bytes.
    double AnyDouble() {
        uint64_t bits = uint64_t{Word()} << 32 | Word();
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

} // namespace fuzzgui
