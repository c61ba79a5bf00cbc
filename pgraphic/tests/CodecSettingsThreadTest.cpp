// Codec settings passed with each read and write: threads that load and save at the same time with
// different settings each get what they asked for. Run under ThreadSanitizer as well (the tsan preset).
#include "PeerTools.h"
#include "pgraphic/CodecSettings.h"
#include "pgraphic/Exceptions.h"
#include "pgraphic/FileFormat.h"
#include "pgraphic/PixelGraphic.h"
#include "platform/Stream.h"

#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace pg {
namespace {

// A small gray ramp, 8 bits, that every writer here takes as it is.
void MakeGray(TPixelGraphic& g, std::int32_t width) {
    g.SetSize(width, 3, pf8Bit);
    g.SetPaletteIdent(pGray256);
    for (std::int32_t y = 0; y < g.Height(); ++y)
        for (std::int32_t x = 0; x < g.Width(); ++x) g.SetPixel(x, y, std::uint32_t(40 * y + 7 * x));
}

std::string Start(platform::TMemoryStream& stream, std::size_t count) {
    const auto& bytes = stream.Bytes();
    return {bytes.begin(), bytes.begin() + std::ptrdiff_t(std::min(count, bytes.size()))};
}

struct TWish {
    TCodecSettings Settings;
    std::string PgmStart;  // "P5" binary, "P2" ASCII
    std::string TiffStart; // "MM" big-endian, "II" little-endian
};

// One thread's round of work; failures are collected rather than asserted off the main thread.
void Round(const TWish& wish, const std::string& tiffFile, std::vector<std::string>& failures) {
    TPixelGraphic gray;
    MakeGray(gray, 5);

    platform::TMemoryStream pgm;
    gray.SaveToStreamAs(pgm, "pgm", wish.Settings);
    if (Start(pgm, 2) != wish.PgmStart) failures.push_back("pgm starts " + Start(pgm, 2));

    platform::TMemoryStream tiff;
    gray.SaveToStreamAs(tiff, "tif", wish.Settings);
    if (Start(tiff, 2) != wish.TiffStart) failures.push_back("tif starts " + Start(tiff, 2));

    // Two images in one file through the one registered TIFF writer, which both threads share.
    TPixelGraphic wide;
    MakeGray(wide, 9);
    TImagesFileWriter several(tiffFile, wish.Settings);
    several.Add(gray);
    several.Add(wide);
    several.Commit();

    // The second image is there only for a reader that walks the directory chain.
    TPixelGraphic second;
    try {
        second.LoadIndexFromFile(tiffFile, 1, wish.Settings);
        if (!wish.Settings.TIFFMultiImage)
            failures.push_back("second image read without the chain");
        else if (second.Width() != 9)
            failures.push_back("second image " + std::to_string(second.Width()));
    } catch (const EPGTIFFileFormatReader&) {
        if (wish.Settings.TIFFMultiImage) failures.push_back("second image not found");
    }

    // A PNG that says its pixels have gamma 1.0: corrected only when the settings ask for it.
    TPixelGraphic linear;
    MakeGray(linear, 5);
    linear.SetGamma(1.0L);
    platform::TMemoryStream png;
    linear.SaveToStreamAs(png, "png", wish.Settings);
    png.SetPosition(0);
    TPixelGraphic loaded;
    loaded.LoadFromStream(png, wish.Settings);
    const bool corrected = loaded.GetPixelColor(1, 1) != linear.GetPixelColor(1, 1);
    if (corrected != wish.Settings.GammaCorrection) failures.push_back("gamma correction not as asked");
}

TEST(CodecSettings, ThreadsLoadingAndSavingAtOnceEachGetTheirOwn) {
    TWish binary{TCodecSettings{}, "P5", "MM"};
    binary.Settings.PxMBinary = true;
    binary.Settings.TIFFBigEndian = true;
    binary.Settings.TIFFMultiImage = true;
    binary.Settings.GammaCorrection = false;
    TWish ascii{TCodecSettings{}, "P2", "II"};
    ascii.Settings.PxMBinary = false;
    ascii.Settings.TIFFBigEndian = false;
    ascii.Settings.TIFFMultiImage = false;
    ascii.Settings.GammaCorrection = true;

    test::TTempDir dir("codec-settings");
    constexpr int kRounds = 25;
    std::vector<std::string> failures[2];
    auto worker = [&](const TWish& wish, const std::string& file, std::vector<std::string>& out) {
        try {
            for (int i = 0; i < kRounds; ++i) Round(wish, file, out);
        } catch (const std::exception& e) {
            out.push_back(e.what());
        }
    };
    std::thread first(worker, std::cref(binary), dir.File("binary.tif"), std::ref(failures[0]));
    std::thread second(worker, std::cref(ascii), dir.File("ascii.tif"), std::ref(failures[1]));
    first.join();
    second.join();
    for (const auto& f : failures[0]) ADD_FAILURE() << "binary thread: " << f;
    for (const auto& f : failures[1]) ADD_FAILURE() << "ascii thread: " << f;
}

} // namespace
} // namespace pg
