// Documents in files. A document is built whole in memory and then replaces its file in one step,
// so that a failure or a crash while saving never leaves a half-written settings or state file
// where the old one was.

#include "system/files/YFile.h"
#include "system/streams/YFileStream.h"
#include "core/streams/YMemoryStream.h"
#include "xml/YXMLDocument.h"
#include "xml/YXMLItem.h"

#include <cstdint>

namespace {

void ReplaceFile(const YString& path, YMemoryStream& document) {
    YFile::ReplaceContents(path, document.GetData(), document.GetSize());
}

// Whether the file's first byte opens a tag; the file is back at its start afterwards.
bool StartsWithTag(YFileStream& file) {
    uint8_t first = 0;
    const bool tag = file.Read(&first, 1) == 1 && first == '<';
    file.Seek(0, YStream::kFromStart);
    return tag;
}

} // namespace

void YXMLItem::LoadFromFile(const YString& path) {
    YFileStream file(path, YFileStream::kRead);
    if (!StartsWithTag(file)) {
        LoadFromStream(file);
        return;
    }
    // Plain XML text, as most settings files are. No other form starts with "<" (YBX opens with a
    // zero byte, zlib's header never has it), so the text is read at once instead of after three
    // attempts that each fail with an exception. As the stream loader does, a text that does not
    // parse leaves the item as the parser left it, without an error.
    try {
        LoadFromText(file);
    } catch (const YXMLLimitException&) {
        throw;
    } catch (const YException&) {
    }
}

void YXMLItem::SaveToFile(const YString& path, bool compress) const {
    YMemoryStream document;
    WriteDocumentFile(*this, document, compress);
    ReplaceFile(path, document);
}

void WriteDocumentFile(const YXMLItem& item, YMemoryStream& target, bool compress) {
    if (IsYBXDisabled())
        item.WriteXML(target, compress, false);
    else
        item.SaveToStream(target, compress);
}

void SaveXMLTextFile(const YXMLItem& item, const YString& path, bool compress) {
    YMemoryStream document;
    item.WriteXML(document, compress, false);
    ReplaceFile(path, document);
}

bool SaveChangedXMLTextFile(const YXMLItem& item, const YString& path, bool compress) {
    YMemoryStream document;
    item.WriteXML(document, compress, false);
    return YFile::ReplaceChangedContents(path, document.GetData(), document.GetSize());
}
