#pragma once

// File helpers of the preset code: loading that notices an unreadable file, crash-safe writing of
// raw bytes, and keeping an unreadable file aside so that no save ever destroys it.

#include "core/text/YString.h"

class YStream;
class YXMLItem;

// Loads a document of any stored form from the stream's position. The loader leaves content of no
// known form without an error; here that throws "The presets could not be read." so that callers
// can tell an unreadable file from an empty document.
void LoadPresetDocument(YXMLItem& document, YStream& stream);
void LoadPresetDocumentFromFile(YXMLItem& document, const YString& path);
// Replaces the file by the rest of the stream: written beside it and renamed over it.
void WriteStreamToFileSafely(YStream& source, const YString& path);
// Renames the file to a free name beside it ("<path>.unreadable", then with a number) and
// returns that name.
YString KeepFileAside(const YString& path);
