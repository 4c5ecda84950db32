/*
 * Gives the preset tests hex dumps of documents and raw reads and writes of files, and has the
 * sandbox root set up before the first test runs. Both file helpers work in binary mode, so
 * comparisons see the exact bytes.
 */
#include "PresetTestSupport.h"

#include "core/streams/YMemoryStream.h"
#include "support/HostFolderSandbox.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace presettest {

namespace {

// Every host folder of the program points into one private folder per test process, set before
// the folders are first resolved.
const std::filesystem::path& Root() { return kwtest::SandboxRoot("presets"); }

class RootEnvironment : public ::testing::Environment {
public:
    void SetUp() override { Root(); }
};

// Initialised before main, so googletest knows the environment when the run starts and calls SetUp
// ahead of every test. Googletest owns and deletes the object.
[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new RootEnvironment);

} // namespace

std::string Hex(const YXMLItem& document) {
    YMemoryStream stream;
    document.SaveToStream(stream, false);
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (int64_t i = 0; i < stream.GetSize(); ++i) {
        // The high half goes first: the byte 0x4f becomes "4f".
        out.push_back(digits[stream.GetData()[i] >> 4]);
        out.push_back(digits[stream.GetData()[i] & 15]);
    }
    return out;
}

std::string ReadBytes(const YString& path) {
    std::ifstream in(Narrow(path), std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

void WriteBytes(const YString& path, const std::string& bytes) {
    std::ofstream out(Narrow(path), std::ios::binary | std::ios::trunc);
    out << bytes;
}

} // namespace presettest
