// The public BMP conformance suite: good files decode to their reference pictures, questionable
// and bad ones either decode or fail with a message, never touching memory outside the image.
#include "CorpusTest.h"
#include "pgraphic/Exceptions.h"
#include "pgraphic/PixelGraphic.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <png.h>

namespace pg {
namespace {

namespace fs = std::filesystem;

// Root of the suite on disk; the groups "g", "q", "b" and "x" and the "reference-png" renderings
// are subdirectories of it.
const fs::path kSuite = fs::path(PG_CORPUS_DIR) / "bmpsuite";

using BmpSuite = TCorpusTest;

// RGBA pixels in rows from the top, 4 bytes each, so Rgba holds Width * Height * 4 bytes; a
// default value (0 by 0, empty) marks a reference that could not be read.
struct TReference {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint8_t> Rgba;
};

// Decodes a reference rendering with libpng, the peer decoder.
TReference ReadPng(const fs::path& file) {
    // The simplified libpng API needs a zeroed png_image with its version set before begin_read,
    // or it refuses the call.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    // An unreadable file yields the empty reference, so the size assertions below fail against the
    // decoded image instead of reading out of range.
    if (!png_image_begin_read_from_file(&image, file.c_str())) return {};
    // Asking for RGBA makes PNG_IMAGE_SIZE equal width * height * 4, and the row stride of 0 in
    // finish_read means rows packed with no gaps.
    image.format = PNG_FORMAT_RGBA;
    TReference ref{int(image.width), int(image.height), std::vector<std::uint8_t>(PNG_IMAGE_SIZE(image))};
    if (!png_image_finish_read(&image, nullptr, ref.Rgba.data(), 0, nullptr)) return {};
    return ref;
}

// Only ".bmp" entries are kept, and they are sorted because directory_iterator gives no fixed
// order, so failures always appear in the same order.
std::vector<fs::path> FilesIn(const char* group) {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(kSuite / group))
        if (e.path().extension() == ".bmp") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

TEST_F(BmpSuite, GoodFilesMatchTheirReferencePictures) {
    // Reference picture of each good file, and the largest channel difference allowed: 16-bit
    // channels are widened by adding half a step rather than by repeating their top bits.
    const std::map<std::string, std::pair<std::string, int>> references = {
        {"pal1", {"pal1", 0}},
        {"pal1bg", {"pal1bg", 0}},
        {"pal1wb", {"pal1", 0}},
        {"pal4", {"pal4", 0}},
        {"pal4gs", {"pal4gs", 0}},
        {"pal4rle", {"pal4", 0}},
        {"pal8-0", {"pal8", 0}},
        {"pal8", {"pal8", 0}},
        {"pal8gs", {"pal8gs", 0}},
        {"pal8os2", {"pal8", 0}},
        {"pal8rle", {"pal8", 0}},
        {"pal8topdown", {"pal8", 0}},
        {"pal8v4", {"pal8", 0}},
        {"pal8v5", {"pal8", 0}},
        {"pal8w124", {"pal8w124", 0}},
        {"pal8w125", {"pal8w125", 0}},
        {"pal8w126", {"pal8w126", 0}},
        {"rgb16-565", {"rgb16-565", 8}},
        {"rgb16-565pal", {"rgb16-565", 8}},
        {"rgb16", {"rgb16", 8}},
        {"rgb16bfdef", {"rgb16", 8}},
        {"rgb24", {"rgb24", 0}},
        {"rgb24pal", {"rgb24", 0}},
        {"rgb32", {"rgb24", 0}},
        {"rgb32bf", {"rgb24", 0}},
        {"rgb32bfdef", {"rgb24", 0}},
    };
    // Counts files that had a reference, so the final check fails if any map entry names a file
    // that is missing from the "g" group.
    int compared = 0;
    for (const auto& file : FilesIn("g")) {
        const std::string name = file.stem().string();
        TPixelGraphic g;
        ASSERT_NO_THROW(g.LoadFromFile(file.string())) << name;
        const auto it = references.find(name);
        // Such a file must still load without throwing; only its size and colours go unchecked.
        if (it == references.end()) continue; // decodes; no reference rendering of its own
        const TReference ref = ReadPng(kSuite / "reference-png" / (it->second.first + ".png"));
        ASSERT_EQ(g.Width(), ref.Width) << name;
        ASSERT_EQ(g.Height(), ref.Height) << name;
        int worst = 0;
        for (int y = 0; y < ref.Height; ++y)
            for (int x = 0; x < ref.Width; ++x) {
                const TRGB c = g.GetPixelColor(x, y);
                // Byte offset of pixel (x, y) in the reference; for example x = 2, y = 1 in a
                // 127-wide picture gives 4 * 129 = 516.
                const std::uint8_t* r = &ref.Rgba[std::size_t(4 * (y * ref.Width + x))];
                // Alpha is ignored; only the largest red, green or blue difference over the whole
                // picture is kept.
                worst = std::max({worst, std::abs(GetRValue(c) - r[0]), std::abs(GetGValue(c) - r[1]),
                                  std::abs(GetBValue(c) - r[2])});
            }
        EXPECT_LE(worst, it->second.second) << name;
        ++compared;
    }
    EXPECT_EQ(compared, int(references.size()));
}

TEST_F(BmpSuite, QuestionableAndBadFilesDecodeOrFailWithAMessage) {
    // Every file of the three remaining groups is tried, each with a fresh graphic.
    for (const char* group : {"q", "b", "x"}) {
        for (const auto& file : FilesIn(group)) {
            TPixelGraphic g;
            try {
                g.LoadFromFile(file.string());
                // Whatever was decoded must be a consistent raster.
                EXPECT_EQ(g.ImageSize(), g.BytesPerRow() * g.Height()) << file;
            } catch (const std::bad_alloc&) {
                ADD_FAILURE() << file << ": allocation failure instead of a message";
            } catch (const std::exception& e) {
                // Any other error passes only if its message is longer than five characters.
                EXPECT_GT(std::string(e.what()).size(), 5u) << file;
            }
        }
    }
}

TEST_F(BmpSuite, AnAbsurdlyLargeDeclaredRasterIsRefusedBeforeAllocating) {
    TPixelGraphic g;
    try {
        g.LoadFromFile((kSuite / "b" / "reallybig.bmp").string());
        // Reached only if the load returns; an exception of another type leaves the test uncaught
        // and fails it as well.
        FAIL();
    } catch (const EPGBMPFileFormatReader& e) {
        EXPECT_STREQ(e.what(), "BMP: Invalid size of image");
    }
}

} // namespace
} // namespace pg
