// MultiByteToWideChar: UTF-8 to UTF-16, replacement of invalid input, sizes and errors.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "winapi/portable.h"

namespace {

// "48 C3 A9" -> the bytes 0x48 0xC3 0xA9.
std::string Bytes(const char* hex) {
    // Reads two hex digits per byte and skips spaces: "C3 A9" gives the bytes 0xC3 and 0xA9.
    std::string out;
    for (const char* p = hex; *p != 0;) {
        if (*p == ' ') {
            ++p;
            continue;
        }
        out += static_cast<char>(std::stoi(std::string(p, 2), nullptr, 16));
        p += 2;
    }
    return out;
}

struct Case {
    const char* name;
    const char* utf8;
    std::u16string utf16;  // for explicit lengths, no terminator
    // A lead byte followed by a continuation it cannot take: Wine counts the two as one
    // truncated sequence, where the platform replaces each byte that cannot start one.
    bool wineDeparts = false;
};

// A case counts as invalid input exactly when its expected text holds U+FFFD. "overlong_c0_af"
// gives two because neither byte can start a sequence, while "truncated_three_byte" gives one for
// the whole cut-off E2 82.
const Case kCases[] = {
    {"ascii", "41 42 43", u"ABC"},
    {"two_byte", "C3 A9", u"\u00E9"},
    {"three_byte", "E2 82 AC", u"\u20AC"},
    {"four_byte_gives_pair", "F0 9F 98 80", u"\xD83D\xDE00"},
    {"highest_code_point", "F4 8F BF BF", u"\xDBFF\xDFFF"},
    {"embedded_nul_kept", "41 00 42", std::u16string(u"A\0B", 3)},
    {"truncated_three_byte", "E2 82", u"\xFFFD"},
    {"truncated_then_ascii", "E2 82 41",
     u"\xFFFD"
     u"A"},
    {"truncated_four_byte", "F0 9F 98 41",
     u"\xFFFD"
     u"A"},
    {"overlong_c0_af", "C0 AF", u"\xFFFD\xFFFD"},
    {"overlong_three_byte", "E0 80 AF", u"\xFFFD\xFFFD\xFFFD", true},
    {"encoded_surrogate", "ED A0 80", u"\xFFFD\xFFFD\xFFFD", true},
    {"beyond_10ffff", "F4 90 80 80", u"\xFFFD\xFFFD\xFFFD\xFFFD", true},
    {"lone_continuation", "80 41",
     u"\xFFFD"
     u"A"},
    {"invalid_lead_f8", "F8 41",
     u"\xFFFD"
     u"A"},
    {"valid_after_invalid", "FF C3 A9", u"\xFFFD\u00E9"},
};

class Utf8Table : public testing::TestWithParam<Case> {};

TEST_P(Utf8Table, ExplicitLengthConvertsAndCounts) {
    const Case& c = GetParam();
    // Only the cases marked wineDeparts are skipped, and only under Wine.
    if (c.wineDeparts && UnderWine()) GTEST_SKIP() << "Wine replaces fewer bytes";
    const std::string in = Bytes(c.utf8);
    const int n = static_cast<int>(in.size());
    // A null buffer with room 0 asks only for the number of UTF-16 units needed.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, in.data(), n, nullptr, 0),
              static_cast<int>(c.utf16.size()));
    // Four extra '#' slots act as a guard, so a write past the result shows up.
    std::vector<WCHAR> out(c.utf16.size() + 4, u'#');
    ASSERT_EQ(
        MultiByteToWideChar(CP_UTF8, 0, in.data(), n, out.data(), static_cast<int>(out.size())),
        static_cast<int>(c.utf16.size()));
    EXPECT_EQ(U16(out.data(), c.utf16.size()), c.utf16);
    EXPECT_EQ(out[c.utf16.size()], u'#') << "wrote past the result";
}

TEST_P(Utf8Table, MinusOneLengthStopsAfterTheFirstNul) {
    const Case& c = GetParam();
    if (c.wineDeparts && UnderWine()) GTEST_SKIP() << "Wine replaces fewer bytes";
    const std::string in = Bytes(c.utf8);
    // With length -1, conversion stops at the first NUL byte. For "embedded_nul_kept", the text is
    // "A" and the count is 2, because the terminator is counted.
    const std::u16string text = c.utf16.substr(0, c.utf16.find(u'\0'));
    const int expected = static_cast<int>(text.size()) + 1;
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, in.c_str(), -1, nullptr, 0), expected);
    // One guard slot past the terminator.
    std::vector<WCHAR> out(expected + 1, u'#');
    ASSERT_EQ(MultiByteToWideChar(CP_UTF8, 0, in.c_str(), -1, out.data(), expected + 1), expected);
    EXPECT_EQ(U16(out.data()), text);
    EXPECT_EQ(out[expected - 1], 0);
    EXPECT_EQ(out[expected], u'#') << "wrote past the terminator";
}

TEST_P(Utf8Table, StrictModeFailsExactlyOnInvalidInput) {
    const Case& c = GetParam();
    const std::string in = Bytes(c.utf8);
    // This test is not skipped under Wine, because a case marked wineDeparts still has U+FFFD in
    // both behaviours.
    const bool invalid = c.utf16.find(u'\xFFFD') != std::u16string::npos;
    // The last error is cleared first, so a stale code cannot satisfy the check.
    SetLastError(ERROR_SUCCESS);
    const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, in.data(),
                                      static_cast<int>(in.size()), nullptr, 0);
    if (invalid) {
        EXPECT_EQ(n, 0);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
    } else {
        EXPECT_EQ(n, static_cast<int>(c.utf16.size()));
    }
}

// Each case name becomes the test's name, so names use underscores only.
INSTANTIATE_TEST_SUITE_P(Kernel, Utf8Table, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MultiByteToWideChar, EmptyStringWithMinusOneIsJustTheTerminator) {
    WCHAR out[2] = {u'#', u'#'};
    // An empty string with length -1 needs only the terminator.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "", -1, nullptr, 0), 1);
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "", -1, out, 2), 1);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], u'#');
}

TEST(MultiByteToWideChar, TooSmallBufferFailsWithInsufficientBuffer) {
    struct Row {
        const char* text;
        int length;
        int room;
    };
    // The surrogate pair needs both units; the terminator needs its own.
    const Row rows[] = {{"abc", -1, 3}, {"abc", 3, 2}, {"x", -1, 1}};
    for (const Row& r : rows) {
        WCHAR out[8];
        SetLastError(ERROR_SUCCESS);
        EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, r.text, r.length, out, r.room), 0) << r.text;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER)) << r.text;
    }
}

TEST(MultiByteToWideChar, BadArgumentsFail) {
    WCHAR out[4];
    struct Row {
        const char* name;
        UINT codePage;
        DWORD flags;
        const char* in;
        int length;
        WCHAR* buffer;
        int room;
        DWORD error;
    };
    // Each row breaks one argument of an otherwise good call; a length of 0 counts as invalid, not
    // as empty.
    const Row rows[] = {
        {"null input", CP_UTF8, 0, nullptr, -1, out, 4, ERROR_INVALID_PARAMETER},
        {"zero length", CP_UTF8, 0, "a", 0, out, 4, ERROR_INVALID_PARAMETER},
        {"negative room", CP_UTF8, 0, "a", 1, out, -1, ERROR_INVALID_PARAMETER},
        {"null buffer with room", CP_UTF8, 0, "a", 1, nullptr, 4, ERROR_INVALID_PARAMETER},
        {"unknown code page", 12345, 0, "a", 1, out, 4, ERROR_INVALID_PARAMETER},
    };
    for (const Row& r : rows) {
        SetLastError(ERROR_SUCCESS);
        EXPECT_EQ(MultiByteToWideChar(r.codePage, r.flags, r.in, r.length, r.buffer, r.room), 0)
            << r.name;
        EXPECT_EQ(GetLastError(), r.error) << r.name;
    }
}

// Refusals the documentation makes that Wine does not: UTF-8 takes no flag but
// MB_ERR_INVALID_CHARS, a length is -1 or a count, and a surrogate pair is written whole.
TEST(MultiByteToWideChar, RefusesFlagsLengthsAndRoomOutsideTheDocumentedOnes) {
    // Wine converts each of these calls, so the checks hold only on the platform.
    if (UnderWine()) GTEST_SKIP() << "Wine converts each of these";
    WCHAR out[4];
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0x1 /* MB_PRECOMPOSED */, "a", 1, out, 4), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FLAGS));
    SetLastError(ERROR_SUCCESS);
    // -2 is neither -1 nor a count.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "a", -2, out, 4), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    SetLastError(ERROR_SUCCESS);
    // The four bytes decode to a surrogate pair, which needs two units, but only one is offered.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "\xF0\x9F\x98\x80", 4, out, 1), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

// The subset's choice, as a program's manifest may ask of the platform; the system's own
// ANSI code page is another (1252 under Wine).
TEST(MultiByteToWideChar, AnsiCodePageIsUtf8) {
#ifdef _WIN32
    // On the platform itself the ANSI code page is the system's, so this check holds only for the
    // subset.
    GTEST_SKIP() << "the platform's ANSI code page is the system's";
#endif
    WCHAR out[3];
    // The two UTF-8 bytes make one unit, plus the terminator.
    ASSERT_EQ(MultiByteToWideChar(CP_ACP, 0, "\xC3\xA9", -1, out, 3), 2);
    EXPECT_EQ(out[0], 0x00E9);
}

}  // namespace
