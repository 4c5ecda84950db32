// libFuzzer target: any bytes taken for a content pack (a large resource library) and extracted
// into a scratch folder of this process, with an install description. Reading may fail only with
// a YException, and nothing may ever be written outside the scratch folder. Built by scripts/fuzz
// only, with the pack extraction compiled in; shipped preset files are never merged here.

#include "core/YException.h"
#include "core/codecs/YUTF8.h"
#include "core/streams/YMemoryStream.h"
#include "core/text/YString.h"
#include "core/values/YDateTime.h"
#include "delivery/YContentPacks.h"
#include "presets/YPresetFileMerge.h"
#include "resources/YLargeResourceLibrary.h"
#include "xml/YXMLItem.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

// The extraction's merge case needs a preset merger; the fuzzer never sets the merge flag.
int32_t MergePresetFile(YControl*, const YString&, YStream&, const YDateTime&, YString&) { std::abort(); }

namespace {

namespace fs = std::filesystem;

// <tmp>/kw-pack-fuzz-<pid>/inside is the destination; anything appearing beside it is an escape.
const fs::path& Scratch() {
    static const fs::path root = fs::temp_directory_path() / ("kw-pack-fuzz-" + std::to_string(getpid()));
    return root;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fs::path inside = Scratch() / "inside";
    fs::remove_all(Scratch());
    fs::create_directories(inside);
    YMemoryStream stream;
    stream.AttachBuffer(data, static_cast<int64_t>(size));
    YLargeResourceLibrary library;
    YXMLItem description("Installation");
    try {
        library.ReadDefinition(stream);
        const std::string folder = inside.string();
        ExtractPack(library, DecodeUTF8(reinterpret_cast<const uint8_t*>(folder.data()), static_cast<int64_t>(folder.size())),
                    YProgressReporter(), nullptr,
                    &description.GetOrAddSubItem("Gullwick"), false);
    } catch (const YException&) {
    }
    for (const auto& entry : fs::directory_iterator(Scratch()))
        if (entry.path() != inside) std::abort();
    return 0;
}
