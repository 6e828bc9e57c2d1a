// WideCharToMultiByte: UTF-16 to UTF-8, lone surrogates, sizes and errors.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "winapi/portable.h"

namespace {

struct Case {
    std::u16string wide;
    std::string utf8;  // with a lone surrogate as U+FFFD
    bool strictFails;  // under WC_ERR_INVALID_CHARS
};

// Every lone surrogate becomes the three bytes EF BF BD, and only those cases fail under
// WC_ERR_INVALID_CHARS.
const Case kCases[] = {
    {u"Pelm 1", "Pelm 1", false},          {u"\u00E9", "\xC3\xA9", false},
    {u"\u20AC", "\xE2\x82\xAC", false},    {u"\U0001F600", "\xF0\x9F\x98\x80", false},
    {u"a\xD800z", "a\xEF\xBF\xBDz", true},  // high surrogate without its pair
    {u"\xDC00", "\xEF\xBF\xBD", true},      // low surrogate alone
    {u"\xD83D", "\xEF\xBF\xBD", true},      // a pair cut at the end
};

TEST(WideCharToMultiByte, ConvertsCountsAndRefusesLoneSurrogatesWhenStrict) {
    for (const Case& c : kCases) {
        const int units = static_cast<int>(c.wide.size());
        // A null buffer with size 0 returns the bytes needed; ASSERT stops the case, since this
        // size then sizes the buffer.
        int size =
            WideCharToMultiByte(CP_UTF8, 0, W(c.wide.data()), units, nullptr, 0, nullptr, nullptr);
        ASSERT_EQ(size, static_cast<int>(c.utf8.size()));
        // With an explicit length, no terminator is written, so the buffer is exactly the result.
        std::string out(static_cast<size_t>(size), '\0');
        EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, W(c.wide.data()), units, out.data(), size,
                                      nullptr, nullptr),
                  size);
        EXPECT_EQ(out, c.utf8);
        // The last error is cleared so the strict call's own error is the one checked.
        SetLastError(0);
        int strict = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, W(c.wide.data()), units,
                                         nullptr, 0, nullptr, nullptr);
        // Only the lone-surrogate cases make the strict call fail.
        EXPECT_EQ(strict == 0, c.strictFails);
        if (c.strictFails) {
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
        }
    }
}

TEST(WideCharToMultiByte, MinusOneIncludesTheTerminatorAndSmallBuffersFail) {
    char out[8] = {'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x'};
    // With -1, the count includes the terminator: two bytes, then 'a', then NUL, making 4. The 'x'
    // fill makes STREQ also check that the NUL was written.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, W(u"\u00E9a"), -1, out, 8, nullptr, nullptr), 4);
    EXPECT_STREQ(out,
                 "\xC3\xA9"
                 "a");
    SetLastError(0);
    // 3 bytes is one short of the 4 needed.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, W(u"\u00E9a"), -1, out, 3, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    // A null source and an unknown code page both fail; their error codes are not checked here.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, nullptr, -1, out, 8, nullptr, nullptr), 0);
    EXPECT_EQ(WideCharToMultiByte(12345, 0, W(u"a"), -1, out, 8, nullptr, nullptr), 0);
}

// For UTF-8 the documentation allows no flag but WC_ERR_INVALID_CHARS.
TEST(WideCharToMultiByte, Utf8RefusesOtherFlags) {
    // Wine ignores the flag, so the refusal holds only on the platform.
    if (UnderWine()) GTEST_SKIP() << "Wine ignores the flag";
    char out[8];
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0x400 /* WC_NO_BEST_FIT_CHARS */, W(u"a"), -1, out, 8,
                                  nullptr, nullptr),
              0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FLAGS));
}

}  // namespace
