/*
 * Helpers for image tests: file contents travel as raw bytes in std::string, text crosses between
 * UTF-8 and YString, and a Python script runs through the shell with its exit status handed back.
 * ReadManifest turns a whitespace-separated listing into entries.
 */
#pragma once

#include "core/codecs/YUTF8.h"
#include "core/text/YString.h"

#include "support/TempFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace imagetest {

namespace fs = std::filesystem;

inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

inline YString Utf8Text(const std::string& text) {
    return DecodeUTF8(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int64_t>(text.size()));
}

inline std::string Utf8(const YString& text) {
    const YBuffer bytes = EncodeUTF8(text, false);
    // A null buffer is turned into an empty string here, because building a std::string from a
    // null pointer is undefined.
    return bytes.GetData() ? std::string(reinterpret_cast<const char*>(bytes.GetData()), bytes.GetSize()) : "";
}

// Runs the corpus tool with the system's Python and its imaging library.
inline int RunTool(const std::string& arguments) {
    const std::string command = std::string(KW_PYTHON) + " " + KW_SOURCE_DIR + "/tools/gen_image_corpus.py " + arguments;
    return std::system(command.c_str());
}

struct CorpusEntry {
    std::string file;
    int width = 0;
    int height = 0;
    std::string reference;
};

inline std::vector<CorpusEntry> ReadManifest(const std::string& path) {
    std::vector<CorpusEntry> entries;
    std::ifstream in(path);
    // One entry is reused for each record. Reading stops at the first record with a missing field
    // or a size that is no number, and a file name cannot hold spaces.
    CorpusEntry entry;
    while (in >> entry.file >> entry.width >> entry.height >> entry.reference) entries.push_back(entry);
    return entries;
}

} // namespace imagetest
