/*
 * Checks what the end of a stdio stream and of a module does to state shared by the whole process.
 * The standard streams must stay open, while the codec registry is released together with its
 * reverse maps. Since that release cannot be undone for other tests, it happens in a child process
 * that reports through its exit code.
 */
#include "system/module/YModule.h"

#include "core/values/YBuffer.h"
#include "core/codecs/YCodePage.h"
#include "core/YException.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {

bool StandardStreamsOpen() {
    // F_GETFD fails on a closed descriptor; the empty write and the flush also ask the stdout
    // object itself.
    return fcntl(STDIN_FILENO, F_GETFD) != -1 && fcntl(STDOUT_FILENO, F_GETFD) != -1 &&
           std::fputs("", stdout) >= 0 && std::fflush(stdout) == 0;
}

TEST(YModule, ItsStandardStreamLeavesTheProcessStreamsOpen) {
    {
        YStdioStream stream;
        stream.Write("", 0);
    }
    EXPECT_TRUE(StandardStreamsOpen());
}

TEST(YModule, DestroyingAModuleReleasesTheCodecRegistry) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // In a child process: the release is for the end of the program.
    EXPECT_EXIT(
        {
            const YCodePageCodec& page = ycodec::GetCodePageCodec(0);
            (void)YCodec::FindByName("KOI8-R").EncodeBuffer(YString(u"\u0430"), false);
            bool ok = page.HasReverseMap();
            {
                YModule module;
                ok = ok && module.GetStandardStreams().IsOpen();
            }
            ok = ok && !page.HasReverseMap() && StandardStreamsOpen();
            try {
                // The lookup has to throw once the registry is gone, so getting past it is a
                // failure.
                YCodec::FindByName("KOI8-R");
                ok = false;
            } catch (const YException&) {
            }
            std::exit(ok ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

} // namespace
