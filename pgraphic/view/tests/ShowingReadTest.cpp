// Reading a picture for showing: JPEG files come at the smallest scale that covers the shown size,
// other formats whole, and a picture is read again only when it would have to be enlarged.
#include "pgraphic/view/ShowingRead.h"

#include "ViewTestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace pg::view {
namespace {

namespace fs = std::filesystem;

TEST(ShowingRead, ReadsAgainOnlyWhatWasReducedAndWouldBeEnlarged) {
    struct TCase {
        QSize Read, Full, Shown;
        bool Again;
    };
    const TCase cases[] = {
        {{1500, 1000}, {6000, 4000}, {1200, 800}, false}, // a quarter covers the window
        {{1500, 1000}, {6000, 4000}, {1500, 1000}, false},
        {{1500, 1000}, {6000, 4000}, {1501, 800}, true}, // one side outgrows it
        {{1500, 1000}, {6000, 4000}, {1200, 1001}, true},
        {{4000, 3000}, {4000, 3000}, {8000, 6000}, false}, // read whole: nothing finer to read
        {{750, 500}, {6000, 4000}, {100, 50}, false},      // shrinking never reads again
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Shown.width() << "x" << c.Shown.height());
        EXPECT_EQ(NeedsFinerReading(c.Read, c.Full, c.Shown), c.Again);
    }
}

TEST(ShowingRead, JpegFilesComeScaledToCoverTheShownSizeAndOthersWhole) {
    const fs::path dir = fs::temp_directory_path() / ("pg-showing-read-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    auto picture = test::Gradient24(400, 300);
    const std::string jpeg = (dir / "photo.jpg").string();
    const std::string png = (dir / "photo.png").string();
    picture->SaveToFile(jpeg);
    picture->SaveToFile(png);
    struct TCase {
        const std::string& File;
        QSize Shown, Read;
    };
    const TCase cases[] = {
        {jpeg, {}, {400, 300}},         // no size: the whole picture
        {jpeg, {50, 38}, {50, 38}},     // an eighth
        {jpeg, {100, 75}, {100, 75}},   // a quarter
        {jpeg, {101, 75}, {200, 150}},  // a half
        {jpeg, {300, 200}, {400, 300}}, // whole
        {png, {50, 38}, {400, 300}},    // no reduced scale for PNG
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.File + " at " + std::to_string(c.Shown.width()) + "x" +
                     std::to_string(c.Shown.height()));
        const auto read = ReadForShowing(c.File, c.Shown);
        EXPECT_EQ(QSize(read->Width(), read->Height()), c.Read);
    }
    EXPECT_THROW(ReadForShowing((dir / "missing.jpg").string(), {10, 10}), std::exception);
    fs::remove_all(dir);
}

} // namespace
} // namespace pg::view
