/*
 * Copies style and preset files into their target folders without replacing files already there.
 * The first-run path asks a temporary textured style for the default style folder, stops if a
 * style file is listed there, and otherwise tries two folders relative to the executable.
 */
#include "gui/style/YStyleInstallation.h"

#include "core/YException.h"
#include "core/text/YPathText.h"
#include "core/text/YStringArray.h"
#include "gui/style/YStyleFolder.h"
#include "gui/style/YTexturedStyle.h"
#include "system/files/YFile.h"
#include "system/module/YModule.h"

namespace {

// A failed copy is skipped and not counted, so the result can be lower than the number of missing
// files.
int32_t CopyMissing(const YStringArray& files, const YString& target) {
    int32_t copied = 0;
    for (const YString& file : files) {
        const YString destination = CombinePaths(target, ExtractFileName(file));
        if (YFile::Exists(destination)) continue;
        try {
            // Done after the existence test, so no folder is created when there is nothing to
            // copy.
            YFile::CreatePath(target);
            YFile::Copy(file, destination);
            ++copied;
        } catch (const YException&) {
            // A folder the program may not write to: the styles stay where they are.
        }
    }
    return copied;
}

} // namespace

int32_t InstallShippedStyles(const YString& sourceFolder, const YString& styleFolder, const YString& presetsFolder) {
    return CopyMissing(ListFilesWithExtension(sourceFolder, YString("ystyle")), styleFolder) +
           CopyMissing(ListFilesWithExtension(sourceFolder, YString("presets")), presetsFolder);
}

int32_t InstallShippedStylesOnFirstRun(YModule* module) {
    YTexturedStyle probe;
    probe.owner = module;
    YString styleFolder;
    probe.GetStyleFolder(styleFolder);
    if (!ListFilesWithExtension(styleFolder, YString("ystyle")).IsEmpty()) return 0;
    if (!module || module->GetExecutablePath().IsEmpty()) return 0;
    const YString programFolder = ExtractFilePath(module->GetExecutablePath());
    const YString presetsFolder = YModule::GetDataPath_Global(YString());
    for (const YString& source : {CombinePaths(programFolder, YString("styles")),
                                  CombinePaths(programFolder, YString("../share/kestrawin/styles"))}) {
        const int32_t copied = InstallShippedStyles(source, styleFolder, presetsFolder);
        // The second folder is tried only when the first gave no copy at all.
        if (copied > 0) return copied;
    }
    return 0;
}
