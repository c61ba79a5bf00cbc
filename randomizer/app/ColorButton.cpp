// The colour button and its drop-down palette.
#include "ColorButton.h"

#include "randomizer/ColorPalette.h"
#include "randomizer/SystemColors.h"

#include <QColorDialog>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QStyleOptionButton>
#include <QToolButton>
#include <algorithm>

namespace zephrix {
namespace {

// ColorToRGB turns any TColor, system colours included, into levels with red in the low byte, then
// green, then blue.
QColor ToQColor(TColor color) {
    const pg::TRGB rgb = ColorToRGB(color);
    return QColor(int(rgb & 0xFF), int((rgb >> 8) & 0xFF), int((rgb >> 16) & 0xFF));
}

// Packs levels the way ToQColor unpacks them: Rgb(255, 128, 0) is 0x0080FF.
constexpr TColor Rgb(int r, int g, int b) {
    return TColor(r | (g << 8) | (b << 16));
}

// A palette cell that shows the keyboard's place with a frame in the selection colour.
class TPaletteCell : public QToolButton {
public:
    using QToolButton::QToolButton;

protected:
    // Paints as usual, then adds a 2-pixel frame inset by 1, so the cell with the keyboard focus
    // stands out.
    void paintEvent(QPaintEvent* event) override {
        QToolButton::paintEvent(event);
        if (!hasFocus()) return;
        QPainter painter(this);
        painter.setPen(QPen(palette().color(QPalette::Active, QPalette::Highlight), 2));
        painter.drawRect(rect().adjusted(1, 1, -1, -1));
    }
};

} // namespace

TColorButtonWidget::TColorButtonWidget(QWidget* parent)
    : QPushButton(parent), FPalette(new QFrame(this, Qt::Popup)) {
    setAutoDefault(false);
    FPalette->setFrameStyle(QFrame::Panel | QFrame::Raised);
    auto* grid = new QGridLayout(FPalette);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setSpacing(2);
    const auto& colors = PaletteColors();
    int row = 0;
    // Cells go row by row, kPaletteColumns to a row; the row moves on at each column 0 after the
    // first cell.
    for (std::size_t i = 0; i < colors.size(); ++i) {
        const int column = int(i) % kPaletteColumns;
        if (column == 0 && i > 0) ++row;
        // A label across all columns takes a row of its own before the first system colour, and
        // row++ puts that cell on the row below.
        if (int(i) == kPaletteBasicColors) {
            auto* label = new QLabel("System colours:", FPalette);
            label->setObjectName("SystemColors");
            grid->addWidget(label, row++, 0, 1, kPaletteColumns);
        }
        auto* cell = new TPaletteCell(FPalette);
        cell->setObjectName(QString("cell%1").arg(i));
        cell->setFixedSize(18, 18);
        cell->setAutoRaise(true);
        cell->setFocusPolicy(Qt::StrongFocus);
        cell->setToolTip(QString::fromStdString(colors[i].Name));
        cell->setAccessibleName(QString::fromStdString(colors[i].Name));
        QPixmap swatch(12, 12);
        swatch.fill(ToQColor(colors[i].Color));
        // The painter's default pen outlines the swatch one pixel wide.
        QPainter(&swatch).drawRect(0, 0, 11, 11);
        cell->setIcon(swatch);
        const TColor color = colors[i].Color;
        // Each cell holds its own copy of its colour.
        connect(cell, &QToolButton::clicked, this, [this, color] { Choose(color); });
        // Key presses on the cells come to eventFilter, which moves between the cells and chooses.
        cell->installEventFilter(this);
        FCells.push_back(cell);
        grid->addWidget(cell, row, column);
    }
    auto* other = new QPushButton("&Other", FPalette);
    other->setObjectName("Other");
    other->setAutoDefault(false);
    other->setToolTip("Any colour, from the colour dialog");
    connect(other, &QPushButton::clicked, this, &TColorButtonWidget::ChooseOther);
    // Goes on the row after the last cell.
    grid->addWidget(other, row + 1, 0, 1, kPaletteColumns);
    connect(this, &QPushButton::clicked, this, &TColorButtonWidget::DropDown);
    // FColor is still 0 here, but the accessible description is empty, so SetColor does not return
    // early and sets the first description.
    SetColor(FColor);
}

void TColorButtonWidget::SetColor(TColor color) {
    // Returns early only when the colour is unchanged and a description already exists.
    if (color == FColor && !accessibleDescription().isEmpty()) return;
    FColor = color;
    // A screen reader tells the colour by its palette name, or by its levels.
    const auto& colors = PaletteColors();
    // The first palette entry with exactly this value names the colour.
    const auto named = std::find_if(colors.begin(), colors.end(),
                                    [color](const TPaletteColor& entry) { return entry.Color == color; });
    const QColor shown = ToQColor(color);
    setAccessibleDescription(
        named != colors.end()
            ? QString::fromStdString(named->Name)
            : QString("Red %1, green %2, blue %3").arg(shown.red()).arg(shown.green()).arg(shown.blue()));
    update();
}

void TColorButtonWidget::DropDown() {
    // A popup is a window of its own and does not take the dialog's font by itself.
    FPalette->setFont(font());
    // Sized to its contents before it is placed and shown.
    FPalette->adjustSize();
    // Opens just below the button's bottom-left corner, in screen coordinates.
    FPalette->move(mapToGlobal(QPoint(0, height())));
    FPalette->show();
    // The keyboard starts at the button's colour, or at the first cell.
    const auto& colors = PaletteColors();
    const auto current = std::find_if(colors.begin(), colors.end(),
                                      [this](const TPaletteColor& entry) { return entry.Color == FColor; });
    // FCells holds one cell per palette entry in the same order, so a palette index is also a cell
    // index.
    FCells[current == colors.end() ? 0 : std::size_t(current - colors.begin())]->setFocus(
        Qt::PopupFocusReason);
}

bool TColorButtonWidget::eventFilter(QObject* watched, QEvent* event) {
    // Only key presses on the cells are handled; everything else goes on to QPushButton.
    if (event->type() != QEvent::KeyPress) return QPushButton::eventFilter(watched, event);
    const auto cell = std::find(FCells.begin(), FCells.end(), watched);
    if (cell == FCells.end()) return QPushButton::eventFilter(watched, event);
    const int index = int(cell - FCells.begin());
    int dx = 0, dy = 0;
    switch (static_cast<QKeyEvent*>(event)->key()) {
    case Qt::Key_Left:
        dx = -1;
        break;
    case Qt::Key_Right:
        dx = 1;
        break;
    case Qt::Key_Up:
        dy = -1;
        break;
    case Qt::Key_Down:
        dy = 1;
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // Chooses the colour of the focused cell.
        Choose(PaletteColors()[std::size_t(index)].Color);
        return true;
    default:
        return QPushButton::eventFilter(watched, event);
    }
    // MovePaletteCell turns the step into the index of the cell that gets the focus.
    FCells[std::size_t(MovePaletteCell(index, dx, dy))]->setFocus(Qt::TabFocusReason);
    return true;
}

void TColorButtonWidget::Choose(TColor color) {
    // Hidden before the signal, so the palette is closed whatever the receiver does.
    FPalette->hide();
    emit ColorChosen(color);
}

void TColorButtonWidget::ChooseOther() {
    FPalette->hide();
    // The dialog opens on the current colour. A cancelled dialog gives an invalid colour, and no
    // signal is sent.
    const QColor chosen = QColorDialog::getColor(ToQColor(FColor), window());
    // Repacked into TColor's byte layout.
    if (chosen.isValid()) emit ColorChosen(Rgb(chosen.red(), chosen.green(), chosen.blue()));
}

void TColorButtonWidget::paintEvent(QPaintEvent* event) {
    QPushButton::paintEvent(event);
    QPainter painter(this);
    const int arrowWidth = 9;
    // The swatch is inset 5 pixels, and the arrow's width is also taken off the right.
    const QRect swatch(5, 5, width() - 10 - arrowWidth, height() - 10);
    // A disabled button shows the window colour instead of its own.
    painter.fillRect(swatch, isEnabled() ? ToQColor(FColor) : palette().color(QPalette::Window));
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    painter.drawRect(swatch.adjusted(0, 0, -1, -1));
    QStyleOption arrow;
    arrow.initFrom(this);
    // The arrow fills the 9 pixels that end 4 pixels from the right edge.
    arrow.rect = QRect(width() - 4 - arrowWidth, 0, arrowWidth, height());
    style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, &painter, this);
}

} // namespace zephrix
