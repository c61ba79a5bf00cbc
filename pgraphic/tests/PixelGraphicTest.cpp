// TPixelGraphic: raster layout, pixel access, change events, the size cap and Assign.
#include "pgraphic/PixelGraphic.h"

#include "pgraphic/Messages.h"
#include "platform/Stream.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace pg {
namespace {

std::vector<std::uint8_t> RasterBytes(const TPixelGraphic& g) {
    return {g.Bits(), g.Bits() + g.ImageSize()};
}

// A new image has no raster at all, so both Bits and ScanLine(0) are expected to be null; every
// other getter reports its starting value.
TEST(PixelGraphic, FreshImageHasTheDefaults) {
    TPixelGraphic g;
    EXPECT_TRUE(g.GetEmpty());
    EXPECT_EQ(g.Width(), 0);
    EXPECT_EQ(g.Height(), 0);
    EXPECT_EQ(g.PixelFormat(), pf24Bit);
    EXPECT_EQ(g.PaletteIdent(), pTrueColor);
    EXPECT_EQ(g.PaletteCount(), 0);
    EXPECT_EQ(g.BackGroundColor(), 0u);
    EXPECT_TRUE(g.Dither());
    EXPECT_EQ(g.DitherErrorLimit(), 32);
    EXPECT_TRUE(g.DitherErrorLimitAuto());
    EXPECT_TRUE(g.DitherErrorLimitSoft());
    EXPECT_TRUE(g.UseColorCache());
    EXPECT_FALSE(g.FastJPEGDecode());
    EXPECT_FALSE(g.NoPaletteRealize());
    EXPECT_EQ(g.Gamma(), 1.8L);
    EXPECT_TRUE(g.RGBWeighting());
    EXPECT_EQ(g.StretchMode(), smPrecise);
    EXPECT_FALSE(g.Transparent());
    EXPECT_EQ(g.ReadWarningAction(), pgwaOKCancelBox);
    EXPECT_EQ(g.SaveColorResWarningAction(), pgwaOKCancelBox);
    EXPECT_FALSE(g.RangeCheck());
    EXPECT_EQ(g.Bits(), nullptr);
    EXPECT_EQ(g.ScanLine(0), nullptr);
}

// Each case expects rows padded up to a multiple of 4 bytes, and ImageSize to be the padded row
// times the height.
TEST(PixelGraphic, RowStrideAndImageSizeFollowTheDibRules) {
    struct Case {
        int w, h;
        TPixelFormat format;
        int bytesPerRow, imageSize, bitsPerPixel;
    };
    // For example, 33 pixels at 1 bit take 33 bits, which is 5 bytes, padded to 8; three rows give
    // 24. Also, 5 pixels at 4 bits take 20 bits, which is 3 bytes, padded to 4; two rows give 8.
    const Case cases[] = {
        {640, 400, pf24Bit, 1920, 768000, 24},
        {320, 400, pf8Bit, 320, 128000, 8},
        {3, 1, pf1Bit, 4, 4, 1},
        {5, 2, pf4Bit, 4, 8, 4},
        {33, 3, pf1Bit, 8, 24, 1},
        {9, 1, pf4Bit, 8, 8, 4},
        {1, 2, pf24Bit, 4, 8, 24},
        {5, 1, pf8Bit, 8, 8, 8},
    };
    for (const auto& c : cases) {
        TPixelGraphic g;
        g.SetSize(c.w, c.h, c.format);
        EXPECT_EQ(g.BytesPerRow(), c.bytesPerRow) << c.w << "x" << c.h << " format " << int(c.format);
        EXPECT_EQ(g.ImageSize(), c.imageSize) << c.w << "x" << c.h << " format " << int(c.format);
        EXPECT_EQ(g.BitsPerPixel(), c.bitsPerPixel);
        EXPECT_FALSE(g.GetEmpty());
        // A fresh raster is expected to be zero in every byte, the row padding included.
        EXPECT_EQ(RasterBytes(g), std::vector<std::uint8_t>(std::size_t(c.imageSize), 0));
    }
}

// Large rasters reuse freed memory; a reused block must come back as zero bytes like a new one.
TEST(PixelGraphic, ALargeRasterIsZeroEvenWhenItsMemoryIsReused) {
    // Heights of 700, 600 and 500 rows of 3000 bytes give rasters of 2.1, 1.8 and 1.5 MB. Each
    // raster is filled with 0xFF before it is freed, so any reused memory would show those bytes
    // in the next, smaller raster.
    for (int round = 0; round < 3; ++round) {
        TPixelGraphic g;
        g.SetSize(1000, 700 - 100 * round, pf24Bit);
        const auto* bits = g.Bits();
        EXPECT_TRUE(std::all_of(bits, bits + g.ImageSize(), [](std::uint8_t b) { return b == 0; })) << round;
        std::memset(g.Bits(), 0xFF, std::size_t(g.ImageSize()));
    }
}

// Rasters of moderate size share memory that earlier rasters wrote: in any order of making and
// freeing images, of sizes around and past what the shared memory holds, each new one is zero.
TEST(PixelGraphic, RastersAreZeroInAnyOrderOfMakingAndFreeing) {
    // A fixed seed makes the sequence of sizes and frees the same on every run, so a failing step
    // can be reproduced.
    std::mt19937 random(7);
    std::vector<std::unique_ptr<TPixelGraphic>> images;
    for (int step = 0; step < 300; ++step) {
        // About one step in three frees a randomly chosen image instead of making a new one.
        if (!images.empty() && random() % 3 == 0) {
            images.erase(images.begin() + std::ptrdiff_t(random() % images.size()));
            continue;
        }
        auto g = std::make_unique<TPixelGraphic>();
        // Widths run from 200 to 1099 and heights from 150 to 749. At 3 bytes per pixel, rasters
        // range from 600 × 150 = 90000 bytes up to 3300 × 749 = 2471700 bytes.
        g->SetSize(std::int32_t(200 + random() % 900), std::int32_t(150 + random() % 600), pf24Bit);
        const std::uint8_t* bits = g->Bits();
        ASSERT_TRUE(std::all_of(bits, bits + g->ImageSize(), [](std::uint8_t b) { return b == 0; }))
            << "step " << step << ", " << g->Width() << " x " << g->Height();
        // The raster is marked with a nonzero pattern before it can be freed, so a later raster
        // that reused this memory without zeroing it would fail the check.
        std::memset(g->Bits(), 0xA5, std::size_t(g->ImageSize()));
        images.push_back(std::move(g));
        // At most six images stay alive. The oldest is dropped, so frees happen both in creation
        // order and at random.
        if (images.size() > 6) images.erase(images.begin());
    }
}

// The address space the process has mapped, in bytes.
std::int64_t MappedBytes() {
    // The first field of /proc/self/statm is the total program size in pages; multiplying by the
    // page size gives bytes.
    std::ifstream statm("/proc/self/statm");
    std::int64_t pages = 0;
    statm >> pages;
    return pages * ::sysconf(_SC_PAGESIZE);
}

TEST(PixelGraphic, ReusedRasterMemoryIsGivenBackInFull) {
    // Each smaller image reuses the larger one's memory; the difference must not stay mapped.
    {
        // The warm-up image is made and freed before the first measurement, so memory the
        // allocator keeps from its first large raster is already counted in `before`.
        TPixelGraphic warmUp;
        warmUp.SetSize(2000, 2000, pf24Bit);
    }
    const std::int64_t before = MappedBytes();
    // Each round shrinks a 12000000-byte raster to 7200000 bytes, a 4.8 MB difference. Kept over
    // 40 rounds, that would add 192 MB, well past the 64 MiB allowed.
    for (int round = 0; round < 40; ++round) {
        TPixelGraphic large;
        large.SetSize(2000, 2000, pf24Bit);
        large.SetSize(2000, 1200, pf24Bit);
    }
    EXPECT_LT(MappedBytes() - before, std::int64_t(64) << 20);
}

// At 3 bytes per pixel this raster is 288000000 bytes. Once it is freed, mapped memory must have
// grown by less than 64 MiB.
TEST(PixelGraphic, AHugeRasterIsNotKeptOnceFreed) {
    const std::int64_t before = MappedBytes();
    {
        TPixelGraphic huge;
        huge.SetSize(12000, 8000, pf24Bit);
    }
    EXPECT_LT(MappedBytes() - before, std::int64_t(64) << 20);
}

// Two 8-bit pixels pad to a 4-byte row. The top row (y = 0) therefore starts at offset 8, and the
// bottom row (y = 2) starts at offset 0.
TEST(PixelGraphic, RowsAreStoredBottomUp) {
    TPixelGraphic g;
    g.SetSize(2, 3, pf8Bit);
    g.SetPixel(1, 0, 7); // top row
    g.SetPixel(0, 2, 9); // bottom row
    EXPECT_EQ(g.ScanLine(0), g.Bits() + 2 * 4);
    EXPECT_EQ(g.ScanLine(2), g.Bits());
    EXPECT_EQ(g.Bits()[2 * 4 + 1], 7);
    EXPECT_EQ(g.Bits()[0], 9);
}

// The cases expect 1-bit pixels packed from the most significant bit, so x = 9 sets 0x40 in byte
// 1. They expect 4-bit pixels to use the high nibble for even x and 24-bit colours to be stored as
// B, G, R with the top byte dropped.
TEST(PixelGraphic, PixelValuesLandInTheirBitsAndBytes) {
    struct Case {
        TPixelFormat format;
        int x;
        std::uint32_t value;
        std::vector<std::uint8_t> row; // the first bytes of the single row afterwards
        std::uint32_t readBack;
    };
    const Case cases[] = {
        {pf1Bit, 0, 1, {0x80, 0x00}, 1},
        {pf1Bit, 9, 1, {0x00, 0x40}, 1},
        {pf1Bit, 0, 2, {0x00, 0x00}, 0}, // only exactly 1 sets the bit
        {pf4Bit, 0, 0xA, {0xA0, 0x00}, 0xA},
        {pf4Bit, 1, 0xA, {0x0A, 0x00}, 0xA},
        {pf4Bit, 2, 0x1F, {0x00, 0xF0}, 0xF}, // only the low 4 bits
        {pf8Bit, 1, 0x1FE, {0x00, 0xFE}, 0xFE},
        {pf24Bit, 0, RGB(17, 34, 51), {51, 34, 17}, RGB(17, 34, 51)},
        {pf24Bit, 1, 0xFF000000 | RGB(1, 2, 3), {0, 0, 0, 3, 2, 1}, RGB(1, 2, 3)},
    };
    for (const auto& c : cases) {
        TPixelGraphic g;
        g.SetSize(16, 1, c.format);
        g.SetPixel(c.x, 0, c.value);
        EXPECT_EQ(std::vector<std::uint8_t>(g.Bits(), g.Bits() + c.row.size()), c.row)
            << "format " << int(c.format) << " x " << c.x;
        EXPECT_EQ(g.GetPixel(c.x, 0), c.readBack);
    }
}

// Setting all eight bits gives 0xFF. Clearing x = 3 removes 0x80 >> 3 = 0x10, which leaves 0xEF.
TEST(PixelGraphic, SettingABitKeepsItsNeighbours) {
    TPixelGraphic g;
    g.SetSize(8, 1, pf1Bit);
    for (int x = 0; x < 8; ++x) g.SetPixel(x, 0, 1);
    g.SetPixel(3, 0, 0);
    EXPECT_EQ(g.Bits()[0], 0xEF);
    TPixelGraphic n;
    n.SetSize(2, 1, pf4Bit);
    // The nibble writes give 0x3C; rewriting pixel 0 must change only the high nibble, which
    // yields 0x5C.
    n.SetPixel(0, 0, 0x3);
    n.SetPixel(1, 0, 0xC);
    n.SetPixel(0, 0, 0x5);
    EXPECT_EQ(n.Bits()[0], 0x5C);
}

// Without range checking, reads outside the raster return the background as a raw value, here the
// grey 5, and writes outside change no byte.
TEST(PixelGraphic, AccessOutsideTheRasterIsIgnoredOrRaises) {
    TPixelGraphic g;
    g.SetSize(4, 3, pf8Bit);
    g.SetPaletteIdent(pGray256);
    g.SetBackGroundColor(RGB(5, 5, 5));
    const auto before = RasterBytes(g);
    // INT_MIN and INT_MAX are included so that extreme coordinates are also caught.
    const std::pair<int, int> outside[] = {{-1, 0}, {4, 0}, {0, -1}, {0, 3}, {INT_MIN, INT_MAX}};
    for (auto [x, y] : outside) {
        EXPECT_EQ(g.GetPixel(x, y), 5u) << x << "," << y;
        g.SetPixel(x, y, 200);
    }
    EXPECT_EQ(RasterBytes(g), before);

    // With range checking on, the same coordinates must raise EPGXYIndexOutOfRange for both reads
    // and writes.
    g.SetRangeCheck(true);
    for (auto [x, y] : outside) {
        EXPECT_THROW(g.GetPixel(x, y), EPGXYIndexOutOfRange);
        EXPECT_THROW(g.SetPixel(x, y, 1), EPGXYIndexOutOfRange);
    }
    try {
        g.GetPixel(-1, 0);
    } catch (const EPixelGraphic& e) {
        EXPECT_STREQ(e.what(), "X, Y index out of range");
    }
    // The last pixel inside the raster, (3, 2), must still be accepted.
    EXPECT_NO_THROW(g.SetPixel(3, 2, 1));
}

TEST(PixelGraphic, EmptyImageReadsTheBackground) {
    TPixelGraphic g;
    g.SetBackGroundColor(RGB(9, 8, 7));
    EXPECT_EQ(g.GetPixel(0, 0), RGB(9, 8, 7));
    // An empty image returns the background as a colour and ignores writes.
    g.SetPixel(0, 0, 1); // nothing to write into, no crash
}

// Calling SetSize with the unchanged shape is expected to keep the same storage, raise exactly one
// change, and refill every pixel with the background.
TEST(PixelGraphic, SameSizeRefillsTheKeptStorage) {
    TPixelGraphic g;
    g.SetSize(3, 2, pf24Bit);
    const std::uint8_t* storage = g.Bits();
    g.SetBackGroundColor(RGB(10, 20, 30));
    g.SetPixel(1, 1, RGB(1, 1, 1));
    int changes = 0;
    g.SetOnChange([&](TPixelGraphic&) { ++changes; });
    g.SetSize(3, 2, pf24Bit);
    EXPECT_EQ(g.Bits(), storage);
    EXPECT_EQ(changes, 1);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(g.GetPixel(x, y), RGB(10, 20, 30));
    // Row padding is not part of any pixel and stays zero.
    EXPECT_EQ(g.Bits()[9], 0);
    // Three 24-bit pixels fill 9 bytes of a 12-byte row, so bytes 9 to 11 of the first stored row
    // are padding.
    EXPECT_EQ(g.Bits()[11], 0);
}

TEST(PixelGraphic, ANewShapeDiscardsThePixels) {
    TPixelGraphic g;
    g.SetSize(4, 4, pf8Bit);
    g.SetPixel(0, 0, 3);
    // Changing only the format discards the pixel values, and so does changing only the width.
    g.SetPixelFormat(pf4Bit);
    EXPECT_EQ(g.GetPixel(0, 0), 0u);
    g.SetPixel(0, 0, 3);
    g.SetWidth(5);
    EXPECT_EQ(g.Width(), 5);
    EXPECT_EQ(g.PixelFormat(), pf4Bit);
    EXPECT_EQ(g.GetPixel(0, 0), 0u);
    g.SetHeight(2);
    EXPECT_EQ(g.Height(), 2);
    // Five 4-bit pixels take 20 bits, which is 3 bytes padded to 4; two rows give 8.
    EXPECT_EQ(g.ImageSize(), 8);
}

TEST(PixelGraphic, ClearFillsEveryFormatWithTheBackground) {
    struct Case {
        TPixelFormat format;
        std::uint32_t raw;
    };
    // Eleven pixels per row leave a partial last byte for the 1-bit and 4-bit formats, so the fill
    // must also cover the bits that share a byte.
    const Case cases[] = {{pf1Bit, 1}, {pf4Bit, 0xB}, {pf8Bit, 0xC8}, {pf24Bit, RGB(1, 2, 3)}};
    for (const auto& c : cases) {
        TPixelGraphic g;
        g.SetSize(11, 3, c.format);
        g.SetPaletteCount(PaletteSizeOf(c.format));
        g.SetUseColorCache(false); // neighbouring blues share a cache cell
        for (int i = 0; i < g.PaletteCount(); ++i) g.SetPaletteEntry(i, RGB(0, 0, std::uint8_t(i)));
        // Palette entry i is RGB(0, 0, i), so the background RGB(0, 0, raw) maps exactly to index
        // raw.
        g.SetBackGroundColor(c.format == pf24Bit ? c.raw : RGB(0, 0, std::uint8_t(c.raw)));
        g.Clear();
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 11; ++x) ASSERT_EQ(g.GetPixel(x, y), c.raw) << int(c.format);
    }
}

TEST(PixelGraphic, EmptyImagesRaiseNoChangeOnClear) {
    TPixelGraphic g;
    int changes = 0;
    g.SetOnChange([&](TPixelGraphic& sender) {
        EXPECT_EQ(&sender, &g);
        ++changes;
    });
    // A width of 0 leaves the image empty, yet the size change still raises one event.
    g.SetSize(0, 10, pf8Bit);
    EXPECT_TRUE(g.GetEmpty());
    EXPECT_EQ(g.ImageSize(), 0);
    EXPECT_EQ(changes, 1); // the size change itself
    // Clear on an empty image raises nothing. After a 2x2 raster exists, both the resize and the
    // Clear count, which gives 3.
    g.Clear();
    EXPECT_EQ(changes, 1);
    g.SetSize(2, 2, pf8Bit);
    g.Clear();
    EXPECT_EQ(changes, 3);
}

TEST(PixelGraphic, UpdateNestingHoldsBackChangeEvents) {
    TPixelGraphic g;
    int changes = 0;
    g.SetOnChange([&](TPixelGraphic&) { ++changes; });
    // Changes made while updates are nested are held back until the outermost EndUpdate, and are
    // then reported as a single event.
    g.BeginUpdate();
    g.BeginUpdate();
    g.SetSize(2, 2, pf24Bit);
    g.Clear();
    g.EndUpdate();
    EXPECT_EQ(changes, 0);
    g.EndUpdate();
    EXPECT_EQ(changes, 1);
    g.SetPixel(0, 0, 1); // pixel writes are not structural changes
    EXPECT_EQ(changes, 1);
    // The default is true. Two calls with false raise a single event between them.
    g.SetUseColorCache(false);
    g.SetUseColorCache(false);
    EXPECT_EQ(changes, 2);
}

TEST(PixelGraphic, NegativeSizesAreRefusedWidthFirst) {
    struct Case {
        int w, h;
        const char* message;
    };
    // When both sizes are negative, the width error is the one reported.
    const Case cases[] = {{-1, 5, "Negative width"}, {5, -1, "Negative height"}, {-1, -1, "Negative width"}};
    for (const auto& c : cases) {
        TPixelGraphic g;
        g.SetSize(2, 2, pf8Bit);
        try {
            g.SetSize(c.w, c.h, pf8Bit);
            ADD_FAILURE() << "no exception for " << c.w << "x" << c.h;
        } catch (const EPGInvalidSize& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        // A refused negative size leaves the earlier 2x2 raster in place.
        EXPECT_EQ(g.Width(), 2);
        EXPECT_FALSE(g.GetEmpty());
    }
}

TEST(PixelGraphic, RastersAboveTheCapFailLikeARefusedDibSection) {
    struct Case {
        int w, h;
        TPixelFormat format;
    };
    // 20000 × 20000 × 3 is 1.2e9 bytes. 32768 × 32769 is 1073774592 bytes, just over 2^30.
    const Case cases[] = {
        // 1.2 GB
        {20000, 20000, pf24Bit},
        {INT_MAX, INT_MAX, pf1Bit},
        // The row alone overflows 32 bits.
        {INT_MAX, 1, pf24Bit},
        // The raster overflows 64 bits.
        {INT_MAX, INT_MAX, pf24Bit},
        // Just above 1 GiB.
        {32768, 32769, pf8Bit},
    };
    for (const auto& c : cases) {
        TPixelGraphic g;
        g.SetSize(4, 4, pf24Bit);
        try {
            g.SetSize(c.w, c.h, c.format);
            ADD_FAILURE() << "no exception for " << c.w << "x" << c.h;
        } catch (const EPixelGraphic& e) {
            EXPECT_STREQ(e.what(), "CreateDIBSection failed");
        }
        // Unlike a negative size, a refused large raster keeps the requested width, height and
        // format, but leaves no raster. Reads then return the default background 0, and Clear does
        // nothing.
        EXPECT_EQ(g.Width(), c.w);
        EXPECT_EQ(g.Height(), c.h);
        EXPECT_EQ(g.PixelFormat(), c.format);
        EXPECT_TRUE(g.GetEmpty());
        EXPECT_EQ(g.ImageSize(), 0);
        EXPECT_EQ(g.GetPixel(0, 0), 0u);
        g.Clear();
    }
}

// Lowers the address-space limit of this process to what it uses now plus `headroom` bytes.
void LimitAddressSpace(std::size_t headroom) {
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0;
    statm >> pages;
    // The limit is the current mapped size plus the headroom. It is set as both the soft and the
    // hard limit of RLIMIT_AS, so it cannot be raised again in this process.
    const rlim_t limit = rlim_t(pages) * rlim_t(::sysconf(_SC_PAGESIZE)) + headroom;
    const rlimit lim{limit, limit};
    ::setrlimit(RLIMIT_AS, &lim);
}

// Runs in a child process of a death test: exits 0 only when a refused raster leaves an image
// that can still be saved in every form.
[[noreturn]] void RefusedRasterLeavesASavableImage() {
    // The 400000000-byte raster below needs about twice the 200 MiB headroom, so its allocation
    // cannot succeed under this limit.
    LimitAddressSpace(std::size_t(200) << 20);
    TPixelGraphic g;
    g.SetSize(4, 4, pf8Bit);
    try {
        g.SetSize(20000, 20000, pf8Bit); // 400 MB
        // Each failed check exits with its own code, starting at 2, so the death test's failure
        // shows which check broke. std::_Exit skips destructors and atexit handlers.
        std::_Exit(2);
    } catch (const EPixelGraphic& e) {
        if (std::strcmp(e.what(), "CreateDIBSection failed") != 0) std::_Exit(3);
    }
    if (!g.GetEmpty() || g.Bits() || g.BytesPerRow() != 0 || g.ImageSize() != 0) std::_Exit(4);
    platform::TMemoryStream bmp, dib;
    g.SaveToStream(bmp);
    g.WriteDIB(dib);
    const TClipboardData clip = g.SaveToClipboardFormat();
    // With no raster, the DIB is only the 40-byte header plus 4 bytes per palette entry, and the
    // clipboard data must be exactly as long.
    if (dib.Size() != 40 + 4 * g.PaletteCount() || clip.Data->Bytes.size() != std::size_t(dib.Size()))
        std::_Exit(5);
    g.SetSize(3, 3, pf8Bit); // and the image is usable again
    // Three 8-bit pixels pad to 4 bytes, and three rows give 12.
    if (g.GetEmpty() || g.ImageSize() != 12) std::_Exit(6);
    std::_Exit(0);
}

TEST(PixelGraphicDeathTest, ARefusedRasterLeavesAConsistentEmptyImage) {
    // The threadsafe style runs the child by re-executing the test binary, and the empty pattern
    // accepts any stderr output.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RefusedRasterLeavesASavableImage(), testing::ExitedWithCode(0), "");
}

TEST(PixelGraphic, AnInvalidPixelFormatIsRefused) {
    TPixelGraphic g;
    // 4 is not a valid format value; the refusal leaves the format at pf24Bit.
    EXPECT_THROW(g.SetSize(1, 1, 4), EPixelGraphic);
    EXPECT_EQ(g.PixelFormat(), pf24Bit);
}

// The block is a 40-byte BITMAPINFOHEADER followed by 16 four-byte entries for a 4-bit image.
TEST(PixelGraphic, HeaderBlockDescribesTheRasterAndPalette) {
    TPixelGraphic g;
    g.SetPaletteIdent(pBlackWhite);
    g.SetSize(3, 2, pf4Bit);
    const auto h = g.HeaderBlock();
    ASSERT_EQ(h.size(), 40u + 16 * 4);
    auto le32 = [&](int at) {
        return std::uint32_t(h[at] | h[at + 1] << 8 | h[at + 2] << 16 | h[at + 3] << 24);
    };
    // Offsets 0 to 20 hold the header size, width, positive (bottom-up) height, 1 plane, 4 bits
    // per pixel, and no compression. They also hold the image size: 3 pixels at 4 bits is 2 bytes,
    // padded to 4, and two rows give 8.
    EXPECT_EQ(le32(0), 40u);
    EXPECT_EQ(le32(4), 3u);
    EXPECT_EQ(le32(8), 2u);
    EXPECT_EQ(h[12], 1);
    EXPECT_EQ(h[14], 4);
    EXPECT_EQ(le32(16), 0u);
    EXPECT_EQ(le32(20), 8u);
    // Offset 32 holds the colours used, and the palette starts at 40. With the black-and-white
    // palette, entry 1 is white and entry 2 repeats entry 0.
    EXPECT_EQ(le32(32), 16u);
    // Entries past the palette repeat entry 0.
    EXPECT_EQ(le32(40), 0u);
    EXPECT_EQ(le32(44), 0x00FFFFFFu);
    EXPECT_EQ(le32(48), 0u);
    g.SetPaletteEntry(0, RGB(1, 2, 3));
    EXPECT_EQ(le32(40), 0x00010203u); // stored B, G, R, 0
    // The header is read again after this change, so the colours-used field must follow the
    // palette count.
    g.SetPaletteCount(5);
    EXPECT_EQ(le32(32), 5u);
}

TEST(PixelGraphic, ColoursMapToIndicesOnPaletteImages) {
    TPixelGraphic g;
    g.SetSize(2, 1, pf8Bit);
    g.SetPaletteCount(3);
    g.SetPaletteEntry(0, RGB(0, 0, 0));
    g.SetPaletteEntry(1, RGB(200, 0, 0));
    g.SetPaletteEntry(2, RGB(0, 0, 200));
    // RGB(180, 20, 10) lies closest to palette entry 1, so index 1 is stored and reads back as
    // (200, 0, 0).
    g.SetPixelColor(1, 0, RGB(180, 20, 10));
    EXPECT_EQ(g.GetPixel(1, 0), 1u);
    EXPECT_EQ(g.GetPixelColor(1, 0), RGB(200, 0, 0));
    // The background is snapped to the nearest palette colour, RGB(0, 0, 200).
    g.SetBackGroundColor(RGB(10, 10, 250));
    EXPECT_EQ(g.BackGroundColor(), RGB(0, 0, 200));
    EXPECT_EQ(g.GetPixel(-1, 0), 2u); // raw index outside the raster

    TPixelGraphic none;
    none.SetSize(1, 1, pf8Bit);
    none.SetPaletteIdent(pNone);
    // With pNone there is no palette to map a colour onto, so SetPixelColor raises EPGNoPalette.
    EXPECT_THROW(none.SetPixelColor(0, 0, RGB(1, 1, 1)), EPGNoPalette);
}

// Every setting gets a value that differs from its default, so Assign is shown to copy each one
// rather than leave it at the default.
void ConfigureEverySetting(TPixelGraphic& g) {
    g.SetSize(3, 2, pf8Bit);
    g.SetPaletteCount(4);
    for (int i = 0; i < 4; ++i) g.SetPaletteEntry(i, RGB(std::uint8_t(i), 7, 9));
    g.SetPixel(2, 1, 3);
    g.SetUseColorCache(false); // the entries share a cache cell
    g.SetBackGroundColor(RGB(1, 7, 9));
    g.SetDither(false);
    g.SetDitherErrorLimit(77);
    g.SetDitherErrorLimitAuto(false);
    g.SetDitherErrorLimitSoft(false);
    g.SetGamma(2.2L);
    g.SetRGBWeighting(false);
    g.SetStretchMode(smFast);
    g.SetReadWarningAction(pgwaRaise);
    g.SetTransparent(true);
    g.SetRangeCheck(true);
    g.SetSaveColorResWarningAction(pgwaIgnore);
}

TEST(PixelGraphic, AssignCopiesRasterPaletteAndSettings) {
    TPixelGraphic source;
    ConfigureEverySetting(source);
    TPixelGraphic g;
    g.SetSize(5, 5, pf24Bit);
    int changes = 0;
    g.SetOnChange([&](TPixelGraphic&) { ++changes; });
    // Assign must raise exactly one change, whatever it replaces.
    g.Assign(&source);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(g.Width(), 3);
    EXPECT_EQ(g.Height(), 2);
    EXPECT_EQ(g.PixelFormat(), pf8Bit);
    EXPECT_EQ(RasterBytes(g), RasterBytes(source));
    EXPECT_EQ(g.PaletteCount(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(g.GetPaletteEntry(i), RGB(std::uint8_t(i), 7, 9));
    // The copy reports pUnknown as its palette ident.
    EXPECT_EQ(g.PaletteIdent(), pUnknown);
    EXPECT_EQ(g.BackGroundColor(), RGB(1, 7, 9));
    EXPECT_FALSE(g.Dither());
    EXPECT_EQ(g.DitherErrorLimit(), 77);
    EXPECT_FALSE(g.DitherErrorLimitAuto());
    EXPECT_FALSE(g.DitherErrorLimitSoft());
    EXPECT_FALSE(g.UseColorCache());
    EXPECT_EQ(g.Gamma(), 2.2L);
    EXPECT_FALSE(g.RGBWeighting());
    EXPECT_EQ(g.StretchMode(), smFast);
    EXPECT_EQ(g.ReadWarningAction(), pgwaRaise);
    EXPECT_TRUE(g.Transparent());
    EXPECT_TRUE(g.RangeCheck());
    EXPECT_EQ(g.SaveColorResWarningAction(), pgwaIgnore);
    EXPECT_EQ(g.HeaderBlock().size(), source.HeaderBlock().size());
    // The header blocks must match byte for byte, which covers the palette and the raster
    // description.
    EXPECT_TRUE(std::equal(g.HeaderBlock().begin(), g.HeaderBlock().end(), source.HeaderBlock().begin()));
}

// The destination already has the same shape and a differing pixel, so keeping its storage must
// still mean copying every byte.
TEST(PixelGraphic, AssignOfTheSameShapeOverwritesEveryByte) {
    TPixelGraphic source, g;
    source.SetSize(2, 2, pf24Bit);
    source.SetPixel(0, 0, RGB(1, 2, 3));
    g.SetSize(2, 2, pf24Bit);
    g.SetPixel(1, 1, RGB(9, 9, 9));
    g.Assign(&source);
    EXPECT_EQ(RasterBytes(g), RasterBytes(source));
}

TEST(PixelGraphic, AssignOfNullEmptiesAndOfItselfKeeps) {
    TPixelGraphic g;
    g.SetSize(2, 2, pf8Bit);
    g.SetPixel(0, 0, 4);
    // Assigning an image to itself keeps its pixels.
    g.Assign(&g);
    EXPECT_EQ(g.GetPixel(0, 0), 4u);
    // A null source empties the image and resets the format to pf24Bit.
    g.Assign(nullptr);
    EXPECT_TRUE(g.GetEmpty());
    EXPECT_EQ(g.PixelFormat(), pf24Bit);
}

} // namespace
} // namespace pg
