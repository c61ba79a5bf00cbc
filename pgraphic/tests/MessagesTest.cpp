// The message table's texts, numbering check and placeholder formatting.
#include "pgraphic/Messages.h"

#include <gtest/gtest.h>
#include <iterator>
#include <vector>

namespace pg {
namespace {

// The table must hold 84 entries numbered in order, and each text must match the list, where
// message n sits at index n - 1.
TEST(Messages, TableHoldsAllEntriesInNumberOrder) {
    const auto table = PGLangStrEntries();
    ASSERT_EQ(table.size(), 84u);
    EXPECT_NO_THROW(CheckMessageTableOrder(table));
    // Message n is entry n - 1.
    const char* const expected[] = {
        "X, Y index out of range",
        "No palette",
        "Invalid palette index",
        "Unknown clipboard format",
        "Invalid temporary file",
        "Unknown file format",
        "%S1 invalid",
        "black and white",
        "2 colors",
        "16 shades of gray",
        "16 system colors",
        "16 colors",
        "256 shades of gray",
        "256 colors",
        "16.7 million colors",
        "%S1 is empty",
        "The graphic cannot be saved to a %S1 file with the current color resolution (%S2).\r\rThe graphic "
        "will be saved with a different color resolution (%S3).",
        "The graphic cannot be saved with to a %S1 file with the current color resolution (%S2)",
        "Unknown file extension \"%S1\"",
        "Invalid value for %S1",
        "Negative height",
        "Negative width",
        "Cannot apply this filter to a source that is identical to the target",
        "bit",
        "Image files",
        "All files",
        "Invalid size of %S1",
        "Warning",
        "Operation aborted on user request",
        "Not supported subformat",
        "%S1 failed",
        "Unexpected end of file",
        "Unknown subformat",
        "Not a %S1 file",
        "Width = 0 or Height = 0",
        "Invalid color resolution",
        "Unsupported field type %S1",
        "Invalid count of bytes in row %S1",
        "Unsupported Compression",
        "Saturation=0 and Hue defined",
        "%S1 out of range",
        "OK",
        "Cancel",
        "RGB Filter",
        "R",
        "G",
        "B",
        "CMY Filter",
        "C",
        "M",
        "Y",
        "YCbCr Filter",
        "Y",
        "Cb",
        "Cr",
        "HLS Filter",
        "H",
        "L",
        "S",
        "HSV Filter",
        "V",
        "Negative Filter",
        "Gamma",
        "RGB",
        "Y",
        "Brightness",
        "Contrast",
        "Apply on",
        "Brightness, Contrast, Gamma Filter",
        "Grayscale Filter",
        "RGB weighting",
        "Std. deviation",
        "Strength",
        "Sharpen",
        "Detail",
        "Smooth",
        "Radius",
        "Blur",
        "Contour",
        "White",
        "Black",
        "±",
        "°",
        "",
    };
    // Keeps the expected list the same length as the size asserted above.
    static_assert(std::size(expected) == 84);
    for (std::size_t i = 0; i < std::size(expected); ++i)
        EXPECT_EQ(table[i].English, expected[i]) << "message " << i + 1;
}

// PGMessage fills the placeholders %S1, %S2 and %S3 with the three values in turn.
TEST(Messages, FormatsPlaceholders) {
    struct Case {
        int number;
        const char *s1, *s2, *s3;
        std::string expected;
    };
    // A message without placeholders ignores its values, and an empty value leaves only the
    // surrounding text, as in " invalid".
    const Case cases[] = {
        {msg::Failed, "CreateDIBSection", "", "", "CreateDIBSection failed"},
        {msg::UnknownFileExtension, ".xyz", "", "", "Unknown file extension \".xyz\""},
        {msg::ColorResWillChange, "BMP", "256 colors", "16.7 million colors",
         "The graphic cannot be saved to a BMP file with the current color resolution (256 colors).\r\r"
         "The graphic will be saved with a different color resolution (16.7 million colors)."},
        {msg::NoPalette, "ignored", "", "", "No palette"},
        {msg::Invalid, "", "", "", " invalid"},
        // Replacement runs in order on the text built so far: a value may carry the next placeholder.
        {msg::Invalid, "%S2", "x", "", "x invalid"},
    };
    // The last case first gives "%S2 invalid", and its %S2 is then replaced by "x".
    for (const auto& c : cases) EXPECT_EQ(PGMessage(c.number, c.s1, c.s2, c.s3), c.expected) << c.number;
}

// The eight colour-resolution messages have consecutive numbers starting at ColorResBlackWhite,
// matching table entries 8 to 15.
TEST(Messages, ColourResolutionNamesFollowEachOther) {
    const char* names[] = {"black and white",  "2 colors",           "16 shades of gray",
                           "16 system colors", "16 colors",          "256 shades of gray",
                           "256 colors",       "16.7 million colors"};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(PGMessage(msg::ColorResBlackWhite + i), names[i]);
}

TEST(Messages, OrderCheckNamesTheFirstMisnumberedEntry) {
    // Entry 2 carries the number 3, so the check must stop there and name both numbers.
    const std::vector<TPGLangStr> broken = {{1, "a"}, {3, "b"}, {2, "c"}};
    try {
        CheckMessageTableOrder(broken);
        FAIL() << "no exception";
    } catch (const EPixelGraphic& e) {
        EXPECT_STREQ(e.what(), "PGLangStrEntries order wrong 2 and 3 are not identical");
    }
}

// PGRaise<T> throws T with the message text, and catching it as EPixelGraphic requires T to derive
// from it; "foo" fills %S1.
TEST(Messages, RaiseThrowsTheRequestedClass) {
    EXPECT_THROW(PGRaise<EPGInvalidSize>(msg::NegativeHeight), EPGInvalidSize);
    try {
        PGRaise<EPGUnknownExtension>(msg::UnknownFileExtension, "foo");
    } catch (const EPixelGraphic& e) {
        EXPECT_STREQ(e.what(), "Unknown file extension \"foo\"");
    }
}

} // namespace
} // namespace pg
