#include "system/files/HostPath.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Paths go to the system as UTF-8, from texts of either storage: 8-bit texts are Latin-1, wide
// ones UTF-16 (pairs joined, a lone surrogate dropped); the way back gives the same text.
TEST(HostPath, TextsOfEitherStorageBecomeUTF8) {
    const struct {
        YString text;
        std::string utf8;
    } cases[] = {
        {YString(), ""},
        {YString::FromLiteral("/home/user/Kit 1/Sample.wav"), "/home/user/Kit 1/Sample.wav"},
        {YString::FromLiteral("/caf\xE9/\xFF"), "/caf\xC3\xA9/\xC3\xBF"},
        {YString(u"/tmp/\u00E9\u03A9\u20AC"), "/tmp/\xC3\xA9\xCE\xA9\xE2\x82\xAC"},
        {YString(u"/tmp/Kit 1/Sample.wav"), "/tmp/Kit 1/Sample.wav"},
        {YString(u"/tmp/Kit 1/Sampl\u00E9"), "/tmp/Kit 1/Sampl\xC3\xA9"},
        {YString(u"/\U0001F600.txt"), "/\xF0\x9F\x98\x80.txt"},
        {YString(u"/a\xDC00"
                 u"b"),
         "/ab"},
        {YString(std::u16string(300, u'\u20AC').c_str()),
         [] {
             std::string euros;
             for (int i = 0; i < 300; ++i) euros += "\xE2\x82\xAC";
             return euros;
         }()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ToHostPath(c.text), c.utf8);
        // Exactly the same units, not only the same text ignoring case and accents.
        if (c.utf8 != "/ab") {
            EXPECT_EQ(ToHostPath(FromHostPath(c.utf8)), c.utf8);
        }
    }
}

// Every name a folder can hold comes back to the system byte for byte, also where it is no valid
// UTF-8 (other encodings, cut sequences, overlong forms, encoded surrogates) or holds a
// byte-order mark.
TEST(HostPath, EveryHostNameGoesBackUnchanged) {
    for (const std::string name :
         {"caf\xE9.wav", "\xFF\xFE.txt", "a\xC3", "\xE2\x82", "\xC0\xAF", "\xED\xA0\x80x", "\xF4\x90\x80\x80",
          "\xEF\xBB\xBF" "bom", "\xF0\x9F\x98\x80\xFF", "\xC3\xA9\x80"}) {
        const YString text = FromHostPath(name);
        EXPECT_EQ(ToHostPath(text), name);
        // The text is still the framework's: a folder and a separator put before it stay.
        YString path(u"/tmp/\u00E9/");
        path.Append(text);
        EXPECT_EQ(ToHostPath(path), "/tmp/\xC3\xA9/" + name);
    }
    // Valid names keep their characters.
    const YString valid = FromHostPath("caf\xC3\xA9 \xEF\xBB\xBF");
    EXPECT_EQ(valid.GetLength(), 6);
    EXPECT_EQ(valid.GetAt(3), u'\u00E9');
    EXPECT_EQ(valid.GetAt(5), u'\uFEFF');
}

} // namespace
