// The PCX reader: layouts and palettes against netpbm's decoder, run-length lines, damaged and
// unsupported headers, progress and the image information.
#include "formats/Pcx.h"

#include "BmpFixtures.h"
#include "NetpbmReference.h"
#include "pgraphic/Exceptions.h"
#include "pgraphic/FileFormat.h"
#include "pgraphic/Palettes.h"
#include "pgraphic/PixelGraphic.h"
#include "platform/Stream.h"

#include <array>
#include <gtest/gtest.h>

namespace pg {
namespace {

using test::TBytes;

// Defaults describe a 1x1 single-plane 8-bit version 5 file with one byte per line; the bounds are
// inclusive, so XMax = YMax = 0 means one pixel, and XMin -2 with XMax 7 means a width of 10.
struct TPcxFields {
    std::uint8_t Version = 5;
    std::uint8_t Encoding = 1;
    std::uint8_t Bits = 8;
    std::int16_t XMin = 0;
    std::int16_t YMin = 0;
    std::int16_t XMax = 0;
    std::int16_t YMax = 0;
    std::array<std::uint8_t, 48> Palette{};
    std::uint8_t Reserved = 0;
    std::uint8_t Planes = 1;
    std::uint16_t BytesPerLine = 1;
    std::uint16_t PaletteInfo = 1;
};

// The 128-byte header; the caller appends the run-length data.
TBytes PcxHeader(const TPcxFields& f) {
    // 4 bytes, then 8 of bounds, 4 of resolution, 48 of palette, 1 + 1 + 2 + 2 of reserved,
    // planes, line size and palette info make 70 bytes; 58 zeros complete the 128.
    TBytes b;
    b.U8(0x0A).U8(f.Version).U8(f.Encoding).U8(f.Bits);
    b.U16(std::uint16_t(f.XMin))
        .U16(std::uint16_t(f.YMin))
        .U16(std::uint16_t(f.XMax))
        .U16(std::uint16_t(f.YMax));
    b.U16(72).U16(72);
    for (auto v : f.Palette) b.U8(v);
    b.U8(f.Reserved).U8(f.Planes).U16(f.BytesPerLine).U16(f.PaletteInfo);
    return b.Zeros(58);
}

// A marker and 256 colours, entry i = (i, 255 - i, 7).
TBytes& TrailingPalette(TBytes& b, std::uint8_t marker = 0x0C) {
    // A marker other than 0x0C builds a file whose palette cannot be found.
    b.U8(marker);
    // For example, entry 3 is (3, 252, 7) and entry 250 is (250, 5, 7), as the 8-bit checks
    // expect.
    for (int i = 0; i < 256; ++i) b.U8(std::uint32_t(i)).U8(std::uint32_t(255 - i)).U8(7);
    return b;
}

// Calls the PCX reader directly for image 0.
void Read(TPixelGraphic& g, const std::vector<std::uint8_t>& bytes) {
    platform::TMemoryStream s(bytes);
    TPCXFileFormatReader().Read(s, g, 0);
}

// Returns the exception text, or "no error" when the read succeeds.
std::string ReadError(const std::vector<std::uint8_t>& bytes, TPixelGraphic& g) {
    try {
        Read(g, bytes);
    } catch (const EPixelGraphic& e) {
        return e.what();
    }
    return "no error";
}

TEST(PcxReader, DecodesEveryLayoutLikeNetpbm) {
    // Each case makes a PCX file with netpbm, decodes it with pcxtoppm as the reference, and
    // compares format, size and every pixel colour.
    test::TNetpbm netpbm("pgraphic-pcx");
    // A colourful source and its reductions, made with netpbm so that the files are a real
    // writer's; 1-bit widths 13 and 32 test the padding mask at and off a byte boundary.
    ASSERT_TRUE(netpbm.Run("ppmpat -madras 37 11 > src.ppm")) << "netpbm is missing";
    struct TCase {
        const char* Make;
        TPixelFormat Format;
    };
    const TCase cases[] = {
        {"pnmquant 200 src.ppm | ppmtopcx -8bit > f.pcx", pf8Bit},
        {"ppmtopcx -24bit src.ppm > f.pcx", pf24Bit},
        {"pnmquant 16 src.ppm | ppmtopcx -planes 4 > f.pcx", pf4Bit},
        {"ppmtopgm src.ppm | pgmtopbm | ppmtopcx > f.pcx", pf1Bit},
        {"ppmpat -gingham2 32 5 | ppmtopgm | pgmtopbm | ppmtopcx > f.pcx", pf1Bit},
        {"ppmpat -gingham3 13 4 | ppmtopgm | pgmtopbm | ppmtopcx > f.pcx", pf1Bit},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(netpbm.Run(c.Make) && netpbm.Run("pcxtoppm f.pcx > ref.ppm")) << c.Make;
        const auto reference = netpbm.Colours("ref.ppm");
        TPixelGraphic g;
        g.LoadFromFile(netpbm.File("f.pcx"));
        EXPECT_EQ(g.PixelFormat(), c.Format) << c.Make;
        EXPECT_EQ(g.Width(), reference.Width) << c.Make;
        EXPECT_EQ(g.Height(), reference.Height) << c.Make;
        EXPECT_EQ(test::ColoursOf(g), reference.Pixels) << c.Make;
    }
}

TEST(PcxReader, PalettesFollowTheLayoutAndVersion) {
    // One bit in 4 planes of one byte each gives 8 pixels of 4 bits; header palette bytes run from
    // 100 to 147.
    TPcxFields f{.Bits = 1, .XMax = 7, .Planes = 4, .BytesPerLine = 1};
    for (std::size_t i = 0; i < 48; ++i) f.Palette[i] = std::uint8_t(100 + i);
    // Version 3 means the standard 16 colours, whatever the header holds; version 5 uses the header.
    for (const std::uint8_t version : {std::uint8_t(3), std::uint8_t(5)}) {
        f.Version = version;
        TBytes b = PcxHeader(f);
        // Pixel 0 has the value 1 (plane 0 only), pixel 1 the value 15 (every plane); a byte of
        // 0xC0 and above is written as a run of one.
        b.Raw({0xC1, 0xC0, 0x40, 0x40, 0x40});
        TPixelGraphic g;
        Read(g, b.Bytes());
        ASSERT_EQ(g.PixelFormat(), pf4Bit);
        EXPECT_EQ(g.GetPixel(0, 0), 1u);
        EXPECT_EQ(g.GetPixel(1, 0), 15u);
        EXPECT_EQ(g.GetPixel(2, 0), 0u);
        // Version 5 takes the colours three bytes at a time from the header: entry 0 is bytes 100
        // to 102, entry 15 bytes 145 to 147.
        if (version == 3) {
            EXPECT_EQ(g.PaletteIdent(), pSys16);
            EXPECT_EQ(g.GetPaletteEntry(15), PredefinedPalette(pSys16)[15]);
        } else {
            EXPECT_EQ(g.PaletteCount(), 16);
            EXPECT_EQ(g.GetPaletteEntry(0), RGB(100, 101, 102));
            EXPECT_EQ(g.GetPaletteEntry(15), RGB(145, 146, 147));
        }
    }

    // 1 bit: black and white, the header palette ignored.
    TPixelGraphic mono;
    // The byte 0x0F clears pixels 0 to 3 and sets pixels 4 to 7 of the 8-pixel row.
    Read(mono, PcxHeader({.Bits = 1, .XMax = 7, .Palette = f.Palette}).Raw({0x0F}).Bytes());
    EXPECT_EQ(mono.GetPaletteEntry(0), RGB(0, 0, 0));
    EXPECT_EQ(mono.GetPaletteEntry(1), RGB(255, 255, 255));
    EXPECT_EQ(mono.GetPixel(3, 0), 0u);
    EXPECT_EQ(mono.GetPixel(4, 0), 1u);

    // 8 bits: the 256 colours after the 0x0C marker at the end.
    TBytes b8 = PcxHeader({.XMax = 1, .BytesPerLine = 2}).Raw({3, 0xC1, 250});
    TPixelGraphic g8;
    Read(g8, TrailingPalette(b8).Bytes());
    EXPECT_EQ(g8.PaletteCount(), 256);
    EXPECT_EQ(g8.GetPixelColor(0, 0), RGB(3, 252, 7));
    EXPECT_EQ(g8.GetPixelColor(1, 0), RGB(250, 5, 7));
}

TEST(PcxReader, RunLengthLinesNeverCrossIntoTheNextLine) {
    // Runs cut at the line end, a zero-length run, a run of a byte >= 0xC0, any encoding byte.
    TBytes b = PcxHeader({.Encoding = 0, .XMax = 3, .YMax = 2, .BytesPerLine = 4});
    b.Raw({0xC6, 7});                    // six 7s: four land, two are dropped
    b.Raw({1, 0xC0, 99, 0xC2, 0xC8, 4}); // 1, (nothing), 0xC8 0xC8, 4
    b.Raw({0xFF, 5});                    // 63 5s for a 4-byte line
    TPixelGraphic g;
    Read(g, TrailingPalette(b).Bytes());
    // Each line is filled from its own runs only; surplus bytes of a run never spill into the next
    // line.
    const std::uint32_t expected[3][4] = {{7, 7, 7, 7}, {1, 0xC8, 0xC8, 4}, {5, 5, 5, 5}};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(g.GetPixel(x, y), expected[y][x]) << x << "," << y;
}

TEST(PcxReader, OneBitRowsClearTheirPaddingAndStayInsideTheRow) {
    for (const std::int16_t width : {std::int16_t(13), std::int16_t(32)}) {
        // Bytes per line are rounded up to an even count: 13 pixels take 2 bytes and 32 take 4.
        const std::uint16_t bytesPerLine = std::uint16_t((width + 15) / 16 * 2);
        TBytes b =
            PcxHeader({.Bits = 1, .XMax = std::int16_t(width - 1), .YMax = 1, .BytesPerLine = bytesPerLine});
        // Each row is one run of 0xFF covering its whole line.
        for (int y = 0; y < 2; ++y) b.U8(0xC0 | bytesPerLine).U8(0xFF);
        TPixelGraphic g;
        Read(g, b.Bytes());
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < width; ++x) ASSERT_EQ(g.GetPixel(x, y), 1u) << width << ": " << x << "," << y;
            const std::uint8_t* row = g.ScanLine(y);
            // Bytes after the last used one must be zero: from byte 2 for a width of 13, from byte
            // 4 for 32.
            for (int i = width / 8 + (width % 8 != 0); i < g.BytesPerRow(); ++i)
                EXPECT_EQ(row[i], 0) << width;
            if (width % 8 != 0) {
                // With 13 pixels, byte 1 keeps only its five high bits (pixels 8 to 12), giving
                // 0xF8.
                EXPECT_EQ(row[width / 8], 0xF8);
            }
        }
    }
}

TEST(PcxReader, ShortLinesLeaveTheirMissingPixelsBlack) {
    // Bytes per line smaller than a row needs, for each layout.
    TBytes b24 = PcxHeader({.XMax = 2, .Planes = 3, .BytesPerLine = 1}).Raw({10, 20, 30});
    TPixelGraphic g24;
    Read(g24, b24.Bytes());
    EXPECT_EQ(g24.GetPixelColor(0, 0), RGB(10, 20, 30));
    EXPECT_EQ(g24.GetPixelColor(2, 0), RGB(0, 0, 0));

    // Zero bytes per line means no pixel data; the palette follows the header directly.
    TBytes b8 = PcxHeader({.XMax = 2, .BytesPerLine = 0});
    TPixelGraphic g8;
    Read(g8, TrailingPalette(b8).Bytes());
    EXPECT_EQ(g8.GetPixel(0, 0), 0u);

    TPixelGraphic g4;
    // 4 planes of one byte cover pixels 0 to 7 (value 15); pixels 8 to 11 stay 0.
    Read(g4, PcxHeader({.Bits = 1, .XMax = 11, .Planes = 4, .BytesPerLine = 1})
                 .Raw({0xFF, 0xFF, 0xFF, 0xFF})
                 .Bytes());
    EXPECT_EQ(g4.GetPixel(7, 0), 15u);
    EXPECT_EQ(g4.GetPixel(8, 0), 0u);
}

TEST(PcxReader, DamagedOrUnsupportedFilesFailWithTheirMessage) {
    // A valid 2x1 8-bit file whose palette starts with 0x0B instead of 0x0C.
    TBytes noMarker = PcxHeader({.XMax = 1, .BytesPerLine = 2}).Raw({1, 2});
    TrailingPalette(noMarker, 0x0B);
    struct TCase {
        const char* Name;
        std::vector<std::uint8_t> Bytes;
        const char* Message;
    };
    // The negative-width message carries no "PCX: " prefix; the cap case spans 65536x65536 with 24
    // bits; the cut-short case needs 2 bytes x 3 planes = 6 bytes per line for 3 lines, but has 7
    // bytes.
    const TCase cases[] = {
        {"short header", std::vector<std::uint8_t>(100, 0x0A), "PCX: Unexpected end of file"},
        {"palette info 2", PcxHeader({.Bits = 8, .PaletteInfo = 2}).Bytes(), "PCX: Unknown subformat"},
        {"reserved byte", PcxHeader({.Reserved = 1}).Bytes(), "PCX: Unknown subformat"},
        {"8 bits, 2 planes", PcxHeader({.Planes = 2}).Bytes(), "PCX: Unknown subformat"},
        {"4 bits, 1 plane", PcxHeader({.Bits = 4}).Bytes(), "PCX: Unknown subformat"},
        {"no palette marker", noMarker.Bytes(), "PCX: Unknown subformat"},
        {"shorter than a palette", PcxHeader({.BytesPerLine = 1}).Raw({1, 2, 3}).Bytes(),
         "PCX: Unknown subformat"},
        {"negative width", PcxHeader({.Bits = 1, .XMin = 5, .XMax = 2}).Bytes(), "Negative width"},
        {"larger than the raster cap",
         PcxHeader({.XMin = -32768, .YMin = -32768, .XMax = 32767, .YMax = 32767, .Planes = 3}).Bytes(),
         "PCX: Invalid size of image"},
        {"pixel data cut short",
         PcxHeader({.XMax = 1, .YMax = 2, .Planes = 3, .BytesPerLine = 2}).Raw({1, 2, 3, 4, 5, 6, 7}).Bytes(),
         "PCX: Unexpected end of file"},
    };
    for (const auto& c : cases) {
        TPixelGraphic g;
        // Every case starts from a 5x5 8-bit image, not an empty one.
        g.SetSize(5, 5, pf8Bit);
        EXPECT_EQ(ReadError(c.Bytes, g), c.Message) << c.Name;
    }

    // Failing before the pixels leaves an empty image; failing inside them keeps the rows read.
    TPixelGraphic g;
    g.SetSize(5, 5, pf8Bit);
    // A failure in the header checks leaves the image with height 0.
    ReadError(PcxHeader({.PaletteInfo = 2}).Bytes(), g);
    EXPECT_EQ(g.Height(), 0);
    // cases[9] holds one full line, planes R = 1,2, G = 3,4, B = 5,6, so pixel 1 is (2, 4, 6); the
    // partial second line is not copied.
    ReadError(cases[9].Bytes, g);
    EXPECT_EQ(g.Width(), 2);
    EXPECT_EQ(g.Height(), 3);
    EXPECT_EQ(g.GetPixelColor(1, 0), RGB(2, 4, 6));
    EXPECT_EQ(g.GetPixelColor(0, 1), RGB(0, 0, 0)); // the line that ran out is not moved in

    // The palette lookup leaves the stream where it was.
    platform::TMemoryStream s(noMarker.Bytes());
    TPixelGraphic h;
    EXPECT_THROW(TPCXFileFormatReader().Read(s, h, 0), EPGPCXFileFormatReader);
    // Position 128 lies right after the header, where the read of pixel data would start.
    EXPECT_EQ(s.Position(), 128);
}

TEST(PcxReader, AbortOnTheFirstRowKeepsAFullSizeImageAndEndsTheProgress) {
    // 2x3 24-bit; each line is one run of six 9s, 2 bytes for each of 3 planes.
    TBytes b = PcxHeader({.XMax = 1, .YMax = 2, .Planes = 3, .BytesPerLine = 2});
    for (int i = 0; i < 3; ++i) b.Raw({0xC6, 9});
    TPixelGraphic g;
    std::vector<int> steps;
    bool ended = false;
    // Aborting on the first call stops after row 0: one step, numbered 0 with maximum 3, yet the
    // end callback still runs and the image keeps all 3 rows, with row 1 black.
    g.SetOnProgress([&](TPixelGraphic&, int step, int max, bool& abort) {
        steps.push_back(step);
        EXPECT_EQ(max, 3);
        abort = true;
    });
    g.SetOnProgressEnd([&](TPixelGraphic&) { ended = true; });
    Read(g, b.Bytes());
    EXPECT_EQ(steps, std::vector<int>{0});
    EXPECT_TRUE(ended);
    EXPECT_EQ(g.Height(), 3);
    EXPECT_EQ(g.GetPixelColor(1, 0), RGB(9, 9, 9));
    EXPECT_EQ(g.GetPixelColor(1, 1), RGB(0, 0, 0));
}

TEST(PcxReader, InformationAndDetection) {
    struct TCase {
        std::uint8_t Version, Bits, Planes;
        const char* SubFormat;
        int BitsPerPixel;
        const char* Colors;
    };
    // Bits x planes give the bits per pixel, for example 8 x 3 = 24; the bounds give width 7 -
    // (-2) + 1 = 10 and height 5.
    const TCase cases[] = {
        {0, 1, 1, "Version 2.5 (0)", 1, "2"},
        {2, 8, 1, "Version 2.8 (2) with Palette", 8, "256"},
        {3, 1, 4, "Version 2.8 (3) without Palette", 4, "16"},
        {5, 8, 3, "Version 3.0 (5)", 24, "16.7M"},
        {4, 8, 4, "", 32, "4294967296"},
        {5, 8, 5, "Version 3.0 (5)", 40, "?"},
    };
    for (const auto& c : cases) {
        platform::TMemoryStream s(
            PcxHeader(
                {.Version = c.Version, .Bits = c.Bits, .XMin = -2, .XMax = 7, .YMax = 4, .Planes = c.Planes})
                .Bytes());
        TPGImageInfo info;
        // An empty extension makes GetImageInfo detect the format from the header.
        ASSERT_TRUE(GetImageInfo(s, "", 0, info)) << c.SubFormat;
        EXPECT_EQ(info.Description, "Paintbrush");
        EXPECT_EQ(info.SubFormat, c.SubFormat);
        EXPECT_EQ(info.BitsPerPixel, c.BitsPerPixel) << c.SubFormat;
        EXPECT_EQ(info.Colors, c.Colors) << c.SubFormat;
        EXPECT_EQ(info.Width, 10);
        EXPECT_EQ(info.Height, 5);
    }
    // Index 1 of a one-image file fails with different texts in GetInfo and Read.
    platform::TMemoryStream s(PcxHeader({}).Bytes());
    TPGImageInfo info;
    try {
        TPCXFileFormatReader().GetInfo(s, 1, info);
        ADD_FAILURE();
    } catch (const EPGPCXFileFormatReader& e) {
        EXPECT_STREQ(e.what(), "PCX: Invalid value for Index");
    }
    TPixelGraphic g;
    try {
        TPCXFileFormatReader().Read(s, g, 1);
        ADD_FAILURE();
    } catch (const EPGPCXFileFormatReader& e) {
        EXPECT_STREQ(e.what(), "PCX: Index invalid");
    }

    // A leading 10 alone is not enough: a TGA file with a 10-byte ID starts with it too.
    const TPCXFileFormatReader reader;
    // MatchesHeader looks at the first four bytes: the leading 10, version, encoding and bits.
    // Version 6, 3 bits, encoding 2, a leading 11 and a three-byte header are all rejected.
    const std::pair<std::vector<std::uint8_t>, bool> headers[] = {
        {{0x0A, 5, 1, 8}, true},  {{0x0A, 0, 0, 1}, true},  {{0x0A, 3, 1, 4}, true},
        {{0x0A, 2, 1, 2}, true},  {{0x0A, 6, 1, 8}, false}, {{0x0A, 5, 1, 3}, false},
        {{0x0A, 0, 2, 0}, false}, {{0x0B, 5, 1, 8}, false}, {{0x0A, 5, 1}, false},
    };
    // Prints the version byte when a case fails.
    for (const auto& [header, matches] : headers)
        EXPECT_EQ(reader.MatchesHeader(header), matches) << int(header[1]);
}

} // namespace
} // namespace pg
