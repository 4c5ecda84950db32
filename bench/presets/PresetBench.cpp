// Presets at the sizes a large product line reaches: merging 10,000 shipped presets into a user
// file of 10,000, and backing up and restoring 1,000 presets files. Prints the time per preset.

#include "support/BenchSupport.h"

#include "core/streams/YMemoryStream.h"
#include "core/values/YDateTime.h"
#include "presets/YPresetBackup.h"
#include "presets/YPresetDocument.h"
#include "presets/YPresetFileMerge.h"
#include "system/module/YModule.h"
#include "xml/YXMLItem.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

constexpr int kMergePresets = 10000;
constexpr int kBackupFiles = 1000;

// A prefix and a number; built with snprintf because g++ 12 reports a false overlap in the
// inlined concatenation of a literal and a string.
std::string Numbered(const char* prefix, int number) {
    char text[64];
    std::snprintf(text, sizeof text, "%s%d", prefix, number);
    return text;
}

// Creates the scratch folders and points the environment variables at them on the first call;
// later calls return the same path. Both benchmarks call it before anything else, so the variables
// are set before they touch any presets. The process id keeps parallel runs apart.
const std::filesystem::path& Root() {
    static const std::filesystem::path root = [] {
        auto path = std::filesystem::temp_directory_path() /
                    Numbered("kw_presets_bench_", static_cast<int>(::getpid()));
        std::filesystem::create_directories(path / "user");
        std::filesystem::create_directories(path / "common");
        ::setenv("KW_USER_DATA_DIR", (path / "user").c_str(), 1);
        ::setenv("KW_COMMON_DATA_DIR", (path / "common").c_str(), 1);
        ::setenv("KW_HOME_DIR", path.c_str(), 1);
        std::atexit([] {
            std::error_code error;
            std::filesystem::remove_all(Root(), error);
        });
        return path;
    }();
    return root;
}

YString Wide(const std::filesystem::path& path) { return YString::FromCString(path.string().c_str()); }

// A presets document of count presets in 20 folders, each with a small state, compressed as the
// manager saves them. Names from first on.
void MakeDocument(YXMLItem& document, int first, int count) {
    // Keeps pointers to the folders, which relies on AppendSubItem leaving earlier items where
    // they are in memory.
    std::vector<YXMLItem*> folders;
    for (int f = 0; f < 20; ++f) {
        YXMLItem& folder = document.AppendSubItem("Directory");
        folder.SetAttribute("Name", TextValue(YString::FromCString(Numbered("Folder ", f).c_str())));
        folders.push_back(&folder);
    }
    for (int i = 0; i < count; ++i) {
        // The folder follows i, not the preset's number. Because first is a multiple of 20 in each
        // call, Preset 5000 still lies in Folder 0 of both merge documents, once as i = 5000 and
        // once as i = 0.
        YXMLItem& preset = folders[static_cast<size_t>(i % 20)]->AppendSubItem("preset");
        preset.SetAttribute("name", TextValue(YString::FromCString(Numbered("Preset ", first + i).c_str())));
        YXMLItem& state = preset.AppendSubItem("state");
        // The values follow i as well, so presets of the same name differ between the two
        // documents: p0 of Preset 5000 is 40000 in the user file and 0 in the shipped one.
        for (int k = 0; k < 8; ++k)
            state.SetAttribute(YHashedString(YString::FromCString(Numbered("p", k).c_str())),
                               Int32Value(i * 8 + k));
    }
    CompressPresets(document);
}

void BM_MergeShippedPresets(benchmark::State& state) {
    Root();
    const auto folder = Root() / "merge";
    std::filesystem::create_directories(folder);
    YXMLItem user("Synthpresets"), shipped("Synthpresets");
    // User presets are numbered 0 to 9999, shipped ones 5000 to 14999.
    MakeDocument(user, 0, kMergePresets);
    // Half of the shipped presets replace user presets, half are new.
    MakeDocument(shipped, kMergePresets / 2, kMergePresets);
    YMemoryStream userBytes, shippedBytes;
    user.SaveToStream(userBytes, false);
    shipped.SaveToStream(shippedBytes, false);
    const YString path = Wide(folder / "Synth.presets");
    YDateTime stamp(YString("2024-05-17 14:03:09"));
    for (auto _ : state) {
        state.PauseTiming();
        {
            // The merge works on this file, so each iteration writes the original user presets
            // again, with the timer stopped. Otherwise later iterations would meet presets already
            // merged.
            std::FILE* file = std::fopen((folder / "Synth.presets").c_str(), "wb");
            std::fwrite(userBytes.GetData(), 1, static_cast<size_t>(userBytes.GetSize()), file);
            std::fclose(file);
        }
        // Saving or the previous merge may leave the position behind the data; the merge has to
        // read from the start.
        shippedBytes.Seek(0, YStream::kFromStart);
        YString log;
        state.ResumeTiming();
        benchmark::DoNotOptimize(MergePresetFile(nullptr, path, shippedBytes, stamp, log));
    }
    state.counters["presets"] = kMergePresets;
}
BENCHMARK(BM_MergeShippedPresets)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BackupAndRestorePresetFiles(benchmark::State& state) {
    Root();
    // The maker's folder inside the redirected user data folder (ASCII paths only here).
    const std::filesystem::path user = Root() / "user" / YModule::kMakerFolder;
    YModule::GetSpecialFolder(YModule::kUserData);
    YXMLItem document("Typepresets");
    // One preset per folder; all the files get these same bytes.
    MakeDocument(document, 0, 20);
    YMemoryStream bytes;
    document.SaveToStream(bytes, false);
    const YString backup = Wide(Root() / "all.presetbackup");
    for (auto _ : state) {
        state.PauseTiming();
        std::error_code error;
        // Clears what the last restore wrote, so each backup finds just the files created below.
        std::filesystem::remove_all(user, error);
        for (int i = 0; i < kBackupFiles; ++i) {
            // File 37 becomes Product7/Type37.presets: ten product folders with 100 files each,
            // and no name twice.
            const auto file = user / Numbered("Product", i % 10) / (Numbered("Type", i) + ".presets");
            std::filesystem::create_directories(file.parent_path());
            std::FILE* out = std::fopen(file.c_str(), "wb");
            std::fwrite(bytes.GetData(), 1, static_cast<size_t>(bytes.GetSize()), out);
            std::fclose(out);
        }
        state.ResumeTiming();
        YString names;
        BackupAllPresets(backup, names);
        // Deleting the originals is not timed. It makes the restore create the files anew instead
        // of meeting existing ones.
        state.PauseTiming();
        std::filesystem::remove_all(user, error);
        std::filesystem::create_directories(user);
        state.ResumeTiming();
        benchmark::DoNotOptimize(RestoreAllPresets(backup).processed);
    }
    state.counters["files"] = kBackupFiles;
}
BENCHMARK(BM_BackupAndRestorePresetFiles)->Unit(benchmark::kMillisecond)->UseRealTime();

const bool g_summary = bench::AddSummary([](const bench::Runs& runs) {
    // The check skips a benchmark that did not run. A merge of 20 ms would print as 0.020 * 1e6 /
    // 10000 = 2.00 us per preset.
    if (const auto* merge = bench::FindRun(runs, "BM_MergeShippedPresets"))
        std::printf("Merging %d shipped presets into %d: %.2f us per shipped preset\n", kMergePresets,
                    kMergePresets, bench::SecondsOf(merge) * 1e6 / kMergePresets);
    // The time covers backup and restore together and is divided by the files, not by the 20000
    // presets in them.
    if (const auto* backup = bench::FindRun(runs, "BM_BackupAndRestorePresetFiles"))
        std::printf("Backup and restore of %d presets files: %.2f us per file (20 presets each)\n",
                    kBackupFiles, bench::SecondsOf(backup) * 1e6 / kBackupFiles);
});

} // namespace
