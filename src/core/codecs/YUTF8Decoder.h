#pragma once

#include <cstdint>

// UTF-8 decoding one byte at a time, shared by whole-block decoding and line reading so both
// treat every byte alike.
//
// A lead byte outside C0 to F7 and a stray continuation byte are skipped. A sequence broken by a
// byte that does not continue it gives U+0001, and that byte is consumed with it. A complete
// sequence gives its character (a surrogate pair above U+FFFF), except a byte-order mark, which
// is dropped wherever it stands. Overlong forms, encoded surrogates and values above U+10FFFF
// give U+FFFD: taken as characters they would smuggle a zero, a stray surrogate or an
// impossible pair into a text, and a zero cuts paths and texts short.
class YUTF8Decoder {
public:
    // Feeds one byte; emit(char16_t) is called for each unit it completes (none, one or two).
    // A zero byte outside a sequence gives the unit 0; callers end their text there.
    template <class Emit> void Feed(uint8_t byte, Emit&& emit) {
        if (m_expected == 0) {
            if (byte < 0x80) {
                emit(static_cast<char16_t>(byte));
            } else if (byte >= 0xC0 && byte <= 0xDF) {
                Start(byte & 0x1Fu, 1, 0x80);
            } else if (byte >= 0xE0 && byte <= 0xEF) {
                Start(byte & 0x0Fu, 2, 0x800);
            } else if (byte >= 0xF0 && byte <= 0xF7) {
                Start(byte & 0x07u, 3, 0x10000);
            }
            return;
        }
        if (byte < 0x80 || byte > 0xBF) {
            m_expected = 0;
            emit(u'\x01');
            return;
        }
        m_value = m_value * 64 + (byte & 0x3Fu);
        if (--m_expected == 0) Finish(emit);
    }

    // True between sequences; a sequence cut off at the end of the input adds nothing.
    bool IsIdle() const { return m_expected == 0; }

private:
    void Start(uint32_t bits, int32_t expected, uint32_t minimum) {
        m_value = bits;
        m_expected = expected;
        m_minimum = minimum;
    }

    template <class Emit> void Finish(Emit&& emit) {
        const uint32_t value = m_value;
        if (value < m_minimum || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF) {
            emit(u'\xFFFD');
        } else if (value >= 0x10000) {
            emit(static_cast<char16_t>(0xD7C0 + (value >> 10)));
            emit(static_cast<char16_t>(0xDC00 | (value & 0x3FF)));
        } else if (value != 0xFEFF) {
            emit(static_cast<char16_t>(value));
        }
    }

    uint32_t m_value = 0;
    uint32_t m_minimum = 0;
    int32_t m_expected = 0;
};
