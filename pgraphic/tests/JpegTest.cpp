// The JPEG reader and writer on fixtures made here with the JPEG codec itself: colour order, grey,
// progressive and CMYK files, warnings of a truncated file, fast decoding, abort and round trips.
#include "formats/Jpeg.h"

#include "formats/Png.h"
#include "pgraphic/Exceptions.h"
#include "pgraphic/PixelGraphic.h"
#include "platform/MessageBox.h"
#include "platform/Stream.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <jpeglib.h>

namespace pg {
namespace {

constexpr int kWidth = 48;
constexpr int kHeight = 32;

// Left half red, right half blue, with a band of green at the bottom: any swap of channels or
// flip of rows shows.
std::array<std::uint8_t, 3> FixtureRgb(int x, int y) {
    if (y >= kHeight - 8) return {0, 255, 0};
    return x < kWidth / 2 ? std::array<std::uint8_t, 3>{255, 0, 0} : std::array<std::uint8_t, 3>{0, 0, 255};
}

std::uint8_t FixtureGray(int x, int y) {
    return std::uint8_t((x * 5 + y * 3) & 0xFF);
}

struct TFixture {
    J_COLOR_SPACE Space = JCS_RGB;
    bool Progressive = false;
    bool ManyScans = false; // grey only: every coefficient in five scans of its own
};

// 1 + 63 x 5 = 316 scans: one for the DC coefficients, then each AC coefficient bit by bit.
std::vector<jpeg_scan_info> ManyScansScript() {
    // Each entry is {components in scan, component index, Ss, Se, Ah, Al}; the first scan sends
    // the DC coefficient (Ss = Se = 0) at full precision, then each AC coefficient k gets one scan
    // with Al = 4 and four refinements with Ah = Al + 1, down to Al = 0.
    std::vector<jpeg_scan_info> scans{{1, {0}, 0, 0, 0, 0}};
    for (int k = 1; k < 64; ++k) {
        scans.push_back({1, {0}, k, k, 0, 4});
        for (int al = 3; al >= 0; --al) scans.push_back({1, {0}, k, k, al + 1, al});
    }
    return scans;
}

// A JPEG file of the fixture picture made with the codec's own compressor.
std::vector<std::uint8_t> MakeJpeg(TFixture fixture) {
    // No custom error handler is installed, so the fixtures are expected to compress without
    // error.
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // jpeg_mem_dest allocates the output buffer itself and sets size when compression finishes;
    // the buffer is released with std::free once copied.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = kWidth;
    info.image_height = kHeight;
    info.in_color_space = fixture.Space;
    // Component count follows the colour space: 1 for grey, 4 for CMYK, 3 for anything else.
    info.input_components = fixture.Space == JCS_GRAYSCALE ? 1 : fixture.Space == JCS_CMYK ? 4 : 3;
    // jpeg_set_defaults reads in_color_space, so it must come after it; quality 95 keeps the loss
    // inside the tolerances of 6 checked below.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    if (fixture.Progressive) jpeg_simple_progression(&info);
    // The script is built on every call so that its storage lives until jpeg_finish_compress,
    // because the compressor keeps the pointer set in scan_info.
    const auto script = ManyScansScript();
    if (fixture.ManyScans) {
        // The script names only component 0, so it suits only the one-component grey fixture.
        info.scan_info = script.data();
        info.num_scans = int(script.size());
    }
    jpeg_start_compress(&info, TRUE);
    std::vector<std::uint8_t> row(std::size_t(kWidth * info.input_components));
    while (info.next_scanline < info.image_height) {
        // next_scanline grows by one with each written row, so y runs from 0 to 31.
        const int y = int(info.next_scanline);
        for (int x = 0; x < kWidth; ++x) {
            const auto rgb = FixtureRgb(x, y);
            std::uint8_t* p = &row[std::size_t(x * info.input_components)];
            if (fixture.Space == JCS_GRAYSCALE) {
                p[0] = FixtureGray(x, y);
            } else if (fixture.Space == JCS_CMYK) {
                // CMYK is stored as inverted RGB with K at 0, for example red (255, 0, 0) becomes
                // (0, 255, 255, 0).
                p[0] = std::uint8_t(255 - rgb[0]);
                p[1] = std::uint8_t(255 - rgb[1]);
                p[2] = std::uint8_t(255 - rgb[2]);
                p[3] = 0;
            } else {
                std::copy(rgb.begin(), rgb.end(), p);
            }
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // Copies the bytes out before the codec's buffer is freed.
    std::vector<std::uint8_t> file(buffer, buffer + size);
    std::free(buffer);
    return file;
}

// Reads image 0 from memory, naming the "jpg" extension explicitly.
void Load(TPixelGraphic& g, const std::vector<std::uint8_t>& file) {
    platform::TMemoryStream stream(file);
    g.LoadIndexFromStream(stream, "jpg", 0);
}

// Calls the JPEG reader directly instead of going through format detection.
TPGImageInfo InfoOf(const std::vector<std::uint8_t>& file) {
    platform::TMemoryStream stream(file);
    TPGImageInfo info;
    TJPGFileFormatReader().GetInfo(stream, 0, info);
    return info;
}

// Returns the reader's message, or an empty string when the load succeeds; only the JPEG exception
// is caught, so any other type escapes and fails the test. The default pgwaRaise turns codec
// warnings into exceptions.
std::string ReadFailure(const std::vector<std::uint8_t>& file, TPGWarningAction action = pgwaRaise) {
    TPixelGraphic g;
    g.SetReadWarningAction(action);
    try {
        Load(g, file);
    } catch (const EPGJPGFileFormatReaderWriter& e) {
        return e.what();
    }
    return "";
}

// Largest channel difference between the image and the fixture picture.
int ColourError(const TPixelGraphic& g, int margin = 3) {
    // With margin 3, columns 22 to 26 and rows 22 to 26 are skipped, because |x - 24| < 3 and |y -
    // 24| < 3 there.
    int worst = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            // JPEG blurs the edges between the areas; their insides must be exact enough.
            if (std::abs(x - kWidth / 2) < margin || std::abs(y - (kHeight - 8)) < margin) continue;
            const auto rgb = FixtureRgb(x, y);
            const TRGB c = g.GetPixelColor(x, y);
            worst = std::max({worst, std::abs(GetRValue(c) - rgb[0]), std::abs(GetGValue(c) - rgb[1]),
                              std::abs(GetBValue(c) - rgb[2])});
        }
    return worst;
}

// Compares every pixel with no margin, reading the raw 8-bit value and not a colour.
int GrayError(const TPixelGraphic& g) {
    int worst = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            worst = std::max(worst, std::abs(int(g.GetPixel(x, y)) - FixtureGray(x, y)));
    return worst;
}

// Runs for both baseline and progressive files: colour must load as 24-bit and grey as 8-bit with
// the 256-grey palette.
TEST(Jpeg, ColourAndGreyFilesLoadInTheImagesOwnLayout) {
    for (const bool progressive : {false, true}) {
        TPixelGraphic colour;
        Load(colour, MakeJpeg({JCS_RGB, progressive}));
        EXPECT_EQ(colour.PixelFormat(), pf24Bit);
        EXPECT_EQ(colour.Width(), kWidth);
        EXPECT_EQ(colour.Height(), kHeight);
        EXPECT_LE(ColourError(colour), 6) << "progressive " << progressive;

        TPixelGraphic gray;
        Load(gray, MakeJpeg({JCS_GRAYSCALE, progressive}));
        EXPECT_EQ(gray.PixelFormat(), pf8Bit);
        EXPECT_EQ(gray.PaletteIdent(), pGray256);
        EXPECT_LE(GrayError(gray), 6) << "progressive " << progressive;
    }
}

// Each fixture's sub-format text, colour count and bits per pixel as the reader reports them;
// every case is 48x32, has one image and no details.
TEST(Jpeg, GetInfoDescribesTheFile) {
    struct {
        TFixture Fixture;
        std::string SubFormat;
        std::string Colors;
        int Bits;
    } const cases[] = {
        {{JCS_RGB, false}, "JFIF, YCbCr", "16.7M", 24},
        {{JCS_RGB, true}, "JFIF, YCbCr, Progressive", "16.7M", 24},
        {{JCS_GRAYSCALE, false}, "JFIF, GrayScale", "256", 8},
        {{JCS_CMYK, false}, "Adope, CMYK", "4294.9M", 32},
    };
    for (const auto& c : cases) {
        const TPGImageInfo info = InfoOf(MakeJpeg(c.Fixture));
        EXPECT_EQ(info.SubFormat, c.SubFormat);
        EXPECT_EQ(info.Colors, c.Colors) << c.SubFormat;
        EXPECT_EQ(info.BitsPerPixel, c.Bits) << c.SubFormat;
        EXPECT_EQ(info.Width, kWidth);
        EXPECT_EQ(info.Height, kHeight);
        EXPECT_EQ(info.Details, "");
        EXPECT_EQ(info.ImageCount, 1);
    }
}

// A CMYK file is refused outright, a file holding only the start-of-image marker ends early, and
// bytes that form no marker give some codec message, so only its prefix and non-empty text are
// checked.
TEST(Jpeg, CmykAndDamagedFilesAndBadIndexesFailWithAJpgMessage) {
    EXPECT_EQ(ReadFailure(MakeJpeg({JCS_CMYK, false})), "JPG: Not supported subformat");
    EXPECT_EQ(ReadFailure({0xFF, 0xD8}), "JPG: Premature end of JPEG file");
    const std::string garbage = ReadFailure({0xFF, 0xD8, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC});
    EXPECT_TRUE(garbage.starts_with("JPG: ")) << garbage;
    EXPECT_GT(garbage.size(), 5u);

    // Index 1 of a one-image file: Read and GetInfo report it with two different texts. Each catch
    // checks the text and rethrows, so that EXPECT_THROW still sees the type.
    const auto file = MakeJpeg({});
    platform::TMemoryStream stream(file);
    TPixelGraphic g;
    TPGImageInfo info;
    EXPECT_THROW(
        {
            try {
                TJPGFileFormatReader().Read(stream, g, 1);
            } catch (const EPGJPGFileFormatReaderWriter& e) {
                EXPECT_STREQ(e.what(), "JPG: Index invalid");
                throw;
            }
        },
        EPGJPGFileFormatReaderWriter);
    EXPECT_THROW(
        {
            try {
                TJPGFileFormatReader().GetInfo(stream, 1, info);
            } catch (const EPGJPGFileFormatReaderWriter& e) {
                EXPECT_STREQ(e.what(), "JPG: Invalid value for Index");
                throw;
            }
        },
        EPGJPGFileFormatReaderWriter);
}

// Puts width and height into the frame header of a file.
std::vector<std::uint8_t> WithDeclaredSize(std::vector<std::uint8_t> file, int width, int height) {
    // Finds the first baseline (0xC0) or progressive (0xC2) frame marker; after it come two length
    // bytes and one precision byte, so the height sits big-endian at i+5 and i+6 and the width at
    // i+7 and i+8. For example, 65500 is written as 0xFF, 0xDC. The bound i + 8 < size keeps every
    // write inside the file.
    for (std::size_t i = 0; i + 8 < file.size(); ++i)
        if (file[i] == 0xFF && (file[i + 1] == 0xC0 || file[i + 1] == 0xC2)) {
            file[i + 5] = std::uint8_t(height >> 8);
            file[i + 6] = std::uint8_t(height);
            file[i + 7] = std::uint8_t(width >> 8);
            file[i + 8] = std::uint8_t(width);
            return file;
        }
    // Records the failure and returns the file unchanged.
    ADD_FAILURE() << "no frame header";
    return file;
}

// The first case must be caught by the reader's own size check; the second, a progressive grey
// file, is read with warnings ignored, so only a codec failure can end it, and only the prefix of
// that message is checked.
TEST(Jpeg, HugeDeclaredImagesFailBeforeTheCodecAllocatesForThem) {
    // Larger than any raster the library holds.
    EXPECT_EQ(ReadFailure(WithDeclaredSize(MakeJpeg({JCS_RGB, true}), 65500, 65500)),
              "JPG: Invalid size of image");
    // A raster the library holds, but the progressive coefficients would need far more than the
    // codec may use.
    const std::string failure =
        ReadFailure(WithDeclaredSize(MakeJpeg({JCS_GRAYSCALE, true}), 30000, 30000), pgwaIgnore);
    EXPECT_TRUE(failure.starts_with("JPG: ")) << failure;
}

TEST(Jpeg, AFileWithHundredsOfScansIsRefused) {
    // Positionally {grey, not progressive, ManyScans}: the 316-scan script alone makes the reader
    // refuse the file.
    EXPECT_EQ(ReadFailure(MakeJpeg({JCS_GRAYSCALE, false, true})), "JPG: Scan count out of range");
}

TEST(Jpeg, ATruncatedFileWarnsAsTheImageSays) {
    auto file = MakeJpeg({});
    // Cut in the middle of the entropy-coded data after the scan header.
    const std::uint8_t marker[] = {0xFF, 0xDA};
    const auto sos = std::search(file.begin(), file.end(), marker, marker + 2);
    ASSERT_NE(sos, file.end());
    // Keeps everything before the SOS marker plus half of the bytes from it onwards; with the
    // marker at 600 in a 2000-byte file, 600 + 700 = 1300 bytes remain.
    file.resize(std::size_t(sos - file.begin()) + std::size_t(file.end() - sos) / 2);
    struct {
        TPGWarningAction Action;
        platform::TModalResult Answer;
        std::string Failure;
        int Boxes;
    } const cases[] = {
        {pgwaIgnore, platform::TModalResult::mrOK, "", 0},
        {pgwaOKBox, platform::TModalResult::mrOK, "", 1},
        {pgwaOKCancelBox, platform::TModalResult::mrOK, "", 1},
        {pgwaOKCancelBox, platform::TModalResult::mrCancel, "JPG: Operation aborted on user request", 1},
        {pgwaRaise, platform::TModalResult::mrOK, "JPG: Premature end of JPEG file", 0},
    };
    for (const auto& c : cases) {
        std::vector<platform::TMessageBoxRequest> boxes;
        // The handler lasts one loop pass; it records each box and answers it with the case's
        // button.
        platform::TScopedMessageBoxHandler recorder([&](const platform::TMessageBoxRequest& box) {
            boxes.push_back(box);
            return c.Answer;
        });
        TPixelGraphic g;
        // pgwaRaise fails without a box, OK/Cancel answered with Cancel aborts with its own
        // message, and the other actions load the truncated image.
        EXPECT_EQ(ReadFailure(file, c.Action), c.Failure) << int(c.Action);
        // The codec warns more than once about such a file; only the first warning is shown.
        ASSERT_EQ(int(boxes.size()), c.Boxes) << int(c.Action);
        if (c.Boxes == 0) continue;
        EXPECT_EQ(boxes[0].Caption, "JPG Warning");
        EXPECT_EQ(boxes[0].Text, "Premature end of JPEG file");
        EXPECT_EQ(boxes[0].Type, platform::TMsgDlgType::mtWarning);
        // An OK box has one button and an OK/Cancel box has two.
        EXPECT_EQ(boxes[0].Buttons.size(), c.Action == pgwaOKBox ? 1u : 2u);
    }
}

// The same file is read exactly and fast; size and layout must match, and only the colour
// tolerance doubles, from 6 to 12.
TEST(Jpeg, FastDecodingChangesOnlyTheDctMethod) {
    const auto file = MakeJpeg({});
    TPixelGraphic exact;
    Load(exact, file);
    TPixelGraphic fast;
    fast.SetFastJPEGDecode(true);
    Load(fast, file);
    EXPECT_EQ(fast.Width(), exact.Width());
    EXPECT_EQ(fast.Height(), exact.Height());
    EXPECT_EQ(fast.PixelFormat(), exact.PixelFormat());
    EXPECT_LE(ColourError(fast), 12);
}

TEST(Jpeg, APictureReadForShowingIsDecodedAtTheSmallestScaleThatCoversItsShownSize) {
    struct TCase {
        int ShownWidth, ShownHeight, Width, Height;
    };
    // The reader picks the smallest of 1/8, 1/4, 1/2 and 1 whose size covers both shown sides; for
    // 7x4, an eighth gives 6x4, which is too narrow, so a quarter gives 12x8.
    const TCase cases[] = {
        {0, 0, 48, 32},       // unset: read whole
        {6, 0, 48, 32},       // half set is unset
        {6, 4, 6, 4},         // an eighth covers it
        {1, 1, 6, 4},         // never smaller than an eighth
        {7, 4, 12, 8},        // a quarter
        {12, 9, 24, 16},      // one side decides
        {24, 16, 24, 16},     // a half, exactly
        {25, 16, 48, 32},     // a pixel more needs the whole picture
        {1000, 1000, 48, 32}, // larger than the picture
    };
    for (const bool progressive : {false, true}) {
        const auto file = MakeJpeg({.Progressive = progressive});
        for (const TCase& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << c.ShownWidth << "x" << c.ShownHeight << " progressive " << progressive);
            TPixelGraphic g;
            g.SetShownSize(c.ShownWidth, c.ShownHeight);
            Load(g, file);
            ASSERT_EQ(g.Width(), c.Width);
            ASSERT_EQ(g.Height(), c.Height);
            EXPECT_EQ(g.PixelFormat(), pf24Bit);
            // The areas stay where they were (red left, blue right, green below), as far as a
            // reduced scale leaves them apart.
            const int w = g.Width(), h = g.Height();
            // A pixel counts as one colour when that channel exceeds both others by more than 64;
            // anything else is '?'.
            const auto dominant = [&](int x, int y) {
                const TRGB colour = g.GetPixelColor(x, y);
                const int r = GetRValue(colour), gr = GetGValue(colour), b = GetBValue(colour);
                return r > gr + 64 && r > b + 64    ? 'r'
                       : gr > r + 64 && gr > b + 64 ? 'g'
                       : b > r + 64 && b > gr + 64  ? 'b'
                                                    : '?';
            };
            EXPECT_EQ(dominant(0, 0), 'r');
            EXPECT_EQ(dominant(w - 1, 0), 'b');
            // At an eighth, a colour sample spans more than the green band.
            if (h > 4) {
                EXPECT_EQ(dominant(w / 2, h - 1), 'g');
            }
        }
    }
}

// The callback asks to stop on its third call: the load still returns without an exception at full
// size, start and end run once each, and no step follows the abort, each reported with the height
// as its maximum.
TEST(Jpeg, AnAbortedReadKeepsTheFullSizeAndRaisesNothing) {
    TPixelGraphic g;
    int starts = 0, ends = 0;
    std::vector<std::pair<int, int>> steps;
    g.SetOnProgressStart([&](TPixelGraphic&) { ++starts; });
    g.SetOnProgressEnd([&](TPixelGraphic&) { ++ends; });
    g.SetOnProgress([&](TPixelGraphic&, int step, int max, bool& abort) {
        steps.emplace_back(step, max);
        // Set on every call, so only step 3 requests the abort.
        abort = step == 3;
    });
    EXPECT_NO_THROW(Load(g, MakeJpeg({})));
    EXPECT_EQ(g.Width(), kWidth);
    EXPECT_EQ(g.Height(), kHeight);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(steps, (std::vector<std::pair<int, int>>{{1, kHeight}, {2, kHeight}, {3, kHeight}}));
}

TEST(Jpeg, TheWriterTakesOnlyTrueColourAndGreyImages) {
    // Palette images are refused: 1-bit and 4-bit with a black-and-white palette, and 8-bit with a
    // 216-colour palette, which is not grey.
    for (const TPixelFormat format : {pf1Bit, pf4Bit, pf8Bit}) {
        TPixelGraphic g;
        g.SetSize(8, 8, format);
        g.SetPaletteIdent(format == pf8Bit ? pSpecial216 : pBlackWhite);
        platform::TMemoryStream stream;
        try {
            TJPGFileFormatWriter().Write(stream, g);
            ADD_FAILURE() << "format " << int(format) << " was written";
        } catch (const EPGJPGFileFormatReaderWriter& e) {
            EXPECT_STREQ(e.what(), "JPG: Invalid value for BitCount");
        }
    }
}

TEST(Jpeg, ImagesGoRoundThroughBothWriters) {
    TPixelGraphic source;
    Load(source, MakeJpeg({}));
    // SaveToStreamAs picks the writer from the extension, while LoadFromStream finds the format
    // from the content.
    for (const char* extension : {"jpg", "jpeg", "jif", "png"}) {
        platform::TMemoryStream stream;
        source.SaveToStreamAs(stream, extension);
        // Rewinds so that the read starts at the first written byte.
        stream.SetPosition(0);
        TPixelGraphic back;
        back.LoadFromStream(stream);
        EXPECT_EQ(back.PixelFormat(), pf24Bit) << extension;
        // Written at quality 80 with half-resolution colour, the edges blur further.
        EXPECT_LE(ColourError(back, 6), std::string(extension) == "png" ? 6 : 16) << extension;
    }
    TPixelGraphic gray;
    Load(gray, MakeJpeg({JCS_GRAYSCALE, false}));
    // The global progressive switch is saved and put back after the write, so that later tests see
    // its former value.
    const bool progressive = PGJPEGProgressive;
    PGJPEGProgressive = true;
    platform::TMemoryStream stream;
    gray.SaveToStreamAs(stream, "jpg");
    PGJPEGProgressive = progressive;
    // The grey image written with the switch on must come back described as progressive grey.
    EXPECT_EQ(InfoOf(stream.TakeBytes()).SubFormat, "JFIF, GrayScale, Progressive");
}

} // namespace
} // namespace pg
