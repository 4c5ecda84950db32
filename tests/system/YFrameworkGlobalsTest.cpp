#include "system/module/YFrameworkGlobals.h"

#include "core/values/YBuffer.h"
#include "core/codecs/YCodePage.h"
#include "core/containers/YFileTypeList.h"
#include "core/containers/YHashMap.h"
#include "core/values/YRandomState.h"
#include "core/containers/YScratchBufferList.h"
#include "platform/SystemTime.h"
#include "system/events/YEvent.h"
#include "system/module/YModule.h"
#include "system/module/YSystem.h"

#include "SystemTestSupport.h"
#include "support/TempFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// What a static initialiser of this unit finds, whichever unit the runtime initialises first.
struct StartState {
    int32_t audioEntries = -1;
    std::u16string audioDescription;
    std::u16string audioExtensions;
    bool codePageFound = false;
    bool scratchListsEmpty = false;
    int32_t pendingCalls = -1;
    bool noModules = false;
    bool systemStarted = true;
    uint64_t randomState = 0;
    uint32_t clock = 0;
};

StartState TakeStartState() {
    StartState state;
    const YFileTypeList& audio = GetAudioFileTypes();
    state.audioEntries = audio.GetCount();
    if (audio.GetCount() > 0) {
        state.audioDescription = TextOf(audio[0].GetDescription());
        state.audioExtensions = TextOf(audio[0].GetExtensions().Join(";"));
    }
    state.codePageFound = &YCodec::FindByName("KOI8-R") == &ycodec::GetCodePageCodec(0);
    state.scratchListsEmpty = GetLargeScratchBufferList().GetFreeCount() == 0;
    for (int32_t i = 0; i < YScratchBufferPool::kClassCount; ++i)
        state.scratchListsEmpty = state.scratchListsEmpty &&
                                  GetScratchBufferPool().GetList(i).GetFreeCount() == 0 &&
                                  !GetScratchBufferPool().GetList(i).GetHead();
    state.pendingCalls = GetGlobalPendingEventOwner().GetCount();
    state.noModules = GetModuleRegistry().GetCount() == 0;
    state.systemStarted = GetSystem().IsStarted();
    state.randomState = GetRandomState().GetState();
    state.clock = platform::MonotonicMilliseconds(); // after the globals, which this unit may have built
    return state;
}

const StartState g_start = TakeStartState();

TEST(YFrameworkGlobals, StaticInitialisersFindThemBuiltAndEmpty) {
    EXPECT_EQ(g_start.audioEntries, 1);
    EXPECT_EQ(g_start.audioDescription, u"Audio files");
    EXPECT_EQ(g_start.audioExtensions, u"wav;rf64;yaf;aif;aiff;mp3;flac");
    EXPECT_TRUE(g_start.codePageFound);
    EXPECT_TRUE(g_start.scratchListsEmpty);
    EXPECT_EQ(g_start.pendingCalls, 0);
    EXPECT_TRUE(g_start.noModules);
    EXPECT_FALSE(g_start.systemStarted);
}

TEST(YFrameworkGlobals, EachFileTypeListHoldsOneEntry) {
    struct Case {
        const YFileTypeList& list;
        std::u16string description;
        std::u16string extensions;
        int32_t extensionCount;
    };
    const Case cases[] = {
        {GetAudioFileTypes(), u"Audio files", u"wav;rf64;yaf;aif;aiff;mp3;flac", 7},
        {GetImageFileTypes(), u"Image files", u"png;jpg;jpeg;tga;yimg", 5},
        {GetTextFileTypes(), u"Text files", u"txt;rtf;doc;pdf", 4},
        {GetNeuralAmpFileTypes(), u"NeuralAmp files", u"nam", 1},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(c.list.GetCount(), 1);
        EXPECT_EQ(TextOf(c.list[0].GetDescription()), c.description);
        EXPECT_EQ(c.list[0].GetExtensions().GetCount(), c.extensionCount);
        EXPECT_EQ(TextOf(c.list[0].GetExtensions().Join(";")), c.extensions);
    }
}

// Where a started copy of this suite writes the generator's state at its start (see below).
constexpr char kSeedReportVariable[] = "KW_TEST_START_SEED_FILE";

TEST(YFrameworkGlobals, RandomStateIsSeededFromTheMillisecondClock) {
    // The generator that the program draws from carries the seed (one state, not a copy beside
    // it). The seed was read before the snapshot's last reading of the same clock, and not long
    // before.
    const uint32_t age = g_start.clock - static_cast<uint32_t>(g_start.randomState);
    EXPECT_LT(g_start.randomState, uint64_t{1} << 32);
    EXPECT_LT(age, 60000u);
    if (const char* report = std::getenv(kSeedReportVariable)) std::ofstream(report) << g_start.randomState;
}

// The seed of a fresh start of this executable, read back from its report.
std::string StartSeedOfAFreshRun(const std::string& report) {
    const pid_t child = ::fork();
    if (child == 0) {
        ::setenv(kSeedReportVariable, report.c_str(), 1);
        ::execl("/proc/self/exe", "system_tests",
                "--gtest_filter=YFrameworkGlobals.RandomStateIsSeededFromTheMillisecondClock",
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    std::ifstream in(report);
    std::string seed;
    in >> seed;
    return seed;
}

TEST(YFrameworkGlobals, TwoStartsDrawDifferentSequences) {
    // Two starts of the program, the second after the first has ended, begin at different states
    // and so draw different sequences.
    YTempFolder temp;
    const std::string first = StartSeedOfAFreshRun(temp / "first");
    const std::string second = StartSeedOfAFreshRun(temp / "second");
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    EXPECT_NE(first, second);
}

TEST(YFrameworkGlobals, FixedCodecsBelongToTheSystemObject) {
    const YSystem& system = GetSystem();
    EXPECT_EQ(&YCodec::FindByName(""), &system.GetDefaultCodec());
    EXPECT_EQ(&YCodec::FindByName("UTF-8"), &system.GetUTF8Codec());
    EXPECT_EQ(&YCodec::FindByName("utf16"), &system.GetUTF16Codec());
}

// An object built by a static initialiser of this unit: its construction completes after the
// globals', so it goes first at exit and still finds them whole. Armed, it checks that and
// leaves a mark on the error output.
struct ExitWitness {
    ExitWitness() { InitFrameworkGlobals(); }
    ~ExitWitness() {
        if (!armed) return;
        bool whole = GetAudioFileTypes().GetCount() == 1 && GetModuleRegistry().GetCount() == 1 &&
                     GetLargeScratchBufferList().GetFreeCount() == 2;
        try {
            whole = whole && &YCodec::FindByName("KOI8-R") == &ycodec::GetCodePageCodec(0);
        } catch (...) {
            whole = false;
        }
        if (!whole) _exit(3);
        std::fputs("[witness]", stderr);
    }
    bool armed = false;
};
ExitWitness g_exitWitness;

class MarkingModule final : public YModule {
public:
    ~MarkingModule() override { std::fputs("[module]", stderr); }
};

TEST(YFrameworkGlobals, ExitDestroysThemLastAndFreesWhatTheyStillHold) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // In a child process, which ends through the exit path: the witness goes first and finds
    // everything whole, the module still registered is deleted after it, and the blocks still in
    // the scratch lists are freed on the way (the sanitizers of the test build fail the child on
    // any use of a destroyed object).
    EXPECT_EXIT(
        {
            GetModuleRegistry().Insert("Marking", new MarkingModule);
            GetLargeScratchBufferList().Append(YScratchBufferNode::Create(-1, 1 << 17));
            GetLargeScratchBufferList().Append(YScratchBufferNode::Create(-1, 1 << 20));
            GetScratchBufferPool().GetList(2).Append(YScratchBufferNode::Create(2, 4096));
            // A module's encoding builds a reverse map, which the registry frees at exit.
            (void)YCodec::FindByName("KOI8-R").EncodeBuffer(YString(u"\u0430"), false);
            g_exitWitness.armed = true;
            std::exit(0);
        },
        testing::ExitedWithCode(0), "\\[witness\\]\\[module\\]");
}

} // namespace
