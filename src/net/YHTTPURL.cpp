#include "net/YHTTPURL.h"

#include "core/codecs/YUTF8.h"
#include "core/text/YPathText.h"

#include <algorithm>
#include <string>

namespace {

constexpr char16_t kHexDigits[] = u"0123456789ABCDEF";

void AppendEscapedByte(YStringAppender& out, uint8_t byte) {
    out.Add(u'%');
    out.Add(kHexDigits[byte >> 4]);
    out.Add(kHexDigits[byte & 15]);
}

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Escapes the character at index (and its partner, when it starts a surrogate pair) as its UTF-8
// bytes; returns the index after it.
int32_t AppendEscapedUtf8(YStringAppender& out, const char16_t* chars, int32_t length, int32_t index) {
    const int32_t count = IsHighSurrogate(chars[index]) && index + 1 < length && IsLowSurrogate(chars[index + 1]) ? 2 : 1;
    uint8_t bytes[8];
    const int64_t size = EncodeUTF8(chars + index, count, bytes);
    for (int64_t i = 0; i < size; ++i) AppendEscapedByte(out, bytes[i]);
    return index + count;
}

// Runs keep over every character: kept characters stay, the others below 256 are escaped as their
// own code and the rest as UTF-8.
template <class Keep> YString Escape(const YString& text, Keep keep) {
    YString result;
    YStringAppender out(result);
    const int32_t length = text.GetLength();
    int32_t i = 0;
    while (i < length) {
        const char16_t c = text.GetAt(i);
        if (keep(c)) {
            out.Add(c);
            ++i;
        } else if (c < 256) {
            AppendEscapedByte(out, static_cast<uint8_t>(c));
            ++i;
        } else {
            // Only a wide text holds characters above 255.
            i = AppendEscapedUtf8(out, text.GetWideText(), length, i);
        }
    }
    out.Flush();
    return result;
}

int32_t ReadPort(const YString& text) {
    int32_t at = 0;
    const int32_t length = text.GetLength();
    const bool negative = at < length && text.GetAt(at) == u'-';
    if (negative) ++at;
    uint32_t value = 0;
    for (; at < length && text.GetAt(at) >= u'0' && text.GetAt(at) <= u'9'; ++at)
        value = (value * 10 + (text.GetAt(at) - u'0')) & 0xFFFF;
    return static_cast<int32_t>(negative ? (0x10000 - value) & 0xFFFF : value);
}

} // namespace

void SplitURL(const YString& url, YString& host, YString& path, uint16_t& port, bool* secure) {
    YString rest = url;
    const int32_t scheme = rest.FindNoCase("://");
    const bool isSecure = scheme == 5 && rest.FindNoCase("https") == 0;
    if (scheme >= 0) rest.Delete(0, scheme + 3);
    if (secure) *secure = isSecure;
    const int32_t slash = rest.Find("/");
    if (slash >= 0) {
        host = rest.Mid(0, slash);
        path = rest.Mid(slash, rest.GetLength() - slash);
    } else {
        host = rest;
        path = YString("/");
    }
    const uint16_t defaultPort = isSecure ? 443 : 80;
    const int32_t colon = host.Find(":");
    if (colon >= 0) {
        const int32_t number = ReadPort(host.Mid(colon + 1, host.GetLength() - colon - 1));
        port = number == 0 ? defaultPort : static_cast<uint16_t>(number);
        host = host.Mid(0, colon);
    } else {
        port = defaultPort;
    }
}

namespace {

std::u16string ToUnits(const YString& text) {
    std::u16string units;
    units.reserve(static_cast<size_t>(text.GetLength()));
    for (int32_t i = 0; i < text.GetLength(); ++i) units.push_back(text.GetAt(i));
    return units;
}

YString FromUnits(const std::u16string& units) {
    YString text;
    YStringAppender out(text);
    for (char16_t c : units) out.Add(c);
    out.Flush();
    return text;
}

bool StartsWith(const std::u16string& text, const char16_t* prefix) { return text.rfind(prefix, 0) == 0; }

// Drops the last segment and its "/" from the output of the dot-segment removal.
void DropLastSegment(std::u16string& output) {
    const size_t slash = output.rfind(u'/');
    output.erase(slash == std::u16string::npos ? 0 : slash);
}

// RFC 3986, 5.2.4: "." and ".." segments resolved; ".." above the root stays at the root.
std::u16string RemoveDotSegments(std::u16string input) {
    std::u16string output;
    while (!input.empty()) {
        if (StartsWith(input, u"../")) {
            input.erase(0, 3);
        } else if (StartsWith(input, u"./")) {
            input.erase(0, 2);
        } else if (StartsWith(input, u"/./")) {
            input.erase(0, 2);
        } else if (input == u"/.") {
            input = u"/";
        } else if (StartsWith(input, u"/../")) {
            input.erase(0, 3);
            DropLastSegment(output);
        } else if (input == u"/..") {
            input = u"/";
            DropLastSegment(output);
        } else if (input == u"." || input == u"..") {
            input.clear();
        } else {
            const size_t end = input.find(u'/', input[0] == u'/' ? 1 : 0);
            output += input.substr(0, end);
            input.erase(0, end == std::u16string::npos ? input.size() : end);
        }
    }
    return output;
}

} // namespace

YString CombineURL(const YString& basePath, const YString& reference) {
    std::u16string base = ToUnits(basePath);
    std::u16string target = ToUnits(reference);
    target.erase(std::min(target.find(u'#'), target.size()));
    const size_t question = target.find(u'?');
    const std::u16string query = question == std::u16string::npos ? std::u16string() : target.substr(question);
    std::u16string path = target.substr(0, std::min(question, target.size()));
    const size_t baseQuestion = base.find(u'?');
    const std::u16string baseQuery = baseQuestion == std::u16string::npos ? std::u16string() : base.substr(baseQuestion);
    base.erase(std::min(baseQuestion, base.size()));
    if (base.empty() || base[0] != u'/') base.insert(0, u"/");
    if (path.empty()) return FromUnits(base + (question == std::u16string::npos ? baseQuery : query));
    // A relative path is merged with the base path's folder (all up to its last "/"), so that the
    // result, like every request target, begins with "/".
    if (path[0] != u'/') path = base.substr(0, base.rfind(u'/') + 1) + path;
    return FromUnits(RemoveDotSegments(path) + query);
}

YString PercentEncodePath(const YString& text) {
    // Codes 0 to 32 and 128 to 255 are those whose byte, read as signed, is at most 32.
    return Escape(text, [](char16_t c) { return c > 32 && c < 128; });
}

namespace {

// Every byte of the text's UTF-8 form is escaped but the ASCII characters that keep allows.
template <typename Keep>
YString EscapeUtf8(const YString& text, Keep keep) {
    YString result;
    YStringAppender out(result);
    const int32_t length = text.GetLength();
    for (int32_t i = 0; i < length;) {
        const char16_t c = text.GetAt(i);
        if (c < 128 && keep(c)) {
            out.Add(c);
            ++i;
        } else if (c < 128) {
            AppendEscapedByte(out, static_cast<uint8_t>(c));
            ++i;
        } else {
            const char16_t pair[2] = {c, i + 1 < length ? text.GetAt(i + 1) : u'\0'};
            i += AppendEscapedUtf8(out, pair, i + 1 < length ? 2 : 1, 0);
        }
    }
    out.Flush();
    return result;
}

} // namespace

YString PercentEncodeQuery(const YString& text) {
    // A raw byte above 127 or a blank would leave the request line; "%" stays, so a query that is
    // already escaped goes out unchanged.
    return EscapeUtf8(text, [](char16_t c) { return c > 32 && c < 127; });
}

YString PercentEncodePathSegment(const YString& text) {
    return EscapeUtf8(text, [](char16_t c) {
        return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'-' ||
               c == u'.' || c == u'_' || c == u'~';
    });
}

YString PercentEncodeFormValue(const YString& text) {
    return Escape(text, [](char16_t c) {
        return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
    });
}

bool HasControlCharacter(const YString& text) {
    for (int32_t i = 0; i < text.GetLength(); ++i) {
        const char16_t c = text.GetAt(i);
        if (c < 32 || c == 127) return true;
    }
    return false;
}
