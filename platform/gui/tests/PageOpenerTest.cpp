// Opening a page: handed to the desktop's opener, or named in a box when nothing can open it.
#include "platform/PageOpener.h"

#include "platform/MessageBox.h"

#include <QDesktopServices>
#include <QObject>
#include <QUrl>
#include <gtest/gtest.h>
#include <vector>

namespace platform {
namespace {

// Stands in for the desktop's opener: Qt hands "file" URLs to it instead of a program.
class TRecordingOpener : public QObject {
    Q_OBJECT
public:
    std::vector<QUrl> Opened;
public slots:
    void Open(const QUrl& url) { Opened.push_back(url); }
};

class PageOpener : public testing::Test {
protected:
    std::vector<TMessageBoxRequest> FBoxes;
    TScopedMessageBoxHandler FRecorder{[this](const TMessageBoxRequest& r) {
        FBoxes.push_back(r);
        return TModalResult::mrOK;
    }};
};

TEST_F(PageOpener, AnOpenerGetsThePageWithItsPlace) {
    TRecordingOpener opener;
    QDesktopServices::setUrlHandler("file", &opener, "Open");
    QUrl page = QUrl::fromLocalFile("/opt/zephrix/zephrix.html");
    page.setFragment("about");
    OpenPage(page, "Logo Randomizer");
    QDesktopServices::unsetUrlHandler("file");
    ASSERT_EQ(opener.Opened.size(), 1u);
    EXPECT_EQ(opener.Opened.front().toString(), "file:///opt/zephrix/zephrix.html#about");
    EXPECT_TRUE(FBoxes.empty());
}

// The test platform has no opener at all, as a machine without xdg-open and a browser.
TEST_F(PageOpener, WithoutAnOpenerABoxNamesTheFile) {
    QUrl page = QUrl::fromLocalFile("/opt/zephrix/zephrix.html");
    page.setFragment("about");
    OpenPage(page, "Logo Randomizer");
    ASSERT_EQ(FBoxes.size(), 1u);
    EXPECT_EQ(FBoxes.front().Caption, "Logo Randomizer");
    EXPECT_EQ(FBoxes.front().Text,
              "No program to show the page was found. Open it in a web browser:\n/opt/zephrix/zephrix.html");
    EXPECT_EQ(FBoxes.front().Type, TMsgDlgType::mtInformation);
}

} // namespace
} // namespace platform

#include "PageOpenerTest.moc"
