// The Qt message box: what the box shows, the button that answers, and requests from worker threads.
#include "platform/QtMessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <thread>

namespace platform {
namespace {

// Gathers the box's standard buttons into one flag set, so that a case compares them with a single
// value.
QMessageBox::StandardButtons ButtonsOf(const QMessageBox& box) {
    QMessageBox::StandardButtons buttons;
    for (QAbstractButton* b : box.buttons()) buttons |= box.standardButton(b);
    return buttons;
}

// Each case checks how the request's type becomes an icon and its buttons become standard buttons,
// and which button is default: the named one, else the first, else OK for a box without buttons.
TEST(QtMessageBox, ShowsTheRequest) {
    struct TCase {
        TMessageBoxRequest Request;
        QMessageBox::Icon Icon;
        QMessageBox::StandardButtons Buttons;
        QMessageBox::StandardButton Default;
    };
    // The third case's text holds tags; it must come back as written, as the box takes its text as
    // plain.
    const TCase cases[] = {
        {{.Caption = "Logo Randomizer", .Text = "Saved.", .Type = TMsgDlgType::mtInformation},
         QMessageBox::Information,
         QMessageBox::Ok,
         QMessageBox::Ok},
        {{.Caption = "Frolicade",
          .Text = "Replace the file?",
          .Type = TMsgDlgType::mtConfirmation,
          .Buttons = {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbCancel},
          .DefaultButton = TMsgDlgBtn::mbNo},
         QMessageBox::Question,
         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
         QMessageBox::No},
        {{.Caption = "c",
          .Text = "<b>not markup</b>",
          .Type = TMsgDlgType::mtError,
          .Buttons = {TMsgDlgBtn::mbAbort, TMsgDlgBtn::mbRetry, TMsgDlgBtn::mbIgnore}},
         QMessageBox::Critical,
         QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore,
         QMessageBox::Abort},
        {{.Caption = "c", .Text = "t", .Type = TMsgDlgType::mtWarning, .Buttons = {TMsgDlgBtn::mbOK}},
         QMessageBox::Warning,
         QMessageBox::Ok,
         QMessageBox::Ok},
        {{.Caption = "c", .Text = "t", .Type = TMsgDlgType::mtCustom, .Buttons = {}},
         QMessageBox::NoIcon,
         QMessageBox::Ok,
         QMessageBox::Ok},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Request.Text);
        const auto box = CreateQtMessageBox(c.Request);
        EXPECT_EQ(box->windowTitle().toStdString(), c.Request.Caption);
        EXPECT_EQ(box->text().toStdString(), c.Request.Text);
        EXPECT_EQ(box->textFormat(), Qt::PlainText);
        EXPECT_EQ(box->icon(), c.Icon);
        EXPECT_EQ(ButtonsOf(*box), c.Buttons);
        // An ASSERT ends the whole test, not just this case, so standardButton is never asked
        // about a null button.
        ASSERT_NE(box->defaultButton(), nullptr);
        EXPECT_EQ(box->standardButton(box->defaultButton()), c.Default);
    }
}

TEST(QtMessageBox, PlacesTheBoxAtThePositionOrCentresIt) {
    // The box moves to its position in its show event, so pos() is read only after show().
    const auto placed = CreateQtMessageBox({.Caption = "c", .Text = "t", .Position = TScreenPoint{140, 90}});
    placed->show();
    EXPECT_EQ(placed->pos(), QPoint(140, 90));

    // A long text wraps only when the box is shown, which changes its size: the box is centred from
    // the size it ends with.
    const QPoint centre = QGuiApplication::primaryScreen()->geometry().center();
    for (const char* text :
         {"t",
          "The 'Auto Populate' option will start the screensaver with one boppler on the screen.  Every 10 "
          "seconds, another dancing boppler will be added to the screen.  When the number of bopplers on "
          "the screen match the total number of dancing bopplers, the number of bopplers on the screen "
          "will be reset to one."}) {
        const auto centred = CreateQtMessageBox({.Caption = "c", .Text = text});
        centred->show();
        // One pixel of slack allows for the integer halving of the room left around the box.
        EXPECT_LE(std::abs(centred->geometry().center().x() - centre.x()), 1) << text;
        EXPECT_LE(std::abs(centred->geometry().center().y() - centre.y()), 1) << text;
    }
}

// Presses `key` in the next modal box that opens.
void PressInNextBox(Qt::Key key) {
    // A zero-delay timer runs once the event loop turns, which happens inside the box's exec; when
    // no modal box is up yet it schedules itself again, so the key waits for the box.
    QTimer::singleShot(0, [key] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return PressInNextBox(key);
        QTest::keyClick(box, key);
    });
}

// Retries like PressInNextBox until a modal box is up, then clicks the given standard button.
void ClickInNextBox(QMessageBox::StandardButton which) {
    QTimer::singleShot(0, [which] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return ClickInNextBox(which);
        box->button(which)->click();
    });
}

TEST(QtMessageBox, AnswersWithTheButtonPressed) {
    const TMessageBoxRequest request{.Caption = "c",
                                     .Text = "t",
                                     .Type = TMsgDlgType::mtConfirmation,
                                     .Buttons = {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbCancel},
                                     .DefaultButton = TMsgDlgBtn::mbNo};
    // The click is scheduled first because ShowQtMessageBox blocks in exec on this thread until
    // the box closes.
    ClickInNextBox(QMessageBox::Yes);
    EXPECT_EQ(ShowQtMessageBox(request), TModalResult::mrYes);
    // Return presses the default button, No here, as the request names it.
    PressInNextBox(Qt::Key_Return);
    EXPECT_EQ(ShowQtMessageBox(request), TModalResult::mrNo);
    // Escape closes the box without a Yes or No, which ExecOnThisThread answers with mrCancel.
    PressInNextBox(Qt::Key_Escape);
    EXPECT_EQ(ShowQtMessageBox(request), TModalResult::mrCancel);
    // A box with only Abort and Retry checks buttons that the first request lacks.
    ClickInNextBox(QMessageBox::Retry);
    EXPECT_EQ(ShowQtMessageBox(
                  {.Caption = "c", .Text = "t", .Buttons = {TMsgDlgBtn::mbAbort, TMsgDlgBtn::mbRetry}}),
              TModalResult::mrRetry);
}

TEST(QtMessageBox, AWorkerThreadsRequestIsShownByTheGuiThread) {
    ClickInNextBox(QMessageBox::Ignore);
    TModalResult result = TModalResult::mrNone;
    bool done = false;
    // The worker's request is run by the GUI thread while the worker blocks; this thread must turn
    // its event loop, here in qWaitFor, for the box to open and the queued click to fire.
    std::thread worker([&] {
        result = ShowQtMessageBox(
            {.Caption = "c", .Text = "t", .Buttons = {TMsgDlgBtn::mbAbort, TMsgDlgBtn::mbIgnore}});
        done = true;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 5000));
    worker.join();
    EXPECT_EQ(result, TModalResult::mrIgnore);
}

TEST(QtMessageBox, HeadlessRunsKeepTheConsoleAnswer) {
    // The test means something only on the offscreen platform, where nobody can answer a box and
    // InstallQtMessageBox declines.
    ASSERT_EQ(QGuiApplication::platformName(), "offscreen");
    EXPECT_FALSE(InstallQtMessageBox());
    testing::internal::CaptureStderr();
    // The console answer writes the caption and the text to stderr and answers OK for a request
    // without buttons.
    EXPECT_EQ(ShowMessageBox({.Caption = "Logo Randomizer", .Text = "No display"}), TModalResult::mrOK);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Logo Randomizer: No display\n");
}

} // namespace
} // namespace platform
