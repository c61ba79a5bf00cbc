// Tiny files that declare huge pictures: reading one that fails costs the memory of what the file
// holds, not of what it declares.
#include "BmpFixtures.h"
#include "pgraphic/PixelGraphic.h"
#include "platform/Stream.h"
#include "testsupport/PeakResident.h"

#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <zlib.h>

namespace pg {
namespace {

using test::TBytes;

using testsupport::kMegabyte;
using testsupport::PeakResident;
using testsupport::ResetPeakResident;

std::vector<std::uint8_t> PngChunk(std::string_view type, const std::vector<std::uint8_t>& data) {
    std::vector<std::uint8_t> bytes;
    const auto putBigEndian = [&bytes](std::uint32_t value) {
        for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(std::uint8_t(value >> shift));
    };
    putBigEndian(std::uint32_t(data.size()));
    for (const char c : type) bytes.push_back(std::uint8_t(c));
    bytes.insert(bytes.end(), data.begin(), data.end());
    putBigEndian(std::uint32_t(crc32(0, bytes.data() + 4, uInt(bytes.size() - 4))));
    return bytes;
}

// A grey 30000 x 30000 PNG whose data ends after the first bytes of its first row.
std::vector<std::uint8_t> HugePng() {
    std::vector<std::uint8_t> file = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    const std::uint8_t rowStart[64] = {};
    std::vector<std::uint8_t> data(128);
    uLongf packed = uLongf(data.size());
    compress(data.data(), &packed, rowStart, sizeof rowStart);
    data.resize(packed - 4); // the stream stops short of its end
    for (const auto& chunk :
         {PngChunk("IHDR", {0, 0, 0x75, 0x30, 0, 0, 0x75, 0x30, 8, 0, 0, 0, 0}), PngChunk("IDAT", data)})
        file.insert(file.end(), chunk.begin(), chunk.end());
    return file;
}

// An 8-bit 30000 x 30000 PCX of a few run-length bytes and its trailing palette.
std::vector<std::uint8_t> HugePcx() {
    TBytes b;
    b.U8(0x0A).U8(5).U8(1).U8(8).U16(0).U16(0).U16(29999).U16(29999).U16(72).U16(72).Zeros(48);
    b.U8(0).U8(1).U16(30000).U16(1).Zeros(58);
    b.Raw({0xC3, 1, 0xC3, 2});
    b.U8(0x0C).Zeros(768);
    return b.Bytes();
}

std::vector<std::uint8_t> Text(std::string_view s) {
    return {s.begin(), s.end()};
}

TEST(DeclaredSize, AFailedReadOfATinyFileTakesLittleMemory) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> file;
    };
    const Case cases[] = {
        {"PGM", Text("P5\n30000 30000\n255\n\x01\x02\x03")},
        {"ASCII PGM", Text("P2\n30000 30000\n255\n1 2 3")},
        {"PCX", HugePcx()},
        {"PNG", HugePng()},
    };
    for (const auto& c : cases) {
        TPixelGraphic g;
        platform::TMemoryStream stream(c.file);
        ResetPeakResident();
        const std::int64_t before = PeakResident();
        EXPECT_ANY_THROW(g.LoadFromStream(stream)) << c.name;
        EXPECT_LT(PeakResident() - before, 64 * kMegabyte) << c.name;
    }
}

TEST(DeclaredSize, ARasterReusedAfterAFailedReadIsZeroAndCostsWhatIsWritten) {
    // 100 MB of raster, of which the first reading writes two rows and the second one row: the
    // second gets the first's raster back, zero everywhere it does not write itself.
    std::vector<std::uint8_t> first = Text("P5\n10000 10000\n255\n");
    first.resize(first.size() + 20000, 0x55);
    {
        TPixelGraphic g;
        platform::TMemoryStream stream(first);
        EXPECT_ANY_THROW(g.LoadFromStream(stream));
    }
    TPixelGraphic g;
    platform::TMemoryStream stream(Text("P5\n10000 10000\n255\n\x01\x02\x03"));
    ResetPeakResident();
    const std::int64_t before = PeakResident();
    EXPECT_ANY_THROW(g.LoadFromStream(stream));
    EXPECT_LT(PeakResident() - before, 64 * kMegabyte);
    EXPECT_EQ(g.GetPixel(2, 0), 3u);
    EXPECT_EQ(g.GetPixel(3, 0), 0u);
    EXPECT_EQ(g.GetPixel(0, 1), 0u);
    EXPECT_EQ(g.GetPixel(9999, 9999), 0u);
}

// A description may hold any header's numbers; a negative size is no raster, never an overflow.
TEST(DeclaredSize, ANegativeSizeIsNoRaster) {
    EXPECT_GT(RasterBytes(-1583242879, 1583242879, 32), kMaxImageBytes);
    EXPECT_GT(RasterBytes(2, -83886080, 1), kMaxImageBytes);
    EXPECT_EQ(RasterBytes(2, 3, 1), 12);
}

// A top-down bitmap cut short loads with what it holds, upright: turning it over touches only the
// bytes that hold pixels, not the whole declared raster (a tall one, or two rows of 450 MB each).
TEST(DeclaredSize, ACutTopDownBitmapTakesTheMemoryOfItsPixelsOnly) {
    struct Case {
        const char* name;
        int bits;
        std::uint32_t compression;
        std::int32_t width;
        std::int32_t height;
        std::size_t pixelsGiven; // the first row's, then the second's, each of its own grey
    };
    const Case cases[] = {
        {"24-bit, tall", 24, 0, 4000, 30000, 8000},
        {"32-bit bit fields, tall", 32, 3, 2000, 30000, 4000},
        {"24-bit, two wide rows", 24, 0, 150000000, 2, 10},
    };
    for (const Case& c : cases) {
        const bool masks = c.compression == 3;
        TBytes b;
        b.Raw({'B', 'M'}).U32(0).U32(0).U32(masks ? 66 : 54);
        b.U32(40).U32(std::uint32_t(c.width)).U32(std::uint32_t(-c.height)).U16(1).U16(std::uint32_t(c.bits));
        b.U32(c.compression).Zeros(20);
        if (masks) b.U32(0xFF0000).U32(0x00FF00).U32(0x0000FF);
        std::vector<std::uint8_t> file = b.Bytes();
        const std::size_t bytesPerPixel = std::size_t(c.bits / 8);
        for (std::size_t i = 0; i < c.pixelsGiven; ++i)
            file.resize(file.size() + bytesPerPixel, i < std::size_t(c.width) ? 0x40 : 0x80);

        TPixelGraphic g;
        platform::TMemoryStream stream(file);
        ResetPeakResident();
        const std::int64_t before = PeakResident();
        try {
            g.LoadFromStream(stream);
        } catch (const std::exception&) {
        }
        EXPECT_LT(PeakResident() - before, 64 * kMegabyte) << c.name;
        ASSERT_EQ(g.Height(), c.height) << c.name;
        const auto given = std::int32_t(c.pixelsGiven);
        EXPECT_EQ(g.GetPixel(0, 0), 0x404040u) << c.name;
        if (given > c.width) {
            EXPECT_EQ(g.GetPixel(c.width - 1, 1), 0x808080u) << c.name;
            EXPECT_EQ(g.GetPixel(0, 2), 0u) << c.name;
        } else {
            EXPECT_EQ(g.GetPixel(given - 1, 0), 0x404040u) << c.name;
            EXPECT_EQ(g.GetPixel(given, 0), 0u) << c.name;
        }
        EXPECT_EQ(g.GetPixel(0, c.height - 1), 0u) << c.name;
    }
}

} // namespace
} // namespace pg
