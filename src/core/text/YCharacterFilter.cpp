/*
 * Holds the edit fields' four character filters as constant objects, reached from outside through
 * base-class references. Each judges one character without its neighbours, so an accepted sequence
 * such as "1-2" need not be a number.
 */
#include "core/text/YCharacterFilter.h"

#include "core/text/YDigitCharacters.h"

namespace {

class YAnyCharacterFilter final : public YCharacterFilter {
public:
    bool IsAccepted(char16_t) const override { return true; }
    uint8_t GetKeyboardPanels() const override { return 23; }
};

class YAlphanumericFilter final : public YCharacterFilter {
public:
    bool IsAccepted(char16_t c) const override {
        return IsDigit(c) || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
    }
    // Bits 1 and 2 together: the letter and digit panels.
    uint8_t GetKeyboardPanels() const override { return 3; }
};

// The sign may stand anywhere: the field checks the number's form when the text is taken.
class YIntegerFilter final : public YCharacterFilter {
public:
    bool IsAccepted(char16_t c) const override { return IsDigit(c) || c == u'-'; }
    uint8_t GetKeyboardPanels() const override { return 2; }
};

// Users type either "," or "." as decimal point.
class YDecimalFilter final : public YCharacterFilter {
public:
    bool IsAccepted(char16_t c) const override { return IsDigit(c) || c == u'-' || c == u',' || c == u'.'; }
    // 6 is 2 + 4: the digit panel as for integers, plus bit 4.
    uint8_t GetKeyboardPanels() const override { return 6; }
};

constinit const YAnyCharacterFilter g_anyCharacter;
constinit const YAlphanumericFilter g_alphanumeric;
constinit const YIntegerFilter g_integer;
constinit const YDecimalFilter g_decimal;

} // namespace

// Objects and references are both constant-initialised, so initialisers in other source files can
// already use the filters, whatever order they run in.
constinit const YCharacterFilter& kAnyCharacterFilter = g_anyCharacter;
constinit const YCharacterFilter& kAlphanumericFilter = g_alphanumeric;
constinit const YCharacterFilter& kIntegerFilter = g_integer;
constinit const YCharacterFilter& kDecimalFilter = g_decimal;
