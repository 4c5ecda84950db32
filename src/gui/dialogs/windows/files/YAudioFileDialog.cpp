/*
 * Shows a file selection window limited to audio extensions, loads the chosen file into the
 * caller's buffer and reports a failed load in an error box. Each window name has its own entry in
 * a map that lives for the run. The entry gives the window its starting path and is replaced only
 * after a load succeeds.
 */
#include "gui/dialogs/windows/files/YAudioFileDialog.h"

#include "audio/buffer/YSampleBuffer.h"
#include "core/YException.h"
#include "core/text/YPathText.h"
#include "gui/dialogs/YMessageBoxes.h"
#include "gui/dialogs/windows/files/YFileSelectionWindow.h"
#include "gui/dialogs/windows/files/YNoCaseLess.h"
#include "system/files/YFile.h"

#include <map>

namespace {

class YAudioFilter : public YFileNameFilter {
public:
    bool Accepts(const YString& name) override {
        const YString extension = ExtractFileExtension(name);
        // The list holds extensions without a dot, and case is ignored: "Take.WAV" is accepted.
        for (const char* known : {"wav", "rf64", "yaf", "aif", "aiff", "mp3", "flac"})
            if (extension.CompareNoCase(YString::FromCString(known)) == 0) return true;
        return false;
    }
};

// The last file chosen under each window name during the run.
std::map<YString, YString, NoCaseLess>& LastChoices() {
    static std::map<YString, YString, NoCaseLess> choices;
    return choices;
}

} // namespace

bool ShowLoadAudioFileDialog(YControl* parent, YSampleBuffer* buffer, const YString& caption, const YString& name,
                             YString* chosenPath, const YString& rootPath) {
    const YString title = caption.IsEmpty() ? YString("Load audio file") : caption;
    const YString windowName = name.IsEmpty() ? YString("LoadAudio") : name;
    YAudioFilter filter;
    // The first use of a window name inserts an empty path here; a cancelled window leaves the
    // entry as it was.
    YString path = LastChoices()[windowName];
    if (!ShowFileSelectionWindow(parent, windowName, title, &filter, rootPath, path)) return false;
    if (chosenPath) *chosenPath = path;
    try {
        buffer->LoadFile(path);
        buffer->SetFileName(path);
    } catch (const YException&) {
        YString message("Error loading file \"");
        message.Append(EscapeMarkup(path));
        message.Append(YString("\"."));
        ShowErrorMessage(parent, message, YString());
        return false;
    }
    LastChoices()[windowName] = path;
    return true;
}
