// GetImagePixelPtr's rows and bytes as orviklib.h states them for each kind of image a
// program loads: PNG "bgra" premultiplied with row 0 at the bottom (alpha 255 for RGB), BMP
// "bgr" with row 0 at the top whichever order the file keeps.
#include <gtest/gtest.h>

#include <vector>

#include "images/image_test_util.h"
#include "lib_test_util.h"

namespace {

using Bytes = std::vector<unsigned char>;

TEST(ImagePixelRows, RowZeroOfEachKindIsAsTheHeaderSays) {
    struct Case {
        const char* name;
        Bytes file;
        Bytes row0, row1;  // the bytes of pixel (0, 0) and (0, 1)
    };
    // Each picture is 1 x 2: top pixel, then bottom pixel.
    const Case cases[] = {
        {"a.png", PngOf(1, 2, 3, {10, 20, 30, 40, 50, 60}), {60, 50, 40, 255}, {30, 20, 10, 255}},
        {"b.png",
         PngOf(1, 2, 4, {10, 20, 30, 255, 200, 100, 50, 128}),
         {25, 50, 100, 128},
         {30, 20, 10, 255}},
        {"bottom-up.bmp", BmpOf(1, 2, 24, {}, 0, {4, 5, 6, 0, 1, 2, 3, 0}), {1, 2, 3}, {4, 5, 6}},
        {"top-down.bmp", BmpOf(1, -2, 24, {}, 0, {1, 2, 3, 0, 4, 5, 6, 0}), {1, 2, 3}, {4, 5, 6}},
    };
    ScratchFolder folder;
    for (const Case& c : cases) {
        const ImageHandle image = CreateImageFromFile(folder.Write(c.name, c.file).c_str());
        const unsigned char* row0 = GetImagePixelPtr(image, 0, 0);
        const unsigned char* row1 = GetImagePixelPtr(image, 0, 1);
        EXPECT_EQ(Bytes(row0, row0 + c.row0.size()), c.row0) << c.name;
        EXPECT_EQ(Bytes(row1, row1 + c.row1.size()), c.row1) << c.name;
    }
}

}  // namespace
