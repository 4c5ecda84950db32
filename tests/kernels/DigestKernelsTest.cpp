#include "kernels/hash/DigestKernels.h"

#include "PolyKernelTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

#define KW_KERNEL KW_KERNEL_EXPECTED_BUILDS
#include "kernels/hash/DigestKernelList.h"
#undef KW_KERNEL

struct DigestBuild {
    const char* name;
    int level;
    MD5OfMessagesFn md5;
};

const DigestBuild kDigestBuilds[] = {
    {"SSE2", 2, &kernels_sse2::MD5OfMessages},
    {"AVX2", 8, &kernels_avx2::MD5OfMessages},
};

class MD5OfMessagesTest : public ::testing::TestWithParam<DigestBuild> {
protected:
    void SetUp() override {
        if (HostInstructionLevel() < GetParam().level) GTEST_SKIP() << "the host lacks " << GetParam().name;
    }
};

// Message k of a set: byte j is (7k + 13j) mod 256.
std::vector<std::vector<uint8_t>> Messages(int count, int length) {
    std::vector<std::vector<uint8_t>> messages(count, std::vector<uint8_t>(length));
    for (int k = 0; k < count; ++k)
        for (int j = 0; j < length; ++j) messages[k][j] = static_cast<uint8_t>(k * 7 + j * 13);
    return messages;
}

std::vector<std::string> Hex(MD5OfMessagesFn md5, const std::vector<std::vector<uint8_t>>& messages) {
    std::vector<const uint8_t*> pointers;
    for (const auto& message : messages) pointers.push_back(message.data());
    std::vector<uint8_t> digests(16 * messages.size() + 16, 0xEE);
    md5(pointers.data(), static_cast<int32_t>(pointers.size()), static_cast<int64_t>(messages[0].size()), digests.data());
    std::vector<std::string> texts;
    for (size_t i = 0; i <= messages.size(); ++i) {
        std::string text;
        for (int b = 0; b < 16; ++b) {
            static const char digits[] = "0123456789abcdef";
            text += digits[digests[16 * i + b] >> 4];
            text += digits[digests[16 * i + b] & 15];
        }
        texts.push_back(text);
    }
    return texts;
}

// Nine messages fill more than one group of either build's lanes and leave the last one part
// empty; the digests are Python's hashlib.md5 of the same bytes, and the 16 bytes after the last
// digest stay untouched.
TEST_P(MD5OfMessagesTest, EachMessageGetsItsOwnDigestInWholeAndPartGroups) {
    struct Case {
        int length;
        std::vector<std::string> digests;
    } cases[] = {
        {64,
         {"f6d3dffc7e23663a4a3253c865bfe8ec", "cd4c6ac2121b286bdf2e255f812c0e16", "fbfc4166abea8764b6feb4b4aa9fba2c",
          "c13242f3a6fc2226957fccde5dd4e21a", "1baf5bb89f914a8ccba7a0c7c86da921", "c04a6ea5520a14689ff6a013dae42f02",
          "37b3eb638c5ea28bae893330d1b0d33e", "1d73cdd6fdb80f921b28ff6a4ffa70b6", "3b34e24ff467de75b0c33120c2b7f02a"}},
        {192,
         {"6489c6d0f83f70e218b2ca79f235aea3", "5fa6faace932f05a87c1e63c96274bec", "f35924b22a67528c40c50c817aa34589",
          "562df0866a1c788e328159b4e632869b", "d2c99cb1de71378aebf6d81844564bd7", "572a61600cf51c42038ec84f8de58c2a",
          "52eab4e957158b3cd62d1554748708eb", "6b7cd926fb01073b3aeb661eeab8cb8b", "a599e9031452648ed300f1cbf72e8856"}},
    };
    for (const Case& c : cases) {
        for (const int count : {1, 4, 9}) {
            SCOPED_TRACE(::testing::Message() << "length " << c.length << ", count " << count);
            std::vector<std::string> expected(c.digests.begin(), c.digests.begin() + count);
            expected.push_back(std::string(32, 'e'));
            EXPECT_EQ(Hex(GetParam().md5, Messages(count, c.length)), expected);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Builds, MD5OfMessagesTest, ::testing::ValuesIn(kDigestBuilds),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MD5OfMessagesDispatch, PointerHoldsTheRoutineOfEachLevel) {
    const auto call = [] {
        const auto messages = Messages(3, 128);
        const uint8_t* pointers[] = {messages[0].data(), messages[1].data(), messages[2].data()};
        uint8_t digests[48];
        MD5OfMessages(pointers, 3, 128, digests);
        return std::vector<double>(std::begin(digests), std::end(digests));
    };
    const std::vector<DispatchCase> cases = {
        MakeDispatchCase<MD5OfMessagesFn>("MD5OfMessages", MD5OfMessages, kMD5OfMessages, call),
    };
    CheckDispatchAtEachLevel(cases);
    CheckConcurrentFirstCalls(cases);
}

} // namespace
