#pragma once

#include "InstallerTestSupport.h"

#include "core/YException.h"
#include "core/values/YVariant.h"
#include "installer/YJobServices.h"
#include "installer/YPackageItem.h"
#include "installer/YPluginEntry.h"
#include "xml/YXMLItem.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace insttest {

// An engine whose downloads, addon jobs and offline copy are scripted, and which records its
// status reports. Packages and plug-ins are added directly; a package's file is a real package
// installed by the engine's own installation.
class JobEngine : public TestEngine, public YJobServices {
public:
    explicit JobEngine(const std::filesystem::path& work) : m_work(work) {
        SetJobServices(this);
        std::filesystem::remove_all(work);
        SetDownloaderFolder(FromUtf8((work / "Downloader").string()));
        SetDownloadFolder(GetDownloaderFolder());
        CreatePathMacros();
        SetJobFormats(true, true, true);
        m_packageSettings.SetName("KestrawinPackagesSettings");
    }
    ~JobEngine() override { StopWorker(); }

    void OnStatusInfo(const YString& text, bool hasProgress, double progress) override {
        {
            std::lock_guard<std::mutex> guard(logLock);
            statuses.emplace_back(ToUtf8(text), hasProgress ? float(progress) : -1.0f);
        }
        if (onStatus) onStatus(ToUtf8(text));
    }
    // A complete, verified download unless failures are scripted.
    YDownloadResult DownloadItem(YInstallItem& item) override {
        ++downloadAttempts;
        {
            std::lock_guard<std::mutex> guard(logLock);
            downloadIntervals.push_back(GetJobInterval());
        }
        SetJobInterval(item.IsPackage() ? 1 : 500);
        item.BeginDownload();
        if (onDownload && !onDownload(item)) {
            item.SetDownloading(false);
            return {};
        }
        if (failDownloads > 0) {
            --failDownloads;
            item.SetDownloading(false);
            YDownloadResult failed;
            // An attempt that kept new verified blocks before it broke off.
            if (progressingFailures > 0) {
                --progressingFailures;
                failed.newBlocks = 1;
            }
            return failed;
        }
        item.SetQueued(false);
        item.SetDownloading(false);
        item.SetDownloaded(true);
        item.SetFreshDownloadMark(false);
        item.UpdateStateTexts();
        {
            std::lock_guard<std::mutex> guard(logLock);
            downloads.push_back(ToUtf8(item.GetName()));
        }
        YDownloadResult result;
        if (item.IsInstall() && item.IsPackage()) result.outcome = YDownloadResult::kPackageReady;
        return result;
    }
    void InstallDownloadedAddon(YInstallItem&, const YString&) override {}
    void OnOfflineFolderCreated() override { offlineFolderCreated.exchange(0); }
    void InstallAddonFile(const YString& path) override {
        if (ToUtf8(path) == "broken") throw YException("Broken addon file.", YErrorCode::General);
        std::lock_guard<std::mutex> guard(logLock);
        addonFiles.push_back(ToUtf8(path));
        addonFileIntervals.push_back(GetJobInterval());
    }
    void UninstallMarkedAddons() override { ++addonRemovals; }
    bool CreateOfflineInstallData() override {
        ++offlineCopies;
        return offlineResult;
    }
    void SetProgressBarEnabled(bool enabled) override { progressBar = enabled; }
    void OnVersionLabelChanged(const YString& caption) override { versionLabel = ToUtf8(caption); }
    void ShowInformation(const YString& message, const YString&) override { informations.push_back(ToUtf8(message)); }
    void ShowInformationOk(const YString& message, const YString&) override { okInformations.push_back(ToUtf8(message)); }
    void ShowErrorMessage(const YString& message, const YString&) override { errors.push_back(ToUtf8(message)); }
    bool ShowQuestion(const YString& message, bool, const YString&, bool) override {
        questions.push_back(ToUtf8(message));
        if (yesNo.empty()) return false;
        const bool answer = yesNo.front();
        yesNo.pop_front();
        return answer;
    }

    // A package whose file installs one data file "<name>.txt" into "{userdata}/Data", with its
    // state entry in the package settings.
    YPackageItem& AddPackage(const std::string& name, int size, const std::string& flags = "x") {
        auto& node = m_installerDefinition.AppendSubItem("files");
        node.SetAttribute("name", Text(name == YPackageItem::kKernelName ? "Kernel" : name));
        auto& state = m_packageSettings.AppendSubItem("item");
        state.SetAttribute("name", Text(name));
        auto& database = m_packageDatabase.AppendSubItem("package");
        auto& version = database.AppendSubItem("version");
        version.SetAttribute("version", Text("17.03.01"));
        version.SetAttribute("size", Int(size));
        version.SetAttribute("time", Text("2024-03-01 12:00:00"));
        auto* item = new YPackageItem(this, &node, &state, &database, FromUtf8(name), FromUtf8("PKG/" + name),
                                      FromUtf8(flags));
        item->ReadUpdateVersion(false);
        item->UpdateCurrentPackageVersion(true);
        const std::filesystem::path file = m_work / "files" / (name + ".pkgm");
        kwtest::WritePackage(file.string(),
                             "<component name=\"Data\" destination=\"{userdata}/Data\"><file name=\"" + name +
                                 ".txt\" op=\"create\" content=\"" + name + "\"/></component>",
                             1);
        item->SetLocalFilePath(FromUtf8(file.string()));
        m_installItems.emplace_back(item);
        return *item;
    }
    // A plug-in with a picture; it applies to the packages whose names contain its name.
    YPluginEntry& AddPlugin(const std::string& name, bool selected, bool installed = false) {
        auto& node = m_installerDefinition.AppendSubItem("plugin");
        node.SetAttribute("flags", Text("plugin"));
        m_plugins.push_back(std::make_unique<YPluginEntry>(this, &node, FromUtf8(name)));
        YPluginEntry& entry = *m_plugins.back();
        entry.SetHasPicture(true);
        entry.SetSelected(selected);
        entry.SetInstalled(installed);
        m_pluginEntries.push_back(&entry);
        return entry;
    }
    void AddAddon(YInstallItem& addon) { m_addonItems.push_back(&addon); }

    static YVariant Text(const std::string& text) {
        YVariant value;
        value.SetText(FromUtf8(text));
        return value;
    }
    static YVariant Int(int number) {
        YVariant value;
        value.SetInt32(number);
        return value;
    }

    // Called on the worker thread as an attempt begins; false fails the attempt without progress.
    std::function<bool(YInstallItem&)> onDownload;
    // Called on the reporting thread after a status is recorded: where a test holds that thread.
    std::function<void(const std::string&)> onStatus;
    std::vector<std::pair<std::string, float>> statuses;
    std::vector<int32_t> addonFileIntervals; // the job interval while each addon file installed
    std::vector<int32_t> downloadIntervals;  // the job interval when each download attempt began
    std::vector<std::string> downloads, addonFiles, informations, errors, questions;
    // The information boxes with an "Ok" button in place of "Close".
    std::vector<std::string> okInformations;
    std::deque<bool> yesNo;
    std::atomic<int> failDownloads{0};
    std::atomic<int> progressingFailures{0}; // of the failed attempts, the first ones make progress
    int downloadAttempts = 0, addonRemovals = 0, offlineCopies = 0;
    bool offlineResult = true;
    bool progressBar = false;

private:
    std::filesystem::path m_work;
    std::vector<std::unique_ptr<YPluginEntry>> m_plugins;
};

inline std::filesystem::path TestWork() {
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    return TestRoot() / "jobs" / (std::string(test->test_suite_name()) + "." + test->name());
}

} // namespace insttest
