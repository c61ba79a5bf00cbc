// The picture open dialog offscreen: its filter, the preview's fitting, the 150 ms rest before a
// preview, the information lines, what an unreadable file leaves, a file chosen beforehand, and its
// place and columns.
#include "AccessibleNames.h"
#include "ViewTestSupport.h"
#include "pgraphic/view/DialogFilter.h"
#include "pgraphic/view/PGOpenDialog.h"
#include "platform/MessageBox.h"

#include <QHeaderView>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>
#include <QTreeView>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

namespace pg::view {
namespace {

namespace fs = std::filesystem;
using namespace test;

// A reader whose extension and description come only from its constructor, so the filter tests can
// make readers of any name.
class TNamedReader : public TFileFormatReader {
public:
    using TFileFormatReader::TFileFormatReader;
    std::string ClassName() const override { return "TNamedReader"; }
};

TEST(DialogFilter, ListsEveryReaderAfterTheirCommonEntry) {
    TReaderList readers;
    for (const char* extension :
         {"bmp", "dib", "jif", "jpeg", "jpg", "pbm", "pcx", "pgm", "png", "ppm", "rle", "tga", "tif", "tiff"})
        readers.push_back(std::make_unique<TNamedReader>(extension, std::string("Format ") + extension));
    readers.push_back(std::make_unique<TNamedReader>("xyz", "Hidden"));
    readers.back()->ListInFilter = false;
    // Pairs are "name|pattern". The common entry joins the patterns with "; ". Each listed reader
    // adds "EXT - Description" with the extension in upper case. The reader with ListInFilter
    // false appears nowhere, and the filter ends with "All files|*.*".
    EXPECT_EQ(
        BuildReaderFilter(readers),
        "Image files|*.bmp; *.dib; *.jif; *.jpeg; *.jpg; *.pbm; *.pcx; *.pgm; *.png; *.ppm; *.rle; *.tga; "
        "*.tif; *.tiff|BMP - Format bmp|*.bmp|DIB - Format dib|*.dib|JIF - Format jif|*.jif|"
        "JPEG - Format jpeg|*.jpeg|JPG - Format jpg|*.jpg|PBM - Format pbm|*.pbm|PCX - Format pcx|*.pcx|"
        "PGM - Format pgm|*.pgm|PNG - Format png|*.png|PPM - Format ppm|*.ppm|RLE - Format rle|*.rle|"
        "TGA - Format tga|*.tga|TIF - Format tif|*.tif|TIFF - Format tiff|*.tiff|All files|*.*");
}

TEST(DialogFilter, TodaysReadersInTheDialogsForm) {
    // Rebuilds the dialog's Qt form independently. The first entry gathers the patterns separated
    // by spaces, with no leading space before the first one. Each reader gets "EXT - Description
    // (*.ext)", and "*.*" becomes "*".
    QStringList expectedFilters{""};
    for (const auto& reader : FileFormatReaders()) {
        expectedFilters.front() +=
            (expectedFilters.front().isEmpty() ? "*." : " *.") + QString::fromStdString(reader->Extension);
        expectedFilters.append(QString::fromStdString(reader->Extension).toUpper() + " - " +
                               QString::fromStdString(reader->Description) + " (*." +
                               QString::fromStdString(reader->Extension) + ")");
    }
    expectedFilters.front() = "Image files (" + expectedFilters.front() + ")";
    expectedFilters.append("All files (*)");
    const std::string filter = BuildReaderFilter(FileFormatReaders());
    EXPECT_TRUE(filter.starts_with("Image files|*.bmp; *.dib; ")) << filter;
    EXPECT_EQ(QtNameFilters(filter), expectedFilters);

    TPGOpenDialog dialog;
    EXPECT_EQ(dialog.Filter(), filter);
    EXPECT_EQ(dialog.nameFilters(), expectedFilters);
    // The dialog must be Qt's own widget dialog rather than the platform's.
    EXPECT_TRUE(dialog.testOption(QFileDialog::DontUseNativeDialog));
}

TEST(PreviewFit, ShrinksKeepingTheAspectRatioAndNeverEnlarges) {
    struct TCase {
        QSize Picture, Interior, Shown;
    };
    // The scale is the smaller of the two interior-to-picture ratios, capped at 1. For example,
    // 1000x500 in 170x160 gives 0.17 and 170x85. A picture of 8x4 in 5x5 gives 0.625 and a height
    // of 2.5, which rounds to 2. A picture of 10000x1 would round to 0 but is kept at 1.
    const TCase cases[] = {
        {{1000, 500}, {170, 160}, {170, 85}}, // wide: the width fills
        {{500, 1000}, {170, 160}, {80, 160}}, // tall: the height fills
        {{50, 50}, {170, 160}, {50, 50}},     // small pictures keep their size
        {{170, 160}, {170, 160}, {170, 160}}, // an exact fit
        {{8, 4}, {5, 5}, {5, 2}},             // 2.5 rounds to even
        {{12, 4}, {9, 9}, {9, 3}},            // 3 exactly
        {{10000, 1}, {170, 160}, {170, 1}},   // never thinner than a pixel
        {{171, 2}, {170, 160}, {170, 2}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Picture.width() << "x" << c.Picture.height());
        EXPECT_EQ(FitPreview(c.Picture, c.Interior), c.Shown);
    }
}

// A reader for "*.cnt" files that counts how often the dialog asks for information.
std::atomic<int> gInfoCalls{0};
// GetInfo reports a fixed 8x4, 24-bit picture whatever the file's bytes, and Read makes an 8x4
// picture, so any "*.cnt" file can be previewed.
class TCountingReader : public TFileFormatReader {
public:
    TCountingReader() : TFileFormatReader("cnt", "Counted picture") {}
    std::string ClassName() const override { return "TCountingReader"; }
    void GetInfo(platform::TStream&, int, TPGImageInfo& Info) override {
        ++gInfoCalls;
        Info.Width = 8;
        Info.Height = 4;
        Info.Colors = "16.7M";
        Info.BitsPerPixel = 24;
    }
    void Read(platform::TStream&, TPixelGraphic& Graphic, int) override { Graphic.SetSize(8, 4, pf24Bit); }
};

class OpenDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id in the name keeps concurrent test runs out of each other's files.
        FDir = fs::temp_directory_path() / ("pg-open-dialog-" + std::to_string(::getpid()));
        fs::create_directories(FDir);
    }
    void TearDown() override { fs::remove_all(FDir); }

    std::string Write(const std::string& name, TPixelGraphic& image) {
        const std::string path = (FDir / name).string();
        image.SaveToFile(path);
        return path;
    }
    std::string WriteBytes(const std::string& name, const std::string& bytes) {
        const std::string path = (FDir / name).string();
        // The temporary stream is closed at the end of the statement, so the bytes are on disk
        // before the path is returned.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // Waits until a selection has been previewed, or has shown that it has none.
    bool WaitForPreview(TPGOpenDialog& dialog) {
        // Returns true only once a preview image exists, so a selection that yields no image makes
        // this wait the full 5000 ms and return false.
        return QTest::qWaitFor([&] { return Settled(dialog) && dialog.PreviewImage(); }, 5000);
    }
    // Whether the last selection has been read and whatever its reading posted has arrived.
    static bool Settled(TPGOpenDialog& dialog) {
        // The selection is settled only when no rest is pending and no preview thread runs. Only
        // then are the posted events delivered, so a result posted by the finished thread is
        // applied before the caller checks.
        if (dialog.SelectionResting() || dialog.PreviewThreadRunning()) return false;
        QCoreApplication::sendPostedEvents(&dialog);
        return true;
    }

    fs::path FDir;
};

TEST_F(OpenDialogTest, ReadsTheInformationOnlyOnceTheSelectionRests) {
    auto* reader = new TCountingReader;
    // The registry takes ownership. The raw pointer is kept only to unregister the reader after
    // the dialog's block has ended.
    RegisterFileFormatReader(std::unique_ptr<TFileFormatReader>(reader));
    const QString a = QString::fromStdString(WriteBytes("a.cnt", "a"));
    const QString b = QString::fromStdString(WriteBytes("b.cnt", "b"));
    const QString c = QString::fromStdString(WriteBytes("c.cnt", "c"));
    {
        TPGOpenDialog dialog;
        // The count is reset after the dialog is built, so only calls caused by the three
        // selections are counted.
        gInfoCalls = 0;
        // Moving on within 50 ms; the event loop does not run in between, so no timer can fire
        // early however slow the machine is.
        dialog.SelectionChanged(a);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        dialog.SelectionChanged(b);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        dialog.SelectionChanged(c);
        // No information has been read yet, because the selections came faster than the rest.
        EXPECT_EQ(gInfoCalls, 0);
        EXPECT_FALSE(dialog.InfoValid());
        ASSERT_TRUE(WaitForPreview(dialog));
        EXPECT_EQ(gInfoCalls, 1);
        // The first line is the reader's description. The second is width x height x colours,
        // followed by the bits per pixel.
        EXPECT_EQ(dialog.InfoLines(), (QStringList{"Counted picture", "8x4x16.7M 24 bit"}));
        EXPECT_EQ(dialog.FileName(), c);
    }
    UnregisterFileFormatReader(reader);
}

TEST_F(OpenDialogTest, PreviewIsFittedAndTheInformationDescribesTheFile) {
    auto wide = Gradient24(1000, 500);
    const QString path = QString::fromStdString(Write("wide.bmp", *wide));
    TPGOpenDialog dialog;
    dialog.SelectionChanged(path);
    ASSERT_TRUE(WaitForPreview(dialog));
    const QSize interior = dialog.PreviewInterior();
    EXPECT_EQ(QSize(dialog.PreviewImage()->Width(), dialog.PreviewImage()->Height()),
              FitPreview({1000, 500}, interior));
    const QStringList lines = dialog.InfoLines();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.back(), "1000x500x16.7M 24 bit");

    // The picture sits in the middle of the box, with the box's face colour above and below it.
    const QImage shot = Shot(dialog.PreviewBox());
    const QSize shown = FitPreview({1000, 500}, interior);
    // The row where the picture starts in the shot. For example, an interior 160 high and a
    // picture 85 high give 2 + 75/2 = 39.
    const int top = 2 + (interior.height() - shown.height()) / 2;
    // The row just above the picture shows the button colour.
    EXPECT_EQ(shot.pixel(shot.width() / 2, top - 1), dialog.palette().color(QPalette::Button).rgb());
    const TPixelGraphic& preview = *dialog.PreviewImage();
    // The first and last preview pixels appear at the picture's corners in the shot.
    EXPECT_EQ(shot.pixel(2, top), Screen(preview.GetPixelColor(0, 0)));
    EXPECT_EQ(shot.pixel(2 + shown.width() - 1, top + shown.height() - 1),
              Screen(preview.GetPixelColor(shown.width() - 1, shown.height() - 1)));
}

TEST_F(OpenDialogTest, AnUnreadableFileAfterAReadableOneEmptiesBothPanels) {
    auto picture = Gradient24(64, 40);
    const QString good = QString::fromStdString(Write("good.bmp", *picture));
    const QString bad = QString::fromStdString(WriteBytes("bad.bmp", "BM this is not a bitmap"));
    TPGOpenDialog dialog;
    dialog.SelectionChanged(good);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.InfoValid(); }, 5000));
    // The readable file's preview is posted but not yet received when the selection moves on.
    while (dialog.PreviewThreadRunning()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    dialog.SelectionChanged(bad);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Settled(dialog); }, 5000));
    // The good file's preview, already posted, must not reappear after the bad file is chosen.
    EXPECT_FALSE(dialog.InfoValid());
    EXPECT_EQ(dialog.PreviewImage(), nullptr);
    EXPECT_TRUE(dialog.InfoLines().isEmpty());
}

TEST_F(OpenDialogTest, AFileChosenBeforeTheDialogOpensIsPreviewed) {
    auto picture = Gradient24(64, 40);
    const QString path = QString::fromStdString(Write("chosen.bmp", *picture));
    TPGOpenDialog dialog;
    // The file is chosen before the dialog is shown and without calling SelectionChanged, yet it
    // must still be previewed.
    dialog.selectFile(path);
    dialog.show();
    ASSERT_TRUE(WaitForPreview(dialog));
    EXPECT_EQ(dialog.PreviewImage()->Width(), 64);
    EXPECT_EQ(dialog.InfoLines().back(), "64x40x16.7M 24 bit");
}

TEST_F(OpenDialogTest, TheDialogStaysOnTheScreenAndItsColumnsShowTheirWholeText) {
    auto picture = Gradient24(64, 40);
    Write("a picture with a rather long name of its own.bmp", *picture);
    Write("b.png", *picture);
    // A first run: none of the column widths the toolkit keeps from dialogs closed earlier.
    const QString config = QString::fromStdString((FDir / "config").string());
    // setPath affects the whole process, so the end of the test points it back.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config);
    {
        TPGOpenDialog dialog;
        dialog.setDirectory(QString::fromStdString(FDir.string()));
        dialog.setViewMode(QFileDialog::Detail);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        // The offscreen screen is 800 x 600, less wide than the dialog would like to be.
        const QRect area = dialog.screen()->availableGeometry();
        // Waits, because the window may be placed after it is exposed.
        EXPECT_TRUE(QTest::qWaitFor([&] { return area.contains(dialog.frameGeometry()); }, 5000))
            << dialog.frameGeometry().x() << "," << dialog.frameGeometry().y() << " "
            << dialog.frameGeometry().width() << "x" << dialog.frameGeometry().height();

        // "treeView" is the object name of the detail view inside Qt's widget file dialog.
        auto* details = dialog.findChild<QTreeView*>("treeView");
        ASSERT_NE(details, nullptr);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return details->model()->rowCount(details->rootIndex()) >= 2; }, 5000));
        const QHeaderView* header = details->header();
        // The columns are widened once the rows are in; the checks below say which one is not.
        (void)QTest::qWaitFor(
            [&] {
                // Column 0, the name column, is left out of the checks.
                for (int column = 1; column < header->count(); ++column)
                    if (header->sectionSize(column) <
                        std::max(static_cast<QAbstractItemView*>(details)->sizeHintForColumn(column),
                                 header->sectionSizeHint(column)))
                        return false;
                return true;
            },
            5000);
        for (int column = 1; column < header->count(); ++column) {
            SCOPED_TRACE(header->model()->headerData(column, Qt::Horizontal).toString().toStdString());
            EXPECT_GE(header->sectionSize(column),
                      static_cast<QAbstractItemView*>(details)->sizeHintForColumn(column));
            EXPECT_GE(header->sectionSize(column), header->sectionSizeHint(column));
        }
    }
    // Restores the user settings path to the standard configuration location, so later tests in
    // the process use it again.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
}

// What a screen reader finds: every control of the dialog that the keyboard reaches has a name.
TEST_F(OpenDialogTest, EveryFocusableControlHasAnAccessibleName) {
    TPGOpenDialog dialog;
    dialog.setDirectory(QString::fromStdString(FDir.string()));
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // An empty list means every control reached by the keyboard has a name.
    EXPECT_EQ(zx::test::UnnamedFocusableControls(dialog), std::vector<std::string>{});
}

TEST(OpenDialog, OptionsWithoutShareAwareAreToldOffAndKeepIt) {
    std::vector<std::string> shown;
    // Records each message and answers OK, so no real box waits for a user.
    platform::TScopedMessageBoxHandler recorder([&](const platform::TMessageBoxRequest& r) {
        shown.push_back(r.Text);
        return platform::TModalResult::mrOK;
    });
    TPGOpenDialog dialog;
    // The default options already include ofShareAware.
    EXPECT_EQ(dialog.Options(), (TOpenOptions{ofHideReadOnly, ofShareAware}));
    dialog.SetOptions({ofAllowMultiSelect, ofShareAware});
    EXPECT_TRUE(shown.empty());
    // ofAllowMultiSelect turns into Qt's file mode for several existing files.
    EXPECT_EQ(dialog.fileMode(), QFileDialog::ExistingFiles);
    dialog.SetOptions({ofHideReadOnly});
    // Options without ofShareAware bring exactly one warning, and ofShareAware is added back.
    // Dropping ofAllowMultiSelect returns the dialog to a single existing file.
    EXPECT_EQ(shown, std::vector<std::string>{"TPGOpenDialog.Options and TPGSaveDialog.Options must include "
                                              "ofShareAware!"});
    EXPECT_EQ(dialog.Options(), (TOpenOptions{ofHideReadOnly, ofShareAware}));
    EXPECT_EQ(dialog.fileMode(), QFileDialog::ExistingFile);
}

} // namespace
} // namespace pg::view
