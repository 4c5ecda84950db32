#pragma once

#include "core/Forward.h"
#include "core/text/YString.h"

#include <cstdint>

// The framework's one exception type, thrown by value and caught by reference. The message names
// the failure; the code classifies it (0 general, 1 service not provided, 2 invalid seek origin,
// 256 reading/writing/decoding, 257 opening/initialising, 258 stream not initialised,
// 512 network, 513 HTTP, 768 drawing objects).
class YException {
public:
    YException(const YString& firstText, const YString& message, int32_t code)
        : m_firstText(firstText), m_message(message), m_code(code) {}
    // Every throw in the framework passes an empty first text.
    explicit YException(const YString& message, int32_t code = 0) : m_message(message), m_code(code) {}
    // The message is the formatter's result, for messages with placeholders.
    YException(const YString& firstText, const YFormatter& formatter, int32_t code);
    explicit YException(const YFormatter& formatter, int32_t code = 0);
    YException(const YException&) = default;
    YException& operator=(const YException&) = default;
    virtual ~YException();

    const YString& GetFirstText() const { return m_firstText; }
    const YString& GetMessage() const { return m_message; }
    int32_t GetCode() const { return m_code; }

private:
    YString m_firstText;
    YString m_message;
    int32_t m_code = 0;
};
