// The TGA reader and writer: row orders, run-length packets, pixel depths, colour maps, the info
// texts, damaged files, and files made by netpbm and ImageMagick decoded by netpbm as the reference.
#include "formats/Tga.h"

#include "BmpFixtures.h"
#include "PeerTools.h"
#include "pgraphic/Exceptions.h"
#include "pgraphic/FileFormat.h"
#include "pgraphic/PixelGraphic.h"
#include "platform/Stream.h"

#include <gtest/gtest.h>

namespace pg {
namespace {

using test::TBytes;

// Header fields for Tga(); the defaults describe an uncompressed true-colour (type 2), 2 x 2,
// 24-bit picture stored bottom row first, and tests set only what they vary with designated
// initialisers.
struct TTgaFields {
    int IdLength = 0;
    int MapType = 0;
    int Type = 2;
    int MapFirst = 0;
    int MapLength = 0;
    int MapBits = 0;
    int Width = 2;
    int Height = 2;
    int Depth = 24;
    // Bit 0x20 puts the first stored row at the top and bit 0x10 stores each row right to left, as
    // the row-order test shows.
    int Descriptor = 0;
};

// The 18-byte header; the caller appends image ID, colour map and pixels.
TBytes Tga(const TTgaFields& f) {
    TBytes b;
    b.U8(std::uint32_t(f.IdLength)).U8(std::uint32_t(f.MapType)).U8(std::uint32_t(f.Type));
    b.U16(std::uint32_t(f.MapFirst)).U16(std::uint32_t(f.MapLength)).U8(std::uint32_t(f.MapBits));
    // The two zero words are the picture's X and Y origin; with the fields around them the header
    // makes 18 bytes.
    b.U16(0).U16(0).U16(std::uint32_t(f.Width)).U16(std::uint32_t(f.Height));
    b.U8(std::uint32_t(f.Depth)).U8(std::uint32_t(f.Descriptor));
    return b;
}

void Load(TPixelGraphic& g, const TBytes& bytes, int index = 0) {
    platform::TMemoryStream s(bytes.Bytes());
    // The extension is passed because a TGA file carries no signature and is not found by content.
    g.LoadIndexFromStream(s, "tga", index);
}

std::string LoadError(const TBytes& bytes, int index = 0) {
    TPixelGraphic g;
    try {
        Load(g, bytes, index);
    } catch (const std::exception& e) {
        // Returns the exception's text so each case compares the exact message.
        return e.what();
    }
    return "no error";
}

// The reader's own complaint about a file's info.
std::string InfoError(const TBytes& bytes, int index) {
    platform::TMemoryStream s(bytes.Bytes());
    TTGAFileFormatReader reader;
    TPGImageInfo info;
    try {
        // Calls the reader's GetInfo directly, so the reader's own message is seen.
        reader.GetInfo(s, index, info);
    } catch (const std::exception& e) {
        return e.what();
    }
    return "no error";
}

std::vector<TRGB> Colors(const TPixelGraphic& g) {
    std::vector<TRGB> out;
    // Row by row from y = 0, the top row, so expectations read as the picture looks.
    for (int y = 0; y < g.Height(); ++y)
        for (int x = 0; x < g.Width(); ++x) out.push_back(g.GetPixelColor(x, y));
    return out;
}

TEST(TgaReader, EveryRowOrderGivesTheSamePicture) {
    // A 3 x 2 picture: top row red, green, blue; bottom row white, grey, black (B, G, R bytes).
    const std::vector<std::uint8_t> top = {0, 0, 255, 0, 255, 0, 255, 0, 0};
    const std::vector<std::uint8_t> bottom = {255, 255, 255, 128, 128, 128, 0, 0, 0};
    // Swaps pixel i with pixel n - 1 - i, three bytes each, over the first half: a 9-byte row
    // makes 9 / 6 = 1 swap, exchanging pixels 0 and 2 and leaving pixel 1.
    auto reversed = [](std::vector<std::uint8_t> row) {
        for (std::size_t i = 0; i < row.size() / 6; ++i)
            for (int k = 0; k < 3; ++k) std::swap(row[3 * i + k], row[row.size() - 3 * (i + 1) + k]);
        return row;
    };
    const std::vector<TRGB> expected = {RGB(255, 0, 0),     RGB(0, 255, 0),     RGB(0, 0, 255),
                                        RGB(255, 255, 255), RGB(128, 128, 128), RGB(0, 0, 0)};
    struct Case {
        const char* name;
        int descriptor;
        std::vector<std::uint8_t> first, second;
    };
    const Case cases[] = {
        {"bottom-up", 0x00, bottom, top},
        {"top-down", 0x20, top, bottom},
        {"bottom-up right-to-left", 0x10, reversed(bottom), reversed(top)},
        {"top-down right-to-left", 0x30, reversed(top), reversed(bottom)},
    };
    // Every descriptor stores the same picture in its own order, so all four must decode to the
    // one expected list.
    for (const auto& c : cases) {
        TBytes file = Tga({.Width = 3, .Descriptor = c.descriptor});
        for (auto b : c.first) file.U8(b);
        for (auto b : c.second) file.U8(b);
        TPixelGraphic g;
        Load(g, file);
        EXPECT_EQ(g.PixelFormat(), pf24Bit) << c.name;
        EXPECT_EQ(Colors(g), expected) << c.name;
    }
}

TEST(TgaReader, RunLengthPacketsMayCrossRowEnds) {
    // 3 x 2, 8-bit grey: a run of 4 (crosses into the top row), then 2 literal pixels.
    TBytes file = Tga({.Type = 11, .Width = 3, .Height = 2, .Depth = 8});
    // 0x83 has the top bit set: a run of 3 + 1 = 4 pixels of 7; 0x01 is a raw packet of 2 pixels,
    // 8 and 9; 4 + 2 fill the 6 pixels.
    file.Raw({0x83, 7, 0x01, 8, 9});
    TPixelGraphic g;
    Load(g, file);
    EXPECT_EQ(g.PaletteIdent(), pGray256);
    // Bottom row (the first in the file) 7 7 7; top row 7 8 9.
    EXPECT_EQ(g.GetPixel(0, 1), 7u);
    EXPECT_EQ(g.GetPixel(2, 1), 7u);
    EXPECT_EQ(g.GetPixel(0, 0), 7u);
    EXPECT_EQ(g.GetPixel(1, 0), 8u);
    EXPECT_EQ(g.GetPixel(2, 0), 9u);

    // A run longer than what is left of the picture ends at the last pixel.
    TBytes longRun = Tga({.Type = 11, .Width = 2, .Height = 1, .Depth = 8});
    // 0xFF asks for a run of 128 pixels where only 2 remain; loading succeeds and the last pixel
    // holds 5.
    longRun.Raw({0xFF, 5});
    Load(g, longRun);
    EXPECT_EQ(g.GetPixel(1, 0), 5u);
}

TEST(TgaReader, SixteenAndThirtyTwoBitPixels) {
    // 16 bits: X RRRRR GGGGG BBBBB, widened by shifting (31 becomes 248).
    TBytes rle16 = Tga({.Type = 10, .Width = 4, .Height = 1, .Depth = 16});
    // 0x81 repeats 0x7C00 (red 31) twice; 0x01 brings two raw pixels, green 31 and 0x0421 with
    // each channel 1, which shifts to 8.
    rle16.U8(0x81).U16(0x7C00).U8(0x01).U16(0x03E0).U16(0x0421);
    TPixelGraphic g;
    Load(g, rle16);
    EXPECT_EQ(Colors(g), (std::vector<TRGB>{RGB(248, 0, 0), RGB(248, 0, 0), RGB(0, 248, 0), RGB(8, 8, 8)}));

    TBytes plain32 = Tga({.Width = 1, .Height = 1, .Depth = 32});
    // Bytes are blue, green, red and a fourth byte; the 99 does not show in the colour.
    plain32.Raw({10, 20, 30, 99});
    Load(g, plain32);
    EXPECT_EQ(g.GetPixelColor(0, 0), RGB(30, 20, 10));
}

TEST(TgaReader, ColourMaps) {
    // 16-bit map entries: blue from the low five bits.
    TBytes map16 =
        Tga({.MapType = 1, .Type = 1, .MapLength = 2, .MapBits = 16, .Width = 2, .Height = 1, .Depth = 8});
    // Entry 0 is blue 31 and entry 1 red 31; the pixels index 1 then 0, so the left pixel is red
    // 248.
    map16.U16(0x001F).U16(0x7C00).Raw({1, 0});
    TPixelGraphic g;
    Load(g, map16);
    EXPECT_EQ(g.PaletteCount(), 2);
    EXPECT_EQ(g.GetPixelColor(0, 0), RGB(248, 0, 0));
    EXPECT_EQ(g.GetPixelColor(1, 0), RGB(0, 0, 248));

    // 32-bit entries and an image ID before the map; the map stands for indices 3 and 4.
    TBytes first3 = Tga({.IdLength = 2,
                         .MapType = 1,
                         .Type = 1,
                         .MapFirst = 3,
                         .MapLength = 2,
                         .MapBits = 32,
                         .Width = 2,
                         .Height = 1,
                         .Depth = 8});
    // The two ID bytes are skipped, then two 4-byte B, G, R entries stand for indices 3 and 4;
    // indices 0 to 2 become black, giving 5 palette entries.
    first3.Raw({'i', 'd', 1, 2, 3, 0, 4, 5, 6, 0, 3, 4});
    Load(g, first3);
    EXPECT_EQ(g.PaletteCount(), 5);
    EXPECT_EQ(g.GetPaletteEntry(0), RGB(0, 0, 0));
    EXPECT_EQ(g.GetPixelColor(0, 0), RGB(3, 2, 1));
    EXPECT_EQ(g.GetPixelColor(1, 0), RGB(6, 5, 4));

    // A map reaching past index 255 is cut there.
    TBytes large = Tga({.MapType = 1,
                        .Type = 9,
                        .MapFirst = 250,
                        .MapLength = 10,
                        .MapBits = 24,
                        .Width = 1,
                        .Height = 1,
                        .Depth = 8});
    // Ten 3-byte entries are the 30 zeros; 0x80 is a run of one pixel of index 255. Entries 250 to
    // 259 are cut to end at 255, leaving 256.
    large.Zeros(30).Raw({0x80, 255});
    Load(g, large);
    EXPECT_EQ(g.PaletteCount(), 256);

    // Pixels past the map, raw and run-length: the palette grows with black entries to cover them.
    for (const int type : {1, 9}) {
        TBytes beyond = Tga(
            {.MapType = 1, .Type = type, .MapLength = 2, .MapBits = 24, .Width = 3, .Height = 1, .Depth = 8});
        // The map holds RGB(3, 2, 1) and RGB(6, 5, 4); the pixels then index 1, 9 and 0, once as a
        // raw packet of three (0x02 under type 9) and once unpacked, and index 9 forces a palette
        // of 10.
        beyond.Raw({1, 2, 3, 4, 5, 6});
        if (type == 9)
            beyond.Raw({0x02, 1, 9, 0});
        else
            beyond.Raw({1, 9, 0});
        Load(g, beyond);
        EXPECT_EQ(g.PaletteCount(), 10) << type;
        EXPECT_EQ(g.GetPixelColor(0, 0), RGB(6, 5, 4)) << type;
        EXPECT_EQ(g.GetPixelColor(1, 0), RGB(0, 0, 0)) << type;
        EXPECT_EQ(g.GetPixelColor(2, 0), RGB(3, 2, 1)) << type;
    }
}

TEST(TgaReader, DamagedFilesFailWithTheirReason) {
    TBytes truncatedRle = Tga({.Type = 10, .Width = 4, .Height = 4});
    truncatedRle.Raw({0x81, 1, 2, 3, 0x81, 4, 5, 6}); // 4 of 16 pixels
    TBytes truncatedPlain = Tga({.Width = 2, .Height = 2});
    // A 2 x 2 24-bit raster needs 12 bytes; 11 are given.
    truncatedPlain.Zeros(11);
    TBytes map8 =
        Tga({.MapType = 1, .Type = 1, .MapLength = 1, .MapBits = 8, .Width = 1, .Height = 1, .Depth = 8});
    map8.Raw({0, 0});
    TBytes map15 =
        Tga({.MapType = 1, .Type = 1, .MapLength = 1, .MapBits = 15, .Width = 1, .Height = 1, .Depth = 8});
    map15.Raw({0, 0, 0});
    TBytes header;
    // Seventeen bytes: one short of the 18-byte header.
    header.Zeros(17);
    // A tiny file declaring a 65535 x 65535 picture is refused before its raster is made.
    TBytes huge = Tga({.Type = 10, .Width = 65535, .Height = 65535});
    // One run of 128 pixels, then the file ends; the expected message is the early end of the
    // data.
    huge.Raw({0xFF, 1, 2, 3});
    struct Case {
        const char* name;
        TBytes file;
        int index;
        std::string message;
    };
    const Case cases[] = {
        {"run-length data ends early", truncatedRle, 0, "TGA: Unexpected end of file"},
        {"raw data ends early", truncatedPlain, 0, "TGA: Unexpected end of file"},
        {"huge run-length picture", huge, 0, "TGA: Unexpected end of file"},
        {"pixel depth 12", Tga({.Depth = 12}), 0, "TGA: Not supported subformat"},
        {"pixel depth 15", Tga({.Depth = 15}).Zeros(8), 0, "TGA: Not supported subformat"},
        {"map entries of 8 bits", map8, 0, "TGA: Not supported subformat"},
        {"map entries of 15 bits", map15, 0, "TGA: Not supported subformat"},
        {"second image", Tga({}).Zeros(12), 1, "TGA: Index invalid"},
        {"short header", header, 0, "TGA: Unexpected end of file"},
    };
    // Only the second-image case asks for index 1, of a file that holds one picture.
    for (const auto& c : cases) EXPECT_EQ(LoadError(c.file, c.index), c.message) << c.name;
}

TEST(TgaInfo, SubFormatsDetailsAndColours) {
    struct Case {
        int type, depth;
        const char *subFormat, *details, *colors;
    };
    // Details follow the image type (1 and 9 colour-mapped, 2 and 10 true-colour, 3 and 11 a
    // quoted black-and-white), the colour count follows the depth, and depth 32 gets a question
    // mark.
    const Case cases[] = {
        {1, 8, "Uncompressed", "Color-mapped", "256"},
        {2, 16, "Uncompressed", "True-color", "65536"},
        {3, 8, "Uncompressed", "\"Black-and-white\"", "256"},
        {9, 8, "Run-length encoded", "Color-mapped", "256"},
        {10, 24, "Run-length encoded", "True-color", "16.7M"},
        {11, 8, "Run-length encoded", "\"Black-and-white\"", "256"},
        {2, 32, "Uncompressed", "True-color", "16.7M ?"},
    };
    for (const auto& c : cases) {
        platform::TMemoryStream s(Tga({.Type = c.type, .Width = 5, .Height = 6, .Depth = c.depth}).Bytes());
        TPGImageInfo info;
        ASSERT_TRUE(GetImageInfo(s, "tga", 0, info)) << c.type;
        EXPECT_EQ(info.Description, "Truevision Targa");
        EXPECT_EQ(info.SubFormat, c.subFormat) << c.type;
        EXPECT_EQ(info.Details, c.details) << c.type;
        EXPECT_EQ(info.Colors, c.colors) << c.type;
        EXPECT_EQ(info.Width, 5);
        EXPECT_EQ(info.Height, 6);
        EXPECT_EQ(info.BitsPerPixel, c.depth);
        EXPECT_EQ(info.ImageCount, 1);
    }

    // Image type 4 loads when its depth is supported, but the info refuses it.
    const TBytes type4 = Tga({.Type = 4, .Width = 1, .Height = 1}).Zeros(3);
    // The three zero bytes are type 4's one 24-bit pixel, so the load below has all its data.
    EXPECT_EQ(InfoError(type4, 0), "TGA: Invalid value for ImageType");
    // An index of 1 is refused by the info with its own message, unlike the loader's Index
    // invalid.
    EXPECT_EQ(InfoError(Tga({}), 1), "TGA: Invalid value for Index");
    TPixelGraphic g;
    EXPECT_NO_THROW(Load(g, type4));
    EXPECT_EQ(g.Width(), 1);
}

TEST(TgaReader, NoOtherReaderClaimsATgaFile) {
    // TGA has no signature: a stream alone never finds it, nor may any content test take it.
    for (int type : {1, 2, 3, 9, 10, 11}) {
        platform::TMemoryStream s(Tga({.Type = type, .Width = 0x4949, .Height = 0x4D4D}).Zeros(20).Bytes());
        EXPECT_EQ(FindReader(s, ""), nullptr) << type;
    }
}

TEST(TgaReader, FilesOfOtherProgramsAsNetpbmDecodesThem) {
    // The test needs the netpbm tools and ImageMagick's convert-im6.q16 on the path; each file is
    // made in a temporary directory.
    test::TTempDir dir("tga-peers");
    // A 13 x 7 picture of many colours, its 8-colour reduction and a grey ramp.
    ASSERT_TRUE(test::Shell("ppmpat -g2 -color=rgb:ff/40/00,rgb:00/80/ff 13 7 >" + dir.File("rgb.ppm") +
                            " && pnmquant 8 " + dir.File("rgb.ppm") + " >" + dir.File("pal.ppm") +
                            " && pgmramp -diag 13 7 >" + dir.File("gray.pgm")));
    const std::pair<const char*, const char*> cases[] = {
        {"rgb", "pamtotga -rgb -norle rgb.ppm"},
        {"rgb-rle", "pamtotga -rgb rgb.ppm"},
        {"cmap", "pamtotga -cmap -norle pal.ppm"},
        {"cmap-rle", "pamtotga -cmap pal.ppm"},
        {"mono", "pamtotga -mono -norle gray.pgm"},
        {"mono-rle", "pamtotga -mono gray.pgm"},
        {"im-rle", "convert-im6.q16 rgb.ppm -compress RLE tga:-"},
        {"im-topdown", "convert-im6.q16 rgb.ppm -orient TopLeft tga:-"},
    };
    for (const auto& [name, command] : cases) {
        const std::string tga = dir.File(std::string(name) + ".tga");
        // Commands run inside the directory, so the bare file names in them resolve there.
        ASSERT_TRUE(test::Shell("cd " + dir.File("") + " && " + command + " >" + tga)) << name;
        ASSERT_TRUE(test::Shell("tgatoppm " + tga + " >" + dir.File("ref.ppm"))) << name;
        TPixelGraphic g;
        g.LoadFromFile(tga);
        // An empty Difference means our decoding matches netpbm's.
        EXPECT_EQ(test::Difference(g, test::ReadPnm(dir.File("ref.ppm"))), "") << name;
    }
}

TEST(TgaWriter, HeaderMapAndRowsOfBothFormats) {
    TPixelGraphic pal;
    pal.SetSize(3, 2, pf8Bit);
    pal.SetPaletteCount(4);
    for (int i = 0; i < 4; ++i) pal.SetPaletteEntry(i, RGB(std::uint8_t(10 * i), 1, 2));
    pal.SetPixel(0, 1, 3); // bottom-left: the first pixel of the file
    pal.SetPixel(2, 0, 2);
    platform::TMemoryStream s;
    pal.SaveToStreamAs(s, "tga");
    // Header: no ID, map type 1, image type 1, a map of 4 entries from 0 at 24 bits, origin 0, 0,
    // width 3, height 2, depth 8, descriptor 0; the map is B, G, R; rows go bottom first, 3 0 0
    // then 0 0 2.
    const std::vector<std::uint8_t> expected = {0, 1, 1, 0, 0, 4,  0, 24, 0,  0, 0, 0,
                                                3, 0, 2, 0, 8, 0,                       // header
                                                2, 1, 0, 2, 1, 10, 2, 1,  20, 2, 1, 30, // map
                                                3, 0, 0, 0, 0, 2};                      // rows
    EXPECT_EQ(s.Bytes(), expected);

    TPixelGraphic rgb;
    rgb.SetSize(1, 2, pf24Bit);
    rgb.SetPixel(0, 0, RGB(1, 2, 3));
    platform::TMemoryStream t;
    rgb.SaveToStreamAs(t, "tga");
    // Type 2 with no map; the bottom pixel 0, 0, 0 comes first, then the top one as 3, 2, 1.
    const std::vector<std::uint8_t> expectedRgb = {0, 0, 2, 0, 0,  0, 0, 0, 0, 0, 0, 0,
                                                   1, 0, 2, 0, 24, 0, 0, 0, 0, 3, 2, 1};
    EXPECT_EQ(t.Bytes(), expectedRgb);
}

TEST(TgaWriter, RefusesWhatItCannotStore) {
    TTGAFileFormatWriter writer;
    struct Case {
        int width, height;
        TPixelFormat format;
        const char* message;
    };
    // 4-bit and 1-bit pictures are refused; a width or height of 65536 does not fit the 16-bit
    // header fields.
    const Case cases[] = {
        {4, 4, pf4Bit, "TGA: Not supported subformat"},
        {4, 4, pf1Bit, "TGA: Not supported subformat"},
        {65536, 1, pf8Bit, "TGA: Invalid size of image"},
        {1, 65536, pf24Bit, "TGA: Invalid size of image"},
    };
    for (const auto& c : cases) {
        TPixelGraphic g;
        g.SetSize(c.width, c.height, c.format);
        platform::TMemoryStream s;
        try {
            writer.Write(s, g);
            // Reached only when Write did not throw.
            ADD_FAILURE() << c.message;
        } catch (const EPGTGAFileFormatWriter& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

TEST(TgaWriter, RoundTripsThroughNetpbm) {
    test::TTempDir dir("tga-round");
    TPixelGraphic rgb;
    rgb.SetSize(17, 5, pf24Bit);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 17; ++x) rgb.SetPixel(x, y, RGB(std::uint8_t(x * 15), std::uint8_t(y * 50), 77));
    TPixelGraphic pal;
    pal.SetSize(17, 5, pf8Bit);
    pal.SetPaletteCount(256);
    for (int i = 0; i < 256; ++i) pal.SetPaletteEntry(i, RGB(std::uint8_t(i), std::uint8_t(255 - i), 5));
    // Indices reach 16 * 13 + 4 = 212, within the 256 entries.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 17; ++x) pal.SetPixel(x, y, std::uint32_t(x * 13 + y));
    // Each picture is checked against netpbm's decoding and read back by our reader in its own
    // pixel format.
    for (TPixelGraphic* g : {&rgb, &pal}) {
        const std::string file = dir.File("out.tga");
        g->SaveToFile(file);
        ASSERT_TRUE(test::Shell("tgatoppm " + file + " >" + dir.File("ref.ppm")));
        EXPECT_EQ(test::Difference(*g, test::ReadPnm(dir.File("ref.ppm"))), "");
        TPixelGraphic back;
        back.LoadFromFile(file);
        EXPECT_EQ(back.PixelFormat(), g->PixelFormat());
        EXPECT_EQ(Colors(back), Colors(*g));
    }
}

} // namespace
} // namespace pg
