// The PNG writer's colour types and gamma, and the reader's warnings, damaged files and size limits
// on fixtures made here.
#include "formats/Png.h"

#include "pgraphic/Exceptions.h"
#include "pgraphic/PixelGraphic.h"
#include "platform/MessageBox.h"
#include "platform/Stream.h"

#include <cstring>
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

namespace pg {
namespace {

// Encodes g with a PNG writer into an in-memory stream and hands back the bytes, so tests can
// inspect the header or splice chunks into the file without going through disk.
std::vector<std::uint8_t> Written(TPixelGraphic& g) {
    platform::TMemoryStream stream;
    TPNGFileFormatWriter().Write(stream, g);
    return stream.TakeBytes();
}

// Returns the message of the PNG reader's exception, or an empty string when the read succeeds.
// Only EPGPNGFileFormatReaderWriter is caught, so any other exception escapes and fails the test.
// The default pgwaRaise makes every warning a failure unless the caller passes a milder action.
std::string ReadFailure(const std::vector<std::uint8_t>& file, TPGWarningAction action = pgwaRaise) {
    platform::TMemoryStream stream(file);
    TPixelGraphic g;
    g.SetReadWarningAction(action);
    try {
        TPNGFileFormatReader().Read(stream, g, 0);
    } catch (const EPGPNGFileFormatReaderWriter& e) {
        return e.what();
    }
    return "";
}

// The defaults stay in place when libpng rejects the file or no gAMA chunk is found, so a colour
// type of -1 or a gamma of 0 shows up in the comparison rather than passing unnoticed.
struct THeader {
    int ColorType = -1;
    int BitDepth = 0;
    double Gamma = 0;
};

// What libpng itself reads from the header of a file.
THeader HeaderOf(const std::vector<std::uint8_t>& file) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    THeader h;
    // The raw bytes are read only once libpng has accepted the signature and header. Offsets 24
    // and 25 are IHDR's bit depth and colour type: 8 signature bytes, 4 length, 4 type, 4 width
    // and 4 height come first (8 + 16 = 24).
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) return h;
    png_image_free(&image);
    h.ColorType = file[25];
    h.BitDepth = file[24];
    // Walks the chunks after the signature. Each chunk is a 4-byte big-endian length, a 4-byte
    // type, the data and a 4-byte CRC, so the step is 12 + length. The walk stops once fewer than
    // 12 bytes remain. gAMA holds gamma times 100000, so 55556 reads as 0.55556.
    for (std::size_t i = 8; i + 12 <= file.size();) {
        const std::uint32_t length =
            std::uint32_t(file[i]) << 24 | file[i + 1] << 16 | file[i + 2] << 8 | file[i + 3];
        if (std::string(file.begin() + std::ptrdiff_t(i + 4), file.begin() + std::ptrdiff_t(i + 8)) == "gAMA")
            h.Gamma =
                (std::uint32_t(file[i + 8]) << 24 | file[i + 9] << 16 | file[i + 10] << 8 | file[i + 11]) /
                1e5;
        i += 12 + length;
    }
    return h;
}

// 24-bit images get a gradient from x and y with blue fixed at 200; indexed images get (x + y) %
// 4, cycling through indices 0 to 3 along each diagonal.
void Fill(TPixelGraphic& g) {
    for (int y = 0; y < g.Height(); ++y)
        for (int x = 0; x < g.Width(); ++x)
            g.SetPixel(x, y,
                       g.PixelFormat() == pf24Bit ? RGB(std::uint8_t(x * 20), std::uint8_t(y * 30), 200)
                                                  : std::uint32_t((x + y) % 4));
}

// Each case pairs a pixel format and palette with the colour type and depth the writer must
// choose. pGray256 becomes a grey image, while pGray16 is still written as a 4-bit palette.
TEST(Png, TheWriterPicksTheColourTypeAndKeepsEveryPixel) {
    struct {
        TPixelFormat Format;
        TPaletteIdent Palette;
        int ColorType;
        int BitDepth;
    } const cases[] = {
        {pf1Bit, pBlackWhite, PNG_COLOR_TYPE_PALETTE, 1}, {pf4Bit, pGray16, PNG_COLOR_TYPE_PALETTE, 4},
        {pf4Bit, pSys16, PNG_COLOR_TYPE_PALETTE, 4},      {pf8Bit, pGray256, PNG_COLOR_TYPE_GRAY, 8},
        {pf8Bit, pSpecial216, PNG_COLOR_TYPE_PALETTE, 8}, {pf24Bit, pTrueColor, PNG_COLOR_TYPE_RGB, 8},
    };
    for (const auto& c : cases) {
        TPixelGraphic g;
        g.SetSize(11, 5, c.Format);
        g.SetPaletteIdent(c.Palette);
        Fill(g);
        const auto file = Written(g);
        const THeader h = HeaderOf(file);
        EXPECT_EQ(h.ColorType, c.ColorType) << int(c.Format);
        EXPECT_EQ(h.BitDepth, c.BitDepth) << int(c.Format);
        // The default gamma of 1.8 is written as its inverse.
        EXPECT_NEAR(h.Gamma, 0.5556, 0.0001);

        // The bytes are read back through the index loader with the "png" key, and the colours
        // must match pixel for pixel, not the indices.
        platform::TMemoryStream stream(file);
        TPixelGraphic back;
        back.LoadIndexFromStream(stream, "png", 0);
        ASSERT_EQ(back.PixelFormat(), c.Format);
        for (int y = 0; y < g.Height(); ++y)
            for (int x = 0; x < g.Width(); ++x)
                ASSERT_EQ(back.GetPixelColor(x, y), g.GetPixelColor(x, y))
                    << int(c.Format) << " " << x << "," << y;
    }
}

TEST(Png, GammaIsWrittenOnlyWhenAsked) {
    TPixelGraphic g;
    g.SetSize(3, 3, pf24Bit);
    // 2.2 is stored inverted and scaled, 1 / 2.2 = 0.45455, which HeaderOf divides back out of the
    // gAMA integer.
    g.SetGamma(2.2L);
    EXPECT_NEAR(HeaderOf(Written(g)).Gamma, 0.45455, 0.00001);
    // The global switch is turned back on right after the one write that needs it off, so later
    // tests see the default again.
    PGPNGWriteGamma = false;
    const THeader h = HeaderOf(Written(g));
    PGPNGWriteGamma = true;
    EXPECT_EQ(h.Gamma, 0);
}

// Builds a chunk as big-endian length, type, data and a CRC-32 over type and data (offset 4 skips
// the length). With goodCrc false the lowest CRC bit is flipped, so the chunk is damaged but its
// framing stays readable.
std::vector<std::uint8_t> Chunk(const char* type, std::vector<std::uint8_t> data, bool goodCrc = true) {
    std::vector<std::uint8_t> chunk;
    const auto length = std::uint32_t(data.size());
    for (int shift = 24; shift >= 0; shift -= 8) chunk.push_back(std::uint8_t(length >> shift));
    chunk.insert(chunk.end(), type, type + 4);
    chunk.insert(chunk.end(), data.begin(), data.end());
    std::uint32_t crc = std::uint32_t(crc32(0, chunk.data() + 4, uInt(chunk.size() - 4)));
    if (!goodCrc) crc ^= 1;
    for (int shift = 24; shift >= 0; shift -= 8) chunk.push_back(std::uint8_t(crc >> shift));
    return chunk;
}

// A small grey file with extra chunks put in before its image data.
std::vector<std::uint8_t> WithChunksBeforeData(const std::vector<std::vector<std::uint8_t>>& chunks) {
    TPixelGraphic g;
    g.SetSize(4, 4, pf8Bit);
    g.SetPaletteIdent(pGray256);
    auto file = Written(g);
    // 8 signature bytes plus the IHDR chunk: 4 length + 4 type + 13 data + 4 CRC = 25.
    const std::size_t ihdrEnd = 8 + 25;
    // Each chunk is inserted at the same offset, starting from the last, so they end up in the
    // order given.
    for (auto it = chunks.rbegin(); it != chunks.rend(); ++it)
        file.insert(file.begin() + std::ptrdiff_t(ihdrEnd), it->begin(), it->end());
    return file;
}

TEST(Png, EveryWarningReachesTheWarningAction) {
    const auto file = WithChunksBeforeData({Chunk("tIME", {7, 234, 12, 12, 19, 40, 0}, false),
                                            Chunk("pHYs", {0, 0, 11, 19, 0, 0, 11, 19, 1}, false)});
    // Boxes is the number of message boxes expected. Two chunks with bad CRCs give two warnings:
    // OK answers show two boxes, a Cancel on the first stops after one, and Ignore and Raise show
    // none.
    struct {
        TPGWarningAction Action;
        platform::TModalResult Answer;
        bool Fails;
        int Boxes;
    } const cases[] = {
        {pgwaIgnore, platform::TModalResult::mrOK, false, 0},
        {pgwaOKBox, platform::TModalResult::mrOK, false, 2},
        {pgwaOKCancelBox, platform::TModalResult::mrOK, false, 2},
        {pgwaOKCancelBox, platform::TModalResult::mrCancel, true, 1},
        {pgwaRaise, platform::TModalResult::mrOK, true, 0},
    };
    for (const auto& c : cases) {
        std::vector<platform::TMessageBoxRequest> boxes;
        // The recorder captures every box and answers with the case's result instead of showing a
        // dialog; it is only in force for one loop pass.
        platform::TScopedMessageBoxHandler recorder([&](const platform::TMessageBoxRequest& box) {
            boxes.push_back(box);
            return c.Answer;
        });
        const std::string failure = ReadFailure(file, c.Action);
        ASSERT_EQ(int(boxes.size()), c.Boxes) << int(c.Action);
        for (const auto& box : boxes) {
            EXPECT_EQ(box.Caption, "PNG Warning");
            EXPECT_NE(box.Text, "");
        }
        if (!c.Fails) {
            EXPECT_EQ(failure, "") << int(c.Action);
        } else if (c.Action == pgwaRaise) {
            EXPECT_TRUE(failure.starts_with("PNG: ") && failure.size() > 5) << failure;
        } else {
            EXPECT_EQ(failure, "PNG: Operation aborted on user request");
        }
    }
}

TEST(Png, DamagedAndOversizedFilesFailWithAPngMessage) {
    TPixelGraphic g;
    g.SetSize(20, 20, pf24Bit);
    Fill(g);
    auto file = Written(g);
    // Dropping the last 30 bytes leaves the file ending before all its chunks are read; a file
    // that is only the signature must fail with the same message.
    file.resize(file.size() - 30);
    EXPECT_EQ(ReadFailure(file), "PNG: Unexpected end of file");
    EXPECT_EQ(ReadFailure({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}), "PNG: Unexpected end of file");

    // The header of a file declaring width x height RGB pixels, and an empty data chunk.
    const auto declaring = [](std::uint32_t width, std::uint32_t height) {
        std::vector<std::uint8_t> ihdr;
        for (const std::uint32_t v : {width, height})
            for (int shift = 24; shift >= 0; shift -= 8) ihdr.push_back(std::uint8_t(v >> shift));
        // Bit depth 8 and colour type 2 (RGB), then compression, filter and interlace methods 0.
        ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
        std::vector<std::uint8_t> f = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
        for (const auto& chunk : {Chunk("IHDR", ihdr), Chunk("IDAT", {})})
            f.insert(f.end(), chunk.begin(), chunk.end());
        return f;
    };
    // 30000 x 30000 must give the reader's own size message, while 20000000 x 1 only has to fail
    // with some non-empty PNG message.
    EXPECT_EQ(ReadFailure(declaring(30000, 30000)), "PNG: Invalid size of image");
    const std::string tooWide = ReadFailure(declaring(20000000, 1));
    EXPECT_TRUE(tooWide.starts_with("PNG: ") && tooWide.size() > 5) << tooWide;
}

TEST(Png, IndicesBeyondThePaletteGetBlackEntries) {
    // A 3 x 1 palette picture of two colours whose middle pixel uses index 7.
    std::vector<std::uint8_t> ihdr = {0, 0, 0, 3, 0, 0, 0, 1, 8, 3, 0, 0, 0};
    const std::uint8_t row[] = {0, 1, 7, 0}; // filter byte, then the indices
    // 64 bytes is ample room for 4 compressed bytes; compress sets packed to the real size, which
    // the resize then keeps.
    std::vector<std::uint8_t> data(64);
    uLongf packed = uLongf(data.size());
    ASSERT_EQ(compress(data.data(), &packed, row, sizeof row), Z_OK);
    data.resize(packed);
    std::vector<std::uint8_t> file = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    // PLTE holds just two entries, (10,20,30) and (40,50,60), so index 7 points past the palette.
    for (const auto& chunk : {Chunk("IHDR", ihdr), Chunk("PLTE", {10, 20, 30, 40, 50, 60}),
                              Chunk("IDAT", data), Chunk("IEND", {})})
        file.insert(file.end(), chunk.begin(), chunk.end());

    platform::TMemoryStream stream(file);
    TPixelGraphic g;
    g.SetReadWarningAction(pgwaIgnore);
    TPNGFileFormatReader().Read(stream, g, 0);
    // The palette is grown to 8 entries so that index 7 is in range; the added entries are black,
    // which is why pixel 1 reads as RGB(0,0,0).
    EXPECT_EQ(g.PaletteCount(), 8);
    EXPECT_EQ(g.GetPixelColor(0, 0), RGB(40, 50, 60));
    EXPECT_EQ(g.GetPixelColor(1, 0), RGB(0, 0, 0));
    EXPECT_EQ(g.GetPixelColor(2, 0), RGB(10, 20, 30));

    // What is written of it reads back the same.
    platform::TMemoryStream written(Written(g));
    TPixelGraphic back;
    TPNGFileFormatReader().Read(written, back, 0);
    for (int x = 0; x < 3; ++x) EXPECT_EQ(back.GetPixelColor(x, 0), g.GetPixelColor(x, 0)) << x;
}

} // namespace
} // namespace pg
