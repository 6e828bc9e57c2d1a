/*
 * Checks the image registry through the library's calls: how handles are numbered, sizes taken
 * from CreateImage, the one-entry lookup cache, and the message each kind of bad handle stops
 * with. The cases rely on every test running in a fresh process, so handle numbering starts over
 * and the cache starts empty. Each bad-handle case runs in a child process under EXPECT_EXIT and
 * must exit with code 1, with a message on stderr matching the case's regular expression.
 */
#include "images/registry.h"

#include <gtest/gtest.h>

#include "lib_test_util.h"

namespace {

// Needs the fresh process every case here has, so the first handle issued is 1.
TEST(ImageRegistry, HandlesStartAtOneAndAreNeverReused) {
    EXPECT_EQ(CreateImage(2, 2, "bgr"), 1);
    EXPECT_EQ(CreateImage(2, 2, "bgr"), 2);
    DeleteImage(1);
    // The count keeps running past a deleted handle: 1 is gone, so the next image gets 3 and the
    // registry holds the two live images, 2 and 3.
    EXPECT_EQ(CreateImage(2, 2, "bgr"), 3);
    EXPECT_EQ(GetImageRegistry().size(), 2u);
}

TEST(ImageRegistry, SizesComeFromTheDescription) {
    ImageHandle image = CreateImage(300, 200, "bgra");
    EXPECT_EQ(GetImageSizeX(image), 300);
    EXPECT_EQ(GetImageSizeY(image), 200);
}

TEST(ImageRegistry, TheCacheSparesRepeatedSearchesAndForgetsDeletedImages) {
    ImageHandle first = CreateImage(1, 1, "bgr");
    ImageHandle second = CreateImage(1, 1, "bgr");
    ImageRegistry& registry = TheImageRegistry();
    // The CreateImage calls above may already have searched, so the counts below are measured from
    // this snapshot.
    unsigned searches = registry.searches;
    ImageRecord* record = LookupImage(first, "test");
    // Two lookups of the same handle cost one search: the second is answered from the cache.
    EXPECT_EQ(LookupImage(first, "test"), record);
    EXPECT_EQ(registry.searches, searches + 1);
    EXPECT_EQ(registry.cachedHandle, first);
    // A different handle misses the cache and costs one more search.
    LookupImage(second, "test");
    EXPECT_EQ(registry.searches, searches + 2);
    // Deleting the image looked up last clears both cache fields, to null and 0.
    DeleteImage(second);
    EXPECT_EQ(registry.cachedRecord, nullptr);
    EXPECT_EQ(registry.cachedHandle, 0);
}

// One bad-handle case: a name for the test's label, a call that must end the process, and the
// pattern its message must match, with ? and . escaped because they are regex operators.
struct BadHandleCase {
    const char* name;
    void (*call)();
    const char* message;  // a regular expression
};

// Lets gtest label a case by its name rather than a dump of the struct's bytes.
void PrintTo(const BadHandleCase& c, std::ostream* os) { *os << c.name; }

class BadHandleDeathTest : public testing::TestWithParam<BadHandleCase> {};

TEST_P(BadHandleDeathTest, StopsWithItsMessage) {
    // The call runs in a child process; the case passes only if that process exits with code 1 and
    // its output matches the message.
    EXPECT_EXIT(GetParam().call(), testing::ExitedWithCode(1), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Messages, BadHandleDeathTest,
    testing::Values(
        BadHandleCase{"SizeXOfZero", [] { GetImageSizeX(0); },
                      "You called GetImageSizeX with an invalid image handle.\nMaybe "
                      "CreateImageFromFile failed\\?"},
        BadHandleCase{"SizeYOfNeverIssued",
                      [] {
                          // Handles 1 and 2 exist and 7 was never issued: a nonzero unknown handle
                          // gets the "already deleted" hint, while handle 0 gets the
                          // CreateImageFromFile hint.
                          CreateImage(1, 1, "bgr");
                          CreateImage(1, 1, "bgr");
                          GetImageSizeY(7);
                      },
                      "You called GetImageSizeY with an invalid image handle.\nMaybe you "
                      "already deleted this image\\?"},
        BadHandleCase{"DrawAfterDelete",
                      [] {
                          ImageHandle image = CreateImage(1, 1, "bgr");
                          // The first draw must succeed, so the failure below comes from the
                          // deletion alone.
                          DrawImage(image, 0, 0);
                          DeleteImage(image);
                          DrawImage(image, 0, 0);
                      },
                      "You called DrawImage with an invalid image handle.\nMaybe you already "
                      "deleted this image\\?"},
        BadHandleCase{"PixelOfZero", [] { GetImagePixelPtr(0, 0, 0); },
                      "You called GetImagePixelPtr with an invalid image handle.\nMaybe "
                      "CreateImageFromFile failed\\?"},
        BadHandleCase{"DeleteZero", [] { DeleteImage(0); },
                      "You called DeleteImage with an invalid image handle\\."},
        BadHandleCase{"DeleteTwice",
                      [] {
                          ImageHandle image = CreateImage(1, 1, "bgr");
                          // A second DeleteImage of the same handle fails exactly like deleting 0;
                          // DeleteImage's message carries no hint.
                          DeleteImage(image);
                          DeleteImage(image);
                      },
                      "You called DeleteImage with an invalid image handle\\."},
        BadHandleCase{"PlatformRefusesDeletion",
                      [] {
                          // Selecting the bitmap into a memory DC makes the platform refuse to
                          // delete it, which must surface as its own message rather than a handle
                          // error.
                          ImageHandle image = CreateImage(1, 1, "bgr");
                          // A bitmap selected into a DC cannot be deleted.
                          SelectObject(CreateCompatibleDC(nullptr),
                                       LookupImage(image, "test")->bitmap);
                          DeleteImage(image);
                      },
                      "Failed to delete image\\."}),
    [](const testing::TestParamInfo<BadHandleCase>& info) { return info.param.name; });

}  // namespace
