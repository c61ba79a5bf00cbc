// Text files read line by line: passing over empty lines a block at a time gives the lines that
// reading them one by one gives, whatever the line ends, the encoding and the buffer's edges.
#include "platform/TextLineReader.h"

#include "TestFolder.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

using test::TTempFolder;

std::vector<std::string> LinesOneByOne(TTextLineReader& reader) {
    std::vector<std::string> lines;
    // Each view is copied into a string before the next call to Next.
    for (std::string_view line; reader.Next(line);) lines.emplace_back(line);
    return lines;
}

// Skips before every line, and writes the empty lines it passed over as lines of their own.
std::vector<std::string> LinesSkippingEmptyOnes(TTextLineReader& reader) {
    std::vector<std::string> lines;
    for (std::string_view line;;) {
        // Appends one empty string per line that SkipEmptyLines passed, just as Next would have
        // given them.
        lines.resize(lines.size() + reader.SkipEmptyLines());
        if (!reader.Next(line)) break;
        // After a skip, Next must get a line with text, or the skip stopped too early.
        EXPECT_FALSE(line.empty()) << "an empty line was left for Next";
        lines.emplace_back(line);
    }
    return lines;
}

std::string Repeated(std::string_view piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}

std::string Utf16LittleEndian(std::string_view ascii) {
    // A UTF-16 little-endian byte order mark, then each ASCII byte followed by a zero byte.
    std::string bytes = "\xFF\xFE";
    for (const char c : ascii) bytes += std::string{c, '\0'};
    return bytes;
}

TEST(TextLineReader, SkippingEmptyLinesGivesTheLinesThatReadingThemGives) {
    constexpr std::size_t kBuffer = 64 << 10; // the reader's buffer: line ends across its edge
    struct TCase {
        const char* Name;
        std::string Text;
        std::size_t Lines;
    };
    // A line end after the last line adds no line: "\n\n\nabc\n" gives three empty lines and
    // "abc", 4 in all.
    const TCase cases[] = {
        {"line feeds", "\n\n\nabc\n", 4},
        {"CR LF, lone CR and LF", "\r\n\r\n\rabc\r\n\n\r\r\nx", 8},
        {"a CR LF after a line is one line end", "abc\r\n\nx", 3},
        {"line ends after the last line", "abc\n\n\n", 3},
        {"a NUL ends the text", std::string("\n\n\0\nx", 5), 2},
        {"runs of line feeds not a multiple of eight", std::string(13, '\n') + "a" + std::string(7, '\n'),
         20},
        {"runs of CR LF", Repeated("\r\n", 13) + "a", 14},
        {"runs of CR, the last one's LF after them", std::string(16, '\r') + std::string(8, '\n') + "x", 24},
        {"a CR LF split by the buffer's edge", std::string(kBuffer - 1, '\n') + "\r\n" + "x", kBuffer + 1},
        {"many buffers of line ends", std::string(5 * kBuffer + 3, '\n') + "x\n\r", 5 * kBuffer + 5},
        {"UTF-16", Utf16LittleEndian("\n\r\n\rx\r\r\ny\n"), 6},
    };
    TTempFolder dir("line-reader");
    for (const TCase& c : cases) {
        // Every case rewrites the same file.
        const std::string file = dir.File("lines.txt");
        TTempFolder::Write(file, c.Text);
        TTextLineReader reader(file);
        // Reading line by line is the reference that skipping must match.
        const std::vector<std::string> expected = LinesOneByOne(reader);
        EXPECT_EQ(expected.size(), c.Lines) << c.Name;
        // The same reader reads again from the start.
        reader.Rewind();
        EXPECT_EQ(LinesSkippingEmptyOnes(reader), expected) << c.Name;
    }
}

TEST(TextLineReader, SkippingStopsAfterAsManyEmptyLinesAsAsked) {
    TTempFolder dir("line-reader");
    const std::string file = dir.File("lines.txt");
    TTempFolder::Write(file, std::string(20, '\n') + "x");
    TTextLineReader reader(file);
    // It stops at 11, though 20 empty lines are there.
    EXPECT_EQ(reader.SkipEmptyLines(11), 11u);
    // Asking for zero passes over none.
    EXPECT_EQ(reader.SkipEmptyLines(0), 0u);
    std::string_view line;
    // The 12th empty line, which is left after skipping 11.
    ASSERT_TRUE(reader.Next(line));
    EXPECT_EQ(line, "");
    // 20 - 11 - 1 = 8 empty lines remain before "x".
    EXPECT_EQ(reader.SkipEmptyLines(), 8u);
    ASSERT_TRUE(reader.Next(line));
    EXPECT_EQ(line, "x");
    // Nothing is left after "x": no skip, and Next fails.
    EXPECT_EQ(reader.SkipEmptyLines(), 0u);
    EXPECT_FALSE(reader.Next(line));
}

} // namespace
} // namespace platform
