// The BMP reader and writer: headers, bit depths, bit fields, RLE, top-down rows and damaged files.
#include "BmpFixtures.h"
#include "PeerTools.h"
#include "pgraphic/FileFormat.h"
#include "pgraphic/Messages.h"
#include "pgraphic/PixelGraphic.h"
#include "platform/Stream.h"

#include <climits>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace pg {
namespace {

using test::BmpWithInfoHeader;
using test::TBytes;
using test::TInfoHeaderFields;

namespace fs = std::filesystem;

// Wraps the bytes in a memory stream and loads image index 0; with an empty extension the reader
// is picked from the file's contents.
void Load(TPixelGraphic& g, const std::vector<std::uint8_t>& bytes, std::string_view extension = "") {
    platform::TMemoryStream s(bytes);
    g.LoadIndexFromStream(s, extension, 0);
}

// Gives the thrown message, or "no error" when the load succeeds, so each case can compare plain
// strings.
std::string LoadError(const std::vector<std::uint8_t>& bytes) {
    TPixelGraphic g;
    try {
        Load(g, bytes);
    } catch (const std::exception& e) {
        return e.what();
    }
    return "no error";
}

std::uint32_t LE32(const std::vector<std::uint8_t>& b, std::size_t at) {
    // The top byte is widened to uint32 before the shift, so a byte of 0x80 or more is not shifted
    // into the sign bit of int.
    return std::uint32_t(b[at] | b[at + 1] << 8 | b[at + 2] << 16) | std::uint32_t(b[at + 3]) << 24;
}
std::uint16_t LE16(const std::vector<std::uint8_t>& b, std::size_t at) {
    return std::uint16_t(b[at] | b[at + 1] << 8);
}

class TempDir {
public:
    // The process id in the name keeps test processes running side by side apart; the destructor
    // removes the directory with everything in it.
    TempDir() : FPath(fs::temp_directory_path() / ("pgraphic-bmp-" + std::to_string(::getpid()))) {
        fs::create_directories(FPath);
    }
    ~TempDir() { fs::remove_all(FPath); }
    std::string File(const std::string& name) const { return (FPath / name).string(); }

private:
    fs::path FPath;
};

std::vector<std::uint8_t> FileBytes(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    // Reads the whole file as raw bytes; a file that cannot be opened gives an empty vector.
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(BmpWriter, WritesTheLogoFileFieldByField) {
    TempDir dir;
    TPixelGraphic logo;
    // Rows of 320 one-byte pixels need no padding, so pixels take 320 * 400 = 128000 bytes, they
    // start at 14 + 40 + 256 * 4 = 1078, and the file is 129078 bytes.
    logo.SetSize(320, 400, pf8Bit);
    logo.SetPaletteCount(256);
    for (int i = 0; i < 256; ++i) logo.SetPaletteEntry(i, RGB(std::uint8_t(i), 1, 2));
    // Rows are stored bottom-up, so the last row (y = 399) is written first.
    logo.SetPixel(0, 399, 7); // bottom-left pixel: the first pixel byte of the file
    logo.SaveToFile(dir.File("logow.bmp"));
    const auto b = FileBytes(dir.File("logow.bmp"));
    ASSERT_EQ(b.size(), 129078u);
    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(b[1], 'M');
    const std::pair<std::size_t, std::uint32_t> fields32[] = {
        {2, 129078},  {10, 1078}, {14, 40}, {18, 320}, {22, 400}, {30, 0},
        {34, 128000}, {38, 0},    {42, 0},  {46, 256}, {50, 0},
    };
    for (auto [at, value] : fields32) EXPECT_EQ(LE32(b, at), value) << "offset " << at;
    EXPECT_EQ(LE16(b, 6), 0);
    EXPECT_EQ(LE16(b, 8), 0);
    EXPECT_EQ(LE16(b, 26), 1);
    EXPECT_EQ(LE16(b, 28), 8);
    // Entry 200 is stored as B = 2, G = 1, R = 200 and then 0, which read little-endian gives
    // 0x00C80102.
    EXPECT_EQ(LE32(b, 54 + 4 * 200), 0x00C80102u); // B, G, R, 0 of entry 200 = RGB(200, 1, 2)
    EXPECT_EQ(b[1078], 7);
}

TEST(BmpWriter, TrueColourUnderAnUpperCaseExtension) {
    TempDir dir;
    TPixelGraphic g;
    g.SetSize(3, 2, pf24Bit);
    g.SetPixel(2, 0, RGB(10, 20, 30));
    g.SaveToFile(dir.File("picture.BMP"));
    const auto b = FileBytes(dir.File("picture.BMP"));
    // Three 24-bit pixels take 9 bytes, padded to 12 per row; two rows plus the 54 header bytes.
    ASSERT_EQ(b.size(), 54u + 2 * 12);
    EXPECT_EQ(LE16(b, 28), 24);
    EXPECT_EQ(LE32(b, 46), 0u);
    EXPECT_EQ(LE32(b, 10), 54u);
    // Top row is the second file row; pixel 2 is B, G, R.
    EXPECT_EQ(b[54 + 12 + 6], 30);
    EXPECT_EQ(b[54 + 12 + 8], 10);
}

TEST(Bmp, EveryPixelFormatSurvivesARoundTrip) {
    // A width of 13 gives rows of 2, 7, 13 and 39 bytes, none of them a multiple of 4, so row
    // padding is exercised at every depth.
    for (TPixelFormat format : {pf1Bit, pf4Bit, pf8Bit, pf24Bit}) {
        TPixelGraphic g;
        g.SetSize(13, 5, format);
        const int paletteSize = PaletteSizeOf(format);
        g.SetPaletteCount(paletteSize);
        for (int i = 0; i < paletteSize; ++i)
            g.SetPaletteEntry(i, RGB(std::uint8_t(i), std::uint8_t(255 - i), 9));
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 13; ++x)
                g.SetPixel(x, y,
                           format == pf24Bit ? RGB(std::uint8_t(x), std::uint8_t(y), 77)
                                             : std::uint32_t(x + y) % std::uint32_t(paletteSize));
        platform::TMemoryStream s;
        g.SaveToStream(s);
        TPixelGraphic back;
        Load(back, s.Bytes());
        ASSERT_EQ(back.Width(), 13);
        ASSERT_EQ(back.PixelFormat(), format);
        EXPECT_EQ(back.PaletteCount(), paletteSize);
        for (int i = 0; i < paletteSize; ++i) EXPECT_EQ(back.GetPaletteEntry(i), g.GetPaletteEntry(i));
        // The whole raster buffer must match byte for byte, padding included.
        EXPECT_TRUE(std::equal(g.Bits(), g.Bits() + g.ImageSize(), back.Bits())) << int(format);
    }
}

TEST(BmpReader, ReadsTheCoreHeaderWithThreeByteColours) {
    TBytes b;
    // Offset = 14-byte file header + 12-byte core header + 256 three-byte colours.
    b.Raw({'B', 'M'}).U32(0).U32(0).U32(14 + 12 + 256 * 3);
    // Core header: size 12, then width 2, height 1, planes 1 and 8 bits, each as a 16-bit field.
    b.U32(12).U16(2).U16(1).U16(1).U16(8);
    // Entry i becomes RGB(255 - i, 0, i): pixel 3 reads as RGB(252, 0, 3) and pixel 200 as RGB(55,
    // 0, 200).
    for (int i = 0; i < 256; ++i) b.U8(i).U8(0).U8(255 - i); // blue, green, red
    // Two pixel bytes, then two bytes that pad the row to four.
    b.Raw({3, 200, 0, 0});
    TPixelGraphic g;
    Load(g, b.Bytes());
    EXPECT_EQ(g.Width(), 2);
    EXPECT_EQ(g.PixelFormat(), pf8Bit);
    EXPECT_EQ(g.PaletteCount(), 256);
    EXPECT_EQ(g.GetPixelColor(0, 0), RGB(252, 0, 3));
    EXPECT_EQ(g.GetPixelColor(1, 0), RGB(55, 0, 200));
}

TEST(BmpReader, SixteenAndThirtyTwoBitPixels) {
    struct Case {
        const char* name;
        std::uint16_t bits;
        std::uint32_t compression;
        std::vector<std::uint32_t> masks; // only for bit fields
        std::uint32_t pixel;
        TRGB expected;
    };
    // 0x0421 sets only the lowest bit of each 5-bit channel; the last case uses 10-bit masks, and
    // a full red channel still reaches 255.
    const Case cases[] = {
        {"555 white", 16, 0, {}, 0x7FFF, RGB(255, 255, 255)},
        {"555 ones", 16, 0, {}, 0x0421, RGB(16, 16, 16)},
        {"555 black", 16, 0, {}, 0x0000, RGB(0, 0, 0)},
        {"555 red only", 16, 0, {}, 0x7C00, RGB(255, 0, 0)},
        {"565 green", 16, 3, {0xF800, 0x07E0, 0x001F}, 0x07E0, RGB(0, 255, 0)},
        {"565 green one", 16, 3, {0xF800, 0x07E0, 0x001F}, 0x0020, RGB(0, 8, 0)},
        {"32 default", 32, 0, {}, 0x00112233, RGB(0x11, 0x22, 0x33)},
        {"32 fields", 32, 3, {0x000000FF, 0x0000FF00, 0x00FF0000}, 0x00112233, RGB(0x33, 0x22, 0x11)},
        {"32 wide red", 32, 3, {0x3FF00000, 0x000FFC00, 0x000003FF}, 0x3FF00000, RGB(255, 0, 0)},
    };
    for (const auto& c : cases) {
        TInfoHeaderFields f{.Width = 1, .Height = 1, .BitCount = c.bits, .Compression = c.compression};
        // The masks count as colour table bytes, so the default pixel offset lands just past them.
        TBytes b = BmpWithInfoHeader(f, c.masks.size() * 4);
        for (auto m : c.masks) b.U32(m);
        // A single 16-bit pixel is followed by two zero bytes to fill its four-byte row.
        if (c.bits == 16)
            b.U16(c.pixel).U16(0);
        else
            b.U32(c.pixel);
        TPixelGraphic g;
        Load(g, b.Bytes());
        EXPECT_EQ(g.PixelFormat(), pf24Bit) << c.name;
        EXPECT_EQ(g.GetPixel(0, 0), c.expected) << c.name;
    }
}

TEST(BmpReader, RefusesBitFieldMasksWithoutAContiguousRun) {
    // Mask 0 has no set bits at all, and 0x0505 has its bits in separate runs.
    for (std::uint32_t badMask : {0x0u, 0x0505u}) {
        TBytes b = BmpWithInfoHeader({.BitCount = 16, .Compression = 3}, 12);
        // Red, green and blue masks fill the 12 table bytes; the final zero word is the one padded
        // pixel row.
        b.U32(badMask).U32(0x07E0).U32(0x001F).U32(0);
        EXPECT_EQ(LoadError(b.Bytes()), "BMP: BitmapInfoHeader.biCompression invalid") << badMask;
    }
}

TEST(BmpReader, TopDownRowsAreTurnedUpright) {
    // Two palette entries (8 table bytes); the negative height marks rows stored top-down.
    TBytes b = BmpWithInfoHeader({.Width = 1, .Height = -3, .BitCount = 8, .ClrUsed = 2}, 8);
    b.U32(0).U32(0x00FFFFFF);
    b.U32(1).U32(0).U32(0); // first file row is the top row when the height is negative
    TPixelGraphic g;
    Load(g, b.Bytes());
    EXPECT_EQ(g.Height(), 3);
    // So pixel 0 of row 0 holds index 1 and the bottom row, read last, holds 0.
    EXPECT_EQ(g.GetPixel(0, 0), 1u);
    EXPECT_EQ(g.GetPixel(0, 2), 0u);
}

TEST(BmpReader, DecodesRle8AsDocumented) {
    TBytes b = BmpWithInfoHeader(
        {.Width = 4, .Height = 2, .BitCount = 8, .Compression = 1, .SizeImage = 10, .ClrUsed = 8}, 32);
    // Eight black palette entries, then: 03 05 writes three 5s, 00 00 ends the line, 02 07 writes
    // two 7s, 00 00 ends the line and 00 01 ends the bitmap; SizeImage matches these 10 bytes.
    b.Zeros(32).Raw({0x03, 0x05, 0x00, 0x00, 0x02, 0x07, 0x00, 0x00, 0x00, 0x01});
    TPixelGraphic g;
    Load(g, b.Bytes());
    // Decoding starts at the bottom row, y = 1, and moves up after each end of line.
    const std::uint32_t bottom[] = {5, 5, 5, 0}, top[] = {7, 7, 0, 0};
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(g.GetPixel(x, 1), bottom[x]) << x;
        EXPECT_EQ(g.GetPixel(x, 0), top[x]) << x;
    }
}

TEST(BmpReader, DecodesRle4RunsDeltasAndAbsoluteRuns) {
    // Encoded run of 5 alternating 1/2; end of line; delta (+1, -0); absolute run 3,4,5 (padded).
    const std::vector<std::uint8_t> rle = {0x05, 0x12, 0x00, 0x00, 0x00, 0x02, 0x01,
                                           0x00, 0x00, 0x03, 0x34, 0x50, 0x00, 0x01};
    // Compression 2 with 4 bits and 16 black palette entries (64 bytes).
    TBytes b = BmpWithInfoHeader({.Width = 6,
                                  .Height = 2,
                                  .BitCount = 4,
                                  .Compression = 2,
                                  .SizeImage = std::uint32_t(rle.size()),
                                  .ClrUsed = 16},
                                 64);
    b.Zeros(64);
    for (auto v : rle) b.U8(v);
    TPixelGraphic g;
    Load(g, b.Bytes());
    // The delta moves the top row's start to x = 1, so the absolute nibbles 3, 4, 5 land at x = 1
    // to 3 and x = 0 keeps 0.
    const std::uint32_t bottom[] = {1, 2, 1, 2, 1, 0}, top[] = {0, 3, 4, 5, 0, 0};
    for (int x = 0; x < 6; ++x) {
        EXPECT_EQ(g.GetPixel(x, 1), bottom[x]) << x;
        EXPECT_EQ(g.GetPixel(x, 0), top[x]) << x;
    }
}

TEST(BmpReader, RunsOutsideTheImageAndDataPastTheEndAreHarmless) {
    // A run longer than the row, a delta far outside, an absolute run reaching past the data.
    const std::vector<std::uint8_t> rle = {0xFF, 0x09, 0x00, 0x02, 0xFF, 0xFF, 0x00, 0xFF, 0x01};
    TBytes b = BmpWithInfoHeader(
        {.Width = 2, .Height = 2, .BitCount = 8, .Compression = 1, .SizeImage = 0xFFFFFFFF, .ClrUsed = 16},
        64);
    b.Zeros(64);
    for (auto v : rle) b.U8(v);
    TPixelGraphic g;
    Load(g, b.Bytes());
    // Only the first two nines land; the delta and the cut absolute run leave the top row at 0.
    EXPECT_EQ(g.GetPixel(0, 1), 9u);
    EXPECT_EQ(g.GetPixel(1, 1), 9u);
    EXPECT_EQ(g.GetPixel(0, 0), 0u);
}

TEST(BmpReader, TruncatedPixelsLeaveTheMissingRowsZero) {
    // 4-pixel rows need no padding; 200 rows are declared but only 150 rows of bytes follow.
    TBytes b = BmpWithInfoHeader({.Width = 4, .Height = 200, .BitCount = 8, .ClrUsed = 2}, 8);
    b.U32(0).U32(0x00FFFFFF);
    for (int i = 0; i < 4 * 150; ++i) b.U8(1);
    TPixelGraphic g;
    Load(g, b.Bytes());
    EXPECT_EQ(g.GetPixel(0, 199), 1u); // bottom row, read first
    // Bottom-up filling covers rows 199 down to 50, so row 49 and above stay 0.
    EXPECT_EQ(g.GetPixel(3, 50), 1u);
    EXPECT_EQ(g.GetPixel(0, 49), 0u);
    EXPECT_EQ(g.GetPixel(3, 0), 0u);
}

TEST(BmpReader, WideBitFieldRowsKeepTheirPaddingAndStopWhereTheDataDoes) {
    // 16-bit rows of an odd width carry two bytes of padding; the second row ends half-way.
    constexpr std::int32_t kWidth = 9001;
    // 9001 pixels * 2 bytes = 18002 bytes, padded to 18004 per row.
    TBytes b = BmpWithInfoHeader({.Width = kWidth, .Height = 3, .BitCount = 16});
    // Even columns are 5-5-5 red and odd ones blue, so x = 4097 is blue and x = 9000 red.
    for (std::int32_t x = 0; x < kWidth; ++x) b.U16(x % 2 == 0 ? 0x7C00 : 0x001F);
    b.U16(0xFFFF); // padding, never a pixel
    // Green 0x03E0 for the first 5000 pixels of the second file row (y = 1); the file ends there.
    for (std::int32_t x = 0; x < 5000; ++x) b.U16(0x03E0);
    TPixelGraphic g;
    Load(g, b.Bytes());
    EXPECT_EQ(g.GetPixel(0, 2), RGB(255, 0, 0));
    EXPECT_EQ(g.GetPixel(4097, 2), RGB(0, 0, 255));
    EXPECT_EQ(g.GetPixel(kWidth - 1, 2), RGB(255, 0, 0));
    EXPECT_EQ(g.GetPixel(0, 1), RGB(0, 255, 0));
    EXPECT_EQ(g.GetPixel(4999, 1), RGB(0, 255, 0));
    // Pixels past the end of the data and the top row, which is never read, stay black.
    EXPECT_EQ(g.GetPixel(5000, 1), RGB(0, 0, 0));
    EXPECT_EQ(g.GetPixel(0, 0), RGB(0, 0, 0));
}

TEST(BmpReader, OversizedColourCountIsCutAndItsSurplusSkipped) {
    // Four colours are declared for a 1-bit image; only two are kept, and the other two must be
    // skipped for the pixel byte to be found.
    TBytes b = BmpWithInfoHeader({.Width = 8, .Height = 1, .BitCount = 1, .ClrUsed = 4}, 16);
    b.U32(0x00FF0000).U32(0x0000FF00).U32(0x11111111).U32(0x22222222);
    // 0x80 sets the first (high) bit: pixel 0 takes entry 1 and pixel 1 entry 0.
    b.U8(0x80).Zeros(3);
    TPixelGraphic g;
    Load(g, b.Bytes());
    EXPECT_EQ(g.PaletteCount(), 2);
    // Entry 1 is stored as 0x0000FF00, whose bytes B = 0, G = 255, R = 0 make green; entry 0
    // likewise makes red.
    EXPECT_EQ(g.GetPixelColor(0, 0), RGB(0, 255, 0));
    EXPECT_EQ(g.GetPixelColor(1, 0), RGB(255, 0, 0));
}

TEST(BmpReader, PixelOffsetBeyondTheColourTableSkipsTheGap) {
    // Headers end at 54 while pixels start at 64, leaving a 10-byte gap.
    TBytes b = BmpWithInfoHeader({.Width = 1, .Height = 1, .BitCount = 24, .OffBits = 64});
    // The ten 9s fill the gap; the pixel follows as B, G, R plus one padding byte.
    b.Raw({9, 9, 9, 9, 9, 9, 9, 9, 9, 9}).Raw({1, 2, 3, 0});
    TPixelGraphic g;
    Load(g, b.Bytes());
    EXPECT_EQ(g.GetPixel(0, 0), RGB(3, 2, 1));
}

TEST(BmpReader, LargerHeaderVersionsReadLikeTheInfoHeader) {
    // The masks of the larger headers serve bit-field pixels only; an alpha channel is laid over
    // the image's background colour (white here).
    struct Case {
        const char* name;
        TInfoHeaderFields fields;
        std::vector<std::uint8_t> tableAndPixels;
        TRGB expected;
    };
    // The last word is the alpha mask, the top byte of each 32-bit pixel.
    const std::array<std::uint32_t, 4> bgra = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
    const std::array<std::uint32_t, 4> rgb565 = {0xF800, 0x07E0, 0x001F, 0};
    // In "V5 half alpha", black at alpha 128 of 255 over white gives 127 per channel; "V4 one-bit
    // alpha" is red with its alpha bit clear, so only white shows.
    const Case cases[] = {
        {"V4 24 bits", {.BitCount = 24, .HeaderSize = 108}, {1, 2, 3, 0}, RGB(3, 2, 1)},
        {"V5 24 bits", {.BitCount = 24, .HeaderSize = 124}, {1, 2, 3, 0}, RGB(3, 2, 1)},
        {"V5 palette",
         {.BitCount = 8, .ClrUsed = 2, .HeaderSize = 124},
         {0, 0, 0, 0, 9, 8, 7, 0, 1, 0, 0, 0},
         RGB(7, 8, 9)},
        {"V4 565 in the header",
         {.BitCount = 16, .Compression = 3, .HeaderSize = 108, .Masks = rgb565},
         {0xE0, 0x07, 0, 0},
         RGB(0, 255, 0)},
        {"V5 opaque alpha",
         {.BitCount = 32, .Compression = 3, .HeaderSize = 124, .Masks = bgra},
         {10, 20, 30, 255},
         RGB(30, 20, 10)},
        {"V5 half alpha",
         {.BitCount = 32, .Compression = 3, .HeaderSize = 124, .Masks = bgra},
         {0, 0, 0, 128},
         RGB(127, 127, 127)},
        {"V5 clear alpha",
         {.BitCount = 32, .Compression = 3, .HeaderSize = 124, .Masks = bgra},
         {10, 20, 30, 0},
         RGB(255, 255, 255)},
        {"V4 one-bit alpha",
         {.BitCount = 16, .Compression = 3, .HeaderSize = 108, .Masks = {0x7C00, 0x03E0, 0x001F, 0x8000}},
         {0x00, 0x7C, 0, 0},
         RGB(255, 255, 255)},
        {"V5 plain 32 bits ignore the alpha mask",
         {.BitCount = 32, .HeaderSize = 124, .Masks = bgra},
         {10, 20, 30, 0},
         RGB(30, 20, 10)},
    };
    for (const auto& c : cases) {
        // Only palette bytes are counted as table; the masks of these headers lie inside the
        // header itself.
        TBytes b = BmpWithInfoHeader(c.fields, c.fields.ClrUsed * 4);
        for (std::uint8_t byte : c.tableAndPixels) b.U8(byte);
        TPixelGraphic g;
        g.SetBackGroundColor(RGB(255, 255, 255));
        Load(g, b.Bytes());
        EXPECT_EQ(g.Width(), 1) << c.name;
        EXPECT_EQ(g.GetPixelColor(0, 0), c.expected) << c.name;
    }
}

TEST(BmpReader, FilesOfOtherProgramsWithTheLargerHeaders) {
    // Builds a 13 by 7 gradient and an 8-colour copy of it with netpbm tools, so those tools and
    // ImageMagick must be on the path.
    test::TTempDir dir("bmp-peers");
    ASSERT_TRUE(test::Shell("cd " + dir.File("") +
                            " && ppmpat -g2 -color=rgb:ff/40/00,rgb:00/80/ff 13 7 >rgb.ppm"
                            " && pnmquant 8 rgb.ppm >pal.ppm"));
    // The header each writes (124 bytes for all of ImageMagick's), and how far a channel may stray
    // from the reference: 565 channels are widened by half a step, not by repeating their top bits.
    struct Case {
        const char* name;
        const char* command;
        const char* reference;
        int tolerance;
    };
    const Case cases[] = {
        {"im-24", "convert-im6.q16 rgb.ppm bmp:-", "bmptopnm", 0},
        {"im-palette", "convert-im6.q16 pal.ppm -type Palette bmp:-", "bmptopnm", 0},
        {"im-565", "convert-im6.q16 rgb.ppm -define bmp:subtype=RGB565 bmp:-", "bmptopnm", 8},
        {"im-alpha", "convert-im6.q16 rgb.ppm -alpha set -channel A -fx i/w +channel bmp:-",
         "convert-im6.q16 bmp:- -background white -flatten ppm:-", 1},
    };
    for (const auto& c : cases) {
        const std::string bmp = dir.File(std::string(c.name) + ".bmp");
        ASSERT_TRUE(test::Shell("cd " + dir.File("") + " && " + c.command + " >" + bmp)) << c.name;
        // Byte 14 is the start of the info header, that is its size field.
        ASSERT_EQ(test::FileBytes(bmp).at(14), 124) << c.name;
        // The reference is decoded by netpbm or, for alpha, flattened over white by ImageMagick,
        // matching the background set on g below.
        ASSERT_TRUE(test::Shell(std::string(c.reference) + " <" + bmp + " >" + dir.File("ref.ppm")))
            << c.name;
        const test::TPnm ref = test::ReadPnm(dir.File("ref.ppm"));
        TPixelGraphic g;
        g.SetBackGroundColor(RGB(255, 255, 255));
        g.LoadFromFile(bmp);
        ASSERT_EQ(g.Width(), ref.Width) << c.name;
        ASSERT_EQ(g.Height(), ref.Height) << c.name;
        int worst = 0;
        for (int y = 0; y < ref.Height; ++y)
            for (int x = 0; x < ref.Width; ++x) {
                const TRGB ours = g.GetPixelColor(x, y), theirs = ref.Pixels[std::size_t(y * ref.Width + x)];
                // Red, green and blue are compared one by one by shifting each into the low byte.
                for (int shift : {0, 8, 16})
                    worst =
                        std::max(worst, std::abs(int(ours >> shift & 0xFF) - int(theirs >> shift & 0xFF)));
            }
        EXPECT_LE(worst, c.tolerance) << c.name;
    }
}

TEST(BmpReader, DamagedHeadersFailWithClearMessages) {
    // 64 zero bytes follow the headers, so the failures come from header checks and not from
    // missing pixel data.
    auto info = [](TInfoHeaderFields f) { return BmpWithInfoHeader(f).Zeros(64).Bytes(); };
    // Sizes between the known versions, and an OS/2 header of the second version.
    const auto cutV5Header = [] {
        std::vector<std::uint8_t> bytes = BmpWithInfoHeader({.HeaderSize = 124}).Bytes();
        bytes.resize(100);
        return bytes;
    };
    const auto headerOfSize = [](std::uint32_t size) {
        TBytes b;
        // Signature, 12 zero bytes for the rest of the file header, the size field, then enough
        // zeros for that header size.
        b.Raw({'B', 'M'}).Zeros(12).U32(size).Zeros(size + 16);
        return b.Bytes();
    };
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::string message;
    };
    // Compression 1 needs 8 bits, compression 2 needs 4, compression 3 needs 16 or 32, and
    // run-length data may not be top-down; 100000 squared pixels are refused as too large.
    const Case cases[] = {
        {"planes", info({.Planes = 2}), "BMP: BitmapInfoHeader.biPlanes invalid"},
        {"bit count", info({.BitCount = 5}), "BMP: BitmapInfoHeader.biBitCount invalid"},
        {"RLE8 with 4 bits", info({.BitCount = 4, .Compression = 1}),
         "BMP: BitmapInfoHeader.biCompression invalid"},
        {"RLE4 with 8 bits", info({.BitCount = 8, .Compression = 2}),
         "BMP: BitmapInfoHeader.biCompression invalid"},
        {"top-down RLE", info({.Height = -2, .BitCount = 8, .Compression = 1}),
         "BMP: BitmapInfoHeader.biCompression invalid"},
        {"bit fields with 24 bits", info({.BitCount = 24, .Compression = 3}),
         "BMP: BitmapInfoHeader.biCompression invalid"},
        {"JPEG compression", info({.BitCount = 24, .Compression = 4}),
         "BMP: BitmapInfoHeader.biCompression invalid"},
        {"header size 56", headerOfSize(56), "BMP: BitmapInfoHeader/BitmapCoreHeader invalid"},
        {"header size 64", headerOfSize(64), "BMP: BitmapInfoHeader/BitmapCoreHeader invalid"},
        {"header size 123", headerOfSize(123), "BMP: BitmapInfoHeader/BitmapCoreHeader invalid"},
        {"header size 200", headerOfSize(200), "BMP: BitmapInfoHeader/BitmapCoreHeader invalid"},
        {"cut larger header", cutV5Header(), "BMP: Unexpected end of file"},
        {"negative width", info({.Width = -5}), "Negative width"},
        {"INT_MIN height", info({.Height = INT_MIN}), "BMP: BitmapInfoHeader.biHeight invalid"},
        {"huge raster", info({.Width = 100000, .Height = 100000}), "BMP: Invalid size of image"},
        {"raster beyond 64 bits", info({.Width = INT_MAX, .Height = INT_MAX, .BitCount = 24}),
         "BMP: Invalid size of image"},
        {"short header",
         {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 40, 0, 0, 0, 1},
         "BMP: Unexpected end of file"},
        {"no signature", {'B', 'A', 1, 2}, "Unknown file format"},
    };
    for (const auto& c : cases) EXPECT_EQ(LoadError(c.bytes), c.message) << c.name;

    TBytes core;
    // Core header whose 16-bit plane count is 2.
    core.Raw({'B', 'M'}).Zeros(12).U32(12).U16(1).U16(1).U16(2).U16(8);
    EXPECT_EQ(LoadError(core.Bytes()), "BMP: BitmapCoreHeader.bcPlanes invalid");
}

TEST(BmpReader, OnlyTheFirstImageExists) {
    // A valid one-image file; index 1 must fail, both when loading and when only the header is
    // described.
    const auto bytes = BmpWithInfoHeader({}).Zeros(4).Bytes();
    TPixelGraphic g;
    platform::TMemoryStream s(bytes);
    try {
        g.LoadIndexFromStream(s, "", 1);
        FAIL();
    } catch (const EPGBMPFileFormatReader& e) {
        EXPECT_STREQ(e.what(), "BMP: Index invalid");
    }
    TPGImageInfo info;
    EXPECT_FALSE(GetImageInfo(s, "", 1, info));
}

TEST(BmpReader, InfoDescribesEachKind) {
    struct Case {
        std::vector<std::uint8_t> bytes;
        std::string subFormat, colors;
        int width, height, bits;
    };
    TBytes core;
    // Core header: width 7, height 9, 1 plane, 4 bits.
    core.Raw({'B', 'M'}).Zeros(12).U32(12).U16(7).U16(9).U16(1).U16(4);
    // Bit-field images drop "RGB" from the sub-format, 16 bits report "64K", and a top-down height
    // is reported negative as stored.
    const Case cases[] = {
        {BmpWithInfoHeader({.Width = 3, .Height = 2, .BitCount = 8}).Bytes(), "Windows, RGB", "256", 3, 2, 8},
        {BmpWithInfoHeader({.Width = 3, .Height = -2, .BitCount = 24}).Bytes(), "Windows, RGB, Top-Down",
         "16.7M", 3, -2, 24},
        {BmpWithInfoHeader({.BitCount = 8, .Compression = 1}).Bytes(), "Windows, RLE8", "256", 1, 1, 8},
        {BmpWithInfoHeader({.BitCount = 4, .Compression = 2}).Bytes(), "Windows, RLE4", "16", 1, 1, 4},
        {BmpWithInfoHeader({.BitCount = 16, .Compression = 3}).Bytes(), "Windows", "64K", 1, 1, 16},
        {BmpWithInfoHeader({.BitCount = 32}).Bytes(), "Windows, RGB", "16.7M", 1, 1, 32},
        {BmpWithInfoHeader({.BitCount = 1}).Bytes(), "Windows, RGB", "2", 1, 1, 1},
        {core.Bytes(), "OS/2", "16", 7, 9, 4},
        {BmpWithInfoHeader({.Width = 5, .Height = 4, .BitCount = 24, .HeaderSize = 124}).Bytes(),
         "Windows, RGB", "16.7M", 5, 4, 24},
        {BmpWithInfoHeader({.BitCount = 32, .Compression = 3, .HeaderSize = 108}).Bytes(), "Windows", "16.7M",
         1, 1, 32},
    };
    for (const auto& c : cases) {
        platform::TMemoryStream s(c.bytes);
        TPGImageInfo info;
        ASSERT_TRUE(GetImageInfo(s, "", 0, info)) << c.subFormat;
        EXPECT_EQ(info.Description, "Bitmap");
        EXPECT_EQ(info.SubFormat, c.subFormat);
        EXPECT_EQ(info.Details, "");
        EXPECT_EQ(info.Colors, c.colors) << c.subFormat;
        EXPECT_EQ(info.Width, c.width);
        EXPECT_EQ(info.Height, c.height);
        EXPECT_EQ(info.BitsPerPixel, c.bits);
        EXPECT_EQ(info.ImageCount, 1);
        // Reading the header information must leave the stream back at its start.
        EXPECT_EQ(s.Position(), 0);
    }
}

TEST(BmpReader, ReportsProgressInTenthsAndStopsOnAbort) {
    // 100-byte rows need no padding, so 10000 bytes hold every pixel.
    TBytes b = BmpWithInfoHeader({.Width = 100, .Height = 100, .BitCount = 8, .ClrUsed = 1}, 4);
    b.U32(0);
    for (int i = 0; i < 100 * 100; ++i) b.U8(1);
    TPixelGraphic g;
    std::vector<int> steps;
    int starts = 0, ends = 0;
    g.SetOnProgressStart([&](TPixelGraphic&) { ++starts; });
    g.SetOnProgressEnd([&](TPixelGraphic&) { ++ends; });
    g.SetOnProgress([&](TPixelGraphic&, int step, int max, bool& abort) {
        EXPECT_EQ(max, 10);
        steps.push_back(step);
        // Aborting at step 3 ends the read after three tenths, yet the end callback still runs
        // once.
        abort = step == 3;
    });
    Load(g, b.Bytes());
    EXPECT_EQ(steps, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(ends, 1);
    // Rows come bottom-up, so the three tenths read are rows 99 down to 70.
    EXPECT_EQ(g.GetPixel(0, 99), 1u); // in the first three tenths
    EXPECT_EQ(g.GetPixel(0, 0), 0u);  // never read
}

TEST(BmpReader, AnAbortedTopDownReadIsUpright) {
    TBytes b = BmpWithInfoHeader({.Width = 100, .Height = -100, .BitCount = 8, .ClrUsed = 1}, 4);
    b.U32(0);
    for (int row = 0; row < 100; ++row)
        for (int x = 0; x < 100; ++x) b.U8(std::uint32_t(row + 1));
    TPixelGraphic g;
    g.SetOnProgress([&](TPixelGraphic&, int step, int, bool& abort) { abort = step == 3; });
    Load(g, b.Bytes());
    // Three tenths were read: the top 30 rows, in their places.
    EXPECT_EQ(g.GetPixel(0, 0), 1u);
    // The 30th top-down row, y = 29, holds 30; rows from 30 on stay 0.
    EXPECT_EQ(g.GetPixel(99, 29), 30u);
    EXPECT_EQ(g.GetPixel(0, 30), 0u);
    EXPECT_EQ(g.GetPixel(0, 99), 0u);
}

TEST(Bmp, ComponentStreamDataKeepsItsLength) {
    TPixelGraphic g;
    g.SetSize(3, 3, pf24Bit);
    g.SetPixel(1, 1, RGB(4, 5, 6));
    platform::TMemoryStream s;
    g.WriteData(s);
    s.WriteBuffer("tail", 4);
    // The first four bytes hold the bitmap's byte count: 54 + 3 rows of 12 bytes = 90, letting
    // ReadData stop before "tail".
    EXPECT_EQ(LE32(s.Bytes(), 0), std::uint32_t(54 + 3 * 12));
    s.SetPosition(0);
    TPixelGraphic back;
    back.ReadData(s);
    EXPECT_EQ(back.GetPixel(1, 1), RGB(4, 5, 6));
    char tail[4];
    s.ReadBuffer(tail, 4);
    EXPECT_EQ(std::string(tail, 4), "tail");
}

TEST(Bmp, ClipboardCarriesAPackedDib) {
    TPixelGraphic g;
    g.SetSize(2, 2, pf8Bit);
    g.SetPaletteIdent(pGray256);
    g.SetPixel(1, 0, 200);
    const TClipboardData data = g.SaveToClipboardFormat();
    EXPECT_EQ(data.Format, CF_DIB);
    EXPECT_EQ(data.Palette, 0u);
    ASSERT_TRUE(data.Data);
    // A packed DIB has no file header: 40-byte info header, 256 four-byte entries, then 2 rows of
    // 2 pixels padded to 4 bytes.
    EXPECT_EQ(data.Data->Bytes.size(), 40u + 1024 + 8);
    TPixelGraphic back;
    back.LoadFromClipboardFormat(data.Format, data.Data, 0);
    EXPECT_EQ(back.GetPixel(1, 0), 200u);
    EXPECT_EQ(back.PaletteIdent(), pGray256);
    // Format 3 is not CF_DIB, and missing data is refused the same way.
    EXPECT_THROW(back.LoadFromClipboardFormat(3, data.Data, 0), EPGUnknownClipboardFormat);
    EXPECT_THROW(back.LoadFromClipboardFormat(CF_DIB, nullptr, 0), EPGUnknownClipboardFormat);
}

} // namespace
} // namespace pg
