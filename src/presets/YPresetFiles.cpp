/*
 * Loads preset documents with a check that something was really read, and replaces or renames
 * preset files without losing their old content halfway.
 */
#include "presets/YPresetFiles.h"

#include "core/YException.h"
#include "core/format/YFormatter.h"
#include "core/streams/YMemoryStream.h"
#include "core/values/YBlockText.h"
#include "system/streams/YFileStream.h"
#include "system/files/YFile.h"
#include "xml/YXMLItem.h"

void LoadPresetDocument(YXMLItem& document, YStream& stream) {
    // A name left in the document from earlier use would hide a failed load from the test below,
    // so it is cleared first.
    document.SetName(YString());
    document.LoadFromStream(stream);
    // Every stored form gives the root a name; an unnamed, empty root means no form fitted.
    if (document.GetName().IsEmpty() && document.GetSubItemCount() == 0 &&
        document.GetAttributes().GetCount() == 0)
        throw YException("The presets could not be read.");
}

void LoadPresetDocumentFromFile(YXMLItem& document, const YString& path) {
    YFileStream file(path, YFileStream::kRead);
    LoadPresetDocument(document, file);
}

void WriteStreamToFileSafely(YStream& source, const YString& path) {
    // The source is read to its end before the file is touched, so a failed read leaves the old
    // file in place.
    YMemoryStream bytes;
    CopyStream(source, bytes, INT64_MAX);
    YFile::ReplaceContents(path, bytes.GetData(), bytes.GetSize());
}

YString KeepFileAside(const YString& path) {
    // Tries ".unreadable", then ".unreadable1", ".unreadable2" and so on until a name is free, so
    // files kept aside earlier are not overwritten.
    for (int32_t n = 0;; ++n) {
        YString aside = path;
        aside.Append(YString(".unreadable"));
        if (n > 0) aside.Append(YString::FromInteger(n));
        if (YFile::Exists(aside)) continue;
        YFile::Rename(path, aside);
        return aside;
    }
}
