#pragma once

#include <cstdint>
#include <string>
#include <vector>

class YBitmap;
class YString;
namespace platform {
class OpenFolder;
}

// A PNG file's bytes held in memory after a check of their structure that decodes nothing: the
// signature, a well-formed header chunk first, every chunk's checksum, a known kind for every
// critical chunk, the palette a palette picture needs, image data in one run that starts a valid
// compressed stream, and the end chunk last. A cut, emptied or damaged file does not pass; one that
// passes can still fail inside its compressed data, which only decoding reads.
class YPNGData {
public:
    // Reads and checks the file; false, with nothing kept, when it cannot be read or does not pass.
    bool LoadFromFile(const YString& path);
    // The same for the file at the path that is opened by its name in an open folder (its host
    // name, relative to the folder): a folder of many files is walked once.
    bool LoadFromFile(const YString& path, const platform::OpenFolder& folder, const std::string& name);
    // Takes the bytes and checks them; false, with nothing kept, when they do not pass.
    bool Assign(std::vector<uint8_t> bytes);
    void Clear();

    bool IsEmpty() const { return m_bytes.empty(); }
    // The size the header declares (0 x 0 when empty).
    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }

    // Decodes into 32-bit BGRA pixels, as the file reader does, and hands them to the bitmap; false
    // when the data does not decode (the bitmap is then left alone). The bytes are kept either way.
    bool Decode(YBitmap& bitmap) const;

private:
    std::vector<uint8_t> m_bytes;
    int32_t m_width = 0;
    int32_t m_height = 0;
};
