// _wfopen: UTF-16 names and modes reach the file system as UTF-8.
#include <windows.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

class WfopenTest : public testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp fills in the XXXXXX in place, so dir gets the created path.
        char tmpl[] = "/tmp/wfopen_test_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    // Removes the directory with everything the tests made in it, FIFOs and sockets included.
    void TearDown() override { std::filesystem::remove_all(dir); }
    // ASCII text as UTF-16.
    static std::u16string Wide(const std::string& ascii) {
        // Widens each char by its value, which is correct only for ASCII.
        return std::u16string(ascii.begin(), ascii.end());
    }
    std::u16string WideDir() const { return Wide(dir); }

    // The same name in both encodings: it mixes two-, three- and four-byte UTF-8 sequences, and in
    // the wide form the last of these is a surrogate pair.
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

    // Plain fopen with the UTF-8 bytes finds the file only if _wfopen passed the name through as
    // UTF-8.
    FILE* r = std::fopen((dir + "/" + kUtf8Name).c_str(), "rb");
    ASSERT_NE(r, nullptr) << "the file does not carry the UTF-8 name";
    // The buffer starts zeroed, so the five bytes read form a terminated string.
    char buf[8] = {};
    EXPECT_EQ(std::fread(buf, 1, sizeof buf, r), 5u);
    std::fclose(r);
    EXPECT_STREQ(buf, "hello");
}

TEST_F(WfopenTest, MissingFileFailsWithFopensErrno) {
    const std::u16string wide = WideDir() + u"/absent.bmp";
    // errno is cleared so only the failed open can set it.
    errno = 0;
    EXPECT_EQ(_wfopen(wide.c_str(), u"rb"), nullptr);
    EXPECT_EQ(errno, ENOENT);
}

TEST_F(WfopenTest, InvalidUtf16OrNullFailsWithEinval) {
    // The literal is split so that 'b' is not read as another hex digit of the \x escape, keeping
    // the high surrogate alone.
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

std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(WfopenTest, ModesActOnARegularFileAsFopensDo) {
    const std::string path = dir + "/abc.txt";
    const struct {
        const WCHAR* mode;
        int error;          // 0: opens
        const char* after;  // the file after writing 'Z' through the stream
    } rows[] = {
        {u"rb", 0, "abc"},  // the write fails
        {u"r+b", 0, "Zbc"}, {u"wb", 0, "Z"},        {u"w+", 0, "Z"},       {u"ab", 0, "abcZ"},
        {u"a+", 0, "abcZ"}, {u"wx", EEXIST, "abc"}, {u"q", EINVAL, "abc"},
    };
    for (const auto& r : rows) {
        // A narrow copy of the ASCII mode, used only in failure messages.
        const std::string mode(r.mode, r.mode + std::char_traits<char16_t>::length(r.mode));
        // Each row starts from a file holding "abc"; the temporary stream closes at the end of the
        // statement.
        std::ofstream(path, std::ios::binary) << "abc";
        errno = 0;
        FILE* f = _wfopen(Wide(path).c_str(), r.mode);
        if (r.error != 0) {
            EXPECT_EQ(f, nullptr) << mode;
            EXPECT_EQ(errno, r.error) << mode;
        } else {
            ASSERT_NE(f, nullptr) << mode;
            // The stream's descriptor must not be left with O_NONBLOCK set.
            EXPECT_EQ(fcntl(fileno(f), F_GETFL) & O_NONBLOCK, 0) << mode << " left non-blocking";
            // With "rb" the write fails and the file keeps "abc". "r+b" overwrites the first byte,
            // append modes add at the end, and write modes truncate first.
            std::fputc('Z', f);
            std::fclose(f);
        }
        // Failed opens are checked too, so a refused "wx" or "q" must leave "abc" untouched.
        EXPECT_EQ(Contents(path), r.after) << mode;
    }
}

// Anything but a regular file fails at once with EACCES, as the platform's run-time fails a
// folder. Each open runs in a child that an alarm ends, so one that blocks (a FIFO with no
// one at its other end) fails the test instead of hanging it.
using WfopenDeathTest = WfopenTest;

TEST_F(WfopenDeathTest, AnythingButARegularFileFailsAtOnceWithEacces) {
    // The FIFOs and the socket get image-file names, so the refusal cannot depend on the
    // extension.
    const std::string fifo = dir + "/x.png";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(mkfifo((dir + "/x.bmp").c_str(), 0600), 0);
    const std::string socketPath = dir + "/socket.bmp";
    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // At most sizeof sun_path - 1 bytes are copied, and the address was zeroed, so the path stays
    // terminated.
    socketPath.copy(address.sun_path, sizeof address.sun_path - 1);
    // bind creates the socket file at socketPath for the row that opens it.
    ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    const struct {
        std::string path;
        const WCHAR* mode;
    } rows[] = {
        {fifo, u"rb"},       {dir + "/x.bmp", u"rb"}, {fifo, u"wb"},
        {fifo, u"ab"},       {fifo, u"r+b"},          {dir, u"rb"},
        {dir, u"wb"},        {"/dev/zero", u"rb"},    {"/dev/null", u"wb"},
        {socketPath, u"rb"},
    };
    for (const auto& r : rows) {
        // The child reports its outcome on stderr, which the death test matches. If an open
        // blocks, the alarm kills the child by signal, and the exit-code check fails.
        EXPECT_EXIT(
            {
                alarm(30);
                errno = 0;
                FILE* f = _wfopen(Wide(r.path).c_str(), r.mode);
                std::fprintf(stderr, "%s errno %d\n", f == nullptr ? "refused" : "opened", errno);
                std::exit(0);
            },
            testing::ExitedWithCode(0), "refused errno " + std::to_string(EACCES) + "\n")
            << r.path;
    }
    // The listener only has to exist while the rows run.
    close(listener);
}

}  // namespace
