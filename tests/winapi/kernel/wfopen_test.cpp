// _wfopen: UTF-16 names and modes reach the file system as UTF-8.
#include <windows.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

class WfopenTest : public testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/wfopen_test_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override {
        std::remove((dir + "/" + kUtf8Name).c_str());
        rmdir(dir.c_str());
    }
    // dir as UTF-16; it is plain ASCII.
    std::u16string WideDir() const { return std::u16string(dir.begin(), dir.end()); }

    static constexpr const char* kUtf8Name = "caf\xC3\xA9-\xE6\x97\xA5-\xF0\x9F\x98\x80.bmp";
    static constexpr const char16_t* kWideName = u"caf\u00E9-\u65E5-\xD83D\xDE00.bmp";
    std::string dir;
};

TEST_F(WfopenTest, NonAsciiNameIsTheUtf8File) {
    const std::u16string wide = WideDir() + u"/" + kWideName;
    FILE* w = _wfopen(wide.c_str(), u"wb");
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(std::fputs("hello", w), 1);
    std::fclose(w);

    FILE* r = std::fopen((dir + "/" + kUtf8Name).c_str(), "rb");
    ASSERT_NE(r, nullptr) << "the file does not carry the UTF-8 name";
    char buf[8] = {};
    EXPECT_EQ(std::fread(buf, 1, sizeof buf, r), 5u);
    std::fclose(r);
    EXPECT_STREQ(buf, "hello");
}

TEST_F(WfopenTest, MissingFileFailsWithFopensErrno) {
    const std::u16string wide = WideDir() + u"/absent.bmp";
    errno = 0;
    EXPECT_EQ(_wfopen(wide.c_str(), u"rb"), nullptr);
    EXPECT_EQ(errno, ENOENT);
}

TEST_F(WfopenTest, InvalidUtf16OrNullFailsWithEinval) {
    const std::u16string loneHigh = WideDir() +
                                    u"/a\xD83D"
                                    u"b";
    const std::u16string loneLow = WideDir() + u"/a\xDE00";
    const std::u16string good = WideDir() + u"/a";
    struct Row {
        const char* name;
        const WCHAR* path;
        const WCHAR* mode;
    };
    const Row rows[] = {
        {"lone high surrogate", loneHigh.c_str(), u"wb"},
        {"lone low surrogate", loneLow.c_str(), u"wb"},
        {"surrogate in mode", good.c_str(), u"w\xDC00"},
        {"null path", nullptr, u"rb"},
        {"null mode", good.c_str(), nullptr},
    };
    for (const Row& r : rows) {
        errno = 0;
        EXPECT_EQ(_wfopen(r.path, r.mode), nullptr) << r.name;
        EXPECT_EQ(errno, EINVAL) << r.name;
    }
}

}  // namespace
