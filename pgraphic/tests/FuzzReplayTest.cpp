// Replays the fuzz seeds, which must load, and every stored fuzz finding, which must load or fail
// with an exception; the sanitizer build turns any memory fault into a failure.
#include "pgraphic/Exceptions.h"
#include "pgraphic/FileFormat.h"
#include "pgraphic/PixelGraphic.h"
#include "pgraphic/TiffSettings.h"
#include "platform/Stream.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace pg {
namespace {

namespace fs = std::filesystem;

const fs::path kFuzzDir = PG_FUZZ_DIR;

// Each reader's seed folder and how many seeds it holds at least.
struct TFuzzFormat {
    const char* Folder;
    std::size_t Seeds;
};
constexpr TFuzzFormat kFormats[] = {{"bmp", 10}, {"pcx", 5}, {"pnm", 6}, {"tga", 10}, {"tiff", 10}};

std::vector<fs::path> FilesIn(const fs::path& dir) {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.is_regular_file() && e.path().filename().string()[0] != '.') files.push_back(e.path());
    return files;
}

TEST(FuzzReplay, SeedsLoad) {
    for (const auto& format : kFormats) {
        const auto seeds = FilesIn(kFuzzDir / "corpus" / format.Folder);
        EXPECT_GE(seeds.size(), format.Seeds) << format.Folder;
        for (const auto& file : seeds) {
            TPixelGraphic g;
            EXPECT_NO_THROW(g.LoadFromFile(file.string())) << file;
            EXPECT_FALSE(g.GetEmpty()) << file;
        }
    }
}

TEST(FuzzReplay, CodecSeedsLoad) {
    // The CMYK seed is there to reach the codec's colour conversion; the reader refuses its result.
    for (const char* format : {"jpeg", "png"}) {
        const auto seeds = FilesIn(kFuzzDir / "corpus" / format);
        EXPECT_GE(seeds.size(), 3u) << format;
        for (const auto& file : seeds) {
            TPixelGraphic g;
            g.SetReadWarningAction(pgwaRaise);
            if (file.stem() == "cmyk") {
                EXPECT_THROW(g.LoadFromFile(file.string()), EPGJPGFileFormatReaderWriter) << file;
                continue;
            }
            EXPECT_NO_THROW(g.LoadFromFile(file.string())) << file;
            EXPECT_FALSE(g.GetEmpty()) << file;
        }
    }
}

TEST(FuzzReplay, FindingsFailCleanly) {
    // As the fuzz targets read them: the first and the second image of a chain, info included.
    PGTIFFMultiImage = true;
    for (const char* format : {"bmp", "pcx", "pnm", "jpeg", "png", "tga", "tiff"}) {
        for (const auto& file : FilesIn(kFuzzDir / "regressions" / format)) {
            TPGImageInfo info;
            try {
                GetImageInfo(file.string(), 0, info);
            } catch (const std::exception& e) {
                EXPECT_STRNE(e.what(), "") << file;
            }
            for (int index : {0, 1}) {
                TPixelGraphic g;
                g.SetReadWarningAction(pgwaIgnore);
                try {
                    g.LoadIndexFromFile(file.string(), index);
                } catch (const std::exception& e) {
                    EXPECT_STRNE(e.what(), "") << file;
                }
            }
        }
    }
    PGTIFFMultiImage = false;
}

} // namespace
} // namespace pg
