// libFuzzer target for the small resource library: any bytes loaded as a library, copied and
// attached in place, then every resource read to its end, raw or inflated, and the library saved
// and loaded again. A damaged library may be refused only with a YException; an accepted one must
// hand out only bytes it has. Built by scripts/fuzz only.

#include "core/YException.h"
#include "core/streams/YMemoryStream.h"
#include "resources/YResourceLibrary.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

uint32_t ReadAll(YResourceLibrary& library) {
    uint32_t sum = 0;
    std::vector<YString> names;
    YXMLItem* resources = library.GetDefinition().FindSubItem(YString("resources"));
    for (YXMLItem* item = resources ? resources->GetFirstSubItem() : nullptr; item; item = item->GetNext()) {
        YString id;
        item->GetAttributeText(id, "id", YString());
        names.push_back(id);
    }
    uint8_t piece[4096];
    for (const YString& name : names) {
        try {
            YResource& resource = library.GetResource(name);
            YStream& stream = resource.GetStream();
            for (int64_t read; (read = stream.Read(piece, sizeof piece)) > 0;) sum += piece[0];
        } catch (const YException&) {
        }
    }
    return sum;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    uint32_t sum = 0;
    {
        YMemoryStream stream;
        stream.AttachBuffer(data, static_cast<int64_t>(size));
        YResourceLibrary library;
        try {
            library.Load(stream);
        } catch (const YException&) {
            return 0;
        }
        sum += ReadAll(library);
        YMemoryStream saved;
        try {
            library.Save(saved);
        } catch (const YException&) {
            return 0;
        }
        saved.Seek(0, YStream::kFromStart);
        YResourceLibrary again;
        // What was written from an accepted library must load again.
        again.Load(saved);
        if (again.GetResourceCount() != library.GetResourceCount()) std::abort();
    }
    {
        YMemoryStream stream;
        stream.AttachBuffer(data, static_cast<int64_t>(size));
        YResourceLibrary attached;
        try {
            attached.LoadFromMemoryStream(stream);
            sum += ReadAll(attached);
        } catch (const YException&) {
        }
    }
    volatile uint32_t sink = sum;
    (void)sink;
    return 0;
}
