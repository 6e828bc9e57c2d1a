// Message boxes keep the characters of the library's UTF-8 text: a narrow call would
// have the system read it in the ANSI code page ("ZÃ¼rich" for "Zürich").
#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "lib_test_util.h"
#include "services/assert.h"

namespace {

using winapi::testing::MessageBoxes;

// UTF-8 spelled in bytes, so the source's encoding and the compiler's do not matter.
const char kZurich[] = "Z\xC3\xBCrich.png";

TEST(DialogText, TextAndCaptionKeepTheirCharacters) {
    // Two-byte and three-byte sequences, and a four-byte one (a surrogate pair in UTF-16).
    const char* const texts[] = {kZurich, "\xE5\x8C\x97\xE4\xBA\xAC", "smile \xF0\x9F\x98\x80 ok"};
    for (const char* text : texts) ShowMessageF(text, "%s", text);
    const auto boxes = MessageBoxes();
    ASSERT_EQ(boxes.size(), std::size(texts));
    for (size_t i = 0; i < boxes.size(); ++i) {
        EXPECT_EQ(boxes[i].text, texts[i]);
        EXPECT_EQ(boxes[i].caption, texts[i]);
    }
}

// The box's text, not the standard error line before it, is what the pattern matches:
// only the box goes on with the source file and line.
TEST(DialogTextDeathTest, AMissingPictureNamesItsPathInTheBox) {
    EXPECT_EXIT(CreateImageFromFile((std::string("/nonexistent/") + kZurich).c_str()),
                testing::ExitedWithCode(1),
                std::string("Failed to load image file /nonexistent/Z\xC3\xBCrich\\.png\n\n") +
                    "file_image\\.cpp line");
}

}  // namespace
