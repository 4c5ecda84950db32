// libFuzzer target for the HTTP client's reply reader: the input is a whole reply (status line,
// header lines, body) served by a loopback server to a GET. Reading may fail only with a
// YException; an accepted reply must give its headers, its "Content-length" and its body, and a
// redirect's "Location" must resolve against the request path without leaving the framework's
// URL rules. Built by scripts/fuzz only.

#include "FuzzSupport.h"
#include "ReplyServer.h"
#include "core/YException.h"
#include "net/YHTTPStream.h"
#include "xml/YXMLAttributeList.h"
#include "net/YHTTPURL.h"
#include "net/YNetworkSettings.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

fuzzsupport::ReplyServer& Server() {
    static fuzzsupport::ReplyServer server;
    return server;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // A reply that stops short must end the read within a run, not after the default minute.
    YNetworkSettings::SetTimeoutMs(2000);
    Server();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Server().SetReply(std::string(reinterpret_cast<const char*>(data), size));
    YHTTPStream http;
    try {
        http.Open(fuzzsupport::Text(Server().Address() + "/folder/list.xml"));
        http.SetRequestHeader(YString("Range"), YString("bytes=0-"));
        // No redirect is followed: the reply's Location could name any server.
        http.SendRequest(0);
    } catch (const YException&) {
        return 0;
    }
    uint32_t sum = fuzzsupport::Touch(http.GetStatusLine()) + static_cast<uint32_t>(http.GetStatusCode());
    const YHTTPHeaderList& headers = http.GetReplyHeaders();
    for (int32_t i = 0; i < headers.GetCount(); ++i) sum += fuzzsupport::Touch(headers.GetAt(i).GetValue().ToText());
    const int64_t length = http.GetSize();
    if (length < 0) std::abort();
    try {
        const YString location = http.GetReplyHeader(YString("Location"));
        if (location.Find(YString("://")) >= 0) {
            YString host, path;
            uint16_t port = 0;
            bool secure = false;
            SplitURL(location, host, path, port, &secure);
            sum += fuzzsupport::Touch(host) + fuzzsupport::Touch(path) + port;
        } else {
            sum += fuzzsupport::Touch(PercentEncodePath(CombineURL(http.GetPath(), location)));
        }
    } catch (const YException&) {
    }
    try {
        uint8_t body[4096];
        int64_t read = 0;
        while ((read = http.Read(body, sizeof body)) > 0) sum += body[0];
    } catch (const YException&) {
    }
    volatile uint32_t sink = sum;
    (void)sink;
    return 0;
}
