#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Where the system describes its processors.
inline constexpr const char* kProcessorInfoFolder = "/sys/devices/system/cpu";

// The number of processors the system runs threads on now; at least 1.
int32_t HardwareThreadCount();
// The number of those this process may run on (its affinity); at least 1.
int32_t UsableProcessorCount();

// Finds the processors whose core runs two or more hardware threads, in ascending order, from the
// folder that describes the processors (kProcessorInfoFolder, or a copy of its layout in tests:
// "cpuN/topology/core_cpus_list" or, on older systems, "thread_siblings_list", each a list such
// as "0,4" or "2-3"). On machines that mix core types these are the performance cores. A processor
// without topology (offline) is left out. False, with the last error set, when the folder cannot
// be read.
bool ReadMultiThreadCoreProcessors(const std::string& folder, std::vector<int32_t>& processors);

// The number of processors in a list such as "0-3,8,10-11"; -1 when the text is not such a list.
int32_t CountProcessorList(const std::string& list);

} // namespace platform
