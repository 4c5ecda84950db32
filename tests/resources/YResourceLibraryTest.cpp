/*
 * Checks that a resource library written to a memory stream reads back the same, and that damaged
 * bytes are refused with a set message. The tests start from the same two saved resources, one
 * plain and one compressed, and load them into a fresh library. The damage cases alter a copy of
 * those bytes or the definition before saving. The last test goes through the global system
 * object, where the source must be set before Start and Shutdown empties the library.
 */
#include "resources/YResourceLibrary.h"

#include "core/YException.h"
#include "core/codecs/YUTF8.h"
#include "system/events/YEventLock.h"
#include "system/module/YFrameworkGlobals.h"
#include "system/module/YSystem.h"

#include "support/TempFiles.h"
#include "ResourceTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>

#include <string>

using namespace resourcetest;

namespace {

// One repeated character deflates very well, so the stored size is sure to fall below 3000.
const std::string kStyle(3000, 's');

void SaveTwoResources(YMemoryStream& out) {
    YResourceLibrary library;
    library.AddResource("Text", "plain bytes", 11, false);
    // The last argument asks for compression; the text resource above is stored as it is.
    library.AddResource("ystyle", kStyle.data(), static_cast<int64_t>(kStyle.size()), true);
    library.Save(out);
    // Saving leaves the position at the end, and Load reads from the current position.
    out.Seek(0, YStream::kFromStart);
}

TEST(YResourceLibrary, SavedResourcesLoadBackRawAndInflated) {
    YMemoryStream saved;
    SaveTwoResources(saved);
    EXPECT_EQ(std::memcmp(saved.GetData(), "\0\0\0\0", 4), 0);

    YResourceLibrary library;
    library.Load(saved);
    ASSERT_EQ(library.GetResourceCount(), 2);
    // Saved as "Text" and found as "TEXT": lookup ignores case.
    EXPECT_EQ(ReadAll(library.GetResource("TEXT").GetStream(), 100), "plain bytes");
    YResource& style = library.GetResource("YStyle");
    // Pieces of 100 bytes make the inflating stream keep its state over 30 reads before one gives
    // nothing.
    EXPECT_EQ(ReadAll(style.GetStream(), 100), kStyle);
    EXPECT_EQ(ReadAll(style.GetStream(), 100), kStyle); // each call starts over
    EXPECT_LT(style.GetItem()->GetRequiredAttribute("size").ToInt32(), 3000) << "stored deflated";
}

TEST(YResourceLibrary, MissingAndCompressedResourcesAreRefusedByName) {
    YMemoryStream saved;
    SaveTwoResources(saved);
    YResourceLibrary library;
    library.Load(saved);
    EXPECT_FALSE(library.HasResource("nothing"));
    ExpectMessage([&] { library.GetResource("nothing"); }, "Cannot find requested resource (nothing).");
    ExpectMessage([&] { library.GetResource("ystyle").GetMemoryStream(); },
                  "Attempt to attach compressed resource using memory-stream.");
}

TEST(YResourceLibrary, DamagedLibrariesAreRejected) {
    YMemoryStream saved;
    SaveTwoResources(saved);
    const std::string bytes(reinterpret_cast<const char*>(saved.GetData()), saved.GetSize());
    // The returned call holds its own copy of the bytes, so it can run after the argument is gone.
    const auto loadOf = [](std::string data) {
        return [data] {
            YMemoryStream stream;
            stream.Write(data.data(), static_cast<int64_t>(data.size()));
            stream.Seek(0, YStream::kFromStart);
            YResourceLibrary library;
            library.Load(stream);
        };
    };
    // A cut at 10 bytes runs out of stream during a read, while losing just the last byte is
    // reported as corruption.
    ExpectMessage(loadOf(bytes.substr(0, 10)), "Could not read the required data from stream.");
    ExpectMessage(loadOf(bytes.substr(0, bytes.size() - 1)), "Resource library file is corrupt.");
    std::string bigData = bytes;
    bigData[11] = '\x7f'; // a data size far beyond the stream
    ExpectMessage(loadOf(bigData), "Resource library file is corrupt.");

    // A resource that reaches past the data block.
    YResourceLibrary library;
    library.AddResource("a", "abc", 3, false);
    YVariant size;
    // The block holds 3 bytes, so a size of 4 ends one byte past it. Save accepts this; Load is
    // what refuses it.
    size.SetInt32(4);
    library.GetDefinition().GetRequiredSubItem("resources").GetFirstSubItem()->SetAttribute("size", size);
    YMemoryStream bad;
    library.Save(bad);
    const std::string badBytes(reinterpret_cast<const char*>(bad.GetData()), bad.GetSize());
    ExpectMessage(loadOf(badBytes), "Resource library file is corrupt.");
    // The first word is ignored when read.
    std::string firstWord = bytes;
    firstWord[0] = '\x55';
    EXPECT_NO_THROW(loadOf(firstWord)());
}

TEST(YResourceLibrary, TheBuiltInLibraryComesFromTheProgramsBlock) {
    YMemoryStream saved;
    SaveTwoResources(saved);
    YSystem::SetBuiltInResourceBlock(saved.GetData(), static_cast<uint32_t>(saved.GetSize()));
    GetSystem().Start();
    EXPECT_EQ(ReadAll(GetBuiltInResources().GetResource("text").GetStream(), 100), "plain bytes");
    GetSystem().Shutdown();
    EXPECT_EQ(GetBuiltInResources().GetResourceCount(), 0);
    // With the block cleared, the next Start has to turn to the file.
    YSystem::SetBuiltInResourceBlock(nullptr, 0);

    // Without a block, the file the module found beside the program.
    const YTempFolder folder("kw-builtin");
    const std::string file = folder / "builtin.yrf";
    // The temporary stream closes at the end of this statement, so the file is complete before
    // Start reads it.
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(saved.GetData()), saved.GetSize());
    GetSystem().SetBuiltInResourceFile(YString::FromCString(file.c_str()));
    GetSystem().Start();
    EXPECT_TRUE(GetBuiltInResources().HasResource("ystyle"));
    GetSystem().Shutdown();
    // The system object outlives the test, so the file name is cleared for later starts.
    GetSystem().SetBuiltInResourceFile(YString());
    SetThreadsActive(false);
}

} // namespace
