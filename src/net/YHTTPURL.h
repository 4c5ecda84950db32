#pragma once

#include "core/text/YString.h"

#include <cstdint>

// Splits an address into host, path (from the first "/" after the host on, query included; "/"
// when there is none) and port (the number after ":" in the host, modulo 65536; 80 when missing
// or 0). Any scheme is cut off; secure, when given, tells whether it was "https", whose port
// then defaults to 443.
void SplitURL(const YString& url, YString& host, YString& path, uint16_t& port, bool* secure = nullptr);
// Resolves a reference against a base path (which may carry a query) as RFC 3986 does for a
// reference without scheme and host: an absolute path replaces the base's, a relative one is
// joined to the base path's folder, "." and ".." segments are resolved, a fragment is dropped.
// The result always begins with "/" and carries the reference's query (the base's when the
// reference is empty).
YString CombineURL(const YString& basePath, const YString& reference);
// A path for the request line: characters 0 to 32 and 128 to 255 become "%" and two upper-case
// hexadecimal digits; characters above 255 become their UTF-8 bytes so escaped.
YString PercentEncodePath(const YString& text);
// A query for the request line: every byte of its UTF-8 form that is not printable ASCII (blanks,
// controls and everything above 127) becomes "%" and two upper-case hexadecimal digits.
YString PercentEncodeQuery(const YString& text);
// One segment of a path, such as a name joined to a web address: every byte of its UTF-8 form but
// the unreserved A-Z, a-z, 0-9, "-", ".", "_" and "~" is escaped, so a blank, "/", "?" or "#" in
// the name stays inside the segment.
YString PercentEncodePathSegment(const YString& text);
// A form value: every character but A-Z, a-z and 0-9 is escaped, a character up to 255 as its own
// code (a blank gives "%20", "é" gives "%E9"), one above 255 as its UTF-8 bytes.
YString PercentEncodeFormValue(const YString& text);
// True when the text holds a character that may not stand in a request head: codes 0 to 31 and
// 127, which could end a header line early or hide one inside it.
bool HasControlCharacter(const YString& text);
