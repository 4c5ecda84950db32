/*
 * Counts the processors that are online or open to this process, and finds those whose core runs
 * several hardware threads. For the latter it walks the per-processor folders, reads the list of
 * threads sharing each core and counts the entries. CountProcessorList does that counting and is
 * strict: text it cannot read fully gives -1, which the folder walk treats as an unknown core.
 */
#include "platform/ProcessorTopology.h"

#include "platform/LastError.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string_view>

#include <dirent.h>
#include <sched.h>
#include <unistd.h>

namespace platform {

namespace {

// The processor number of a folder entry named "cpuN", or -1 for any other entry.
int32_t ProcessorNumberOf(const char* name) {
    // The digit check keeps out neighbours such as "cpufreq" and "cpuidle", and strtol never sees
    // a sign or a blank.
    if (std::string_view(name).substr(0, 3) != "cpu" || !std::isdigit(static_cast<unsigned char>(name[3])))
        return -1;
    char* end = nullptr;
    const long number = std::strtol(name + 3, &end, 10);
    // The number must reach the end of the name, so "cpu1x" is refused.
    return (*end == 0 && number <= INT32_MAX) ? static_cast<int32_t>(number) : -1;
}

bool ReadFirstLine(const std::string& path, std::string& line) {
    std::ifstream file(path);
    return file && std::getline(file, line);
}

// The number of hardware threads that share the processor's core, or 0 when it is not known.
int32_t ThreadsOfCore(const std::string& folder, int32_t processor) {
    const std::string topology = folder + "/cpu" + std::to_string(processor) + "/topology/";
    std::string list;
    if (!ReadFirstLine(topology + "core_cpus_list", list) &&
        !ReadFirstLine(topology + "thread_siblings_list", list))
        return 0;
    // A malformed list (-1) becomes 0, not known.
    return std::max(CountProcessorList(list), 0);
}

} // namespace

int32_t HardwareThreadCount() {
    const long count = sysconf(_SC_NPROCESSORS_ONLN);
    return count < 1 ? 1 : static_cast<int32_t>(std::min<long>(count, INT32_MAX));
}

int32_t UsableProcessorCount() {
    cpu_set_t set;
    CPU_ZERO(&set);
    // The call fails when the system's processor mask is larger than the set; the online count
    // stands in then.
    if (sched_getaffinity(0, sizeof(set), &set) != 0) return HardwareThreadCount();
    return std::max(1, CPU_COUNT(&set));
}

// "0-3,8,10-11" gives 4 + 1 + 2 = 7, and an empty or blank list gives 0. Ranges are not compared,
// so a processor named twice counts twice.
int32_t CountProcessorList(const std::string& list) {
    int64_t count = 0;
    size_t at = 0;
    // Reads the number at the current position and moves past it; without a digit there it fails
    // and moves nothing.
    auto readNumber = [&](long& number) {
        if (at >= list.size() || !std::isdigit(static_cast<unsigned char>(list[at]))) return false;
        char* end = nullptr;
        number = std::strtol(list.c_str() + at, &end, 10);
        at = static_cast<size_t>(end - list.c_str());
        return true;
    };
    // Only blanks at the end, such as a line break, are forgiven; elsewhere they make the list
    // malformed.
    std::string_view rest = list;
    while (!rest.empty() && std::isspace(static_cast<unsigned char>(rest.back()))) rest.remove_suffix(1);
    const size_t length = rest.size();
    if (length == 0) return 0;
    while (at < length) {
        long first = 0;
        long last = 0;
        if (!readNumber(first)) return -1;
        last = first;
        if (at < length && list[at] == '-') {
            ++at;
            if (!readNumber(last) || last < first) return -1;
        }
        count += last - first + 1;
        if (at == length) break;
        // A comma must be followed by another entry: "0," is refused.
        if (list[at++] != ',' || at == length) return -1;
    }
    return count > INT32_MAX ? -1 : static_cast<int32_t>(count);
}

bool ReadMultiThreadCoreProcessors(const std::string& folder, std::vector<int32_t>& processors) {
    processors.clear();
    DIR* listing = opendir(folder.c_str());
    if (!listing) {
        SetLastErrorFromErrno();
        return false;
    }
    while (const dirent* entry = readdir(listing)) {
        const int32_t processor = ProcessorNumberOf(entry->d_name);
        // Offline processors and those with an unreadable list count 0 threads and drop out here.
        if (processor >= 0 && ThreadsOfCore(folder, processor) >= 2) processors.push_back(processor);
    }
    closedir(listing);
    // readdir gives entries in no set order.
    std::sort(processors.begin(), processors.end());
    return true;
}

} // namespace platform
