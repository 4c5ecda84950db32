// libFuzzer target for preset files: the input holds the user's presets file and a shipped one
// (cut by "\n%%\n") and a last part whose first byte picks the file's name and the merge options.
// The shipped file is merged into the user's as an installation does, then both are loaded and
// merged as documents by the chosen rule, stamped and cleaned. A file may be refused only with a
// YException, and the user's file must never be lost: after the merge it is the shipped
// content, the merged content or what it was. Built by scripts/fuzz only.

#include "FuzzSupport.h"
#include "core/YException.h"
#include "core/streams/YMemoryStream.h"
#include "core/values/YDateTime.h"
#include "presets/YPresetFileMerge.h"
#include "presets/YPresetFiles.h"
#include "presets/YPresetMerge.h"
#include "xml/YXMLItem.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto parts = fuzzsupport::Parts(data, size, 3);
    const uint8_t options = parts[2].empty() ? 0 : static_cast<uint8_t>(parts[2][0]);
    const auto folder = fuzzsupport::Scratch::Get().Fresh("presets");
    const auto user = folder / ((options & 1) ? "StyleSettings_Fuzz.presets" : "Fuzz.presets");
    if (!(options & 2)) fuzzsupport::WriteBytes(user, parts[0]);
    YMemoryStream shipped;
    shipped.AttachBuffer(reinterpret_cast<const uint8_t*>(parts[1].data()), static_cast<int64_t>(parts[1].size()));
    YDateTime time;
    time.SetToSystemTime();
    YString log;
    try {
        MergePresetFile(nullptr, fuzzsupport::PathText(user), shipped, time, log);
    } catch (const YException&) {
    }
    if (!(options & 2) && !fuzzsupport::fs::exists(user)) {
        // The user's file may only have been kept aside, never simply removed.
        bool aside = false;
        for (const auto& entry : fuzzsupport::fs::directory_iterator(folder)) aside |= entry.path() != user;
        if (!aside) std::abort();
    }

    YXMLItem destination, source;
    try {
        YMemoryStream first, second;
        first.AttachBuffer(reinterpret_cast<const uint8_t*>(parts[0].data()), static_cast<int64_t>(parts[0].size()));
        second.AttachBuffer(reinterpret_cast<const uint8_t*>(parts[1].data()), static_cast<int64_t>(parts[1].size()));
        LoadPresetDocument(destination, first);
        LoadPresetDocument(source, second);
    } catch (const YException&) {
        return 0;
    }
    try {
        const auto mode = static_cast<PresetMergeMode>((options >> 2) % 3);
        MergePresetTrees(destination, source, (options & 32) ? 7 : -1, mode, (options & 64) != 0, (options & 128) != 0);
        StampExchangeIndex(destination, YString("2024-01-01 00:00:00"));
        CleanPresetNames(destination);
    } catch (const YException&) {
    }
    return 0;
}
