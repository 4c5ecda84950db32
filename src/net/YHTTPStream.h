#pragma once

#include "core/text/YString.h"
#include "core/streams/YMemoryStream.h"
#include "net/YHTTPHeaderList.h"
#include "net/YSocketStream.h"

#include <cstdint>

// The HTTP/1.0 client: one request per connection ("Connection: Close"), a GET with optional extra
// headers or a POST of URL-encoded form fields, 3xx redirects followed up to the caller's count.
// The body is left on the socket for the caller's Read and ends when the server closes; GetSize
// gives the reply's "Content-length". Addresses with the https scheme go over TLS, verified.
//
//   YHTTPStream http;
//   http.Open("http://server:8080/list.xml");
//   http.SetRequestHeader("Range", "bytes=100-");
//   if (http.SendRequest(5)) { read the body with Read until a short count }
class YHTTPStream : public YTCPClientStream {
public:
    static constexpr int32_t kGet = 0;
    static constexpr int32_t kPost = 1;
    // Reply header lines, and the whole header, may not exceed this many bytes.
    static constexpr int32_t kMaxReplyHeaderBytes = 65536;

    YHTTPStream();
    ~YHTTPStream() override;

    // Prepares a GET of the address and connects to its server.
    void Open(const YString& url);
    // Prepares a POST of the fields (none: an empty body) to the path and connects. A scheme in
    // front of the host is cut off ("https://" chooses TLS).
    void PostForm(const YString& host, const YString& path, const YHTTPHeaderList* fields, uint16_t port);
    // Appends an extra request header, sent in the order set. A name or value with a control
    // character throws (code 512).
    void SetRequestHeader(const YString& name, const YString& value);
    // Sends the request, reads the reply header and follows redirects while redirectsLeft > 0;
    // true for a final status from 200 to 299.
    bool SendRequest(int32_t redirectsLeft);

    // The latest reply's "Content-length", 0 when it had none.
    int64_t GetSize() override { return m_contentLength; }
    // A reply header's value; throws "Requested HTTP header not found." (code 513).
    YString GetReplyHeader(const YString& name) const;
    // Stores one reply header line.
    virtual void AddReplyHeader(const YString& name, const YString& value);

    int32_t GetStatusCode() const { return m_statusCode; }
    const YString& GetStatusLine() const { return m_statusLine; }
    const YString& GetHost() const { return m_host; }
    const YString& GetPath() const { return m_path; }
    const YString& GetQuery() const { return m_query; }
    uint16_t GetPort() const { return m_port; }
    int32_t GetMethod() const { return m_method; }
    bool UsesTls() const { return m_secure; }
    const YHTTPHeaderList& GetReplyHeaders() const { return m_replyHeaders; }
    const YHTTPHeaderList& GetRequestHeaders() const { return m_requestHeaders; }

private:
    void NewConnection();
    void SendRequestHead();
    // One line of the reply header, decoded as UTF-8, carriage returns dropped. False when the
    // connection ended before any character of it.
    bool ReadReplyLine(YString& line);
    void ReadStatusLine();
    void ReadHeaderLines();
    void FollowRedirect();
    void LeaveForAnotherHost();

    YHTTPHeaderList m_requestHeaders;
    YHTTPHeaderList m_replyHeaders;
    YString m_host;
    YString m_path;
    YString m_query;
    uint16_t m_port = 0;
    bool m_secure = false;
    YMemoryStream m_formBody;
    int64_t m_contentLength = 0;
    int32_t m_statusCode = -1;
    YString m_statusLine;
    int32_t m_method = kGet;
    int32_t m_replyHeaderBytes = 0;
};
