#pragma once

#include <cstdint>

// Decides which characters an edit field accepts, and which key panels the on-screen keyboard
// offers for it. Filters are stateless and shared by every edit field.
class YCharacterFilter {
public:
    virtual bool IsAccepted(char16_t character) const = 0;
    // A bit set read by the on-screen keyboard: 1 letters, 2 digits; the keyboard gives the other
    // bits their meaning, and 23 offers every panel.
    virtual uint8_t GetKeyboardPanels() const = 0;

protected:
    constexpr YCharacterFilter() = default;
    YCharacterFilter(const YCharacterFilter&) = default;
    YCharacterFilter& operator=(const YCharacterFilter&) = default;
    ~YCharacterFilter() = default;
};

// The four filters of the framework: every character; ASCII letters and digits; the digits and
// "-" of an integer; the digits, "-", "," and "." of a decimal number ("+" is never accepted).
extern const YCharacterFilter& kAnyCharacterFilter;
extern const YCharacterFilter& kAlphanumericFilter;
extern const YCharacterFilter& kIntegerFilter;
extern const YCharacterFilter& kDecimalFilter;
