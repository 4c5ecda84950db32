// Documents in files. A document is built whole in memory and then replaces its file in one step,
// so that a failure or a crash while saving never leaves a half-written settings or state file
// where the old one was.

#include "system/files/YFile.h"
#include "system/streams/YFileStream.h"
#include "core/streams/YMemoryStream.h"
#include "xml/YXMLDocument.h"
#include "xml/YXMLItem.h"

namespace {

void ReplaceFile(const YString& path, YMemoryStream& document) {
    YFile::ReplaceContents(path, document.GetData(), document.GetSize());
}

} // namespace

void YXMLItem::LoadFromFile(const YString& path) {
    YFileStream file(path, YFileStream::kRead);
    LoadFromStream(file);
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
