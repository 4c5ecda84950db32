/*
 * Checks how request URLs are taken apart, resolved against a base and percent-encoded. Each test
 * runs a table of literal cases through one function, passing the inputs in through FromUtf8 and
 * comparing the results as UTF-8 text. The four encoders differ in which characters they keep and
 * in how they write U+00E9, so their tables are not interchangeable.
 */
#include "NetTestSupport.h"
#include "net/YHTTPURL.h"

namespace {

struct SplitCase {
    const char* url;
    const char* host;
    const char* path;
    uint16_t port;
    bool secure;
};

// The port text is reduced to 16 bits, so 65617 becomes 65617 - 65536 = 81. A port of 0 or one
// that is not a number falls back to the default, 80. Only https, in either letter case, sets the
// flag and makes the default 443; the host keeps its case.
TEST(SplitURL, TakesHostPathAndPortWhateverTheScheme) {
    const SplitCase cases[] = {
        {"http://server:8080/a/b.php?x=1", "server", "/a/b.php?x=1", 8080, false},
        {"server", "server", "/", 80, false},
        {"ftp://server/x", "server", "/x", 80, false},
        {"http://server:0/x", "server", "/x", 80, false},
        {"server:abc/x", "server", "/x", 80, false},
        {"server:65617/x", "server", "/x", 81, false},
        {"HTTPS://Host/x", "Host", "/x", 443, true},
        {"https://host:8443", "host", "/", 8443, true},
    };
    for (const SplitCase& c : cases) {
        YString host, path;
        uint16_t port = 0;
        // Starts as the opposite of the expected value, so a call that leaves the flag unwritten
        // fails.
        bool secure = !c.secure;
        SplitURL(FromUtf8(c.url), host, path, port, &secure);
        EXPECT_EQ(Utf8(host), c.host) << c.url;
        EXPECT_EQ(Utf8(path), c.path) << c.url;
        EXPECT_EQ(port, c.port) << c.url;
        EXPECT_EQ(secure, c.secure) << c.url;
    }
}

// The base loses its query and what follows its last slash, then the dot segments are worked out:
// "/a/b/c.xml" gives "/a/b/", and "../x/y.xml" climbs to "/a/" for "/a/x/y.xml". Surplus ".."
// stops at the root. The base's query survives only an empty reference, and a fragment is dropped.
TEST(CombineURL, ResolvesTheReferenceAgainstTheBaseFolder) {
    const char* cases[][3] = {
        {"/a/b/c.xml", "../x/y.xml", "/a/x/y.xml"},
        {"/a/b/c.xml", "../../y.xml", "/y.xml"},
        {"/a/b/c.xml", "d.xml", "/a/b/d.xml"},
        // An absolute path replaces the base's.
        {"/a/b/c.xml", "/d.xml", "/d.xml"},
        // At the root the target still begins with "/" (servers refuse "GET chain2").
        {"/chain1", "chain2", "/chain2"},
        {"/", "x", "/x"},
        {"", "x", "/x"},
        {"/a/", "b", "/a/b"},
        {"/a/b", "../../../x", "/x"},
        {"/a/b", "./c/./d/../e", "/a/c/e"},
        {"/a/b", "..", "/"},
        {"/a/b", ".", "/a/"},
        {"/a/b?old=1", "c?new=2#part", "/a/c?new=2"},
        {"/a/b?old=1", "", "/a/b?old=1"},
        {"/a/b?old=1", "?new=2", "/a/b?new=2"},
        {"/a/b", "#only", "/a/b"},
    };
    for (const auto& c : cases) EXPECT_EQ(Utf8(CombineURL(FromUtf8(c[0]), FromUtf8(c[1]))), c[2]) << c[1];
}

// "%" stays as it is, so text that is already escaped is not escaped twice. U+00E9 fits in one
// byte and becomes %E9, not its UTF-8 form.
TEST(PercentEncode, PathsKeepPrintableAsciiAndEscapeTheRest) {
    const char* cases[][2] = {
        {"/my file.xml", "/my%20file.xml"},
        {"/a?b#c&d%e", "/a?b#c&d%e"},
        {"/\x01\x7f", "/%01\x7f"},
        {"/caf\xc3\xa9", "/caf%E9"},
        // Above 255: UTF-8 bytes, never the low byte (U+0141 would otherwise pass as "A").
        {"/\xc5\x81", "/%C5%81"},
        {"/\xe2\x82\xac", "/%E2%82%AC"},
        {"/\xf0\x9f\x98\x80", "/%F0%9F%98%80"},
    };
    for (const auto& c : cases) EXPECT_EQ(Utf8(PercentEncodePath(FromUtf8(c[0]))), c[1]) << c[0];
}

// Unlike in paths, U+00E9 becomes its two UTF-8 bytes, %C3%A9, and 0x7F is escaped as well.
TEST(PercentEncode, QueriesLeaveNoByteAbove127OrBlankOnTheRequestLine) {
    const char* cases[][2] = {
        {"a=1&b=x%20y", "a=1&b=x%20y"},
        {"q=caf\xc3\xa9", "q=caf%C3%A9"},
        {"q=\xe2\x82\xac", "q=%E2%82%AC"},
        {"q=\xf0\x9f\x98\x80", "q=%F0%9F%98%80"},
        {"q=a b", "q=a%20b"},
        {"q=\x7f", "q=%7F"},
    };
    for (const auto& c : cases) EXPECT_EQ(Utf8(PercentEncodeQuery(FromUtf8(c[0]))), c[1]) << c[0];
}

// The expected texts are those of Python's urllib.parse.quote with no safe characters.
TEST(PercentEncode, PathSegmentsKeepOnlyTheUnreservedCharacters) {
    // "/", "?", "#" and "%" are escaped too, so a name holding them stays one segment. Input must
    // therefore be raw text: an existing "%20" would become "%2520".
    const char* cases[][2] = {
        {"Aurora Synth", "Aurora%20Synth"},
        {"A/B?x#y%", "A%2FB%3Fx%23y%25"},
        {"caf\xc3\xa9 \xe2\x82\xac", "caf%C3%A9%20%E2%82%AC"},
        {"Pro-Q_2.1~", "Pro-Q_2.1~"},
        {"\xf0\x9f\x98\x80", "%F0%9F%98%80"},
    };
    for (const auto& c : cases) EXPECT_EQ(Utf8(PercentEncodePathSegment(FromUtf8(c[0]))), c[1]) << c[0];
}

// Even "-._~" are escaped, and a blank becomes %20 rather than "+". U+00E9 is the single byte %E9,
// as in paths.
TEST(PercentEncode, FormValuesKeepOnlyLettersAndDigits) {
    const char* cases[][2] = {
        {"a b&c", "a%20b%26c"},
        {"Az09", "Az09"},
        {"-._~+", "%2D%2E%5F%7E%2B"},
        {"\xc3\xa9", "%E9"},
        {"\xe2\x82\xac", "%E2%82%AC"},
    };
    for (const auto& c : cases) EXPECT_EQ(Utf8(PercentEncodeFormValue(FromUtf8(c[0]))), c[1]) << c[0];
}

} // namespace
