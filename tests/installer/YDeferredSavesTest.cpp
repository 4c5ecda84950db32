#include "installer/YDeferredSaves.h"

#include "core/YException.h"

#include "support/TempFiles.h"
#include "support/TextTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string ReadWhole(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

void Add(YDeferredSaves& saves, const fs::path& path, const std::string& text,
         YDeferredSaves::FailureReport onFailure = {}) {
    saves.Add(YString::FromCString(path.c_str()), reinterpret_cast<const uint8_t*>(text.data()),
              static_cast<int64_t>(text.size()), std::move(onFailure));
}

// Saves of one file land in the order given, whatever the writer is doing when the next arrives;
// after Await every file holds its last bytes and no replacement file is left beside them.
TEST(DeferredSaves, FilesChangeInTheOrderOfTheSaves) {
    YTempFolder folder;
    const fs::path first = fs::path(folder.Path()) / "first.xml", second = fs::path(folder.Path()) / "second.xml";
    YDeferredSaves saves;
    for (int round = 0; round < 50; ++round) {
        Add(saves, first, "first " + std::to_string(round));
        Add(saves, second, "second " + std::to_string(round));
        if (round % 7 == 0) saves.Await();
    }
    saves.Await();
    EXPECT_EQ(ReadWhole(first), "first 49");
    EXPECT_EQ(ReadWhole(second), "second 49");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()), 2);
}

// A save that fails, in the file or in making its bytes, is reported with its path and message
// and leaves the old file; the saves after it are still written, also by an object that ends
// without being awaited.
TEST(DeferredSaves, AFailureIsReportedAndTheRestIsWritten) {
    YTempFolder folder;
    const fs::path blocked = fs::path(folder.Path()) / "blocked", kept = fs::path(folder.Path()) / "kept.xml",
                   made = fs::path(folder.Path()) / "made.xml";
    fs::create_directories(blocked / "inside");
    std::ofstream(made) << "old";
    std::mutex lock;
    std::vector<std::u16string> reports;
    const auto report = [&](const YString& path, const YString& message) {
        std::lock_guard guard(lock);
        reports.push_back(Text(path) + u"|" + Text(message));
    };
    {
        YDeferredSaves saves;
        Add(saves, blocked, "never", report);
        saves.Add(YString::FromCString(made.c_str()),
                  [](YMemoryStream&) { throw YException("No bytes today.", YErrorCode::General); }, report);
        Add(saves, kept, "written");
        saves.Add(YString::FromCString((fs::path(folder.Path()) / "produced.xml").c_str()),
                  [](YMemoryStream& bytes) { bytes.Write("produced", 8); });
    }
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].rfind(blocked.u16string() + u"|", 0), 0u);
    EXPECT_GT(reports[0].size(), blocked.u16string().size() + 1);
    EXPECT_EQ(reports[1], made.u16string() + u"|No bytes today.");
    EXPECT_TRUE(fs::is_directory(blocked / "inside"));
    EXPECT_EQ(ReadWhole(made), "old");
    EXPECT_EQ(ReadWhole(kept), "written");
    EXPECT_EQ(ReadWhole(fs::path(folder.Path()) / "produced.xml"), "produced");
}

// Held saves wait without being made until the hold ends, by Release or Await, and are then
// written in their order; an object that ends while holding still writes them.
TEST(DeferredSaves, HeldSavesWaitForTheReleaseAndKeepTheirOrder) {
    YTempFolder folder;
    const fs::path file = fs::path(folder.Path()) / "held.xml", other = fs::path(folder.Path()) / "other.xml";
    std::atomic<int> made{0};
    const auto produce = [&made](const char* text) {
        return [&made, text](YMemoryStream& bytes) {
            ++made;
            bytes.Write(text, static_cast<int64_t>(std::strlen(text)));
        };
    };
    {
        YDeferredSaves saves;
        saves.Hold();
        saves.Add(YString::FromCString(file.c_str()), produce("first"));
        saves.Add(YString::FromCString(file.c_str()), produce("second"));
        // Time enough for a writer that did not wait to make both.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(made.load(), 0);
        EXPECT_FALSE(fs::exists(file));
        saves.Release();
        saves.Await();
        EXPECT_EQ(made.load(), 2);
        EXPECT_EQ(ReadWhole(file), "second");

        saves.Hold();
        saves.Add(YString::FromCString(file.c_str()), produce("third"));
        saves.Await();
        EXPECT_EQ(ReadWhole(file), "third");

        saves.Hold();
        saves.Add(YString::FromCString(other.c_str()), produce("at the end"));
    }
    EXPECT_EQ(ReadWhole(other), "at the end");
    EXPECT_EQ(made.load(), 4);
}

// Saves handed over from several threads at once, while another thread keeps releasing as the
// window's tick does, are each made once, one at a time, in the order each thread gave them; no
// thread that starts a writer waits for one started beside it.
TEST(DeferredSaves, SavesFromSeveralThreadsAreMadeOneAtATimeInTheirOrder) {
    YTempFolder folder;
    constexpr int kThreads = 4, kSaves = 300;
    std::atomic<int> making{0}, overlaps{0};
    std::mutex lock;
    std::vector<std::vector<int>> made(kThreads);
    {
        YDeferredSaves saves;
        const auto addAll = [&](int thread) {
            const YString path = YString::FromCString((fs::path(folder.Path()) / "never").c_str());
            for (int save = 0; save < kSaves; ++save)
                // Each save fails at once, so that its writer ends while the next is being handed over.
                saves.Add(path, [&, thread, save](YMemoryStream&) {
                    if (making.fetch_add(1) != 0) ++overlaps;
                    {
                        std::lock_guard guard(lock);
                        made[static_cast<size_t>(thread)].push_back(save);
                    }
                    making.fetch_sub(1);
                    throw YException("Not written.", YErrorCode::General);
                });
        };
        std::atomic<bool> adding{true};
        std::thread releaser([&] {
            while (adding.load()) saves.Release();
        });
        std::vector<std::thread> adders;
        for (int thread = 0; thread < kThreads; ++thread) adders.emplace_back(addAll, thread);
        for (std::thread& adder : adders) adder.join();
        adding = false;
        releaser.join();
        saves.Await();
    }
    EXPECT_EQ(overlaps.load(), 0);
    for (const std::vector<int>& saves : made) {
        ASSERT_EQ(saves.size(), static_cast<size_t>(kSaves));
        EXPECT_TRUE(std::is_sorted(saves.begin(), saves.end()));
    }
}

} // namespace
