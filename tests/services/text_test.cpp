/*
 * Checks Utf8ToWide against fixed UTF-8 inputs, comparing each result as UTF-16 text and checking
 * that a null character follows its last character.
 */
#include "services/text.h"

#include <gtest/gtest.h>

#include "winapi/portable.h"

namespace {

TEST(Utf8ToWide, ConvertsAsTheSystemDoes) {
    struct Case {
        const char* utf8;
        std::u16string wide;
    };
    const Case cases[] = {
        {"", u""},
        {"Pelm 1", u"Pelm 1"},
        {"Z\xC3\xBCrich", u"Z\u00FCrich"},
        {"\xF0\x9F\x98\x80!", u"\U0001F600!"},  // beyond the BMP: a surrogate pair
        {"a\xC3", u"a\uFFFD"},                  // cut sequence
    };
    for (const Case& c : cases) {
        WideString result = Utf8ToWide(c.utf8);
        EXPECT_EQ(U16(result.c_str()), c.wide) << c.utf8;
        // Reading index size() checks that c_str() is terminated, including for the empty input.
        EXPECT_EQ(result.c_str()[result.size()], u'\0');
    }
}

// A null pointer gives empty text whose first character is still the terminator.
TEST(Utf8ToWide, NullGivesEmptyText) {
    WideString result = Utf8ToWide(nullptr);
    EXPECT_TRUE(result.empty());
    EXPECT_EQ(result.c_str()[0], u'\0');
}

}  // namespace
