// Documents in files. A document is built whole in memory and then replaces its file in one step,
// so that a failure or a crash while saving never leaves a half-written settings or state file
// where the old one was.

#include "core/YException.h"
#include "core/format/YFormatter.h"
#include "platform/ReplaceFile.h"
#include "system/files/HostPath.h"
#include "system/streams/YFileStream.h"
#include "core/streams/YMemoryStream.h"
#include "xml/YXMLDocument.h"
#include "xml/YXMLItem.h"

namespace {

// The file stream's messages, so that a failed save reads the same whichever way it was written.
constexpr YString kCreateFailure(
    "File \"{0}\" could not be created. Make sure there is no write-protected file already existing.\n"
    "Error: \"{1}\".");
constexpr YString kWriteFailure("Error writing to file \"{0}\", error \"{1}\".");

void ReplaceFile(const YString& path, YMemoryStream& document) {
    const platform::ReplaceFailure failure = platform::ReplaceFileContents(
        ToHostPath(path), document.GetData(), static_cast<std::size_t>(document.GetSize()));
    if (failure == platform::ReplaceFailure::None) return;
    YString errorText;
    GetErrnoText(errorText);
    const bool writing = failure == platform::ReplaceFailure::Write;
    throw YException(YFormatter(writing ? kWriteFailure : kCreateFailure).AddText(path).AddText(errorText),
                     writing ? 256 : 257);
}

} // namespace

void YXMLItem::LoadFromFile(const YString& path) {
    YFileStream file(path, YFileStream::kRead);
    LoadFromStream(file);
}

void YXMLItem::SaveToFile(const YString& path, bool compress) const {
    if (IsYBXDisabled()) {
        SaveXMLTextFile(*this, path, compress);
        return;
    }
    YMemoryStream document;
    SaveToStream(document, compress);
    ReplaceFile(path, document);
}

void SaveXMLTextFile(const YXMLItem& item, const YString& path, bool compress) {
    YMemoryStream document;
    item.WriteXML(document, compress, false);
    ReplaceFile(path, document);
}
