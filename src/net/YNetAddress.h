#pragma once

#include "core/text/YString.h"

#include <cstdint>

// One end of a TCP connection. The address is IPv4 in network byte order, exactly as the look-up
// calls give it (first octet in the lowest-addressed byte); the port is in host byte order.
struct YNetAddress {
    int32_t resolved = 0; // 1 once an address has been stored
    YString hostName;     // the official name the system reported, or the local machine's name
    uint32_t address = 0;
    uint16_t port = 0;

    // The local machine's name becomes the host name; nothing else changes. Throws "Could not
    // resolve host network name." (code 512).
    void SetLocalHostName();
    // Looks a host name up (sent as UTF-8): the first address and the official name. Throws
    // "Could not resolve network name "{0}"." (code 512) and then leaves the record as it was.
    // The port is not touched.
    void ResolveName(const YString& host);
    // Stores the address and the name that the reverse look-up gives (empty when none). Never
    // throws; type is the address type, always 0.
    void SetAddress(uint32_t newAddress, int32_t type) noexcept;
    // A dotted address is taken as it stands, anything else is looked up by name.
    void Resolve(const YString& host);
};

// "a.b.c.d" of a network-byte-order address.
YString FormatIPv4Address(uint32_t address);
// Stores the dotted address of the text in address; true when the text is NO dotted address (the
// text "255.255.255.255" counts as none, as its value is the one that says so).
bool ParseIPv4Address(uint32_t& address, const YString& host);
