#pragma once

// The main window suites' fixture: the headless window system with the shipped style (fonts DejaVu
// Sans by path), an application object started in-process against a demo server folder that the
// override file names, and a scripted side that answers the application's questions and folder
// choices and records what it was told.

#include "gui/dialogwindows/DialogTestSupport.h"

#include "app/YKestrawin.h"
#include "app/window/YWindowApplicationSide.h"
#include "core/YException.h"
#include "core/text/YString.h"
#include "fixtures/DemoServer.h"
#include "support/HostFolderSandbox.h"
#include "support/NginxServer.h"
#include "support/TempFiles.h"

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace wintest {

inline std::string N(const YString& text) { return ::Narrow(text); }
inline YString Y(const std::string& text) { return YString::FromCString(text.c_str()); }

inline std::string ReadText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}
inline void WriteText(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Answers and records what the application asks and says.
class ScriptedSide : public YWindowApplicationSide {
public:
    ScriptedSide(YKestrawin& application, YControl* window) : YWindowApplicationSide(application, window) {}

    bool ShowQuestion(const YString& message, bool, const YString&, bool) override {
        questions.push_back(N(message));
        if (answers.empty()) return false;
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
    int32_t ShowQuestionWithButtons(const YString& message, const YString& first, const YString& second,
                                    const YString& third, int32_t defaultButton, const YString& caption,
                                    int32_t safeAnswer) override {
        questions.push_back(N(message));
        if (realBoxes)
            return YWindowApplicationSide::ShowQuestionWithButtons(message, first, second, third, defaultButton, caption,
                                                                   safeAnswer);
        if (buttonAnswers.empty()) return safeAnswer;
        const int32_t answer = buttonAnswers.front();
        buttonAnswers.pop_front();
        return answer;
    }
    // From buttonAnswers as 1 "Yes", 2 "No", 3 "Cancel"; with realBoxes the box itself is shown.
    int32_t ShowQuestionYesNoCancel(const YString& message, int32_t defaultAnswer, const YString& caption,
                                    int32_t safeAnswer) override {
        questions.push_back(N(message));
        if (realBoxes) return YWindowApplicationSide::ShowQuestionYesNoCancel(message, defaultAnswer, caption, safeAnswer);
        if (buttonAnswers.empty()) return safeAnswer;
        const int32_t answer = buttonAnswers.front();
        buttonAnswers.pop_front();
        return answer == 1 ? YControl::kModalYes : answer == 2 ? YControl::kModalNo : YControl::kModalCancel;
    }
    void ShowErrorMessage(const YString& message, const YString&) override { errors.push_back(N(message)); }
    void ShowInformation(const YString& message, const YString&) override { infos.push_back(N(message)); }
    void ShowInformationOk(const YString& message, const YString&) override {
        infos.push_back(N(message));
        okInfos.push_back(N(message));
    }
    bool ChooseFolder(const YString&, const YString&, YString& folder) override {
        if (folders.empty()) return false;
        folder = Y(folders.front());
        folders.pop_front();
        return true;
    }

    std::vector<std::string> questions, errors, infos;
    // The information boxes shown with an "Ok" button.
    std::vector<std::string> okInfos;
    std::deque<bool> answers;
    std::deque<int32_t> buttonAnswers;
    // The questions go to the program's own boxes, which the fixture's Script drives.
    bool realBoxes = false;
    std::deque<std::string> folders;
};

class AppWindow : public dlgtest::Dialogs {
protected:
    void SetUp() override {
        kwtest::SandboxRoot("appwindow");
        dlgtest::Dialogs::SetUp();
        serverRoot = temp / "server";
        dataFolder = temp / "Downloader";
        std::filesystem::create_directories(dataFolder);
        kwtest::DemoOptions options;
        options.root = serverRoot;
        options.serverUrl = "http://127.0.0.1:9";
        options.payloadBytes = 64;
        kwtest::WriteDemoServerFolder(options);
        userData = (kwtest::SandboxRoot("appwindow") / "home/.local/share/Tovarine").string();
        WriteText(userData + "/!DownloaderOverride.xml", "<override>" + serverRoot + "/download</override>");
    }
    void TearDown() override {
        if (app) {
            app->StopWorker();
            app->SetApplication(nullptr);
        }
        side.reset();
        app.reset();
        std::filesystem::remove(userData + "/!DownloaderOverride.xml");
        YDelivery::SetOffline(false);
        YDelivery::SetOfflineDataLoaded(false);
        dlgtest::Dialogs::TearDown();
    }

    std::string Download() const { return serverRoot + "/download"; }

    // Starts the application (not silent) and attaches the scripted side to the window.
    void Start(YControl* window = nullptr) {
        YRunOptions options;
        YKestrawin::Setup setup;
        setup.dataFolder = Y(dataFolder);
        setup.serverHost = Y(serverHost);
        try {
            app = std::make_unique<YKestrawin>(options, setup);
        } catch (const YException& failure) {
            FAIL() << "start-up: " << N(failure.GetMessage());
        }
        // The program attaches its window's side before the worker starts, and a side attaches itself
        // while its base is being built: the worker must not report to it before it is whole.
        app->StopWorker();
        side = std::make_unique<ScriptedSide>(*app, window);
        app->StartWorker();
    }

    std::string PackageSettings() const { return ReadText(dataFolder + "/SettingsPackage.xml"); }

    YTempFolder temp{"kwwin"};
    std::string serverRoot, dataFolder, userData;
    // Nothing listens here: only what the override file's folder holds can be fetched.
    std::string serverHost = "http://127.0.0.1:9";
    std::unique_ptr<YKestrawin> app;
    std::unique_ptr<ScriptedSide> side;
};

} // namespace wintest
