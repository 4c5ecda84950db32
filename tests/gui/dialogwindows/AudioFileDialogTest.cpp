// The audio file loading dialog: a chosen file loads through the audio readers, a broken one is
// reported, Cancel changes nothing, and the next opening starts at the last choice.

#include "DialogTestSupport.h"
#include "PathText.h"

#include "audio/buffer/YSampleBuffer.h"
#include "gui/dialogs/windows/files/YAudioFileDialog.h"
#include "gui/dialogs/windows/files/YFileList.h"
#include "gui/dialogs/windows/files/YFileSelectionWindow.h"
#include "gui/dialogs/windows/files/YFileSelector.h"
#include "support/HostFolderSandbox.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using namespace dlgtest;

namespace {

// A mono 16-bit PCM WAV file of the samples.
void WriteWav(const fs::path& path, const std::vector<int16_t>& samples) {
    // Two bytes a sample: the eight samples of tone.wav make 16 bytes.
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::ofstream out(path, std::ios::binary);
    // Both helpers write a number's bytes as they lie in memory, which gives the little-endian
    // fields WAV asks for on a little-endian host.
    const auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    const auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out << "RIFF";
    // The RIFF size counts what follows it: 4 bytes for "WAVE", 24 for the format chunk, 8 for the
    // data chunk's header, then the samples. For tone.wav that is 36 + 16 = 52.
    u32(36 + dataBytes);
    out << "WAVEfmt ";
    // A 16-byte format chunk: PCM, one channel, 44100 samples a second, 44100 * 2 = 88200 bytes a
    // second, 2 bytes a frame, 16 bits a sample.
    u32(16);
    u16(1);
    u16(1);
    u32(44100);
    u32(88200);
    u16(2);
    u16(16);
    out << "data";
    u32(dataBytes);
    out.write(reinterpret_cast<const char*>(samples.data()), dataBytes);
}

class AudioFileDialog : public Dialogs {
protected:
    void SetUp() override {
        Dialogs::SetUp();
        kwtest::SandboxRoot("dialogwindows");
        // The process id keeps test processes running side by side out of each other's folder. The
        // first test builds this same path again inside a step, so the two must stay alike.
        root = fs::temp_directory_path() / ("kw-audiodialog-" + std::to_string(getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "samples");
        WriteWav(root / "samples" / "tone.wav", {0, 1000, 2000, 1000, 0, -1000, -2000, -1000});
        // Has the extension of an audio file but not the content, so it gets into the list and
        // fails only when it is loaded.
        std::ofstream(root / "samples" / "broken.wav") << "not audio at all";
        std::ofstream(root / "samples" / "readme.txt") << "x";
    }
    void TearDown() override {
        fs::remove_all(root);
        Dialogs::TearDown();
    }
    fs::path root;
};

} // namespace

TEST_F(AudioFileDialog, AChosenFileIsLoadedAndTheNextOpeningStartsThere) {
    YSampleBuffer buffer;
    YString chosen;
    std::vector<std::string> listed;
    // The first opening starts at the root: no file chosen yet, so OK only tells the user.
    {
        YScriptedDialogPresenter script;
        YDialogPresenterScope scope(script);
        // OK leaves the dialog open here, so its click is settled before Escape (27) is queued.
        // Otherwise the key could end the run before the click is handled.
        Script({ClickOnAndSettle("ok"), Key(27)});
        EXPECT_FALSE(ShowLoadAudioFileDialog(nullptr, &buffer, YString(), YString(), &chosen, Y(root)));
        ASSERT_EQ(script.GetRequests().size(), 1u);
        EXPECT_EQ(::Narrow(script.GetRequests()[0].message), "You have to select a file.");
    }
    // RunScript took the title down while the window was up. With an empty title given, the dialog
    // uses its own.
    EXPECT_EQ(windowTitle, "Load audio file");
    EXPECT_TRUE(chosen.IsEmpty());

    // With a choice made in the window.
    Script({Inspect([](YControl& window) {
                // Chooses the file without a click on its row. The lambda captures nothing, so it
                // works out the fixture's root anew from the temporary folder and the process id.
                static_cast<YFileSelectionWindow&>(window).GetSelector()->ShowPath(
                    YString::FromCString((fs::temp_directory_path() / ("kw-audiodialog-" + std::to_string(getpid())) /
                                          "samples" / "tone.wav")
                                             .c_str()));
            }),
            ClickOn("ok")});
    EXPECT_TRUE(ShowLoadAudioFileDialog(nullptr, &buffer, YString(), YString(), &chosen, Y(root)));
    EXPECT_EQ(::Narrow(chosen), (root / "samples" / "tone.wav").string());
    // The eight samples WriteWav was given, one channel.
    EXPECT_EQ(buffer.GetLength(), 8);
    EXPECT_EQ(::Narrow(buffer.GetFileName()), (root / "samples" / "tone.wav").string());

    // The next opening shows the same folder with the same file chosen; only audio files are listed.
    listed.clear();
    Script({Inspect([&](YControl& window) {
                // The names are copied out here because the list belongs to the dialog's window,
                // while listed lives on in the test.
                auto* list = static_cast<YFileSelectionWindow&>(window).GetSelector()->GetList();
                for (const auto& row : list->GetFiles().GetRows()) listed.push_back(::Narrow(row.name));
            }),
            ClickOn("ok")});
    // No file is picked in this run. OK can succeed only because the last choice is already
    // selected, although the root passed in is the same as before.
    EXPECT_TRUE(ShowLoadAudioFileDialog(nullptr, &buffer, YString(), YString(), &chosen, Y(root)));
    // readme.txt is left out, while broken.wav stays: the list goes by the file's name, not by
    // whether it can be read.
    EXPECT_EQ(listed, (std::vector<std::string>{"broken.wav", "tone.wav"}));
}

TEST_F(AudioFileDialog, ABrokenFileIsReportedAndCancelChangesNothing) {
    YScriptedDialogPresenter script;
    YDialogPresenterScope scope(script);
    YSampleBuffer buffer;
    // A value to recognise, so that a Cancel that cleared or replaced the path would show.
    YString chosen("before");
    Script({ClickOn("cancel")});
    EXPECT_FALSE(ShowLoadAudioFileDialog(nullptr, &buffer, "Import", "Import", &chosen, Y(root)));
    EXPECT_EQ(::Narrow(chosen), "before");
    EXPECT_EQ(buffer.GetLength(), 0);

    const YString broken = Y(root / "samples" / "broken.wav");
    Script({Inspect([broken](YControl& window) {
                static_cast<YFileSelectionWindow&>(window).GetSelector()->ShowPath(broken);
            }),
            ClickOn("ok")});
    EXPECT_FALSE(ShowLoadAudioFileDialog(nullptr, &buffer, "Import", "Import", &chosen, Y(root)));
    // The path is handed back even though loading failed. A false result therefore does not mean
    // that chosen is unchanged; callers have to go by the result.
    EXPECT_EQ(::Narrow(chosen), ::Narrow(broken));
    ASSERT_FALSE(script.GetRequests().empty());
    EXPECT_EQ(script.GetRequests().back().kind, YDialogKind::Error);
    EXPECT_EQ(::Narrow(script.GetRequests().back().message), "Error loading file \"" + ::Narrow(broken) + "\".");
}
