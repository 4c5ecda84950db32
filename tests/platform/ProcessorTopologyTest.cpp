/*
 * Checks what is read about processors: which of them belong to cores with two threads, how list
 * text is counted, and how many the calling thread may use. The core tests build a folder of their
 * own, so their results do not depend on the machine. The last tests ask the real system and can
 * expect little more than bounds.
 */
#include "platform/ProcessorTopology.h"

#include "platform/LastError.h"
#include "support/TempFiles.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <thread>

#include <sched.h>

namespace {

namespace fs = std::filesystem;

// A copy of the system's processor folder layout in a temporary folder.
class FakeProcessorFolder {
public:
    FakeProcessorFolder() : m_root(m_folder.Path()) {}

    void AddProcessor(int number, const char* file, const char* siblings) {
        const fs::path topology = m_root / ("cpu" + std::to_string(number)) / "topology";
        fs::create_directories(topology);
        std::ofstream(topology / file) << siblings << "\n";
    }
    void AddEntry(const char* name) { fs::create_directories(m_root / name); }
    std::string Path() const { return m_root.string(); }

private:
    // Must stay declared before m_root, which the constructor fills from its path: members are
    // built in the order of their declaration.
    YTempFolder m_folder{"kw-cpu"};
    fs::path m_root;
};

TEST(ProcessorTopology, FindsTheProcessorsOfTwoThreadCores) {
    FakeProcessorFolder folder;
    // Two performance cores with two threads each, spread like the system numbers them, and two
    // single-thread efficiency cores, one described only in the older file name.
    folder.AddProcessor(0, "core_cpus_list", "0,2");
    folder.AddProcessor(2, "core_cpus_list", "0,2");
    folder.AddProcessor(1, "thread_siblings_list", "1,3");
    folder.AddProcessor(3, "core_cpus_list", "1,3");
    folder.AddProcessor(4, "core_cpus_list", "4");
    folder.AddProcessor(12, "thread_siblings_list", "12");
    folder.AddEntry("cpu5");    // offline: no topology
    folder.AddEntry("cpufreq"); // not a processor
    folder.AddEntry("cpuidle");
    std::vector<int32_t> processors;
    ASSERT_TRUE(platform::ReadMultiThreadCoreProcessors(folder.Path(), processors));
    // The result is in ascending order although the cores pair 0 with 2 and 1 with 3. Processors 4
    // and 12 list only themselves and drop out.
    EXPECT_EQ(processors, (std::vector<int32_t>{0, 1, 2, 3}));
}

TEST(ProcessorTopology, NoTwoThreadCoreGivesAnEmptyListAndAMissingFolderAnError) {
    FakeProcessorFolder folder;
    folder.AddProcessor(0, "core_cpus_list", "0");
    folder.AddProcessor(1, "core_cpus_list", "1");
    // The old 7 shows that the call replaces the list's content instead of adding to it.
    std::vector<int32_t> processors{7};
    ASSERT_TRUE(platform::ReadMultiThreadCoreProcessors(folder.Path(), processors));
    EXPECT_TRUE(processors.empty());
    EXPECT_FALSE(platform::ReadMultiThreadCoreProcessors(folder.Path() + "/missing", processors));
    EXPECT_EQ(platform::LastError(), ENOENT);
}

TEST(ProcessorTopology, CountsProcessorLists) {
    // A count of -1 marks text that is no valid list, such as a range running down or a trailing
    // comma, while empty text counts as 0. In "0-3,8,10-11" the parts give 4 + 1 + 2 = 7, and the
    // line end is ignored.
    const struct {
        const char* list;
        int32_t count;
    } cases[] = {{"0", 1},    {"0,4", 2}, {"0-3", 4}, {"0-3,8,10-11\n", 7}, {"", 0},
                 {"3-1", -1}, {"0,", -1}, {"a", -1},  {"0;1", -1},          {"-1", -1}};
    for (const auto& c : cases) EXPECT_EQ(platform::CountProcessorList(c.list), c.count) << c.list;
}

TEST(ProcessorTopology, TheSystemHasAtLeastOneProcessor) {
    EXPECT_GE(platform::HardwareThreadCount(), 1);
    std::vector<int32_t> processors;
    EXPECT_TRUE(platform::ReadMultiThreadCoreProcessors(platform::kProcessorInfoFolder, processors));
}

TEST(ProcessorTopology, AThreadBoundToOneProcessorMayUseOnlyThatOne) {
    EXPECT_GE(platform::UsableProcessorCount(), 1);
    EXPECT_LE(platform::UsableProcessorCount(), platform::HardwareThreadCount());
    int32_t bound = 0;
    // Affinity belongs to a thread, so binding a separate one leaves the test's own thread free.
    // It binds to the first processor already allowed, because processor 0 may lie outside the
    // set.
    std::thread([&] {
        cpu_set_t set;
        ASSERT_EQ(sched_getaffinity(0, sizeof(set), &set), 0);
        int32_t first = 0;
        while (!CPU_ISSET(first, &set)) ++first;
        CPU_ZERO(&set);
        CPU_SET(first, &set);
        ASSERT_EQ(sched_setaffinity(0, sizeof(set), &set), 0);
        bound = platform::UsableProcessorCount();
    }).join();
    EXPECT_EQ(bound, 1);
}

} // namespace
