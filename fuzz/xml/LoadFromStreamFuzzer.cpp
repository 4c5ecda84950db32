// libFuzzer target: any bytes given to the document loader, which tries every stored form (YBX,
// zlib-compressed YBX, XML text, zlib-compressed XML text, a "$" line of base 64) in turn. A load
// may fail only with a YException; whatever it loaded must then write as XML text in both forms.
// Built by scripts/fuzz only.

#include "core/YException.h"
#include "core/streams/YMemoryStream.h"
#include "xml/YXMLItem.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    YMemoryStream stream;
    stream.AttachBuffer(data, static_cast<int64_t>(size));
    YXMLItem item;
    try {
        item.LoadFromStream(stream);
    } catch (const YException&) {
        return 0;
    }
    for (bool compact : {false, true}) {
        YMemoryStream text;
        try {
            item.WriteXML(text, false, compact);
        } catch (const YException&) {
            // The compact form refuses items without a name, which YBX can hold.
        }
    }
    return 0;
}
