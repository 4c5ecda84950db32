// libFuzzer target for the installer's documents as the engine interprets them: the input holds
// an installer definition, a package database and a package state document (cut by "\n%%\n").
// The engine builds its package items from the first two and asks each for its addresses,
// versions, sizes and progress, then removes the first package by the state document. Every file
// operation of the removal is only recorded, so a hostile state document touches nothing. A
// document may be refused only with a YException. Built by scripts/fuzz only.

#include "FuzzSupport.h"
#include "core/YException.h"
#include "core/streams/YMemoryStream.h"
#include "system/files/YFileReplacement.h"
#include "installer/YComponentInstaller.h"
#include "installer/YKestrawinEngine.h"
#include "installer/YPackageItem.h"
#include "xml/YXMLItem.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

// Removal steps that change nothing on disk.
class RecordingFileOps : public YInstallerFileOps {
public:
    void CreatePath(const YString& path) override { count += fuzzsupport::Touch(path) & 1; }
    void Delete(const YString& path) override { count += fuzzsupport::Touch(path) & 1; }
    void DeleteTree(const YString& path) override { count += fuzzsupport::Touch(path) & 1; }
    void RemoveDirectory(const YString& path) override { count += fuzzsupport::Touch(path) & 1; }
    void Rename(const YString& from, const YString& to) override { count += (fuzzsupport::Touch(from) + fuzzsupport::Touch(to)) & 1; }
    void Move(const YString& from, const YString& to) override { count += (fuzzsupport::Touch(from) + fuzzsupport::Touch(to)) & 1; }
    void CopyTree(const YString& from, const YString& to) override { count += (fuzzsupport::Touch(from) + fuzzsupport::Touch(to)) & 1; }
    // The bytes go to a hidden file in the scratch folder that is never committed: the stream
    // takes it away when it is dropped, so the written path is never touched.
    std::unique_ptr<YFileReplacement> CreateFile(const YString& path) override {
        count += fuzzsupport::Touch(path) & 1;
        static const std::filesystem::path sink = fuzzsupport::Scratch::Get().Fresh("sink");
        return std::make_unique<YFileReplacement>(fuzzsupport::PathText(sink / "file"), false);
    }
    void SetLastWriteTime(const YString& path, const YDateTime&) override { count += fuzzsupport::Touch(path) & 1; }
    void Execute(const YString& program, const YStringArray&, const YString& folder) override {
        count += (fuzzsupport::Touch(program) + fuzzsupport::Touch(folder)) & 1;
    }
    uint32_t count = 0;
};

// An engine without a log file (its lines go nowhere) that answers every question with its safe
// answer.
class QuietEngine : public YKestrawinEngine {};

void Load(std::string_view bytes, YXMLItem& item) {
    YMemoryStream stream;
    stream.AttachBuffer(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int64_t>(bytes.size()));
    item.LoadFromStream(stream);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto parts = fuzzsupport::Parts(data, size, 3);
    const auto folder = fuzzsupport::Scratch::Get().Fresh("installer");
    RecordingFileOps ops;
    QuietEngine engine;
    engine.GetComponentInstaller().SetFileOps(&ops);
    engine.GetComponentInstaller().SetRetryWait(0);
    try {
        engine.SetDownloaderFolder(fuzzsupport::PathText(folder / "Downloader"));
        engine.SetDownloadFolder(fuzzsupport::PathText(folder / "Downloads"));
        Load(parts[0], engine.GetInstallerDefinition());
        Load(parts[1], engine.GetPackageDatabase());
        engine.CreatePathMacros();
        engine.BuildPackageItems();
    } catch (const YException&) {
        return 0;
    }
    uint32_t sum = 0;
    for (YPackageItem* item : engine.GetInstallItemList()) {
        try {
            YString text;
            item->GetURL(text);
            sum += fuzzsupport::Touch(text);
            item->GetSecurityInfoURL(text);
            sum += fuzzsupport::Touch(text);
            item->GetLocalFolder(text, true);
            sum += fuzzsupport::Touch(text);
            sum += item->IsKernel() + item->HasUpdate(false) + item->HasUpdate(true) + item->IsDownloadPending();
            item->UpdateStateTexts();
            sum += static_cast<uint32_t>(item->GetProgressPosition(0.5f, 1.0f) >= 0);
        } catch (const YException&) {
        }
    }
    try {
        engine.InitializePkgsProgress(true, false);
    } catch (const YException&) {
    }
    if (!engine.GetInstallItems().empty()) {
        YPackageItem* first = engine.GetInstallItems().front().get();
        fuzzsupport::WriteBytes(folder / "Downloader" / "Uninstall" / (fuzzsupport::Utf8(first->GetName()) + ".state"), parts[2]);
        try {
            engine.InstallPackage(first, true, false, 0);
        } catch (const YException&) {
        }
    }
    volatile uint32_t sink = sum + ops.count;
    (void)sink;
    return 0;
}
