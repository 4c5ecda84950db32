/*
 * Checks a registry of named pictures: registered bytes are decoded when first looked up, names
 * without bytes go to a loader callback, and a walk visits only pictures that have been loaded.
 */
#include "gui/drawing/images/YImageResources.h"
#include "gui/drawing/images/ImageTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(YImageResources, EntriesDecodeOnFirstUseAndTheWalkSeesOnlyLoadedOnes) {
    // A 2 x 1 true-colour TGA, top-left origin.
    const std::string tga = std::string("\0\0\x02\0\0\0\0\0\0\0\0\0\x02\0\x01\0\x20\x28", 18) +
                            std::string("\x01\x02\x03\xFF\x04\x05\x06\x80", 8);
    YImageResources resources;
    resources.Register("arrow", tga.data(), static_cast<int64_t>(tga.size()));
    // Ten bytes end inside the 18-byte TGA header, so decoding has to fail and Find gives null.
    resources.Register("broken", tga.data(), 10);
    std::vector<std::string> loader;
    resources.SetLoader([&](const YString& name, YBitmap& bitmap) {
        loader.push_back(imagetest::Utf8(name));
        if (name.CompareNoCase("made") != 0) return false;
        bitmap.SetSize(3, 3);
        return true;
    });
    std::vector<std::string> walked;
    const auto walk = [&] {
        walked.clear();
        resources.ForEachLoaded([&](const YString& name, YBitmap&) { walked.push_back(imagetest::Utf8(name)); });
    };
    walk();
    EXPECT_TRUE(walked.empty());
    YBitmap* arrow = resources.Find("arrow");
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(arrow->PixelAt(1, 0), (YColor{4, 5, 6, 0x80}));
    EXPECT_EQ(resources.Find("arrow"), arrow);
    EXPECT_EQ(resources.Find("broken"), nullptr);
    ASSERT_NE(resources.Find("made"), nullptr);
    EXPECT_EQ(resources.Find("made")->GetSize(), (YSize{3, 3}));
    EXPECT_EQ(resources.Find("absent"), nullptr);
    // "made" was looked up twice but loaded once, so the result is kept. "broken" does not appear:
    // registered bytes that fail to decode do not fall through to the loader.
    EXPECT_EQ(loader, (std::vector<std::string>{"made", "absent"}));
    walk();
    // Sorted because the walk promises no order.
    std::sort(walked.begin(), walked.end());
    EXPECT_EQ(walked, (std::vector<std::string>{"arrow", "made"}));
}
