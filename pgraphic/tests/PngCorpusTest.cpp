// The public PNG conformance suite against libpng's own simplified decoder: every valid file gives
// the same pixels (16-bit samples keep their high byte, transparency composed over the background),
// gamma files are corrected or left alone as asked, and every broken file fails with a message.
#include "CorpusTest.h"
#include "formats/Png.h"
#include "pgraphic/Exceptions.h"
#include "pgraphic/FileFormat.h"
#include "pgraphic/PixelGraphic.h"
#include "platform/Stream.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <png.h>

namespace pg {
namespace {

namespace fs = std::filesystem;

const fs::path kSuite = fs::path(PG_CORPUS_DIR) / "pngsuite" / "png";

// A file as the simplified decoder gives it: linear 16-bit samples, colour premultiplied by alpha.
struct TReference {
    int Width = 0;
    int Height = 0;
    bool Color = false;
    std::vector<std::uint16_t> Rgba;

    const std::uint16_t* At(int x, int y) const { return &Rgba[std::size_t(4 * (y * Width + x))]; }
};

TReference ReadLinear(const fs::path& file) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, file.c_str())) return {};
    TReference ref{int(image.width), int(image.height), (image.format & PNG_FORMAT_FLAG_COLOR) != 0, {}};
    image.format = PNG_FORMAT_LINEAR_RGB_ALPHA;
    ref.Rgba.resize(PNG_IMAGE_SIZE(image) / 2);
    if (!png_image_finish_read(&image, nullptr, ref.Rgba.data(), 0, nullptr)) return {};
    return ref;
}

// The 8-bit sample of a premultiplied linear sample composed over an 8-bit background sample.
int Composed(std::uint16_t premultiplied, std::uint16_t alpha, int background) {
    const std::uint32_t v =
        premultiplied + (std::uint32_t(background) * 257 * (65535u - alpha) + 32767) / 65535;
    return int(std::min<std::uint32_t>(v, 65535) >> 8);
}

// Files whose gAMA says 1.0: their samples are the linear samples the reference gives.
bool LinearFile(const std::string& name) {
    static const char* const kOther[] = {"exif", "f0", "f99", "g0", "g1", "g2", "tm3n", "z0"};
    return name[0] != 'x' && std::none_of(std::begin(kOther), std::end(kOther),
                                          [&](const char* p) { return name.starts_with(p); });
}

std::vector<fs::path> SuiteFiles() {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(kSuite))
        if (e.path().extension() == ".png") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

// Library-wide settings changed by a test are put back afterwards.
class PngSuite : public TCorpusTest {
protected:
    void SetUp() override {
        TCorpusTest::SetUp();
        FGammaCorrection = GammaCorrection;
        FUseFileBackground = PGPNGUseFileBackground;
    }
    void TearDown() override {
        GammaCorrection = FGammaCorrection;
        PGPNGUseFileBackground = FUseFileBackground;
    }

    // Compares every pixel with the reference composed over `background`; returns the number of
    // samples more than one step apart (rounding of the two compositions).
    static int Mismatches(const TPixelGraphic& g, const TReference& ref, TRGB background) {
        const int bg[3] = {GetRValue(background), GetGValue(background), GetBValue(background)};
        const int gray = (bg[0] + bg[1] + bg[2]) / 3;
        int bad = 0;
        for (int y = 0; y < ref.Height; ++y)
            for (int x = 0; x < ref.Width; ++x) {
                const std::uint16_t* p = ref.At(x, y);
                const TRGB c = g.GetPixelColor(x, y);
                const int ours[3] = {GetRValue(c), GetGValue(c), GetBValue(c)};
                for (int k = 0; k < 3; ++k)
                    if (std::abs(ours[k] - Composed(p[k], p[3], ref.Color ? bg[k] : gray)) > 1) ++bad;
            }
        return bad;
    }

private:
    bool FGammaCorrection = true;
    bool FUseFileBackground = true;
};

TEST_F(PngSuite, EveryLinearFileDecodesToTheReferencePixels) {
    GammaCorrection = false;
    PGPNGUseFileBackground = false;
    // A background that no 8-bit sample scale can mistake for another one; its grey, 0x99, is
    // exact in every grey depth that has transparency in the suite.
    const TRGB background = RGB(0x33, 0x99, 0xFF);
    int compared = 0;
    for (const auto& file : SuiteFiles()) {
        const std::string name = file.stem().string();
        if (!LinearFile(name)) continue;
        const TReference ref = ReadLinear(file);
        ASSERT_GT(ref.Width, 0) << name;
        TPixelGraphic g;
        g.SetBackGroundColor(background);
        ASSERT_NO_THROW(g.LoadFromFile(file.string())) << name;
        ASSERT_EQ(g.Width(), ref.Width) << name;
        ASSERT_EQ(g.Height(), ref.Height) << name;
        EXPECT_EQ(Mismatches(g, ref, background), 0) << name;
        ++compared;
    }
    EXPECT_GE(compared, 120);
}

TEST_F(PngSuite, FileBackgroundsAreUsedInTheirOwnSampleScale) {
    GammaCorrection = false;
    PGPNGUseFileBackground = true;
    const std::map<std::string, TRGB> backgrounds = {
        {"bgbn4a08", RGB(0, 0, 0)},     {"bggn4a16", RGB(0xAB, 0xAB, 0xAB)}, {"bgwn6a08", RGB(255, 255, 255)},
        {"bgyn6a16", RGB(255, 255, 0)}, {"tbbn2c16", RGB(0, 0, 255)},        {"tbgn2c16", RGB(0, 255, 0)},
        {"tbrn2c08", RGB(255, 0, 0)},   {"tbwn0g16", RGB(255, 255, 255)},
    };
    for (const auto& [name, expected] : backgrounds) {
        const fs::path file = kSuite / (name + ".png");
        TPixelGraphic g;
        g.SetBackGroundColor(RGB(1, 2, 3));
        ASSERT_NO_THROW(g.LoadFromFile(file.string())) << name;
        EXPECT_EQ(g.BackGroundColor(), expected) << name;
        EXPECT_EQ(Mismatches(g, ReadLinear(file), expected), 0) << name;
    }
}

TEST_F(PngSuite, GammaFilesAreCorrectedOnlyWhenAsked) {
    for (const auto& file : SuiteFiles()) {
        const std::string name = file.stem().string();
        if (!name.starts_with("g0") && !name.starts_with("g1") && !name.starts_with("g2")) continue;
        static const std::map<std::string, double> kFileGamma = {{"03", 0.35}, {"04", 0.45}, {"05", 0.55},
                                                                 {"07", 0.70}, {"10", 1.00}, {"25", 2.50}};
        const double fileGamma = kFileGamma.at(name.substr(1, 2));
        const TReference ref = ReadLinear(file);
        for (const bool correct : {false, true}) {
            GammaCorrection = correct;
            TPixelGraphic g;
            ASSERT_NO_THROW(g.LoadFromFile(file.string())) << name;
            // Uncorrected the image keeps the file's samples and says what gamma they have;
            // corrected they are brought to the display gamma. Samples
            // within 5 % of the display gamma are left as they are.
            const bool corrected = correct && std::abs(1.0 / fileGamma / double(DisplayGamma) - 1.0) > 0.05;
            const double exponent = corrected ? 1.0 / double(DisplayGamma) : fileGamma;
            EXPECT_NEAR(double(g.Gamma()), corrected ? double(DisplayGamma) : 1.0 / fileGamma, 0.01) << name;
            int bad = 0;
            for (int y = 0; y < ref.Height; ++y)
                for (int x = 0; x < ref.Width; ++x) {
                    const TRGB c = g.GetPixelColor(x, y);
                    const int ours[3] = {GetRValue(c), GetGValue(c), GetBValue(c)};
                    for (int k = 0; k < 3; ++k) {
                        const double linear = ref.At(x, y)[k] / 65535.0;
                        const double expected = 255.0 * std::pow(linear, exponent);
                        if (std::abs(ours[k] - expected) > 2.5) ++bad;
                    }
                }
            EXPECT_EQ(bad, 0) << name << (correct ? " corrected" : " uncorrected");
        }
    }
}

TEST_F(PngSuite, GetInfoDescribesTheFile) {
    struct {
        const char* Name;
        const char* SubFormat;
        const char* Details;
        const char* Colors;
        int Bits;
    } const cases[] = {
        {"basn3p04", "palette", "(gama, sbit, plte)", "16", 4},
        {"basi6a16", "RGB, alpha, interlaced", "(gama)", "?", 64},
        {"basn0g16", "GrayScale", "(gama)", "64K?", 16},
        {"basn2c08", "RGB", "(gama)", "16.7M", 24},
        {"basn4a08", "GrayScale, alpha", "(gama)", "64K?", 16},
        {"tbbn3p08", "palette", "(gama, plte, trns, bkgd)", "256", 8},
        {"ccwn2c08", "RGB", "(gama, chrm)", "16.7M", 24},
        {"z00n2c08", "RGB", "", "16.7M", 24},
    };
    for (const auto& c : cases) {
        TPGImageInfo info;
        ASSERT_TRUE(GetImageInfo((kSuite / (std::string(c.Name) + ".png")).string(), 0, info)) << c.Name;
        EXPECT_EQ(info.Description, "Portable Network Graphics");
        EXPECT_EQ(info.SubFormat, c.SubFormat) << c.Name;
        EXPECT_EQ(info.Details, c.Details) << c.Name;
        EXPECT_EQ(info.Colors, c.Colors) << c.Name;
        EXPECT_EQ(info.BitsPerPixel, c.Bits) << c.Name;
        EXPECT_EQ(info.Width, 32);
        EXPECT_EQ(info.ImageCount, 1);
    }
}

TEST_F(PngSuite, TwoBitFilesAreWidenedToFourBitsEvenWhenAborted) {
    GammaCorrection = false;
    TPixelGraphic plain;
    plain.LoadFromFile((kSuite / "basn0g02.png").string());
    EXPECT_EQ(plain.PixelFormat(), pf4Bit);
    EXPECT_EQ(plain.PaletteIdent(), pGray4);
    TPixelGraphic palette;
    palette.LoadFromFile((kSuite / "basn3p02.png").string());
    EXPECT_EQ(palette.PixelFormat(), pf4Bit);
    EXPECT_EQ(palette.PaletteCount(), 4);

    // The interlaced file reports all seven passes; an abort halfway keeps every index in range.
    std::vector<int> maxima;
    TPixelGraphic g;
    g.SetOnProgress([&](TPixelGraphic&, int step, int max, bool& abort) {
        maxima.push_back(max);
        abort = step == 100;
    });
    ASSERT_NO_THROW(g.LoadFromFile((kSuite / "basi0g02.png").string()));
    EXPECT_EQ(maxima.size(), 101u);
    EXPECT_EQ(maxima.front(), 7 * 32);
    EXPECT_EQ(g.PixelFormat(), pf4Bit);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) ASSERT_LE(g.GetPixel(x, y), 3u) << x << "," << y;

    // Read to the end, the interlaced file gives the plain file's pixels.
    TPixelGraphic whole;
    whole.LoadFromFile((kSuite / "basi0g02.png").string());
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) ASSERT_EQ(whole.GetPixel(x, y), plain.GetPixel(x, y)) << x << "," << y;
}

TEST_F(PngSuite, BrokenFilesFailWithAPngMessage) {
    int broken = 0;
    for (const auto& file : SuiteFiles()) {
        const std::string name = file.stem().string();
        if (name[0] != 'x') continue;
        ++broken;
        platform::TFileStream stream(file.string(), platform::TFileStream::TMode::OpenRead);
        TPixelGraphic g;
        TPNGFileFormatReader reader;
        try {
            reader.Read(stream, g, 0);
            ADD_FAILURE() << name << " was read";
        } catch (const EPGPNGFileFormatReaderWriter& e) {
            EXPECT_TRUE(std::string(e.what()).starts_with("PNG: ")) << name << ": " << e.what();
            EXPECT_GT(std::string(e.what()).size(), 5u) << name;
        }
    }
    EXPECT_GE(broken, 14);
}

} // namespace
} // namespace pg
