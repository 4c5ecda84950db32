/*
 * Checks a list of file types, each with a description and extensions given as one text split at
 * semicolons. Adding fills the list, and Accepts then asks whether a file name's last extension
 * belongs to one of the entries.
 */
#include "core/containers/YFileTypeList.h"

#include "support/TextTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::u16string> Extensions(const YFileType& type) {
    std::vector<std::u16string> result;
    for (const YString& extension : type.GetExtensions()) result.push_back(Text(extension));
    return result;
}

TEST(YFileTypeList, EntriesKeepTheirDescriptionAndTheExtensionsInOrder) {
    YFileTypeList list;
    const YFileType& first = list.Add("Image files", "png;jpg;jpeg;tga;yimg");
    list.Add("Model files", "nam");
    ASSERT_EQ(list.GetCount(), 2);
    // The reference was taken before the second Add, so this also shows that growing the list does
    // not move earlier entries.
    EXPECT_EQ(&list[0], &first);
    EXPECT_EQ(Text(list[0].GetDescription()), u"Image files");
    EXPECT_EQ(Extensions(list[0]), (std::vector<std::u16string>{u"png", u"jpg", u"jpeg", u"tga", u"yimg"}));
    EXPECT_EQ(Extensions(list[1]), std::vector<std::u16string>{u"nam"});
}

TEST(YFileTypeList, AnEmptyExtensionListGivesNoExtensions) {
    YFileTypeList list;
    list.Add("All files", "");
    EXPECT_TRUE(list[0].GetExtensions().IsEmpty());
}

TEST(YFileTypeList, AcceptsFilesByTheirLastExtensionWithoutCase) {
    YFileTypeList list;
    list.Add("Audio files", "wav;rf64;yaf;aif;aiff;mp3;flac");
    list.Add("Text files", "txt");
    const struct {
        const char* name;
        bool accepted;
    } cases[] = {
        {"/a/Song.WAV", true},    {"take.2.flac", true}, {"notes.Txt", true}, {"song.wav.bak", false},
        {"/x.wav/readme", false}, {"wav", false},        {"song.", false},    {"", false},
    };
    // Only what follows the last dot of the file name counts: "song.wav.bak" is a bak file, a dot
    // in a folder name is ignored, and "wav" without a dot has no extension.
    for (const auto& c : cases) EXPECT_EQ(list.Accepts(YString::FromCString(c.name)), c.accepted) << c.name;
    list.Clear();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_FALSE(list.Accepts(YString("a.wav")));
}

} // namespace
