/*
 * Turns the processor's instruction level into an installer index or a markup report, and manages
 * reserved address space in whole pages. Both name lookup and report walk one table of instruction
 * sets, whose levels are the scale for everything else. Memory is first reserved, then committed
 * or decommitted at its end as the size changes, and finally released as a whole. A refused resize
 * becomes a YException carrying the system's error text.
 */
#include "core/YProcessor.h"

#include "core/YException.h"
#include "core/text/YString.h"
#include "platform/LastError.h"
#include "platform/VirtualMemory.h"

#include <algorithm>
#include <cstddef>
#include <thread>

// Level 2 gives 1 and level 9 gives 8; levels 1, 0 and below all give 0.
int ArchitectureIndexFromLevel(int level) { return std::max(level - 1, 0); }

int GetArchitectureIndex() { return ArchitectureIndexFromLevel(GetCPUInstructionLevel()); }

namespace {

struct InstructionSet {
    const char* name;
    const char* reportLabel;
    int level;
};

// The report's third label is the system's own spelling and stays as it is.
constexpr InstructionSet kInstructionSets[] = {
    {"SSE2", "SSE2", 2},   {"SSE3", "SSE3", 3}, {"SSSE3", "SSS3", 4}, {"SSE41", "SSE41", 5},
    {"SSE42", "SSE42", 6}, {"AVX", "AVX", 7},   {"AVX2", "AVX2", 8},  {"AVX512", "AVX512", 9},
};

char16_t FoldAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

bool EqualsAsciiNoCase(const YString& text, const char* ascii) {
    return text.VisitText([ascii](const auto* chars, int32_t length) {
        for (int32_t i = 0; i < length; ++i) {
            // The test for the terminator comes first, so a text longer than the name stops there
            // and never reads past it.
            if (ascii[i] == 0 || FoldAscii(chars[i]) != FoldAscii(static_cast<unsigned char>(ascii[i])))
                return false;
        }
        // Rejects a text that is a mere prefix: "AVX" matches all its characters against "AVX2"
        // but the name has not ended.
        return ascii[length] == 0;
    });
}

// The number of whole pages that size bytes need; 0 for 0 or less.
int64_t PagesFor(int64_t size, int64_t page) {
    if (size <= 0) return 0;
    return size / page + (size % page != 0 ? 1 : 0);
}

} // namespace

int ArchitectureIndexFromName(const YString& name) {
    for (const InstructionSet& set : kInstructionSets) {
        if (EqualsAsciiNoCase(name, set.name)) return ArchitectureIndexFromLevel(set.level);
    }
    return 0;
}

void GetInstructionSetReportForLevel(int level, YString& report) {
    report = YString("Instruction set support:\n<p>");
    for (const InstructionSet& set : kInstructionSets) {
        report.Append(YString::FromLiteral(set.reportLabel));
        report.Append(YString(": "));
        // Levels are cumulative: level 7 answers yes up to AVX and no for AVX2 and AVX512.
        report.Append(level >= set.level ? YString("<cgreen>yes (not fully used)</cgreen>")
                                         : YString("<cred>no</cred>"));
        report.Append(YString("\n<p>"));
    }
}

void GetInstructionSetReport(YString& report) {
    GetInstructionSetReportForLevel(GetCPUInstructionLevel(), report);
}

int GetHardwareConcurrency() { return static_cast<int>(std::thread::hardware_concurrency()); }

void* ReserveVirtualMemory(int64_t size) {
    if (size <= 0) return nullptr;
    return platform::ReserveMemory(static_cast<size_t>(size));
}

void ResizeVirtualMemory(void* base, int64_t oldSize, int64_t newSize) {
    const int64_t page = static_cast<int64_t>(platform::PageSize());
    const int64_t oldPages = PagesFor(oldSize, page);
    const int64_t newPages = PagesFor(newSize, page);
    // A change within the last page needs no system call: with 4096-byte pages, 5000 and 8000
    // bytes both take two.
    if (oldPages == newPages) return;
    // Only the pages between the two counts are touched. With 4096-byte pages, growing from 5000
    // to 13000 bytes goes from two pages to four, so two pages are committed from offset 8192;
    // shrinking back decommits the same two.
    const int64_t firstPage = std::min(oldPages, newPages);
    void* start = static_cast<std::byte*>(base) + firstPage * page;
    const size_t length = static_cast<size_t>((std::max(oldPages, newPages) - firstPage) * page);
    const bool done =
        newPages > oldPages ? platform::CommitMemory(start, length) : platform::DecommitMemory(start, length);
    if (!done) {
        YString message("Error reallocating virtual memory: ");
        YString reason;
        GetLastErrorText(reason);
        message.Append(reason);
        throw YException(message, YErrorCode::General);
    }
}

void ReleaseVirtualMemory(void* base) { platform::ReleaseMemory(base); }

void GetLastErrorText(YString& text) {
    const std::string description = platform::ErrorText(platform::LastError());
    // The system's descriptions are English ASCII, so the 8-bit copy loses nothing.
    text = description.empty() ? YString("No error description available.")
                               : YString::FromCString(description.c_str());
}
