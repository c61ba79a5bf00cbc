// Keyboard focus in a group of radio buttons, as on the desktop the programs came from: Tab enters
// the group at its checked button (the first one when none is checked) and the next Tab leaves it;
// the arrow keys move within the group.
#pragma once

class QButtonGroup;

namespace platform {

// Call once the group holds all its buttons; the group keeps the rule as its checked button changes.
void TabToTheCheckedButton(QButtonGroup& group);

} // namespace platform
