#include "net/YHTTPStream.h"

#include "core/YException.h"
#include "core/codecs/YCodec.h"
#include "core/codecs/YUTF8.h"
#include "core/format/YFormatter.h"
#include "core/values/YBlockText.h"
#include "core/values/YVariant.h"
#include "net/YHTTPURL.h"
#include "xml/YTextStreamWriter.h"
#include "xml/YXMLAttributeList.h"

#include <algorithm>
#include <limits>
#include <string>

namespace {

constexpr int32_t kRequestBufferBytes = 1024;

[[noreturn]] void ThrowReplyError(const char* message) {
    throw YException(YString::FromLiteral(message), YErrorCode::HTTP);
}

void CheckRequestText(const YString& text) {
    // A line feed from a downloaded address would end the header line and let the address add
    // headers, or a whole request, of its own.
    if (HasControlCharacter(text))
        throw YException("The HTTP request contains a control character.", YErrorCode::Network);
}

// An optional "-" and decimal digits up to the first other character; 0 without digits. A value
// beyond 64 bits is an error rather than a wrapped length.
int64_t ReadContentLength(const YString& text) {
    int32_t at = 0;
    const int32_t length = text.GetLength();
    const bool negative = at < length && text.GetAt(at) == u'-';
    if (negative) ++at;
    uint64_t value = 0;
    const uint64_t limit = static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) + (negative ? 1 : 0);
    for (; at < length && text.GetAt(at) >= u'0' && text.GetAt(at) <= u'9'; ++at) {
        const uint64_t digit = text.GetAt(at) - u'0';
        if (value > (limit - digit) / 10) ThrowReplyError("Invalid Content-length in HTTP reply header.");
        value = value * 10 + digit;
    }
    return negative ? static_cast<int64_t>(0 - value) : static_cast<int64_t>(value);
}

// The status code: up to three characters after the first blank, read as a decimal number.
int32_t ReadStatusCode(const YString& line, int32_t blank) {
    const YString digits = line.Mid(blank + 1, 3);
    int32_t at = 0;
    const bool negative = at < digits.GetLength() && digits.GetAt(at) == u'-';
    if (negative) ++at;
    int32_t value = 0;
    for (; at < digits.GetLength() && digits.GetAt(at) >= u'0' && digits.GetAt(at) <= u'9'; ++at)
        value = value * 10 + (digits.GetAt(at) - u'0');
    return negative ? -value : value;
}

YString Trimmed(YString text) {
    text.TrimLeft();
    text.TrimRight();
    return text;
}

} // namespace

YHTTPStream::YHTTPStream() = default;

YHTTPStream::~YHTTPStream() = default;

void YHTTPStream::NewConnection() {
    CheckRequestText(m_host);
    Create();
    GetServerAddress().Resolve(m_host);
    Connect(m_port);
    if (m_secure) StartTls(m_host);
}

void YHTTPStream::Open(const YString& url) {
    SplitURL(url, m_host, m_path, m_port, &m_secure);
    m_statusCode = -1;
    m_method = kGet;
    NewConnection();
    m_formBody.Clear();
    const int32_t question = m_path.Find("?");
    if (question >= 0) {
        m_query = m_path.Mid(question + 1, m_path.GetLength() - question - 1);
        m_path = m_path.Mid(0, question);
    } else {
        m_query.Clear();
    }
}

void YHTTPStream::PostForm(const YString& host, const YString& path, const YHTTPHeaderList* fields, uint16_t port) {
    m_statusCode = -1;
    m_method = kPost;
    m_host = host;
    m_secure = false;
    const int32_t slashes = m_host.FindNoCase("//");
    if (slashes > 0) {
        m_secure = m_host.FindNoCase("https:") == 0;
        m_host.Delete(0, slashes + 2);
    }
    m_path = path;
    m_query.Clear();
    m_port = port;
    NewConnection();
    m_formBody.Clear();
    if (!fields || fields->GetCount() == 0) return;
    YTextStreamWriter writer(&m_formBody, YCodec::FindByName("utf-8"), kRequestBufferBytes);
    for (int32_t i = 0; i < fields->GetCount(); ++i) {
        const YXMLAttributeNode& field = fields->GetAt(i);
        if (i > 0) writer.WriteText("&");
        writer.WriteText(YString(field.GetName()));
        writer.WriteText("=");
        writer.WriteText(PercentEncodeFormValue(field.GetValue().ToText()));
    }
    writer.Flush();
}

void YHTTPStream::SetRequestHeader(const YString& name, const YString& value) {
    CheckRequestText(name);
    CheckRequestText(value);
    m_requestHeaders.Add(name, value);
}

void YHTTPStream::SendRequestHead() {
    // The head is gathered in memory and leaves in one Write: a failed send leaves nothing
    // pending behind that a later write could add to a dead connection.
    YMemoryStream head;
    {
        YTextStreamWriter writer(&head, YCodec::FindByName("utf-8"), kRequestBufferBytes);
        YString target = PercentEncodePath(m_path);
        if (!m_query.IsEmpty()) {
            CheckRequestText(m_query);
            target.Append(YString("?"));
            target.Append(PercentEncodeQuery(m_query));
        }
        if (m_method == kPost) {
            writer.WriteText(YFormatter("POST {0} HTTP/1.0\n").AddText(target).GetResult());
            writer.WriteText("Content-Type: application/x-www-form-urlencoded\n");
            writer.WriteText(YFormatter("Content-Length: {0}\n").AddInteger(m_formBody.GetSize()).GetResult());
        } else {
            writer.WriteText(YFormatter("GET {0} HTTP/1.0\n").AddText(target).GetResult());
        }
        writer.WriteText(YFormatter("Host: {0}:{1}\n").AddText(m_host).AddUnsigned(m_port).GetResult());
        writer.WriteText("Connection: Close\n");
        for (int32_t i = 0; i < m_requestHeaders.GetCount(); ++i) {
            const YXMLAttributeNode& header = m_requestHeaders.GetAt(i);
            writer.WriteText(YFormatter("{0}: {1}\n")
                                 .AddText(YString(header.GetName()))
                                 .AddText(header.GetValue().ToText())
                                 .GetResult());
        }
        writer.WriteText("\n");
        writer.Flush();
    }
    Write(head.GetData(), head.GetSize());
    if (m_formBody.GetSize() > 0) {
        m_formBody.Seek(0, kFromStart);
        CopyStream(m_formBody, *this, m_formBody.GetSize());
    }
}

bool YHTTPStream::ReadReplyLine(YString& line) {
    // Taken from the socket up to the line's end and no further, so that not a byte of the body
    // is taken before the caller asks for it.
    std::string bytes;
    bool any = false;
    uint8_t piece[512];
    bool ended = false;
    while (!ended) {
        // No more than the header may still hold, so that a header too large fails where it did
        // when it was read a byte at a time.
        const int64_t room =
            std::min<int64_t>(static_cast<int64_t>(sizeof(piece)), kMaxReplyHeaderBytes - m_replyHeaderBytes + 1);
        const int64_t read = ReadThrough(piece, room, '\n', 0);
        if (read < 1) {
            if (!any) return false;
            break;
        }
        any = true;
        for (int64_t i = 0; i < read && !ended; ++i) {
            if (++m_replyHeaderBytes > kMaxReplyHeaderBytes) ThrowReplyError("HTTP reply header is too large.");
            const uint8_t byte = piece[i];
            if (byte == '\n' || byte == 0)
                ended = true;
            else if (byte != '\r')
                bytes.push_back(static_cast<char>(byte));
        }
    }
    line = DecodeUTF8(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int64_t>(bytes.size()));
    // A connection that ends after a last piece without characters (a carriage return, a
    // byte-order mark) ends before the line: a header cut there is not complete.
    return ended || !line.IsEmpty();
}

void YHTTPStream::ReadStatusLine() {
    m_replyHeaderBytes = 0;
    YString line;
    if (!ReadReplyLine(line)) ThrowReplyError("Invalid HTTP reply header.");
    const int32_t blank = line.Find(" ");
    if (blank < 0) ThrowReplyError("Invalid HTTP reply header line.");
    m_statusCode = ReadStatusCode(line, blank);
    m_statusLine = Trimmed(line);
    m_contentLength = 0;
    m_replyHeaders.Clear(false, false);
}

void YHTTPStream::ReadHeaderLines() {
    YString line;
    for (;;) {
        if (!ReadReplyLine(line)) ThrowReplyError("YHTTPStream reading HTTP reply header.");
        if (line.IsEmpty()) break;
        const int32_t colon = line.Find(":");
        if (colon < 0) ThrowReplyError("YHTTPStream invalid HTTP reply header line.");
        const YString name = Trimmed(line.Mid(0, colon));
        const YString value = Trimmed(line.Mid(colon + 1, line.GetLength() - colon - 1));
        AddReplyHeader(name, value);
        if (CompareHeaderNames(name, "Content-length") == 0) m_contentLength = ReadContentLength(value);
    }
    m_replyHeaders.Sort();
}

namespace {
// Headers that speak for the user to the server they were set for.
bool IsCredential(const YString& name) {
    return CompareHeaderNames(name, "Authorization") == 0 || CompareHeaderNames(name, "Proxy-Authorization") == 0 ||
           CompareHeaderNames(name, "Cookie") == 0;
}
} // namespace

void YHTTPStream::LeaveForAnotherHost() {
    // Another server gets neither the form (what the user posted, an e-mail address among it) nor
    // credentials meant for this one: the request there is a GET with the other headers. A resumed
    // download's "Range" must reach the server that sends the data.
    YHTTPHeaderList kept;
    for (int32_t i = 0; i < m_requestHeaders.GetCount(); ++i) {
        const YXMLAttributeNode& header = m_requestHeaders.GetAt(i);
        const YString name(header.GetName());
        if (!IsCredential(name)) kept.Add(name, header.GetValue().ToText());
    }
    m_requestHeaders.Clear(false, false);
    for (int32_t i = 0; i < kept.GetCount(); ++i)
        m_requestHeaders.Add(YString(kept.GetAt(i).GetName()), kept.GetAt(i).GetValue().ToText());
    m_formBody.Clear();
    m_method = kGet;
}

void YHTTPStream::FollowRedirect() {
    const YString location = GetReplyHeader("Location");
    if (location.Find("://") >= 0) {
        const YString previousHost = m_host;
        SplitURL(location, m_host, m_path, m_port, &m_secure);
        if (CompareHeaderNames(previousHost, m_host) != 0) LeaveForAnotherHost();
    } else {
        YString base = m_path;
        if (!m_query.IsEmpty()) {
            base.Append(YString("?"));
            base.Append(m_query);
        }
        m_path = CombineURL(base, location);
    }
    // The new target's query, like the one of Open, is kept apart from its path.
    const int32_t question = m_path.Find("?");
    if (question >= 0) {
        m_query = m_path.Mid(question + 1, m_path.GetLength() - question - 1);
        m_path = m_path.Mid(0, question);
    } else {
        m_query.Clear();
    }
    NewConnection();
}

bool YHTTPStream::SendRequest(int32_t redirectsLeft) {
    for (;;) {
        SendRequestHead();
        ReadStatusLine();
        ReadHeaderLines();
        if (redirectsLeft <= 0 || m_statusCode < 300 || m_statusCode > 399) break;
        FollowRedirect();
        --redirectsLeft;
    }
    return m_statusCode >= 200 && m_statusCode <= 299;
}

YString YHTTPStream::GetReplyHeader(const YString& name) const {
    const YXMLAttributeNode* entry = m_replyHeaders.FindSorted(name);
    if (!entry) ThrowReplyError("Requested HTTP header not found.");
    return entry->GetValue().ToText();
}

void YHTTPStream::AddReplyHeader(const YString& name, const YString& value) { m_replyHeaders.Add(name, value); }
