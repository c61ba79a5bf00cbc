// Tab enters a radio group at its checked button and leaves it with the next Tab; arrows move inside.
#include "platform/RadioGroupFocus.h"

#include <QApplication>
#include <QButtonGroup>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QVBoxLayout>
#include <array>
#include <gtest/gtest.h>

namespace platform {
namespace {

// The fixture builds a window holding a line edit, three radio buttons in one button group and a
// push button, laid out in that order. It checks the middle button before handing the group to
// TabToTheCheckedButton, so each test starts from a checked button that is neither the first nor
// the last.
class RadioGroupFocus : public testing::Test {
protected:
    RadioGroupFocus() {
        auto* layout = new QVBoxLayout(&FWindow);
        FBefore = new QLineEdit(&FWindow);
        layout->addWidget(FBefore);
        auto* group = new QButtonGroup(&FWindow);
        for (QRadioButton*& button : FButtons) {
            button = new QRadioButton("option", &FWindow);
            layout->addWidget(button);
            group->addButton(button);
        }
        FAfter = new QPushButton("after", &FWindow);
        layout->addWidget(FAfter);
        FButtons[1]->setChecked(true);
        TabToTheCheckedButton(*group);
        FWindow.show();
        // Key clicks go to QApplication::focusWidget(), which needs an active window. EXPECT
        // rather than ASSERT is used because a constructor cannot return early from a fatal
        // assertion.
        FWindow.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&FWindow));
    }

    // Sends the key to whichever widget holds focus and returns the widget holding focus
    // afterwards, so each expectation reads where one key press moved the focus.
    QWidget* Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
        return QApplication::focusWidget();
    }

    QWidget FWindow;
    QLineEdit* FBefore;
    std::array<QRadioButton*, 3> FButtons{};
    QPushButton* FAfter;
};

TEST_F(RadioGroupFocus, TabEntersAtTheCheckedButtonAndLeavesWithTheNextTab) {
    FBefore->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(Press(Qt::Key_Tab), FButtons[1]);
    EXPECT_EQ(Press(Qt::Key_Tab), FAfter);
    EXPECT_EQ(Press(Qt::Key_Backtab), FButtons[1]);
    EXPECT_EQ(Press(Qt::Key_Backtab), FBefore);
}

TEST_F(RadioGroupFocus, ArrowsMoveAndCheckAndTabFollowsTheCheckedButton) {
    FBefore->setFocus(Qt::OtherFocusReason);
    Press(Qt::Key_Tab);
    // Down moves from the middle button to the last one and checks it; the exclusive group
    // unchecks the middle button.
    EXPECT_EQ(Press(Qt::Key_Down), FButtons[2]);
    EXPECT_TRUE(FButtons[2]->isChecked());
    EXPECT_EQ(Press(Qt::Key_Tab), FAfter);
    EXPECT_EQ(Press(Qt::Key_Backtab), FButtons[2]);
}

TEST_F(RadioGroupFocus, WithNoButtonCheckedTabEntersAtTheFirst) {
    // An exclusive group will not uncheck its checked button. Exclusivity is therefore lifted to
    // leave no button checked, then restored so the group behaves as in the other tests.
    FButtons[1]->group()->setExclusive(false);
    FButtons[1]->setChecked(false);
    FButtons[1]->group()->setExclusive(true);
    FBefore->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(Press(Qt::Key_Tab), FButtons[0]);
    EXPECT_EQ(Press(Qt::Key_Tab), FAfter);
}

} // namespace
} // namespace platform
