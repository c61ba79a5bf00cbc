// The PBM, PGM and PPM readers and writers: headers, comments and maxvals, the six forms against
// netpbm, damaged files, progress, the writers' exact output and the conversion on save.
#include "formats/Pnm.h"

#include "NetpbmReference.h"
#include "pgraphic/Exceptions.h"
#include "pgraphic/FileFormat.h"
#include "pgraphic/PixelGraphic.h"
#include "platform/Stream.h"

#include <gtest/gtest.h>
#include <string>

namespace pg {
namespace {

// Copies the text into a byte vector for a memory stream. Embedded NUL bytes survive because the
// string_view cases are built with explicit lengths.
std::vector<std::uint8_t> Bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

// Reads through the PPM reader, which takes all six forms.
void Read(TPixelGraphic& g, std::string_view text) {
    platform::TMemoryStream s(Bytes(text));
    TPPMFileFormatReader().Read(s, g, 0);
}

// Returns the PxM reader's message, or "no error", which matches none of the expected messages, so
// a read that wrongly succeeds still fails the comparison. g belongs to the caller so it can be
// inspected after a partial read.
std::string ReadError(TPixelGraphic& g, std::string_view text) {
    try {
        Read(g, text);
    } catch (const EPGPxMFileFormatReader& e) {
        return e.what();
    }
    return "no error";
}

// Rows from the top: palette indices for 1 and 8 bits, colours for 24 bits.
std::vector<std::uint32_t> Pixels(const TPixelGraphic& g) {
    std::vector<std::uint32_t> p;
    for (std::int32_t y = 0; y < g.Height(); ++y)
        for (std::int32_t x = 0; x < g.Width(); ++x) p.push_back(g.GetPixel(x, y));
    return p;
}

TEST(PnmReader, HeadersCommentsAndSamplesOfEveryForm) {
    using V = std::vector<std::uint32_t>;
    struct TCase {
        std::string_view Text;
        TPixelFormat Format;
        TPaletteIdent Ident;
        std::int32_t Width, Height;
        V Pixels;
    };
    // Samples become sample * 255 / maxval, truncated: 500 of 1000 and 32768 of 65535 both give
    // 127, and 50, 10, 20 and 30 of 100 in the P6 case give 127, 25, 51 and 76. In PBM any nonzero
    // token, 10 included, becomes index 0 and a 0 becomes index 1; the P4 byte 0xA5 = 10100101
    // gives 0,1,0,1,1,0,1,0.
    const TCase cases[] = {
        {"P3\n# two pixels\n2 1\n255\n255 0 0 0 0 255\n", pf24Bit, pTrueColor, 2, 1,
         V{RGB(255, 0, 0), RGB(0, 0, 255)}},
        // Comments right after the digit and between samples; a comment's line feed ends a number.
        {"P2#c\n2#d\n1 255 10#x\n20\n", pf8Bit, pGray256, 2, 1, V{10, 20}},
        {"P2 3 1 1000 1000 500 0\n", pf8Bit, pGray256, 3, 1, V{255, 127, 0}},
        {"P2 3 1 65535 65535 32768 1\n", pf8Bit, pGray256, 3, 1, V{255, 127, 0}},
        {"P2 2 1 1 1 0\n", pf8Bit, pGray256, 2, 1, V{255, 0}},
        // Samples above maxval wrap: 300 * 255 / 100 = 765 = 3 * 256 - 3.
        {"P3 1 1 100 300 100 0 ", pf24Bit, pTrueColor, 1, 1, V{RGB(253, 255, 0)}},
        // Non-digits of any kind separate numbers; samples are whole tokens.
        {"P1\n3 2\n1,0;1 x0 y1 z0\n", pf1Bit, pBlackWhite, 3, 2, V{0, 1, 0, 1, 0, 1}},
        {"P1 2 1 10 0 ", pf1Bit, pBlackWhite, 2, 1, V{0, 1}},
        // A 10-pixel row takes 2 bytes; the padding bits do not matter.
        {std::string_view("P4\n10 2\n\xA5\x7F\x5A\x80", 12), pf1Bit, pBlackWhite, 10, 2,
         V{0, 1, 0, 1, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 1}},
        {std::string_view("P5 3 1 255\n\x00\x80\xFF", 14), pf8Bit, pGray256, 3, 1, V{0, 128, 255}},
        {std::string_view("P5 2 1 1\n\x01\x00", 11), pf8Bit, pGray256, 2, 1, V{255, 0}},
        {std::string_view("P6 1 2 100\n\x64\x00\x32\x0A\x14\x1E", 17), pf24Bit, pTrueColor, 1, 2,
         V{RGB(255, 0, 127), RGB(25, 51, 76)}},
    };
    for (const auto& c : cases) {
        TPixelGraphic g;
        ASSERT_NO_THROW(Read(g, c.Text)) << c.Text;
        EXPECT_EQ(g.PixelFormat(), c.Format) << c.Text;
        EXPECT_EQ(g.PaletteIdent(), c.Ident) << c.Text;
        EXPECT_EQ(g.Width(), c.Width) << c.Text;
        EXPECT_EQ(g.Height(), c.Height) << c.Text;
        EXPECT_EQ(Pixels(g), c.Pixels) << c.Text;
    }
}

TEST(PnmReader, DamagedAndUnsupportedFilesFailWithTheirMessage) {
    struct TCase {
        std::string_view Text;
        const char* Message;
    };
    // The P must be the very first byte and upper case, so a leading space, a byte-order mark or a
    // lower-case p fail before the digit is read. Zero sizes, a maxval of 0 and a binary maxval
    // above 255 count as unsupported, while 30000 x 30000 fails as a size limit.
    const TCase cases[] = {
        {" P3 1 1 255 0 0 0", "PBM, PGM, PPM: Not a PBM, PGM, PPM file"},
        {"\xEF\xBB\xBFP3 1 1 255 0 0 0", "PBM, PGM, PPM: Not a PBM, PGM, PPM file"},
        {"p3 1 1 255 0 0 0", "PBM, PGM, PPM: Not a PBM, PGM, PPM file"},
        {"P7 1 1 255 0", "PBM, PGM, PPM: Unknown subformat"},
        {"P0 1 1 255 0", "PBM, PGM, PPM: Unknown subformat"},
        {"P", "PBM, PGM, PPM: Unexpected end of file"},
        {"P2 0 5 255 ", "PBM, PGM, PPM: Not supported subformat"},
        {"P2 5 0 255 ", "PBM, PGM, PPM: Not supported subformat"},
        {"P5 1 1 1000 xx", "PBM, PGM, PPM: Not supported subformat"},
        {"P2 1 1 0 0 ", "PBM, PGM, PPM: Not supported subformat"},
        {"P6 1 1 0 abc", "PBM, PGM, PPM: Not supported subformat"},
        // Sizes are taken in 64 bits: 2^32 + 2 does not wrap round to 2.
        {"P2 4294967298 1 255 1 2", "PBM, PGM, PPM: Not supported subformat"},
        {"P2 2147483648 1 255 1 2", "PBM, PGM, PPM: Not supported subformat"},
        {"P6 30000 30000 255\n", "PBM, PGM, PPM: Invalid size of image"},
        {"P6 1777775000 2118420307 255\n", "PBM, PGM, PPM: Invalid size of image"}, // beyond 64 bits
        {"P1 2 2 0110", "PBM, PGM, PPM: Unexpected end of file"},
        {"P3 2 1 255 1 2 3 4", "PBM, PGM, PPM: Unexpected end of file"},
        {"P4 9 2 \x01\x02\x03", "PBM, PGM, PPM: Unexpected end of file"},
        // Cut inside the last sample (or the header): the number's value is not known.
        {"P2 3 1 255\n1 67 5", "PBM, PGM, PPM: Unexpected end of file"},
        {"P3 1 1 255 1 2 3", "PBM, PGM, PPM: Unexpected end of file"},
        {"P1 1 1 1", "PBM, PGM, PPM: Unexpected end of file"},
        {"P5 3 1 25", "PBM, PGM, PPM: Unexpected end of file"},
    };
    for (const auto& c : cases) {
        TPixelGraphic g;
        EXPECT_EQ(ReadError(g, c.Text), c.Message) << c.Text;
    }

    // A failure inside the pixels keeps the size and the rows read so far.
    TPixelGraphic g;
    // 11 header bytes are followed by 10 samples. Row 0 takes 6 of them; row 1 gets one whole
    // pixel (7,8,9) and one byte of the next. The expectation keeps that whole pixel and leaves
    // the rest at 0.
    EXPECT_EQ(ReadError(g, std::string_view("P6 2 3 255\n\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A", 21)),
              "PBM, PGM, PPM: Unexpected end of file");
    EXPECT_EQ(g.Width(), 2);
    EXPECT_EQ(g.Height(), 3);
    EXPECT_EQ(Pixels(g), (std::vector<std::uint32_t>{RGB(1, 2, 3), RGB(4, 5, 6), RGB(7, 8, 9), 0, 0, 0}));

    platform::TMemoryStream s(Bytes("P2 1 1 255 0 "));
    try {
        // Index 1 is refused by the single-image reader, and this message uses the "PxM" prefix
        // rather than the format list.
        TPGMFileFormatReader().Read(s, g, 1);
        ADD_FAILURE();
    } catch (const EPGPxMFileFormatReader& e) {
        EXPECT_STREQ(e.what(), "PxM: Index invalid");
    }
}

TEST(PnmReader, DetectionAndInformation) {
    struct TCase {
        std::string_view Text;
        const char* Description;
        const char* SubFormat;
        int Bits;
        const char* Colors;
    };
    const TCase cases[] = {
        {"P1 7 3 ", "Portable Bitmap", "ASCII", 1, "2"},
        {"P4#x\n7 3\n", "Portable Bitmap", "Binary", 1, "2"},
        {"P2 7 3 9", "Portable Graymap", "ASCII", 8, "256"},
        {"P5 7 3 9", "Portable Graymap", "Binary", 8, "256"},
        {"P3 7 3 9", "Portable Pixelmap", "ASCII", 24, "16.7M"},
        {"P6 7 3 9", "Portable Pixelmap", "Binary", 24, "16.7M"},
    };
    for (const auto& c : cases) {
        platform::TMemoryStream s(Bytes(c.Text));
        TPGImageInfo info;
        // The extension is empty, so the format is recognised from the content alone. BitsPerPixel
        // is 1, 8 or 24 by form whatever maxval says (9 here), and P4's comment right after the
        // digit is skipped.
        ASSERT_TRUE(GetImageInfo(s, "", 0, info)) << c.Text;
        EXPECT_EQ(info.Description, c.Description);
        EXPECT_EQ(info.SubFormat, c.SubFormat);
        EXPECT_EQ(info.BitsPerPixel, c.Bits);
        EXPECT_EQ(info.Colors, c.Colors);
        EXPECT_EQ(info.Width, 7);
        EXPECT_EQ(info.Height, 3);
    }
    platform::TMemoryStream s(Bytes("P2 7 3 9"));
    TPGImageInfo info;
    try {
        TPGMFileFormatReader().GetInfo(s, 1, info);
        ADD_FAILURE();
    } catch (const EPGPxMFileFormatReader& e) {
        EXPECT_STREQ(e.what(), "PBM, PGM, PPM: Invalid value for Index");
    }
    // The shared reading routine takes every form, whatever the extension says.
    TPixelGraphic g;
    platform::TMemoryStream colour(Bytes("P3 1 1 255 1 2 3 "));
    // A PBM reader given a P3 file still gives a colour pixel.
    TPBMFileFormatReader().Read(colour, g, 0);
    EXPECT_EQ(g.GetPixelColor(0, 0), RGB(1, 2, 3));
}

TEST(PnmReader, AbortStopsAfterTheCurrentRow) {
    TPixelGraphic g;
    std::vector<int> steps;
    bool ended = false;
    // The reports are one per row starting at 0. The abort set at step 1 lets row 1 (value 8)
    // finish, leaves row 2 at 0 and still calls the progress-end handler.
    g.SetOnProgress([&](TPixelGraphic&, int step, int, bool& abort) {
        steps.push_back(step);
        abort = step == 1;
    });
    g.SetOnProgressEnd([&](TPixelGraphic&) { ended = true; });
    Read(g, "P2 1 3 255 7 8 9 ");
    EXPECT_EQ(steps, (std::vector<int>{0, 1}));
    EXPECT_TRUE(ended);
    EXPECT_EQ(Pixels(g), (std::vector<std::uint32_t>{7, 8, 0}));
}

// A 24-bit image with varied colours, width 13 so that no row is a whole number of bytes in 1 bit.
void FillPicture(TPixelGraphic& g) {
    // 13 bits need 2 bytes in P4, with 3 padding bits per row.
    g.SetSize(13, 7, pf24Bit);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 13; ++x)
            g.SetPixel(x, y, RGB(std::uint8_t(x * 19), std::uint8_t(y * 37), std::uint8_t(x * y * 5)));
}

TEST(PnmReaderWriter, EveryFormRoundTripsThroughNetpbm) {
    test::TNetpbm netpbm("pgraphic-pnm");
    TPixelGraphic picture;
    FillPicture(picture);
    // Saving this 24-bit picture as pgm or pbm loses colour; ignoring the warning lets the save go
    // on and convert.
    picture.SetSaveColorResWarningAction(pgwaIgnore);
    for (const bool binary : {false, true}) {
        // PGPxMBinary chooses between the plain forms P1 to P3 and the binary forms P4 to P6 for
        // every writer here; it is set back to false after the loop.
        PGPxMBinary = binary;
        for (const char* ext : {"ppm", "pgm", "pbm"}) {
            const std::string name = std::string("ours.") + ext;
            picture.SaveToFile(netpbm.File(name));
            // netpbm reads what we wrote and writes the other form, which we read back. Its plain
            // PBM packs the digits without separators, which this format's reader takes as one
            // number per run of digits, so that form is left out.
            ASSERT_TRUE(netpbm.Run("pnmtopnm " + name + " | ppmtoppm > ref.ppm")) << name;
            const auto reference = netpbm.Colours("ref.ppm");
            TPixelGraphic ours;
            ours.LoadFromFile(netpbm.File(name));
            EXPECT_EQ(test::ColoursOf(ours), reference.Pixels) << name << " binary " << binary;
            // For binary files the other form is the plain one, made by pnmtoplainpnm; its plain
            // PBM is the case left out.
            if (binary && std::string_view(ext) == "pbm") continue;
            ASSERT_TRUE(
                netpbm.Run(std::string(binary ? "pnmtoplainpnm " : "pnmtopnm ") + name + " > theirs.pnm"))
                << name;
            TPixelGraphic theirs;
            theirs.LoadFromFile(netpbm.File("theirs.pnm"));
            EXPECT_EQ(test::ColoursOf(theirs), reference.Pixels) << name << " binary " << binary;
            // netpbm's copy must load into the same pixel format as ours, not just the same
            // colours.
            EXPECT_EQ(theirs.PixelFormat(), ours.PixelFormat()) << name;
        }
    }
    PGPxMBinary = false;
}

// Encodes with any PNM writer into memory and returns the bytes as a string, so expected output
// can be written as literals, with explicit lengths where they hold NUL bytes.
std::string Written(TFileFormatWriter& writer, TPixelGraphic& g) {
    platform::TMemoryStream s;
    writer.Write(s, g);
    return {s.Bytes().begin(), s.Bytes().end()};
}

TEST(PnmWriter, WritesEachFormByteForByte) {
    TPixelGraphic gray;
    gray.SetSize(3, 2, pf8Bit);
    gray.SetPaletteIdent(pGray256);
    const std::uint32_t levels[] = {0, 128, 255, 1, 22, 3};
    for (int i = 0; i < 6; ++i) gray.SetPixel(i % 3, i / 3, levels[i]);

    TPixelGraphic colour;
    colour.SetSize(2, 1, pf24Bit);
    colour.SetPixel(0, 0, RGB(255, 0, 7));
    colour.SetPixel(1, 0, RGB(0, 10, 255));

    // 1 bit with white first: bits come from the colours, not from the raw indices.
    TPixelGraphic mono;
    mono.SetSize(10, 2, pf1Bit);
    mono.SetPaletteCount(2);
    mono.SetPaletteEntry(0, RGB(255, 255, 255));
    mono.SetPaletteEntry(1, RGB(0, 0, 0));
    // Index 1 is black here, so pixels 0, 3, 6 and 9 of row 0 are black and print as 1 in P1.
    for (int x = 0; x < 10; ++x) mono.SetPixel(x, 0, x % 3 == 0 ? 1 : 0);
    mono.SetPixel(9, 1, 1);

    TPBMFileFormatWriter pbm;
    TPGMFileFormatWriter pgm;
    TPPMFileFormatWriter ppm;
    PGPxMBinary = false;
    EXPECT_EQ(Written(pgm, gray), "P2\n3 2\n255\n0 128 255\n1 22 3\n");
    EXPECT_EQ(Written(ppm, colour), "P3\n2 1\n255\n255 0 7 0 10 255\n");
    EXPECT_EQ(Written(pbm, mono), "P1\n10 2\n1 0 0 1 0 0 1 0 0 1\n0 0 0 0 0 0 0 0 0 1\n");
    PGPxMBinary = true;
    EXPECT_EQ(Written(pgm, gray), std::string("P5\n3 2\n255\n\x00\x80\xFF\x01\x16\x03", 17));
    EXPECT_EQ(Written(ppm, colour), std::string("P6\n2 1\n255\n\xFF\x00\x07\x00\x0A\xFF", 17));
    // Row 0 packs as 10010010 = 0x92 and 01000000 = 0x40 with the six padding bits clear; row 1
    // has only pixel 9 black, giving 0x00 0x40.
    EXPECT_EQ(Written(pbm, mono), std::string("P4\n10 2\n\x92\x40\x00\x40", 12));
    PGPxMBinary = false;

    // Rows longer than the 1024-byte output buffer stay whole lines.
    TPixelGraphic wide;
    wide.SetSize(700, 2, pf24Bit);
    // Each pixel prints as about six bytes, so a 700-pixel row is some 4200 bytes, several times
    // the buffer. The expectation has exactly one line feed per row and none inside a row.
    const std::string text = Written(ppm, wide);
    std::string row;
    for (int x = 0; x < 700; ++x) row += x == 0 ? "0 0 0" : " 0 0 0";
    EXPECT_EQ(text, "P3\n700 2\n255\n" + row + "\n" + row + "\n");
}

TEST(PnmWriter, RefusesImagesItCannotStoreAndWritesNothing) {
    TPixelGraphic mono;
    mono.SetSize(2, 2, pf1Bit);
    mono.SetPaletteIdent(pBlackWhite);
    TPixelGraphic colours8;
    colours8.SetSize(2, 2, pf8Bit);
    colours8.SetPaletteCount(256); // all black: indices are not gray levels
    TPixelGraphic colour;
    colour.SetSize(2, 2, pf24Bit);
    TPixelGraphic empty;
    empty.SetSize(0, 3, pf24Bit);

    TPBMFileFormatWriter pbm;
    TPGMFileFormatWriter pgm;
    TPPMFileFormatWriter ppm;
    TPPMFileFormatWriter upper;
    // An upper-case "PPM" extension is refused as unknown, so the writer's choice of form matches
    // the extension case-sensitively.
    upper.Extension = "PPM";
    struct TCase {
        TFileFormatWriter& Writer;
        TPixelGraphic& Image;
        const char* Message;
    };
    const TCase cases[] = {
        {ppm, mono, "PPM: Invalid color resolution"},
        {pgm, colour, "PGM: Invalid color resolution"},
        {pgm, colours8, "PGM: Invalid color resolution"},
        {pbm, colour, "PBM: Invalid color resolution"},
        {ppm, empty, "PBM, PGM, PPM: Width = 0 or Height = 0"},
        {upper, colour, "PBM, PGM, PPM: Unknown file extension \"PPM\""},
    };
    for (const auto& c : cases) {
        platform::TMemoryStream s;
        bool started = false;
        // After each refusal the stream must still be empty and progress must never have started,
        // so every check runs before any output.
        c.Image.SetOnProgressStart([&](TPixelGraphic&) { started = true; });
        try {
            c.Writer.Write(s, c.Image);
            ADD_FAILURE() << c.Message;
        } catch (const EPGPxMFileFormatWriter& e) {
            EXPECT_STREQ(e.what(), c.Message);
        }
        EXPECT_TRUE(s.Bytes().empty()) << c.Message;
        EXPECT_FALSE(started) << c.Message;
    }
}

TEST(PnmWriter, WritesEveryRowEvenWhenAskedToAbort) {
    TPixelGraphic g;
    g.SetSize(2, 3, pf24Bit);
    int steps = 0;
    bool ended = false;
    // Abort is requested at every step, yet all three rows are written: steps counts one report
    // per row, and the progress-end handler still fires.
    g.SetOnProgress([&](TPixelGraphic&, int, int, bool& abort) {
        ++steps;
        abort = true;
    });
    g.SetOnProgressEnd([&](TPixelGraphic&) { ended = true; });
    TPPMFileFormatWriter ppm;
    EXPECT_EQ(Written(ppm, g), "P3\n2 3\n255\n0 0 0 0 0 0\n0 0 0 0 0 0\n0 0 0 0 0 0\n");
    EXPECT_EQ(steps, 3);
    EXPECT_TRUE(ended);
}

TEST(PnmWriter, SavingConvertsToTheWritersResolution) {
    test::TNetpbm dir("pgraphic-pnm-save");
    TPixelGraphic picture;
    FillPicture(picture);
    picture.SetSaveColorResWarningAction(pgwaIgnore);
    // The extension picks the writer, and the 24-bit picture is converted to that writer's
    // resolution on save.
    picture.SaveToFile(dir.File("photo.pgm"));
    picture.SaveToFile(dir.File("photo.pbm"));

    TPixelGraphic gray;
    gray.LoadFromFile(dir.File("photo.pgm"));
    EXPECT_EQ(gray.PixelFormat(), pf8Bit);
    EXPECT_EQ(gray.PaletteIdent(), pGray256);
    const auto text = dir.Bytes("photo.pgm");
    // Without PGPxMBinary set the PGM is plain text with a maxval of 255.
    EXPECT_EQ(std::string(text.begin(), text.begin() + 11), "P2\n13 7\n255");
    // Grays follow the colours' brightness: a brighter pixel never gets a darker gray.
    EXPECT_LT(gray.GetPixel(0, 0), gray.GetPixel(12, 0));

    TPixelGraphic mono;
    mono.LoadFromFile(dir.File("photo.pbm"));
    EXPECT_EQ(mono.PixelFormat(), pf1Bit);
    EXPECT_EQ(mono.Width(), 13);
}

} // namespace
} // namespace pg
