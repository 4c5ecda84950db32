/*
 * Nests 100000 elements around one word and checks that depth and word survive a load, then a
 * write and a second load in both the indented and the compact form.
 */
#include "xml/YXMLItem.h"

#include "core/streams/YMemoryStream.h"

#include "XMLTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Far deeper than any stack of recursive calls would survive: reading, both written forms and
// destroying all follow the tree without recursion.
TEST(YXMLTextDepth, DeeplyNestedDocumentsReadAndWriteWithoutRecursion) {
    constexpr int32_t kDepth = 100000;
    std::string document;
    for (int32_t i = 0; i < kDepth; ++i) document += "<a>";
    document += "core";
    for (int32_t i = 0; i < kDepth; ++i) document += "</a>";

    const auto depthOf = [](const YXMLItem& root) {
        // Counting starts at 1 for the root itself, and the loop leaves item on the innermost
        // element, whose value must be the word.
        int32_t depth = 1;
        const YXMLItem* item = &root;
        for (; item->GetFirstSubItem(); item = item->GetFirstSubItem()) ++depth;
        EXPECT_EQ(Utf8(item->GetValue().ToText()), "core");
        return depth;
    };
    YXMLItem root;
    YMemoryStream source;
    source.AttachBuffer(document.data(), static_cast<int64_t>(document.size()));
    root.LoadFromText(source);
    EXPECT_EQ(depthOf(root), kDepth);

    for (bool compact : {false, true}) {
        YMemoryStream text;
        root.WriteXML(text, false, compact);
        // The write leaves the position behind the text, so it goes back to the start before
        // loading.
        text.Seek(0, YStream::kFromStart);
        YXMLItem again;
        again.LoadFromText(text);
        EXPECT_EQ(depthOf(again), kDepth) << compact;
    }
}

} // namespace
