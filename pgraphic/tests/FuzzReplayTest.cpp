// Replays the fuzz seeds, which must load, and every stored fuzz finding, which must load or fail
// with an exception; the sanitizer build turns any memory fault into a failure.
#include "pgraphic/Exceptions.h"
#include "pgraphic/PixelGraphic.h"
#include "platform/Stream.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace pg {
namespace {

namespace fs = std::filesystem;

const fs::path kFuzzDir = PG_FUZZ_DIR;

std::vector<fs::path> FilesIn(const fs::path& dir) {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.is_regular_file() && e.path().filename().string()[0] != '.') files.push_back(e.path());
    return files;
}

TEST(FuzzReplay, BmpSeedsLoad) {
    const auto seeds = FilesIn(kFuzzDir / "corpus" / "bmp");
    EXPECT_GE(seeds.size(), 10u);
    for (const auto& file : seeds) {
        TPixelGraphic g;
        EXPECT_NO_THROW(g.LoadFromFile(file.string())) << file;
        EXPECT_FALSE(g.GetEmpty()) << file;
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
    for (const char* format : {"bmp", "jpeg", "png"}) {
        for (const auto& file : FilesIn(kFuzzDir / "regressions" / format)) {
            TPixelGraphic g;
            try {
                g.LoadFromFile(file.string());
            } catch (const std::exception& e) {
                EXPECT_STRNE(e.what(), "") << file;
            }
        }
    }
}

} // namespace
} // namespace pg
