/*
 * Runs one sample text through each predefined character filter, checks which characters survive
 * and which panel value the filter reports, then asks two of the filters about single characters.
 */
#include "core/text/YCharacterFilter.h"

#include "core/text/YString.h"

#include "support/TextTestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(YCharacterFilter, EachFilterAcceptsItsCharactersAndNamesItsPanels) {
    const YString sample(u"Az09-+,.\u00E9 _\u4E00\u0130");
    const struct {
        const YCharacterFilter& filter;
        const char16_t* kept;
        uint8_t panels;
    } cases[] = {
        {kAnyCharacterFilter, u"Az09-+,.\u00E9 _\u4E00\u0130", 23},
        {kAlphanumericFilter, u"Az09", 3},
        {kIntegerFilter, u"09-", 2},
        {kDecimalFilter, u"09-,.", 6},
    };
    for (const auto& c : cases) {
        // KeepAccepted changes the text in place, so each filter has to start from a fresh copy of
        // the sample.
        YString text = sample;
        text.KeepAccepted(c.filter);
        EXPECT_EQ(Text(text), c.kept);
        EXPECT_EQ(c.filter.GetKeyboardPanels(), c.panels);
    }
    EXPECT_TRUE(kIntegerFilter.IsAccepted(u'-'));
    EXPECT_FALSE(kDecimalFilter.IsAccepted(u'+'));
    // A character whose low 8 bits are a digit is no digit.
    EXPECT_FALSE(kIntegerFilter.IsAccepted(u'\u0130'));
}

} // namespace
