// The online preset exchange: one form post to the maker's exchange script, which answers "OK"
// and one preset per line in hexadecimal; presets newer than the last exchange are added to the
// folder "ONLINE EXCHANGE".

#include "core/YException.h"
#include "core/YLockGuard.h"
#include "core/format/YFormatter.h"
#include "core/streams/YMemoryStream.h"
#include "core/values/YBlockText.h"
#include "core/values/YDateTime.h"
#include "gui/dialogs/YMessageBoxes.h"
#include "presets/YPresetManager.h"
#include "presets/YPresetServices.h"
#include "system/streams/YFileStream.h"
#include "system/streams/YHexStream.h"
#include "system/module/YModule.h"
#include "system/files/YFile.h"
#include "net/YHTTPHeaderList.h"
#include "net/YHTTPStream.h"
#include "net/YHTTPURL.h"

#include <memory>

using namespace presetkeys;

namespace {

// The limit counts hexadecimal characters, not bytes: each byte becomes two, so a written preset
// of 4194304 bytes still fits and one byte more is refused.
constexpr int64_t kMaxPresetText = 8388608;

constexpr YString kAlreadySubmitted("<l1>You need to select your own new preset to submit via the online "
                                    "preset exchange!</l1><p><p>The selected "
                                    "preset has already been submitted or hasn't been created by yourself. "
                                    "You cannot submit the same preset more "
                                    "than once. The success of the online preset exchange program depends on "
                                    "the community being able and willing "
                                    "to create and share good presets.");
// {0} takes the preset's name, which has to be escaped first because this text is markup.
constexpr YString kSubmitQuestion(
    "<l2>You are going to submit the selected preset {0} via the online preset exchange system. Please make "
    "sure "
    "the preset follows the rules:</l2><p><p>- The preset needs to be created by yourself. You must not use "
    "a "
    "commercial preset you have obtained from some 3rd party for example.<p><p>- The preset must not be a "
    "complete "
    "garbage. Please do not submit some random nonsense just to test the feature for example.<p><p>- Please "
    "name "
    "your preset well. There may be a pretty large number of presets for some plugins. It is therefore "
    "necessary to "
    "name them well enough. The names don't need to make sense for creative causes for example, but names "
    "such as "
    "'my preset' or '123' are generally just wrong.<p><p><l2>Are you sure you want to proceed?");
// {0} takes the number of presets added in this run, {1} the number whose index was not newer than
// the last exchange.
constexpr YString kAdded("<l1>Preset download has successfully been finished.</l1><p><p>{0} new presets have "
                         "been added to the folder "
                         "ONLINE EXCHANGE. {1} presets have already been downloaded previously.");
constexpr YString kNothingNew("<l1>Preset download has successfully been finished.</l1><p><p>No new presets "
                              "are currently available in the "
                              "online preset exchange database.");

// ExchangeIndex has two uses: OnlinePresetExchange refuses a preset that has the attribute at all,
// and on the receiving side its time decides whether the preset is new. Downloaded presets keep
// theirs when they are copied into the folder, so they cannot be submitted again from here.
void MarkSubmitted(YXMLItem& preset, const YString& time, const YString& eMail, const YString& typeName) {
    preset.SetAttribute(kExchangeIndex, TextValue(time));
    preset.SetAttribute("EMail", TextValue(eMail));
    preset.SetAttribute("PresetID", TextValue(typeName));
}

// The debug log, open only when "DEBUG.xml" exists in the user data folder.
std::unique_ptr<YFileStream> OpenDebugLog() {
    // The log is only an aid, so a failure to find or open it ends in a null pointer, which the
    // caller takes as "no logging", and the exchange goes on.
    try {
        if (!YFile::Exists(YModule::GetDataPath_File_User("DEBUG.xml", false))) return nullptr;
        return std::make_unique<YFileStream>(
            YModule::GetDataPath_File_User("OnlinePresetExchangeLog.txt", false),
            YFileStream::kWrite | YFileStream::kCreate);
    } catch (const YException&) {
    } catch (...) {
        ReportUnexpectedException("OnlinePresetExchange log open");
    }
    return nullptr;
}

// Writes a header line with the position, type and sender of the received preset, then its raw
// hexadecimal line and an empty line as separator. An attribute that the preset lacks shows as
// empty text.
void WriteDebugLog(YFileStream& log, int32_t lineNumber, const YXMLItem& document, const YString& line) {
    YString presetId, eMail;
    document.GetAttributeText(presetId, "PresetID", YString());
    document.GetAttributeText(eMail, "EMail", YString());
    log.WriteLine(YFormatter("PRESET {0}, {1}, src = {2}")
                      .AddInteger(lineNumber)
                      .AddText(presetId)
                      .AddText(eMail)
                      .GetResult(),
                  false);
    log.WriteLine(line, false);
    log.WriteLine(YString(), false);
}

} // namespace

// Runs the whole exchange in one blocking call and returns the number of presets added. The result
// is 0 when the preset was submitted before, the user declines, the server reports an error, an
// exception ends the run, or nothing is new. With a null preset nothing is submitted: the same
// post goes out with an empty "preset" field and the answer is read in the same way.
int32_t YPresetManager::OnlinePresetExchange(YXMLItem* preset, YControl* parentWindow) {
    if (preset) {
        if (preset->FindAttribute(kExchangeIndex)) {
            ShowErrorMessage(parentWindow, kAlreadySubmitted, YString());
            return 0;
        }
        YString name;
        preset->GetAttributeText(name, kName, YString());
        if (!ShowQuestion(parentWindow, YFormatter(kSubmitQuestion).AddText(EscapeMarkup(name)).GetResult(),
                          true, YString()))
            return 0;
    }

    // Declared outside the try block so that the catch handler can close the progress display
    // before it shows the error.
    std::unique_ptr<YPresetProgress> progress;
    const auto advance = [&progress] {
        if (progress) progress->Advance();
    };
    try {
        YDateTime now;
        now.SetToSystemTime();
        // This one reading of the clock is used three times: as the preset's ExchangeIndex, as the
        // "timestamp" field of the post and as the folder's new Timestamp.
        YString time;
        now.ToText(time);
        const YString eMail = GetUserEMail();

        YString presetText;
        YMemoryStream buffer;
        if (preset) {
            // The preset keeps its submission marks from here on, whatever the server answers: the
            // same preset is never offered twice.
            MarkSubmitted(*preset, time, eMail, m_typeName);
            // The preset is written only after it was marked, so the bytes that are sent contain
            // the ExchangeIndex which receivers compare with their own last exchange.
            YMemoryStream compressed;
            preset->WriteXML(compressed, true, true);
            if (compressed.GetSize() * 2 > kMaxPresetText)
                throw YException(
                    "Sorry, your presets exceed the maximum size. Please do not include any audio or "
                    "other huge data in your settings.");
            // Writing left the position at the end of the stream; without going back there would
            // be nothing to read as hexadecimal.
            compressed.Seek(0, YStream::kFromStart);
            compressed.ReadAllAsHex(presetText, true);
        }

        progress = OpenPresetProgress(parentWindow, YString("Performing online preset exchange"), 3);
        YString host, path;
        uint16_t port = 80;
        SplitURL(m_exchangeAddress, host, path, port);
        YHTTPHeaderList fields;
        fields.Add("id", m_typeName);
        fields.Add("cmd", YString("submit"));
        fields.Add("preset", presetText);
        fields.Add("timestamp", time);
        fields.Add("email", eMail);
        auto connection = std::make_unique<YHTTPStream>();
        connection->PostForm(host, path, &fields, port);
        advance();
        connection->SendRequest(1);

        // The first line alone decides between success and failure. It is trimmed and compared
        // without letter case, so " ok " passes too; other text, an empty line included, is
        // treated as an error report.
        YString first;
        connection->ReadLine(first);
        first.TrimLeft();
        first.TrimRight();
        if (first.CompareNoCase(YString("OK")) != 0) {
            // The rejected first line belongs to the server's message, so it is put in front of
            // the lines that follow it.
            YString serverText = first;
            serverText.Append(u'\n');
            YString more;
            connection->ReadLines(more, 40);
            serverText.Append(more);
            YString message("Online Preset Exchange server reported an error:\n\n");
            message.Append(serverText);
            // The connection and the progress display are closed before the message box, which
            // would otherwise keep both open until the user answers.
            connection.reset();
            progress.reset();
            ShowErrorMessage(parentWindow, message, YString());
            return 0;
        }
        // The rest of the answer is read into memory first, so the connection can be closed before
        // the presets are decoded and added.
        CopyStream(*connection, buffer, INT64_MAX);
        connection.reset();

        advance();
        YXMLItem& folder =
            m_document.GetOrAddSubItemWithAttribute(kDirectory, kFolderName, TextValue(kOnlineExchange));
        // Year 0 stands for "no exchange yet": without a stored Timestamp, a preset with an
        // ordinary date as its index counts as new.
        YDateTime reference;
        reference.date.year = 0;
        if (const YXMLAttributeNode* stamp = folder.FindAttribute("Timestamp"))
            reference = YDateTime(stamp->GetValue().ToText());
        // The old stamp must be read before this line replaces it, otherwise the presets would be
        // compared with the present run. The new stamp reaches the file only with a save, and the
        // save below happens only when presets were added.
        folder.SetAttribute("Timestamp", TextValue(time));

        std::unique_ptr<YFileStream> log = OpenDebugLog();
        // The line number starts at -1 and is raised for each line that is not empty, so the first
        // preset is logged as number 0.
        int32_t added = 0, known = 0, lineNumber = -1;
        YString errors;
        buffer.Seek(0, YStream::kFromStart);
        YString line;
        while (buffer.TryReadLine(line)) {
            line.TrimLeft();
            line.TrimRight();
            if (line.IsEmpty()) continue;
            ++lineNumber;
            // Each line has its own try block: a line that cannot be decoded or loaded adds its
            // message to the error text, and the lines after it are still handled.
            try {
                YMemoryStream bytes;
                bytes.WriteFromHex(line);
                bytes.Seek(0, YStream::kFromStart);
                YXMLItem received;
                received.LoadFromStream(bytes);
                YString indexText;
                received.GetAttributeText(indexText, kExchangeIndex, YString());
                const YDateTime index(indexText);
                // Only a strictly later index is new. With a last exchange at 10:00:00, a preset
                // indexed 10:00:00 counts as known and one indexed 10:00:01 is added.
                if (index.ToMicroseconds() > reference.ToMicroseconds()) {
                    if (log) {
                        // A failed log write is caught here; in the outer handler it would count
                        // as a bad line and the preset would not be added.
                        try {
                            WriteDebugLog(*log, lineNumber, received, line);
                        } catch (const YException&) {
                        } catch (...) {
                            ReportUnexpectedException("OnlinePresetExchange log open");
                        }
                    }
                    YXMLItem& copy = folder.AppendSubItem(received.GetName());
                    copy.Assign(received);
                    // A favourite mark is the sender's own choice and must not show up among this
                    // user's favourites.
                    copy.RemoveAttribute(kFavourite);
                    ++added;
                } else {
                    ++known;
                }
            } catch (const YException& e) {
                errors.Append(e.GetMessage());
                errors.Append(u'\n');
            }
        }
        advance();
        // Saving comes before the message boxes, so the new presets are stored even while a box
        // waits for an answer.
        if (added > 0 && HasType()) SavePresets();
        advance();
        progress.reset();
        // Errors of single lines are shown in addition to the result, because other lines of the
        // same answer may have been added.
        if (!errors.IsEmpty()) {
            YString message("There have been errors:\n\n");
            message.Append(errors);
            ShowInformation(parentWindow, message, YString());
        }
        if (added > 0)
            ShowInformation(parentWindow, YFormatter(kAdded).AddInteger(added).AddInteger(known).GetResult(),
                            YString());
        else
            ShowInformation(parentWindow, kNothingNew, YString());
        return added;
    } catch (const YException& e) {
        // Presets added before the exception stay in the document in memory, although the result
        // is 0.
        progress.reset();
        ShowErrorMessage(parentWindow, e.GetMessage(), YString());
        return 0;
    }
}
