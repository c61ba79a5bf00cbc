// Qt puts every radio button in the tab chain; only the group's entry button keeps Tab focus here.
// The others still take focus from a click and from the arrow keys, which move between the buttons
// of an auto-exclusive group whatever their focus policy.
#include "platform/RadioGroupFocus.h"

#include <QAbstractButton>
#include <QButtonGroup>

namespace platform {
namespace {

void KeepTabOnTheEntryButton(const QButtonGroup& group) {
    const QList<QAbstractButton*> buttons = group.buttons();
    QAbstractButton* entry = group.checkedButton();
    if (!entry && !buttons.isEmpty()) entry = buttons.front();
    for (QAbstractButton* button : buttons)
        button->setFocusPolicy(button == entry ? Qt::StrongFocus : Qt::ClickFocus);
}

} // namespace

void TabToTheCheckedButton(QButtonGroup& group) {
    KeepTabOnTheEntryButton(group);
    QObject::connect(&group, &QButtonGroup::buttonToggled, &group,
                     [&group] { KeepTabOnTheEntryButton(group); });
}

} // namespace platform
