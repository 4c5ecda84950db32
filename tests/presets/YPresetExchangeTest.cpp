/*
 * Runs the online exchange end to end against a local HTTP server that records the posted forms
 * and sends back a prepared reply. A scripted presenter answers the dialogs and keeps their texts.
 * The tests then compare four places that must agree: the form sent, the boxes shown, the document
 * in memory and the saved preset file. Replies and dialog answers must be set before
 * OnlinePresetExchange is called, since it does all its work before it returns.
 */
#include "ExchangeTestServer.h"
#include "PresetTestSupport.h"
#include "RecordingServices.h"

#include "core/streams/YMemoryStream.h"
#include "gui/dialogs/YMessageBoxes.h"
#include "presets/YPresetManager.h"
#include "presets/YPresetServices.h"
#include "presets/target/YPresetTarget.h"
#include "system/module/YModule.h"
#include "system/files/YFile.h"

#include <gtest/gtest.h>

using namespace presettest;

namespace {

// Builds one reply line the way the server sends it, a whole preset as hex text. A null
// exchangeIndex leaves the date out, which makes the import reject the line. The Favourite mark is
// there so that a test can check that it does not survive the import.
std::string ReceivedPreset(const std::string& name, const char* exchangeIndex) {
    YXMLItem preset("preset");
    preset.SetAttribute("name", TextValue(Wide(name)));
    if (exchangeIndex) preset.SetAttribute("ExchangeIndex", TextValue(Wide(exchangeIndex)));
    preset.SetAttribute("PresetID", TextValue("Synth"));
    preset.SetAttribute("EMail", TextValue("sender@example.org"));
    preset.SetAttribute("Favourite", Int8Value(1));
    return Hex(preset);
}

class ExchangeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Target and file must be known before LoadPresets can run. The server picks its port
        // itself, so the address is put together here.
        m_manager.SetTarget(&m_target, "Synth", nullptr, m_folder.File("Synth.presets"));
        m_manager.LoadPresets();
        m_manager.SetExchangeAddress(
            Wide("http://127.0.0.1:" + std::to_string(m_server.Port()) + "/yonlinepresetexchangev11.php"));
        SetUserEMail("me@example.org");
    }
    // The address of the user is held outside the fixture, so it has to be emptied or it would
    // leak into later tests.
    void TearDown() override { SetUserEMail(YString()); }

    TempFolder m_folder;
    ExchangeTestServer m_server;
    // Members are destroyed in reverse order, so the manager goes before the target it points to,
    // and the presenter scope before its script.
    YPresetTarget m_target;
    YPresetManager m_manager;
    YScriptedDialogPresenter m_script;
    YDialogPresenterScope m_scope{m_script};
};

TEST_F(ExchangeTest, SubmissionPostsTheFormAndReceivedPresetsLandInTheExchangeFolder) {
    // The log compared further down is expected with this file present. It lies in the user's data
    // folder and not in the temporary one, so the test has to delete it itself.
    const YString debugFlag = YModule::GetDataPath_File_User("DEBUG.xml", false);
    WriteBytes(debugFlag, "<x/>");
    YXMLItem& mine = AddPreset(m_manager.GetDocument(), "Mine <b>", "1");
    // The status line is accepted in lower case and with blanks around it. Of the lines after it,
    // Fresh is good, GG is not hex and Undated has no date, so one preset is added and two errors
    // are reported.
    m_server.SetReply(" ok \r\n" + ReceivedPreset("Fresh", "2020-01-01 00:00:00") + "\r\n\r\nGG\r\n" +
                      ReceivedPreset("Undated", nullptr) + "\r\n");
    m_script.Add(1); // Yes, submit

    EXPECT_EQ(m_manager.OnlinePresetExchange(&mine, nullptr), 1);

    const auto requests = m_server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    const auto& form = requests[0];
    EXPECT_EQ(form.path, "/yonlinepresetexchangev11.php");
    ASSERT_EQ(form.fields.size(), 5u);
    EXPECT_EQ(form.fields[0].first, "id");
    EXPECT_EQ(form.Field("id"), "Synth");
    EXPECT_EQ(form.Field("cmd"), "submit");
    EXPECT_EQ(form.Field("email"), "me@example.org");
    const std::string timestamp = form.Field("timestamp");
    // A date and time such as 2020-01-01 00:00:00 has 19 characters.
    EXPECT_EQ(timestamp.size(), 19u);
    // The preset travels as upper-case hex of deflated XML text with the submission marks.
    const std::string hex = form.Field("preset");
    EXPECT_EQ(hex.find_first_not_of("0123456789ABCDEF"), std::string::npos);
    YMemoryStream bytes;
    bytes.WriteFromHex(Wide(hex));
    // Writing left the position at the end, so loading needs the stream rewound first.
    bytes.Seek(0, YStream::kFromStart);
    YXMLItem sent;
    sent.LoadFromStream(bytes);
    EXPECT_EQ(Attribute(sent, "ExchangeIndex"), timestamp);
    EXPECT_EQ(Attribute(sent, "PresetID"), "Synth");

    // The question shows the name as text, not as markup.
    ASSERT_GE(m_script.GetRequests().size(), 3u);
    EXPECT_NE(Narrow(m_script.GetRequests()[0].message).find("Mine &lt;b&gt;"), std::string::npos);
    const std::string errors = Narrow(m_script.GetRequests()[1].message);
    EXPECT_NE(errors.find("Invalid character to be converted to a number."), std::string::npos);
    EXPECT_NE(errors.find("Invalid datetime format."), std::string::npos);
    EXPECT_NE(Narrow(m_script.GetRequests()[2].message).find("1 new presets have been added"),
              std::string::npos);

    // Marked as submitted (the save compressed it: the mark's text is inside, 0 outside).
    EXPECT_EQ(Attribute(mine, "ExchangeIndex"), "0");
    YXMLItem mineExpanded;
    ExpandPreset(mine, mineExpanded);
    EXPECT_EQ(Attribute(mineExpanded, "ExchangeIndex"), timestamp);
    YXMLItem saved;
    saved.LoadFromFile(m_folder.File("Synth.presets"));
    YXMLItem* exchange = saved.FindSubItemWithAttribute("Directory", "Name", TextValue("ONLINE EXCHANGE"));
    ASSERT_NE(exchange, nullptr);
    // A bad line costs only itself; the good preset of the same reply is still stored.
    EXPECT_EQ(Listing(*exchange), "Fresh");
    EXPECT_EQ(Attribute(*exchange, "Timestamp"), timestamp);
    YXMLItem fresh;
    ExpandPreset(*exchange->GetFirstSubItem(), fresh);
    // A favourite is the sender's own choice and is not taken over.
    EXPECT_EQ(Attribute(fresh, "Favourite"), "<none>");

    const std::string log = ReadBytes(YModule::GetDataPath_File_User("OnlinePresetExchangeLog.txt", false));
    EXPECT_EQ(log, "PRESET 0, Synth, src = sender@example.org\r\n" +
                       ReceivedPreset("Fresh", "2020-01-01 00:00:00") + "\r\n\r\n");
    YFile::Delete(debugFlag);

    // A second exchange counts the same preset as known.
    m_script.ClearRequests();
    // Without a preset to submit there is no question, so no answer is scripted. The server still
    // sends its earlier reply, and Fresh is now found in the document.
    EXPECT_EQ(m_manager.OnlinePresetExchange(nullptr, nullptr), 0);
    EXPECT_EQ(m_server.Requests().back().Field("preset"), "");
    EXPECT_NE(Narrow(m_script.GetRequests().back().message).find("No new presets"), std::string::npos);
}

TEST_F(ExchangeTest, LongRepliesArriveWhole) {
    std::string reply = "OK\n";
    const std::string line = ReceivedPreset("Many", "2020-01-01 00:00:00");
    for (int i = 0; i < 600; ++i) reply += line + "\n";
    m_server.SetReply(reply);
    // All 600 lines hold the same preset and each one counts, unlike a repeat in a later exchange.
    // A reply cut off while being read would give a smaller number.
    EXPECT_EQ(m_manager.OnlinePresetExchange(nullptr, nullptr), 600);
}

// Settings that do not compress (random bytes) make a preset text far beyond the limit: refused
// before any connection, with the preset marked like every submitted one.
TEST_F(ExchangeTest, AnOversizedPresetIsRefusedWithoutBeingSent) {
    YXMLItem& huge = AddPreset(m_manager.GetDocument(), "Huge", "1");
    // That is 6,291,456 bytes. Deflating cannot shrink noise, and hex doubles it to more than 12
    // million characters.
    std::vector<uint8_t> noise(6u << 20);
    uint32_t state = 12345;
    for (uint8_t& byte : noise) {
        state = state * 1664525u + 1013904223u;
        // The top byte is taken because the low bits of such a generator repeat after short
        // periods. The fixed start value makes each run identical.
        byte = static_cast<uint8_t>(state >> 24);
    }
    huge.AppendSubItem("sample").SetValueData(noise.data(), static_cast<int64_t>(noise.size()), false);
    m_script.Add(1);
    EXPECT_EQ(m_manager.OnlinePresetExchange(&huge, nullptr), 0);
    EXPECT_TRUE(m_server.Requests().empty());
    EXPECT_EQ(m_script.GetRequests().back().kind, YDialogKind::Error);
    EXPECT_EQ(Narrow(m_script.GetRequests().back().message),
              "Sorry, your presets exceed the maximum size. Please do not include any audio or other huge "
              "data in your settings.");
    // The full date is readable on the outside, so the preset was marked but not compressed; a
    // compressed one would show 0.
    EXPECT_EQ(Attribute(huge, "ExchangeIndex").size(), 19u);
}

TEST_F(ExchangeTest, APresetIsMarkedWhenSentSoAFailedSubmissionIsNeverRepeated) {
    YXMLItem& exchanged = AddPreset(m_manager.GetDocument(), "From server", "1");
    // The mere presence of the attribute blocks a submission, even with the value 0, which is also
    // what a compressed preset shows outside.
    exchanged.SetAttribute("ExchangeIndex", Int32Value(0));
    EXPECT_EQ(m_manager.OnlinePresetExchange(&exchanged, nullptr), 0);
    EXPECT_TRUE(m_server.Requests().empty());
    EXPECT_EQ(m_script.GetRequests().back().kind, YDialogKind::Error);

    // A server error: its lines are shown, and the preset carries the marks it was sent with.
    YXMLItem& mine = AddPreset(m_manager.GetDocument(), "Mine", "1");
    // The first line is not OK, so the whole reply is taken as error text, its lines set apart by
    // an empty line.
    m_server.SetReply("Database down\nretry later\n");
    m_script.Add(1);
    EXPECT_EQ(m_manager.OnlinePresetExchange(&mine, nullptr), 0);
    EXPECT_EQ(Narrow(m_script.GetRequests().back().message),
              "Online Preset Exchange server reported an error:\n\nDatabase down\n\nretry later");
    ASSERT_EQ(m_server.Requests().size(), 1u);
    EXPECT_EQ(Attribute(mine, "ExchangeIndex"), m_server.Requests()[0].Field("timestamp"));
    EXPECT_EQ(Attribute(mine, "EMail"), "me@example.org");
    EXPECT_EQ(Attribute(mine, "PresetID"), "Synth");
    // The second attempt must add exactly one box, the error, with no question before it and no
    // new request.
    const size_t boxes = m_script.GetRequests().size();
    EXPECT_EQ(m_manager.OnlinePresetExchange(&mine, nullptr), 0);
    EXPECT_EQ(m_server.Requests().size(), 1u);
    ASSERT_EQ(m_script.GetRequests().size(), boxes + 1);
    EXPECT_EQ(m_script.GetRequests().back().kind, YDialogKind::Error);

    // No server at all: the connection failure is shown, and the preset is marked as well.
    YXMLItem& other = AddPreset(m_manager.GetDocument(), "Other", "2");
    SetUserEMail(YString());
    m_manager.SetExchangeAddress("http://127.0.0.1:1/yonlinepresetexchangev11.php");
    m_script.Add(1);
    EXPECT_EQ(m_manager.OnlinePresetExchange(&other, nullptr), 0);
    EXPECT_EQ(m_script.GetRequests().back().kind, YDialogKind::Error);
    EXPECT_EQ(Attribute(other, "ExchangeIndex").size(), 19u);
    EXPECT_EQ(Attribute(other, "EMail"), "");
}

} // namespace

namespace {

// Notes whether the progress window was still open when each box came.
class OpenAtBoxes : public YDialogPresenter {
public:
    explicit OpenAtBoxes(RecordingServices& recorder) : m_recorder(recorder) {}
    YDialogAnswer Present(const YDialogRequest&) override {
        // Sampled at the moment a box appears, because afterwards the window is closed in either
        // case and the order could not be told.
        openAtBox.push_back(m_recorder.open);
        return YDialogAnswer{};
    }
    std::vector<bool> openAtBox;

private:
    RecordingServices& m_recorder;
};

TEST_F(ExchangeTest, AProgressWindowOfThreeStepsStandsInFrontUntilTheResultIsShown) {
    RecordingServices recorder;
    // The services are shared by the whole program and the recorder is local, so the previous ones
    // must be put back before the test ends.
    YPresetControlServices* previous = SetPresetControlServices(&recorder);
    OpenAtBoxes boxes(recorder);
    // This inner scope takes the boxes away from the fixture's script for the rest of the test.
    YDialogPresenterScope scope(boxes);
    m_server.SetReply("OK\r\n" + ReceivedPreset("Fresh", "2020-01-01 00:00:00") + "\r\n");
    EXPECT_EQ(m_manager.OnlinePresetExchange(nullptr, nullptr), 1);
    EXPECT_EQ(recorder.titles, (std::vector<std::string>{"Performing online preset exchange/3"}));
    EXPECT_EQ(recorder.advances, 4);
    EXPECT_EQ(boxes.openAtBox, (std::vector<bool>{false}));
    // A refusing server: the window is down before its message shows.
    m_server.SetReply("Not today\r\n");
    EXPECT_EQ(m_manager.OnlinePresetExchange(nullptr, nullptr), 0);
    // The counter runs on from 4, so a refused exchange advances the window only once.
    EXPECT_EQ(recorder.advances, 5);
    EXPECT_EQ(boxes.openAtBox, (std::vector<bool>{false, false}));
    EXPECT_FALSE(recorder.open);
    SetPresetControlServices(previous);
}

} // namespace
