// XML items through the system clipboard, as text that other programs can hold and hand back.

#include "xml/YXMLItem.h"

#include "core/YException.h"
#include "core/streams/YMemoryStream.h"
#include "core/codecs/YUTF8.h"
#include "platform/window/WindowCore.h"

#include <string>

void YXMLItem::CopyToClipboard(bool compact) const {
    YMemoryStream document;
    if (compact) {
        YString text;
        SaveToText(text);
        const YBuffer bytes = EncodeUTF8(text, false);
        if (bytes.GetSize() > 0) document.Write(bytes.GetData(), bytes.GetSize());
    } else {
        WriteXML(document, false, false);
    }
    platform::window::SetClipboardText(std::string(reinterpret_cast<const char*>(document.GetData()),
                                                   static_cast<size_t>(document.GetSize())));
}

void YXMLItem::PasteFromClipboard() {
    std::string text;
    // A clipboard that cannot be read leaves the item as it was.
    if (!platform::window::ReadClipboardText(text))
        throw YException(YString("Error accessing system clipboard. "));
    if (text.empty()) {
        Clear();
        return;
    }
    YMemoryStream stream;
    stream.Write(text.data(), static_cast<int64_t>(text.size()));
    stream.Seek(0, YSeekOrigin::FromStart);
    LoadFromStream(stream);
}
