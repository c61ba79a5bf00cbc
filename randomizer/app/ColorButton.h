// A colour button: shows its colour and drops down a palette of colours with an "&Other" entry that
// opens the colour dialog. The palette is used with the mouse or the keyboard (arrows, Return or
// Space to choose, Escape to close).
#pragma once

#include "randomizer/Controls.h"

#include <QPushButton>
#include <vector>

class QFrame;
class QToolButton;

namespace zephrix {

class TColorButtonWidget : public QPushButton {
    Q_OBJECT
public:
    explicit TColorButtonWidget(QWidget* parent = nullptr);
    TColor Color() const { return FColor; }
    // Shows `color` (a system colour through its real colour); raises nothing.
    void SetColor(TColor color);
    // The drop-down palette; its cells are named "cell0", "cell1", ... and the last button "Other".
    QFrame* Palette() const { return FPalette; }

signals:
    // The user chose a colour.
    void ColorChosen(TColor color);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void DropDown();
    void Choose(TColor color);
    void ChooseOther();

    TColor FColor = 0;
    QFrame* FPalette;
    std::vector<QToolButton*> FCells;
};

} // namespace zephrix
