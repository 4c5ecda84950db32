// libFuzzer target for the replies of the online preset exchange: the input holds the preset
// document the manager has (its "ONLINE EXCHANGE" folder's time stamp decides which presets are
// new) and the body of the server's reply (cut by "\n%%\n"): "OK", then one hexadecimal line per
// preset. A loopback server answers the exchange's post with it. Lines that cannot be read are
// reported, never thrown past the exchange. Built by scripts/fuzz only.

#include "FuzzSupport.h"
#include "ReplyServer.h"
#include "core/YException.h"
#include "core/streams/YMemoryStream.h"
#include "presets/YPresetManager.h"
#include "net/YNetworkSettings.h"
#include "xml/YXMLItem.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

fuzzsupport::ReplyServer& Server() {
    static fuzzsupport::ReplyServer server;
    return server;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::Scratch::Get();
    YNetworkSettings::SetTimeoutMs(2000);
    Server();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto parts = fuzzsupport::Parts(data, size, 2);
    Server().SetReply("HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n" + std::string(parts[1]));
    YPresetManager manager;
    try {
        YMemoryStream document;
        document.AttachBuffer(reinterpret_cast<const uint8_t*>(parts[0].data()), static_cast<int64_t>(parts[0].size()));
        manager.GetDocument().LoadFromStream(document);
    } catch (const YException&) {
        manager.GetDocument().Clear();
    }
    manager.SetExchangeAddress(fuzzsupport::Text(Server().Address() + "/exchange.php"));
    const int32_t before = manager.GetDocument().GetSubItemCount();
    const int32_t added = manager.OnlinePresetExchange(nullptr, nullptr);
    if (added < 0 || (added > 0 && manager.GetDocument().GetSubItemCount() < before)) std::abort();
    return 0;
}
