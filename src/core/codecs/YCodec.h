#pragma once

#include "core/Forward.h"
#include "core/text/YString.h"

#include <cstdint>

// The buffered view of a stream that text readers and writers hand to a codec's line operations.
// The owner allocates the buffer and starts with count and position 0. Reading: count is the
// number of valid bytes and position the next unread one; the codec refills the whole buffer
// from the stream when it is used up. Writing: count is the number of bytes waiting; the codec
// hands them to the stream when the buffer is full, and the owner writes what remains at the end.
struct YTextStreamBuffer {
    YStream* stream = nullptr;
    uint8_t* data = nullptr;
    int64_t capacity = 0;
    bool borrowed = false; // set when the owner must not free the buffer
    int32_t count = 0;
    int32_t position = 0;
};

// Converts between the framework's UTF-16 texts and one byte encoding. Codecs hold no state that
// a caller can see, live for the whole run and may be used from any thread at once.
//
// 8-bit texts are read as Latin-1 by every codec. Every line a codec writes ends with a single line
// feed; reading drops carriage returns wherever they stand, so files with either line end read
// alike.
class YCodec {
public:
    // The codec's own name; not necessarily a name that FindByName accepts.
    virtual YString GetName() const = 0;
    // The text of a whole block. A zero character ends it.
    virtual YString DecodeBuffer(const YBuffer& block) const = 0;
    // The bytes of the text in an owned block of exactly the reported size, followed by a zero
    // character's bytes when terminator is set. Characters the encoding cannot hold are cut or
    // dropped as each codec says.
    virtual YBuffer EncodeBuffer(const YString& text, bool terminator) const = 0;
    // Reads and checks the byte-order mark at the start of a stream (only UTF-16 has one).
    virtual void ReadHeader(YStream& stream) const = 0;
    // Writes the byte-order mark at the start of a stream (only UTF-16 has one).
    virtual void WriteHeader(YStream& stream) const = 0;
    // Reads one line into text, without its line feed. A zero character also ends the line.
    // True for every line that ends, empty or not, and for a last line that the end of the stream
    // cuts off when it has characters; false when the stream has nothing more.
    virtual bool ReadText(YTextStreamBuffer& buffer, YString& text) const = 0;
    // Appends the encoded text to the buffer, handing full buffers to the stream.
    virtual void WriteText(YTextStreamBuffer& buffer, const YString& text) const = 0;
    // WriteText of the text followed by one line feed (no carriage return).
    void WriteLine(YTextStreamBuffer& buffer, const YString& text) const;

    // The codec of an encoding name: the empty name gives the 8-bit codec; "utf8", "utf-8",
    // "utf16" and "utf-16" (case and accents ignored) the UTF-8 and UTF-16 codecs; every other
    // name is looked up among the code pages' names and aliases, ignoring case. Throws
    // YException "No codec found for encoding {0}." (code 0) with the name otherwise.
    static const YCodec& FindByName(const YString& name);

protected:
    constexpr YCodec() = default;
    // Codecs are never deleted through the interface.
    ~YCodec() = default;
};

// One byte per character: bytes read as Latin-1; characters written as their low 8 bits.
// Its name "ascii" is not one that FindByName knows; the empty name selects it.
class YASCIICodec final : public YCodec {
public:
    constexpr YASCIICodec() = default;

    YString GetName() const override;
    YString DecodeBuffer(const YBuffer& block) const override;
    // YString::To8Bit: characters above 255 become the base letter of an accented one, else
    // their low 8 bits.
    YBuffer EncodeBuffer(const YString& text, bool terminator) const override;
    void ReadHeader(YStream& stream) const override;
    void WriteHeader(YStream& stream) const override;
    bool ReadText(YTextStreamBuffer& buffer, YString& text) const override;
    // The low 8 bits of every character, without the accent look-up of EncodeBuffer.
    void WriteText(YTextStreamBuffer& buffer, const YString& text) const override;
};

// UTF-8 without a byte-order mark; a mark in the input is dropped wherever it stands. Surrogate
// pairs become one four-byte sequence and unpaired surrogates are dropped; U+10FE01 to U+10FEFF
// carry a raw byte and are written as that byte.
class YUTF8Codec final : public YCodec {
public:
    constexpr YUTF8Codec() = default;

    YString GetName() const override;
    YString DecodeBuffer(const YBuffer& block) const override;
    YBuffer EncodeBuffer(const YString& text, bool terminator) const override;
    void ReadHeader(YStream& stream) const override;
    void WriteHeader(YStream& stream) const override;
    bool ReadText(YTextStreamBuffer& buffer, YString& text) const override;
    void WriteText(YTextStreamBuffer& buffer, const YString& text) const override;
};

// Little-endian 16-bit units, each character one unit. Streams start with the mark FF FE, which
// ReadHeader requires and WriteHeader writes; DecodeBuffer and EncodeBuffer neither read nor
// write it.
class YUTF16Codec final : public YCodec {
public:
    constexpr YUTF16Codec() = default;

    YString GetName() const override;
    YString DecodeBuffer(const YBuffer& block) const override;
    YBuffer EncodeBuffer(const YString& text, bool terminator) const override;
    // Throws "Could not read the required data from stream." (code 256) when the stream has fewer
    // than two bytes, "Invalid UTF8 header." (code 0) when they are not FF FE.
    void ReadHeader(YStream& stream) const override;
    void WriteHeader(YStream& stream) const override;
    bool ReadText(YTextStreamBuffer& buffer, YString& text) const override;
    void WriteText(YTextStreamBuffer& buffer, const YString& text) const override;
};
