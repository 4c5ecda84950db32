/*
 * Keeps two program-wide slots, one for the clipboard and one for the control services, and moves
 * items to and from the clipboard as text. Installers swap a pointer into a slot, and each later
 * call reads the slot again, so a change takes effect at the next call. An empty clipboard slot
 * falls back to a text in memory; an empty services slot turns the progress and the busy cursor
 * into nothing.
 */
#include "presets/YPresetServices.h"

#include "core/codecs/YUTF8.h"
#include "core/streams/YMemoryStream.h"
#include "xml/YXMLItem.h"

#include <atomic>

namespace {

YMemoryClipboard& ProgramClipboard() {
    static YMemoryClipboard clipboard;
    return clipboard;
}

std::atomic<YClipboardText*> g_clipboard{nullptr};
std::atomic<YPresetControlServices*> g_services{nullptr};

} // namespace

YClipboardText* SetClipboardText(YClipboardText* clipboard) {
    YClipboardText* previous = g_clipboard.exchange(clipboard);
    // An empty slot is reported as the in-memory clipboard, so the result is never null and can be
    // handed back later to restore what was in use.
    return previous ? previous : &ProgramClipboard();
}

YClipboardText& GetClipboardText() {
    YClipboardText* clipboard = g_clipboard.load();
    return clipboard ? *clipboard : ProgramClipboard();
}

void CopyItemToClipboard(const YXMLItem& item, bool compact) {
    YString text;
    if (compact) {
        item.SaveToText(text);
    } else {
        YMemoryStream stream;
        item.WriteXML(stream, false, false);
        text = DecodeUTF8(stream.GetData(), stream.GetSize());
    }
    GetClipboardText().SetText(text);
}

void PasteItemFromClipboard(YXMLItem& item) {
    const YString text = GetClipboardText().GetText();
    if (text.IsEmpty()) {
        item.Clear();
        return;
    }
    const YBuffer bytes = EncodeUTF8(text, false);
    YMemoryStream stream;
    stream.Write(bytes.GetData(), bytes.GetSize());
    // Writing leaves the position behind the last byte; without the rewind the load would start
    // there.
    stream.Seek(0, YStream::kFromStart);
    item.LoadFromStream(stream);
}

YPresetControlServices* SetPresetControlServices(YPresetControlServices* services) {
    return g_services.exchange(services);
}

YPresetControlServices* GetPresetControlServices() { return g_services.load(); }

std::unique_ptr<YPresetProgress> OpenPresetProgress(YControl* parentWindow, const YString& title,
                                                    int32_t steps) {
    YPresetControlServices* services = GetPresetControlServices();
    return services ? services->OpenProgress(parentWindow, title, steps) : nullptr;
}

YPresetBusyCursor::YPresetBusyCursor(YControl* window) : m_window(window) {
    if (YPresetControlServices* services = GetPresetControlServices()) {
        services->BeginBusyCursor();
        m_on = true;
    }
}

void YPresetBusyCursor::End() {
    if (!m_on) return;
    // Cleared before the call, so the destructor after an early End does not end the cursor a
    // second time.
    m_on = false;
    if (YPresetControlServices* services = GetPresetControlServices()) services->EndBusyCursor(m_window);
}
