#pragma once

#include "delivery/YDelivery.h"
#include "installer/YHeadlessApplication.h"
#include "support/TempFiles.h"
#include "net/NetTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

constexpr int64_t kMiB = 1048576;

inline std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline void WriteFileBytes(const std::string& path, const std::string& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// The first byte a request head asks for in its Range header, or -1 for a request of the whole item.
inline int64_t RangeStart(const std::string& head) {
    const auto at = head.find("Range: bytes=");
    return at == std::string::npos ? -1 : std::stoll(head.substr(at + 13));
}

// The security info of the bytes, made by Python's hashlib so the download's own MD5 is checked
// against an independent one: whole digest, size, a comment line, one digest per MiB.
inline std::string SecurityInfoFor(const std::string& bytes, const std::string& folder) {
    const std::string data = folder + "/si_input.bin";
    WriteFileBytes(data, bytes);
    const std::string command =
        "python3 -c \"import hashlib,sys;d=open(sys.argv[1],'rb').read();"
        "print(hashlib.md5(d).hexdigest());print(len(d));print('blocks');"
        "[print(hashlib.md5(d[i:i+1048576]).hexdigest().upper()) for i in range(0,len(d),1048576)]\" " +
        data;
    std::string text;
    FILE* pipe = popen(command.c_str(), "r");
    char piece[4096];
    size_t got;
    while ((got = fread(piece, 1, sizeof(piece), pipe)) > 0) text.append(piece, got);
    pclose(pipe);
    fs::remove(data);
    return text;
}

// An item with fixed answers, counting what the download does to it.
class TestItem : public YDeliveryItem {
public:
    TestItem(std::string name, std::string url, bool package, std::string folder = {})
        : m_name(std::move(name)), m_url(std::move(url)), m_package(package), m_folder(std::move(folder)) {}
    void GetName(YString& out) const override { out = FromUtf8(m_name); }
    bool IsPackage() const override { return m_package; }
    void BeginDownload() override { downloading = true; }
    void GetURL(YString& out) const override { out = FromUtf8(m_url); }
    void GetRelativeFolder(YString& out, bool) const override { out = FromUtf8(m_folder); }
    void GetSecurityInfoURL(YString& out) const override { out = FromUtf8(m_url + ".md5"); }
    void UpdateStateTexts() override { ++updates; }
    float GetProgressShare(float done, float total) const override { return total > 0 ? done / total : 0; }
    bool IsQueued() const override { return queued; }
    void SetQueued(bool value) override { queued = value; }
    void SetDownloading(bool value) override { downloading = value; }
    bool IsDownloaded() const override { return downloaded; }
    void SetDownloaded(bool value) override { downloaded = value; }
    bool IsInstallAfterDownload() const override { return installAfterDownload; }
    void SetInstallAfterDownload(bool value) override { installAfterDownload = value; }
    bool IsFreshDownload() const override { return freshDownload; }
    void SetFreshDownload(bool value) override { freshDownload = value; }
    YXMLItem* GetCurrentVersionNode() const override { return nullptr; }
    YXMLItem* GetPendingVersionNode() const override { return nullptr; }
    void SetLocalFile(const YString& path, const YString&) override { localFilePath = Utf8(path); }

    int updates = 0;
    std::atomic<bool> queued{true};
    std::atomic<bool> downloading{false};
    std::atomic<bool> downloaded{false};
    std::atomic<bool> installAfterDownload{true};
    std::atomic<bool> freshDownload{false};
    std::string localFilePath;

private:
    std::string m_name;
    std::string m_url;
    bool m_package;
    std::string m_folder;
};

// The delivery layer as its own application, with its log kept in memory and the files that a
// download leaves for installation recorded (never installed); no pauses.
class TestDelivery : public YHeadlessApplication, public YDelivery {
public:
    TestDelivery() { Attach(*this); }
    ~TestDelivery() override { StopWorker(); }

    void OnLogLine(const YString& line) override {
        std::lock_guard<std::mutex> guard(m_lock);
        lines.push_back(Utf8(line));
    }
    using YDelivery::DownloadItem;
    // Downloads the item; a file ready for installation is recorded instead.
    YDownloadResult DownloadItem(YDeliveryItem& item) {
        const YDownloadResult result = YDelivery::DownloadItem(item);
        if (result.outcome == YDownloadResult::kPackageReady ||
            result.outcome == YDownloadResult::kAddonReady)
            installed.push_back(Utf8(result.localFile));
        return result;
    }
    bool HasLine(const std::string& line) {
        std::lock_guard<std::mutex> guard(m_lock);
        for (const auto& l : lines)
            if (l == line) return true;
        return false;
    }
    std::string Status() {
        YString text;
        double progress = 0;
        GetStatusInfo(text, progress);
        return Utf8(text);
    }
    // As while the downloaded packages are being installed.
    void MarkPackagesInstalling(bool on) { m_jobRunning.store(on ? 1 : 0); }
    double Progress() {
        YString text;
        double progress = 0;
        GetStatusInfo(text, progress);
        return progress;
    }

    std::vector<std::string> lines;
    std::vector<std::string> installed;
    std::vector<std::string> errors;
    // Information boxes by their button: "Close" (the default) or "Ok".
    std::vector<std::string> informations;
    std::vector<std::string> okInformations;
    bool answer = false;
    int questions = 0;
    int pauses = 0;

protected:
    void ShowErrorMessage(const YString& text, const YString&) override { errors.push_back(Utf8(text)); }
    void ShowInformation(const YString& text, const YString&) override { informations.push_back(Utf8(text)); }
    void ShowInformationOk(const YString& text, const YString&) override { okInformations.push_back(Utf8(text)); }
    bool ShowQuestion(const YString&, bool, const YString&, bool) override {
        ++questions;
        return answer;
    }
    void Pause(int32_t) override { ++pauses; }

private:
    std::mutex m_lock;
};
