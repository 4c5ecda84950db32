/*
 * Fills an address record from the system's look-ups and converts IPv4 addresses to and from
 * dotted text. Resolve tries the dotted form first and goes on to ResolveName or SetAddress, which
 * both store an address and mark the record resolved. A failed forward look-up throws, while a
 * failed reverse look-up only costs the name.
 */
#include "net/YNetAddress.h"

#include "core/YException.h"
#include "core/codecs/YUTF8.h"
#include "core/format/YFormatter.h"
#include "core/values/YBuffer.h"
#include "platform/Socket.h"

#include <string>

namespace {

constexpr uint32_t kNoAddress = 0xFFFFFFFFu;

YString FromSystemText(const std::string& text) { return YString::FromCString(text.c_str()); }

} // namespace

void YNetAddress::SetLocalHostName() {
    std::string name;
    if (!platform::GetLocalHostName(name))
        throw YException("Could not resolve host network name.", YErrorCode::Network);
    hostName = FromSystemText(name);
}

void YNetAddress::ResolveName(const YString& host) {
    const YBuffer name = EncodeUTF8(host, true);
    uint32_t found = 0;
    std::string official;
    if (!platform::ResolveHostName(reinterpret_cast<const char*>(name.GetData()), found, official))
        throw YException(YFormatter("Could not resolve network name \"{0}\".").AddText(host),
                         YErrorCode::Network);
    address = found;
    hostName = FromSystemText(official);
    resolved = 1;
}

void YNetAddress::SetAddress(uint32_t newAddress, int32_t) noexcept {
    address = newAddress;
    resolved = 1;
    // The method is noexcept, so an exception from the look-up or the text conversion must end
    // here.
    try {
        hostName = FromSystemText(platform::ReverseLookup(newAddress));
    } catch (...) {
        hostName.Clear();
    }
}

void YNetAddress::Resolve(const YString& host) {
    uint32_t parsed = 0;
    // True means the text is not dotted, so this branch is the look-up by name.
    if (ParseIPv4Address(parsed, host))
        ResolveName(host);
    else
        SetAddress(parsed, 0);
}

YString FormatIPv4Address(uint32_t address) {
    const auto* octets = reinterpret_cast<const uint8_t*>(&address);
    return YFormatter("{0}.{1}.{2}.{3}")
        .AddUnsigned(octets[0])
        .AddUnsigned(octets[1])
        .AddUnsigned(octets[2])
        .AddUnsigned(octets[3])
        .GetResult();
}

bool ParseIPv4Address(uint32_t& address, const YString& host) {
    const YBuffer text = host.To8Bit(true);
    address = platform::ParseDottedAddress(reinterpret_cast<const char*>(text.GetData()));
    return address == kNoAddress;
}
