#pragma once

#include "core/Forward.h"
#include "core/YErrorCode.h"
#include "core/text/YString.h"

#include <cstdint>

// The framework's one exception type, thrown by value and caught by reference. The message names
// the failure; the code (a YErrorCode, see there) classifies it.
class YException {
public:
    YException(const YString& firstText, const YString& message, int32_t code)
        : m_firstText(firstText), m_message(message), m_code(code) {}
    // Every throw in the framework passes an empty first text.
    explicit YException(const YString& message, int32_t code = 0) : m_message(message), m_code(code) {}
    // The message is the formatter's result, for messages with placeholders.
    YException(const YString& firstText, const YFormatter& formatter, int32_t code);
    explicit YException(const YFormatter& formatter, int32_t code = 0);
    YException(const YString& firstText, const YString& message, YErrorCode code)
        : YException(firstText, message, static_cast<int32_t>(code)) {}
    YException(const YString& message, YErrorCode code) : YException(message, static_cast<int32_t>(code)) {}
    YException(const YFormatter& formatter, YErrorCode code)
        : YException(formatter, static_cast<int32_t>(code)) {}
    YException(const YException&) = default;
    YException& operator=(const YException&) = default;
    virtual ~YException();

    const YString& GetFirstText() const { return m_firstText; }
    const YString& GetMessage() const { return m_message; }
    int32_t GetCode() const { return m_code; }
    bool HasCode(YErrorCode code) const { return m_code == static_cast<int32_t>(code); }

private:
    YString m_firstText;
    YString m_message;
    int32_t m_code = 0;
};

// The messages thrown from many places, written once.
[[noreturn]] void ThrowIndexOutOfRange();
[[noreturn]] void ThrowInvalidSeekOrigin();
