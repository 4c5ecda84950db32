#pragma once

// Stored documents: the YBX binary form, the loaders that take any stored form, and the switch
// that makes the savers write XML text instead of YBX.

#include "core/values/YBuffer.h"
#include "core/YException.h"
#include "core/text/YString.h"

#include <cstdint>

class YMemoryStream;
class YXMLItem;

// Decodes the YBX records in the data from the position (just after the magic) into the item,
// which takes the document's top name. Every read is checked against the data: a short or
// corrupt document throws code 256. Returns the position after the top item's "~"; later bytes
// are not looked at.
int64_t ReadYBX(YXMLItem& item, const YBuffer& data, int64_t position);

// Always XML text (compressed when asked) into the file, replacing it only once the whole
// document has been written.
void SaveXMLTextFile(const YXMLItem& item, const YString& path, bool compress);

// The bytes that YXMLItem::SaveToFile writes into its file: YBX, or XML text while YBX output is
// switched off.
void WriteDocumentFile(const YXMLItem& item, YMemoryStream& target, bool compress);

// The program-wide text-output switch (the "DisableYBX" key of the global GUI settings): while it
// is on, the savers write XML text. The loaders accept every form either way.
void SetYBXDisabled(bool disabled);
bool IsYBXDisabled();

// What one document may take, so that a small hostile file cannot exhaust memory: a few hundred
// kilobytes of zlib data inflate to gigabytes, and every three bytes of YBX make an item of a few
// hundred bytes. Real documents (databases, definitions, presets) stay far below both.
struct YXMLDocumentLimits {
    // Bytes of a zlib-compressed document once inflated: 256 MiB.
    int64_t maxInflatedBytes = int64_t{256} << 20;
    // Items and attributes of one YBX document: 4 Mi.
    int64_t maxElements = int64_t{4} << 20;
};

YXMLDocumentLimits GetXMLDocumentLimits();
void SetXMLDocumentLimitsForTesting(const YXMLDocumentLimits& limits);

// A document over one of the limits. The loaders pass it on instead of trying other forms, so the
// caller learns why nothing was loaded. Code 256.
class YXMLLimitException : public YException {
public:
    using YException::YException;
    ~YXMLLimitException() override;
};

// SaveXMLTextFile for a document that is often saved unchanged: a file that holds the same text
// already is left alone. True when the file was written.
bool SaveChangedXMLTextFile(const YXMLItem& item, const YString& path, bool compress);
