// Documents in files. A document is built whole in memory and then replaces its file in one step,
// so that a failure or a crash while saving never leaves a half-written settings or state file
// where the old one was.

#include "core/YException.h"
#include "core/YFormatter.h"
#include "core/YUTF8.h"
#include "platform/DocumentFile.h"
#include "platform/LastError.h"
#include "system/YMemoryStream.h"
#include "system/YStream.h"
#include "xml_net/YXMLDocument.h"
#include "xml_net/YXMLItem.h"

#include <string>

namespace {

// Copies the encoded bytes by their explicit length, so the result needs no terminating zero in
// the buffer and stays valid after the buffer is gone.
std::string PathBytes(const YString& path) {
    const YBuffer bytes = EncodeUTF8(path, false);
    return std::string(reinterpret_cast<const char*>(bytes.GetData()), static_cast<std::size_t>(bytes.GetSize()));
}

// Reads the platform's last error at the moment of the call, so it belongs right after the
// operation that failed; another platform call in between could replace the value.
YString LastErrorText() {
    const std::string text = platform::ErrorText(platform::LastError());
    return DecodeUTF8(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int64_t>(text.size()));
}

// A file read through the stream interface, for the loader.
class YReadableFileStream : public YStream {
public:
    explicit YReadableFileStream(const YString& path) {
        SetName(path);
        // A failed open throws out of the constructor, so a stream that exists has an open file
        // and the other methods need not check for one.
        if (!m_file.Open(PathBytes(path)))
            throw YException(YFormatter("File \"{0}\" could not be opened.\nError: \"{1}\".")
                                 .AddText(path)
                                 .AddText(LastErrorText()),
                             257);
    }

    int64_t Read(void* buffer, int64_t count) override {
        // Only a negative result is an error; a count smaller than asked for, or zero, goes back
        // to the caller as it is.
        const int64_t read = m_file.Read(buffer, count);
        if (read < 0) ThrowReadError();
        return read;
    }
    void Seek(int64_t offset, int32_t origin) override {
        // Turns the origin into an absolute position: an offset of -4 from the end of a 100-byte
        // file becomes 96.
        int64_t base = 0;
        if (origin == kFromCurrent)
            base = GetPosition();
        else if (origin == kFromEnd)
            base = GetSize();
        else if (origin != kFromStart)
            throw YException("Invalid seek origin.", 2);
        if (!m_file.Seek(base + offset)) ThrowReadError();
    }
    int64_t GetPosition() override {
        const int64_t position = m_file.GetPosition();
        if (position < 0) ThrowReadError();
        return position;
    }
    int64_t GetSize() override {
        const int64_t size = m_file.GetSize();
        if (size < 0) ThrowReadError();
        return size;
    }
    // A position beyond the size counts as the end too. Either query can throw.
    bool IsEnd() override { return GetPosition() >= GetSize(); }
    void Flush() override {}

private:
    [[noreturn]] void ThrowReadError() {
        throw YException(
            YFormatter("Error reading from file \"{0}\", error \"{1}\".").AddText(GetName()).AddText(LastErrorText()), 256);
    }

    platform::ReadableFile m_file;
};

// Create and Rename share code 257 with a failed open, while a failed write has code 256 like the
// read errors, so a caller can tell the two groups apart by the code.
void ReplaceFile(const YString& path, YMemoryStream& document) {
    const platform::ReplaceFailure failure = platform::ReplaceFileContents(
        PathBytes(path), document.GetData(), static_cast<std::size_t>(document.GetSize()));
    switch (failure) {
    case platform::ReplaceFailure::None:
        return;
    case platform::ReplaceFailure::Write:
        throw YException(
            YFormatter("Error writing to file \"{0}\", error \"{1}\".").AddText(path).AddText(LastErrorText()), 256);
    case platform::ReplaceFailure::Create:
    case platform::ReplaceFailure::Rename:
        throw YException(YFormatter("File \"{0}\" could not be created. Make sure there is no write-protected file "
                                    "already existing.\nError: \"{1}\".")
                             .AddText(path)
                             .AddText(LastErrorText()),
                         257);
    }
}

} // namespace

void YXMLItem::LoadFromFile(const YString& path) {
    // The open comes first, so a file that cannot be opened throws before LoadFromStream has
    // touched the item.
    YReadableFileStream file(path);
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
    // The last argument turns the compact form off, whatever the compress flag says. A throw here
    // ends the save before ReplaceFile is reached.
    item.WriteXML(document, compress, false);
    ReplaceFile(path, document);
}
