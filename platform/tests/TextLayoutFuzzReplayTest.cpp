// Replays the text layout fuzzer's seeds and its stored findings, so that what they cover is
// checked on every run, under the sanitizers too.
#include "TextLayoutChecks.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace platform {
namespace {

namespace fs = std::filesystem;

TEST(TextLayoutFuzzReplay, EveryWayOfLayingOutAgreesAndDrawingStaysInItsBox) {
    std::size_t seeds = 0;
    const fs::path fuzz = ZX_TEXT_FUZZ_DIR;
    for (const fs::path& folder : {fuzz / "corpus" / "text", fuzz / "regressions" / "text"})
        for (const auto& entry : fs::directory_iterator(folder)) {
            std::ifstream in(entry.path(), std::ios::binary);
            const std::string bytes{std::istreambuf_iterator<char>(in), {}};
            EXPECT_EQ(platform::fuzz::TextLayoutDisagreement(
                          reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
                      "")
                << entry.path().filename();
            ++seeds;
        }
    EXPECT_GE(seeds, 20u);
}

} // namespace
} // namespace platform
