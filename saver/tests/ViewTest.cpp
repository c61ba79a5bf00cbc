// The Qt views offscreen: where the dialogs put their controls, what they show of their models, and
// the clicks, presses and keys they forward; the saver window's first frame.
#include "AccessibleNames.h"
#include "ConfigDialog.h"
#include "LinkButton.h"
#include "PallateDialog.h"
#include "SaverTestSupport.h"
#include "SaverWindow.h"
#include "platform/MessageBox.h"
#include "platform/SoundPlayer.h"
#include "saver/SoundResource.h"

#include <QAccessible>
#include <QApplication>
#include <QDesktopServices>
#include <QGroupBox>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <gtest/gtest.h>
#include <set>

namespace saver::app {
namespace {

// Stands in for the desktop's opener: Qt hands "file" URLs to it instead of a program.
class TRecordingOpener : public QObject {
    Q_OBJECT
public:
    // Opened collects every URL handed to Open, in call order, so a test can check how many pages
    // were opened and which ones.
    std::vector<QUrl> Opened;
public slots:
    // QDesktopServices::setUrlHandler reaches this slot by its name, "Open", through the
    // meta-object system. That is why the class carries Q_OBJECT and the file includes its moc
    // output at the end.
    void Open(const QUrl& url) { Opened.push_back(url); }
};

// Each test gets settings in FDir, written by Store, and a recorder that catches every message
// box, so no test ever blocks on a real box.
class ViewTest : public test::SettingsFixture {
protected:
    // Sound is stopped before the base fixture tears down. A dialog loaded with audio on starts
    // playback (see ConfigurationShowsTheStoredSettings), and it would otherwise outlive the test.
    void TearDown() override {
        StopSound();
        test::SettingsFixture::TearDown();
    }
    // Overwrites the settings file with a [Settings] section holding `text`, which is one
    // key=value pair per line. It must be called before Open for the dialog to load those values.
    void Store(const std::string& text) { std::ofstream(FDir / "Frolicade.ini") << "[Settings]\n" << text; }
    std::unique_ptr<TConfigDialog> Open() {
        // FEnds counts how often the dialog reports that it has ended; the OK test uses it to tell
        // a refused OK (still 0) from an accepted one (1).
        auto dialog = std::make_unique<TConfigDialog>([this] { ++FEnds; });
        // Start loads the settings into the controls, so every check after Open sees the stored or
        // default values.
        dialog->Start();
        return dialog;
    }
    // Runs `act` once the next modal window is up.
    static void WhenModal(std::function<void(QWidget*)> act) {
        // A zero-delay timer fires only once the event loop runs. The modal exec started by the
        // next click supplies that loop, so WhenModal must be called before the click that opens
        // the window, not after.
        QTimer::singleShot(0, [act] {
            QWidget* modal = QApplication::activeModalWidget();
            // An ASSERT here returns only from this lambda; the test body goes on and the failure
            // is still recorded.
            ASSERT_NE(modal, nullptr);
            act(modal);
        });
    }
    std::vector<platform::TMessageBoxRequest> FBoxes;
    // Every box is recorded and answered OK at once without being shown, so a test can count boxes
    // and read their text.
    platform::TScopedMessageBoxHandler FRecorder{[this](const platform::TMessageBoxRequest& r) {
        FBoxes.push_back(r);
        return platform::TModalResult::mrOK;
    }};
    int FEnds = 0;
};

// Positions were given in twips and are checked here in pixels at 15 twips per pixel.
TEST_F(ViewTest, ConfigurationControlsSitAtTheirTwipPositions) {
    auto d = Open();
    EXPECT_EQ(d->windowTitle(), "The Frolicade Configuration");
    EXPECT_EQ(d->size(), QSize(509, 284));
    EXPECT_EQ(d->minimumSize(), d->maximumSize()) << "a fixed dialog border";
    struct Case {
        QWidget* Control;
        QRect Pixels;
        const char* Text;
    };
    // The Text of each case is both the message shown on a failure and the caption expected on any
    // button. An empty string means the control has no caption to check.
    const Case cases[] = {
        {d->Picture1, {5, 5, 69, 273}, ""},
        {d->txt_Bopplers, {235, 5, 31, 21}, ""},
        {d->chk_Audio, {80, 35, 71, 16}, "Play Audio"},
        {d->chk_Clock, {175, 35, 91, 18}, "Show Clock"},
        {d->chk_AutoPop, {125, 55, 96, 16}, "Auto Populate"},
        {d->opt_BG[0], {10, 20, 141, 16}, "Desktop"},
        {d->opt_BG[1], {10, 40, 171, 16}, "Solid Color"},
        {d->cmd_PickColor, {30, 55, 101, 26}, "&Pick Color >>"},
        {d->pic_Color, {140, 55, 31, 26}, ""},
        {d->opt_BG[2], {10, 90, 171, 16}, "Gradient Background"},
        {d->cmd_PickStart, {30, 105, 101, 26}, "Pick Start Color >>"},
        {d->pic_ColorStart, {140, 105, 31, 26}, ""},
        {d->cmd_PickEnd, {30, 135, 101, 26}, "Pick End Color >>"},
        {d->pic_ColorEnd, {140, 135, 31, 26}, ""},
        {d->Picture2, {280, 5, 226, 241}, ""},
        {d->cmd_OK, {385, 255, 56, 26}, "&OK"},
        {d->cmd_Cancel, {450, 255, 56, 26}, "&Cancel"},
    };
    for (const Case& c : cases) {
        const QRect r = c.Control->geometry();
        // Check boxes and option buttons are allowed to be wider than their twip width, but their
        // corner and height must still match.
        if (qobject_cast<QCheckBox*>(c.Control) || qobject_cast<QRadioButton*>(c.Control)) {
            // Boxes may grow to the right to fit their text in this face.
            EXPECT_EQ(r.topLeft(), c.Pixels.topLeft()) << c.Text;
            EXPECT_EQ(r.height(), c.Pixels.height()) << c.Text;
            EXPECT_GE(r.width(), c.Pixels.width()) << c.Text;
            // A box also has to be at least as wide as its own size hint, so that its caption is
            // never cut.
            EXPECT_GE(r.width(), c.Control->sizeHint().width()) << c.Text;
        } else {
            EXPECT_EQ(r, c.Pixels) << c.Text;
        }
        if (auto* button = qobject_cast<QAbstractButton*>(c.Control)) {
            EXPECT_EQ(button->text(), c.Text);
        }
    }
    // Play Audio starts at x 80, and Show Clock starts at x 175. Growing must keep Play Audio's
    // right edge short of 175.
    EXPECT_LT(d->chk_Audio->geometry().right(), d->chk_Clock->geometry().left())
        << "grown boxes do not overlap";
    // The option buttons sit inside a group box, and the frame's position is checked relative to
    // the dialog.
    auto* frame = qobject_cast<QGroupBox*>(d->opt_BG[0]->parentWidget());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->geometry(), QRect(80, 75, 196, 171));
    EXPECT_EQ(frame->title(), "Background");
    EXPECT_TRUE(d->cmd_OK->isDefault());
    // The picture is 4 pixels smaller than its 69 x 273 control in each direction.
    EXPECT_EQ(d->Picture1->pixmap().size(), QSize(65, 269));
    // The colour swatches share this cursor hot spot with the picker's swatches (checked again in
    // the picker layout test).
    EXPECT_EQ(d->pic_Color->cursor().hotSpot(), QPoint(5, 16));
    EXPECT_EQ(d->windowIcon().availableSizes().value(0), QSize(32, 32));
}

TEST_F(ViewTest, ConfigurationShowsTheStoredSettings) {
    // BG=2 selects the gradient. Audio is not stored, yet it is checked below, so a missing Audio
    // key means audio on.
    Store("BG=2\nBopplers=1234\nClock=1\nBG_ColorStart=255\n");
    auto d = Open();
    // The typed limit is three characters, but a longer stored value is not cut when it is loaded.
    EXPECT_EQ(d->txt_Bopplers->text(), "1234") << "a longer stored count is shown whole";
    EXPECT_TRUE(d->opt_BG[2]->isChecked());
    EXPECT_TRUE(d->chk_Clock->isChecked());
    EXPECT_TRUE(d->chk_Audio->isChecked());
    EXPECT_FALSE(d->cmd_PickColor->isEnabled());
    EXPECT_FALSE(d->pic_Color->isEnabled());
    EXPECT_TRUE(d->cmd_PickStart->isEnabled());
    EXPECT_TRUE(d->pic_ColorEnd->isEnabled());
    EXPECT_EQ(d->pic_ColorStart->Color(), 255);
    // With audio on, loading the dialog already starts the music, which TearDown stops.
    EXPECT_TRUE(platform::IsSoundPlaying());
}

TEST_F(ViewTest, ChoosingAnOptionAnyWayEnablesItsControls) {
    auto d = Open();
    d->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(d.get()));
    // A screen reader presses the option through its accessibility interface.
    const auto pressByScreenReader = [](QWidget* option) {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(option);
        ASSERT_NE(face, nullptr);
        ASSERT_NE(face->actionInterface(), nullptr);
        face->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        // A press is shown as a short click, which ends a moment later.
        EXPECT_TRUE(
            QTest::qWaitFor([option] { return static_cast<QAbstractButton*>(option)->isChecked(); }, 5000));
    };
    struct Case {
        const char* How;
        std::function<void()> Choose;
        int Background;
    };
    // The cases run in order on one dialog, each starting from the option the previous one left.
    // Down from option 1 gives 2, and Up from option 1 gives 0.
    const Case cases[] = {
        {"mouse", [&] { QTest::mouseClick(d->opt_BG[1], Qt::LeftButton, {}, QPoint(8, 8)); }, 1},
        {"arrow key", [&] { QTest::keyClick(d->opt_BG[1], Qt::Key_Down); }, 2},
        {"screen reader", [&] { pressByScreenReader(d->opt_BG[0]); }, 0},
        {"screen reader", [&] { pressByScreenReader(d->opt_BG[1]); }, 1},
        {"arrow key", [&] { QTest::keyClick(d->opt_BG[1], Qt::Key_Up); }, 0},
    };
    for (const Case& c : cases) {
        c.Choose();
        SCOPED_TRACE(c.How);
        // The chosen option has to reach the model's Background as well as the button. Only option
        // 1 enables the solid-colour controls, and only option 2 enables the gradient ones.
        EXPECT_TRUE(d->opt_BG[std::size_t(c.Background)]->isChecked());
        EXPECT_EQ(d->Model().Controls().Background, c.Background);
        EXPECT_EQ(d->cmd_PickColor->isEnabled(), c.Background == 1);
        EXPECT_EQ(d->pic_Color->isEnabled(), c.Background == 1);
        EXPECT_EQ(d->cmd_PickStart->isEnabled(), c.Background == 2);
        EXPECT_EQ(d->pic_ColorEnd->isEnabled(), c.Background == 2);
    }
}

TEST_F(ViewTest, TabEntersTheBackgroundOptionsAtTheCheckedOne) {
    Store("BG=2\n");
    auto d = Open();
    d->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(d.get()));
    d->chk_AutoPop->setFocus();
    // With BG=2 stored, Tab from Auto Populate lands on option 2, the checked one, rather than on
    // option 0.
    QTest::keyClick(d->chk_AutoPop, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), d->opt_BG[2]);
    QTest::keyClick(d->opt_BG[2], Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), d->cmd_PickStart) << "the next Tab leaves the options";
}

// The texts were laid out for a narrower face; none may be cut by its frame or its own edge.
TEST_F(ViewTest, EveryCaptionFitsItsPlace) {
    auto d = Open();
    // Picture2 holds exactly five captions and four links. Changing either count breaks these size
    // asserts before any fit is checked.
    const QList<QLabel*> credits = d->Picture2->findChildren<QLabel*>();
    ASSERT_EQ(credits.size(), 5);
    const QList<TLinkButton*> links = d->Picture2->findChildren<TLinkButton*>();
    ASSERT_EQ(links.size(), 4);
    for (const TLinkButton* link : links) {
        SCOPED_TRACE(link->text().toStdString());
        EXPECT_TRUE(d->Picture2->contentsRect().contains(link->geometry()));
        EXPECT_LE(link->sizeHint().width(), link->width());
    }
    for (const QLabel* label : credits) {
        SCOPED_TRACE(label->text().toStdString());
        EXPECT_TRUE(d->Picture2->contentsRect().contains(label->geometry()));
        // A wrapped label fits when the height it needs at its own width is no more than its
        // height; an unwrapped label fits when its hint is no wider than it is.
        if (label->wordWrap()) {
            EXPECT_LE(label->heightForWidth(label->width()), label->height());
        } else {
            EXPECT_LE(label->sizeHint().width(), label->width());
        }
    }
    // The picker is built without LoadForm, so only its button panel, with one label, is checked
    // for fit.
    TPallateDialog picker(nullptr);
    const QList<QLabel*> pickerLabels = picker.ButtonsPanel()->findChildren<QLabel*>();
    ASSERT_EQ(pickerLabels.size(), 1);
    EXPECT_EQ(pickerLabels.front()->text(), "Selected Color");
    EXPECT_LE(pickerLabels.front()->sizeHint().width(), pickerLabels.front()->width());
    // The label must also end left of OK, so that widening it does not push it under the button.
    EXPECT_LT(pickerLabels.front()->geometry().right(), picker.OkButton()->geometry().left());
}

TEST_F(ViewTest, CountFieldKeepsDigitsSlashAndMinusAtMostThreeTyped) {
    auto d = Open();
    d->txt_Bopplers->clear();
    // Only digits, "-" and "/" are kept, and typing stops at three. The input "a1x-b/7" keeps 1, -
    // and /, and the 7 is refused as a fourth character.
    QTest::keyClicks(d->txt_Bopplers, "a1x-b/7");
    EXPECT_EQ(d->txt_Bopplers->text(), "1-/");
    QTest::keyClick(d->txt_Bopplers, Qt::Key_Backspace);
    QTest::keyClicks(d->txt_Bopplers, "9");
    EXPECT_EQ(d->txt_Bopplers->text(), "1-9");
    // The model receives the text as typed; "1-9" is only judged later, by OK.
    EXPECT_EQ(d->Model().Controls().Bopplers, "1-9");
}

TEST_F(ViewTest, AutoPopulateMessageFollowsAMouseTickOnly) {
    auto d = Open();
    d->chk_AutoPop->setFocus();
    // Space ticks the box from the keyboard. The order matters: the mouse click next un-ticks it,
    // and only the third action, a mouse tick, shows the message.
    QTest::keyClick(d->chk_AutoPop, Qt::Key_Space);
    QApplication::processEvents();
    EXPECT_TRUE(d->chk_AutoPop->isChecked());
    EXPECT_TRUE(FBoxes.empty()) << "the keyboard ticks quietly";
    QTest::mouseClick(d->chk_AutoPop, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(FBoxes.empty()) << "un-ticking says nothing";
    QTest::mouseClick(d->chk_AutoPop, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(FBoxes.size(), 1u);
    EXPECT_EQ(FBoxes[0].Text, TfrmConfig::AutoPopMessage);
}

TEST_F(ViewTest, OkRefusesABadCountAndWritesAGoodOne) {
    auto d = Open();
    // setText bypasses the typing filter. OK must refuse "0" with one box and must not end the
    // dialog.
    d->txt_Bopplers->setText("0");
    QTest::mouseClick(d->cmd_OK, Qt::LeftButton);
    ASSERT_EQ(FBoxes.size(), 1u);
    EXPECT_EQ(FEnds, 0);
    d->txt_Bopplers->setText("007");
    QTest::mouseClick(d->cmd_OK, Qt::LeftButton);
    EXPECT_EQ(FEnds, 1);
    // "007" is accepted and stored verbatim, leading zeros and all.
    EXPECT_EQ(ReadSetting(Setting::Bopplers), "007");
}

TEST_F(ViewTest, PickerReturnsTheClickedSwatchAndKeepsItsGridWhileHidden) {
    Store("BG=1\n");
    auto d = Open();
    // Inside the picker, a click on swatch 24 and then OK returns that swatch's colour to the
    // control that was clicked.
    WhenModal([](QWidget* modal) {
        auto* picker = qobject_cast<TPallateDialog*>(modal);
        ASSERT_NE(picker, nullptr);
        QTest::mouseClick(picker->Entries()[24], Qt::LeftButton);
        QTest::mouseClick(picker->OkButton(), Qt::LeftButton);
    });
    QTest::mouseClick(d->pic_Color, Qt::LeftButton);
    // The colour is packed as red in the low byte and green in the next: 255 | 102 << 8 = 26367.
    EXPECT_EQ(d->pic_Color->Color(), 255 | 102 << 8) << "swatch 24: red 255, green 102, blue 0";
    // The config dialog keeps its picker after OK. Hiding it leaves the same object, and its
    // swatch widgets, for the next open.
    TPallateDialog* picker = d->Picker();
    ASSERT_NE(picker, nullptr);
    EXPECT_FALSE(picker->isVisible());
    const std::vector<TSwatchBox*> grid = picker->Entries();

    WhenModal([](QWidget* modal) {
        auto* p = static_cast<TPallateDialog*>(modal);
        EXPECT_EQ(p->SelectedSwatch()->Color(), 255 | 102 << 8) << "starts from the caller's colour";
        QTest::mouseClick(p->Entries()[5], Qt::LeftButton);
        QTest::mouseClick(p->CancelButton(), Qt::LeftButton);
    });
    QTest::mouseClick(d->cmd_PickColor, Qt::LeftButton);
    EXPECT_EQ(d->pic_Color->Color(), 255 | 102 << 8) << "Cancel leaves the swatch";
    // Comparing pointers shows that the very same swatch widgets survive Cancel.
    EXPECT_EQ(picker->Entries(), grid) << "hidden, not closed: the grid is kept";

    // Closing the window, instead of OK or Cancel, destroys the grid; the colour is still
    // unchanged.
    WhenModal([](QWidget* modal) { modal->close(); });
    QTest::mouseClick(d->cmd_PickColor, Qt::LeftButton);
    EXPECT_EQ(d->pic_Color->Color(), 255 | 102 << 8) << "closing leaves the swatch";
    EXPECT_TRUE(picker->Entries().empty()) << "closed: the grid goes with the window";
    WhenModal([](QWidget* modal) { static_cast<TPallateDialog*>(modal)->OkButton()->click(); });
    QTest::mouseClick(d->cmd_PickColor, Qt::LeftButton);
    // The next open rebuilds all 217 swatches, and this time OK is pressed with no swatch clicked.
    EXPECT_EQ(picker->Entries().size(), 217u) << "and is built again at the next load";

    QTest::mouseClick(d->pic_ColorStart, Qt::LeftButton);
    // With BG=1, the gradient swatches are disabled, so a click opens no modal window, and no
    // WhenModal was queued for it.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "a disabled swatch opens nothing";
}

TEST_F(ViewTest, PickerGridAndPanelSitAtTheirTwipPositions) {
    TPallateDialog picker(nullptr);
    picker.LoadForm();
    EXPECT_EQ(picker.windowTitle(), "Choose Color");
    ASSERT_EQ(picker.Entries().size(), 217u);
    // 217 swatches fill 8 rows of 25 plus 17. Swatch 216 is column 16 of row 8, at about (266.7,
    // 133.3) pixels.
    for (std::size_t n : {0u, 1u, 24u, 25u, 216u}) {
        const QRect r = picker.Entries()[n]->geometry();
        // 250 twips is about 16.67 pixels. Swatch 24 is at column 24, about x 400; swatch 25
        // starts row 1, about y 16.67.
        EXPECT_NEAR(r.left(), int(n % 25) * 250 / 15.0, 1) << n;
        EXPECT_NEAR(r.top(), int(n / 25) * 250 / 15.0, 1) << n;
        EXPECT_NEAR(r.width(), 250 / 15.0, 1) << n;
    }
    // The tooltip lists blue before green; it is the same colour as 255 | 102 << 8.
    EXPECT_EQ(picker.Entries()[24]->toolTip(), "R=255, B=0, G=102");
    EXPECT_EQ(picker.Entries()[24]->cursor().hotSpot(), QPoint(5, 16));
    EXPECT_EQ(picker.ButtonsPanel()->geometry(), QRect(0, 153, 416, 46));
    EXPECT_EQ(picker.ButtonsPanel()->palette().color(QPalette::Window), QColor(192, 192, 192));
    // 6400 x 3440 twips outside, less the frame and caption.
    EXPECT_EQ(picker.size(), QSize(427 - 8, 229 - 30));
    // The panel's bottom is 153 + 46 - 1 = 198, the last row of the 199-pixel client area.
    EXPECT_EQ(picker.ButtonsPanel()->geometry().bottom(), picker.height() - 1);
}

TEST_F(ViewTest, PickerGridWorksFromTheKeyboard) {
    // The stored colour is swatch 24's, so the picker should open with keyboard focus on swatch
    // 24.
    Store("BG=1\nBG_Color=" + std::to_string(255 | 102 << 8) + "\n");
    auto d = Open();
    d->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(d.get()));
    bool checked = false;
    WhenModal([&checked](QWidget* modal) {
        auto* p = static_cast<TPallateDialog*>(modal);
        // Whatever fails, the picker closes, so that the test goes on.
        const std::unique_ptr<QDialog, void (*)(QDialog*)> closer(p, [](QDialog* picker) {
            if (picker->isVisible()) picker->reject();
        });
        ASSERT_TRUE(QTest::qWaitForWindowActive(p));
        EXPECT_TRUE(QTest::qWaitFor(
            [p] { return QApplication::focusWidget() && QApplication::focusWidget()->window() == p; }));
        QWidget* start = QApplication::focusWidget();
        ASSERT_NE(start, nullptr);
        ASSERT_EQ(start->window(), p)
            << start->metaObject()->className() << " " << start->window()->metaObject()->className();
        EXPECT_EQ(start, p->Entries()[24]) << "the keyboard starts at the caller's colour";
        EXPECT_EQ(start, p->CurrentSwatch());
        // From swatch 24, the last column of row 0, Right must wrap to 25; Down then gives 50, and
        // Right gives 51. Without the wrap, the path ends at 50.
        QTest::keyClick(start, Qt::Key_Right);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        EXPECT_EQ(QApplication::focusWidget(), p->Entries()[51]);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        EXPECT_EQ(p->SelectedSwatch()->Color(), p->Entries()[51]->Color()) << "Space picks";
        // Home goes to swatch 0, and Right then reaches swatch 1, which is white.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(p->SelectedSwatch()->Color(), 0xFFFFFF) << "Enter picks swatch 1, white";
        EXPECT_TRUE(p->isVisible()) << "picking is not yet choosing";
        // Tab leaves the grid for OK and Cancel, and comes back to the swatch it left.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), p->OkButton());
        QTest::keyClick(p->OkButton(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), p->CancelButton());
        // After Cancel, Tab returns to swatch 1, the swatch last focused, not to swatch 0.
        QTest::keyClick(p->CancelButton(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), p->Entries()[1]);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        // Two Backtabs from swatch 1 go back through Cancel to OK, and Space on OK ends the modal.
        ASSERT_EQ(QApplication::focusWidget(), p->OkButton());
        QTest::keyClick(p->OkButton(), Qt::Key_Space);
        checked = true;
    });
    d->cmd_PickColor->setFocus();
    QTest::keyClick(d->cmd_PickColor, Qt::Key_Space);
    // checked is set only if the lambda ran to its end, which catches a picker that never opened
    // or an assert that cut the script short.
    EXPECT_TRUE(checked);
    EXPECT_EQ(d->pic_Color->Color(), 0xFFFFFF);
    EXPECT_EQ(d->Model().Controls().Color, 0xFFFFFF);
}

// What a screen reader finds: every control the keyboard reaches has a name, and the swatches tell
// which colour they hold.
TEST_F(ViewTest, EveryFocusableControlHasAnAccessibleName) {
    auto d = Open();
    // The helper returns the unnamed focusable controls, so an empty list means every control has
    // a name.
    EXPECT_EQ(zx::test::UnnamedFocusableControls(*d), std::vector<std::string>{});
    TPallateDialog picker(nullptr);
    picker.LoadForm();
    EXPECT_EQ(zx::test::UnnamedFocusableControls(picker), std::vector<std::string>{});

    std::set<QString> names;
    // A set is used, so that the check does not depend on which swatch carries which name; only
    // the three names matter.
    for (TSwatchBox* swatch : {d->pic_Color, d->pic_ColorStart, d->pic_ColorEnd}) {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(swatch);
        ASSERT_NE(face, nullptr);
        names.insert(face->text(QAccessible::Name));
    }
    EXPECT_EQ(names, (std::set<QString>{"Solid color", "Gradient start color", "Gradient end color"}));
    // 0x336699 reads as red 0x99 = 153, green 0x66 = 102 and blue 0x33 = 51, the low byte being
    // red.
    d->pic_ColorEnd->SetColor(0x336699);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(d->pic_ColorEnd)->text(QAccessible::Description),
              "Red 153, green 102, blue 51");
    QAccessibleInterface* swatch24 = QAccessible::queryAccessibleInterface(picker.Entries()[24]);
    // The name counts from 1, so swatch index 24 is "Color 25 of 217".
    EXPECT_EQ(swatch24->text(QAccessible::Name), "Color 25 of 217: red 255, green 102, blue 0");
    EXPECT_EQ(swatch24->role(), QAccessible::Button);
    const QList<TLinkButton*> links = d->Picture2->findChildren<TLinkButton*>();
    ASSERT_FALSE(links.isEmpty());
    EXPECT_EQ(QAccessible::queryAccessibleInterface(links.front())->text(QAccessible::Name),
              links.front()->text());
}

TEST_F(ViewTest, TheLinksAreOneTabEachAndOpenTheirPages) {
    auto d = Open();
    d->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(d.get()));
    std::vector<QWidget*> stops;
    d->txt_Bopplers->setFocus();
    // Tab is pressed until focus comes back to the first stop, at most 30 times. stops then holds
    // the tab order once around, beginning at txt_Bopplers.
    for (int i = 0; i < 30 && (stops.empty() || QApplication::focusWidget() != stops.front()); ++i) {
        stops.push_back(QApplication::focusWidget());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    const QList<TLinkButton*> links = d->Picture2->findChildren<TLinkButton*>();
    ASSERT_EQ(links.size(), 4);
    // The sequence is located from the first link, and the six stops from there are compared,
    // which requires at least six stops after it.
    const auto linkAt = std::find(stops.begin(), stops.end(), links.front());
    ASSERT_NE(linkAt, stops.end());
    // Reading order: the fields and the background on the left, the four links, then OK and Cancel.
    EXPECT_EQ(std::vector<QWidget*>(linkAt, linkAt + 6),
              (std::vector<QWidget*>{links[0], links[1], links[2], links[3], d->cmd_OK, d->cmd_Cancel}));
    EXPECT_EQ(stops.front(), d->txt_Bopplers);
    TRecordingOpener opener;
    // Qt hands "file" URLs to opener.Open for the duration of the keypress. The handler is removed
    // before opener goes out of scope.
    QDesktopServices::setUrlHandler("file", &opener, "Open");
    links[2]->setFocus();
    QTest::keyClick(links[2], Qt::Key_Return);
    QDesktopServices::unsetUrlHandler("file");
    ASSERT_EQ(opener.Opened.size(), 1u) << "Enter follows the focused link";
    EXPECT_TRUE(opener.Opened[0].toLocalFile().endsWith("credits/developers.html"))
        << opener.Opened[0].toString().toStdString();
}

TEST_F(ViewTest, SaverWindowHasItsFirstFrameBeforeItIsShown) {
    Store("BG=1\nBG_Color=255\nBopplers=3\n");
    // The scripted random source yields 0.5, and the fixed clock keeps the first frame the same on
    // every run.
    test::TScriptedRandom random{{0.5}};
    test::TFixedClock clock;
    TfrmScreenSave form(200, 150, LoadSpriteSheets(), random, clock);
    form.Load(1);
    form.SetBackgroundColor(255);
    TSaverWindow window(form);
    std::uint32_t cornerAtShow = 0;
    struct TShowProbe : QObject {
        std::function<void()> OnShow;
        bool eventFilter(QObject*, QEvent* e) override {
            // The filter records the corner pixel at the moment the window is shown. Returning
            // false lets the Show event go on as normal.
            if (e->type() == QEvent::Show) OnShow();
            return false;
        }
    } probe;
    probe.OnShow = [&] { cornerAtShow = form.Image().Pixel(0, 0); };
    window.installEventFilter(&probe);
    window.Start();
    // The form's image must already hold the background when the window is first shown, so the
    // check runs inside the Show event rather than after Start.
    EXPECT_EQ(cornerAtShow, ColorToPixel(255)) << "the background, never the grey window face";
    EXPECT_EQ(window.geometry(), QRect(0, 0, 200, 150)) << "the whole screen the model was made for";
}

} // namespace
} // namespace saver::app

#include "ViewTest.moc"
