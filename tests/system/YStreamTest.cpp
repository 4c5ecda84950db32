#include "system/YStream.h"

#include "core/YException.h"
#include "StreamTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

std::u16string MessageOf(const YException& e) {
    std::u16string text;
    for (int32_t i = 0; i < e.GetMessage().GetLength(); ++i) text.push_back(e.GetMessage().GetAt(i));
    return text;
}

void ExpectThrows(const std::function<void()>& call, const std::u16string& message, int32_t code) {
    try {
        call();
        ADD_FAILURE() << "no exception";
    } catch (const YException& e) {
        EXPECT_EQ(MessageOf(e), message);
        EXPECT_EQ(e.GetCode(), code);
    }
}

TEST(YStream, ServicesNotProvidedThrowWithTheirNames) {
    YStream stream;
    char byte = 0;
    ExpectThrows([&] { stream.GetSubstream(); }, u"Service \"return substream\" is not implemented.", 1);
    ExpectThrows([&] { stream.Write(&byte, 1); }, u"Service \"write to stream\" is not implemented.", 1);
    ExpectThrows([&] { stream.Read(&byte, 1); }, u"Service \"read from stream\" is not implemented.", 1);
    ExpectThrows([&] { stream.GetPosition(); }, u"Service \"get stream position\" is not implemented.", 1);
    ExpectThrows([&] { stream.Flush(); }, u"Service \"flush stream\" is not implemented.", 1);
    ExpectThrows([&] { stream.IsEnd(); }, u"Service \"end of stream test\" is not implemented.", 1);
    ExpectThrows([&] { stream.Truncate(); }, u"Service \"truncate stream\" is not implemented.", 1);
    ExpectThrows([&] { stream.GetSize(); }, u"Service \"stream size detection\" is not implemented.", 1);
    EXPECT_TRUE(stream.IsOpen());
}

TEST(YStream, BaseSeekSkipsForwardByReading) {
    YTrickleStream stream(NoisyBytes(3000), 3000);
    stream.Seek(2500, YStream::kFromStart);
    EXPECT_EQ(stream.GetPosition(), 2500);
    stream.Seek(10, YStream::kFromCurrent);
    EXPECT_EQ(stream.GetPosition(), 2510);
    // A short read ends the skip at the end of the stream.
    stream.Seek(5000, YStream::kFromCurrent);
    EXPECT_EQ(stream.GetPosition(), 3000);
    ExpectThrows([&] { stream.Seek(-1, YStream::kFromCurrent); },
                 u"Service \"backward seek in a stream\" is not implemented.", 1);
    ExpectThrows([&] { stream.Seek(5, 7); }, u"Invalid seek origin.", 2);
}

} // namespace
