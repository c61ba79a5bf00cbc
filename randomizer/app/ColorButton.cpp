// The colour button and its drop-down palette.
#include "ColorButton.h"

#include "randomizer/SystemColors.h"

#include <QColorDialog>
#include <QFrame>
#include <QGridLayout>
#include <QPainter>
#include <QStyleOptionButton>
#include <QToolButton>

namespace zephrix {
namespace {

QColor ToQColor(TColor color) {
    const pg::TRGB rgb = ColorToRGB(color);
    return QColor(int(rgb & 0xFF), int((rgb >> 8) & 0xFF), int((rgb >> 16) & 0xFF));
}

constexpr TColor Rgb(int r, int g, int b) {
    return TColor(r | (g << 8) | (b << 16));
}

} // namespace

const std::vector<TColor>& TColorButtonWidget::PaletteColors() {
    // The sixteen colours of the classic desktop, then four of its system colours.
    static const std::vector<TColor> colors = {
        Rgb(0, 0, 0),       Rgb(128, 0, 0),   Rgb(0, 128, 0),   Rgb(128, 128, 0),
        Rgb(0, 0, 128),     Rgb(128, 0, 128), Rgb(0, 128, 128), Rgb(128, 128, 128),
        Rgb(192, 192, 192), Rgb(255, 0, 0),   Rgb(0, 255, 0),   Rgb(255, 255, 0),
        Rgb(0, 0, 255),     Rgb(255, 0, 255), Rgb(0, 255, 255), Rgb(255, 255, 255),
        TColor(0x8000000F), // button face
        TColor(0x80000005), // window
        TColor(0x80000008), // window text
        TColor(0x8000000D), // highlight
    };
    return colors;
}

TColorButtonWidget::TColorButtonWidget(QWidget* parent)
    : QPushButton(parent), FPalette(new QFrame(this, Qt::Popup)) {
    setAutoDefault(false);
    FPalette->setFrameStyle(QFrame::Panel | QFrame::Raised);
    auto* grid = new QGridLayout(FPalette);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setSpacing(2);
    const auto& colors = PaletteColors();
    for (std::size_t i = 0; i < colors.size(); ++i) {
        auto* cell = new QToolButton(FPalette);
        cell->setObjectName(QString("cell%1").arg(i));
        cell->setFixedSize(18, 18);
        cell->setAutoRaise(true);
        QPixmap swatch(12, 12);
        swatch.fill(ToQColor(colors[i]));
        QPainter(&swatch).drawRect(0, 0, 11, 11);
        cell->setIcon(swatch);
        const TColor color = colors[i];
        connect(cell, &QToolButton::clicked, this, [this, color] { Choose(color); });
        grid->addWidget(cell, int(i / 4), int(i % 4));
    }
    auto* other = new QPushButton("&Other", FPalette);
    other->setObjectName("Other");
    other->setAutoDefault(false);
    connect(other, &QPushButton::clicked, this, &TColorButtonWidget::ChooseOther);
    grid->addWidget(other, int(colors.size() + 3) / 4, 0, 1, 4);
    connect(this, &QPushButton::clicked, this, &TColorButtonWidget::DropDown);
}

void TColorButtonWidget::SetColor(TColor color) {
    if (color == FColor) return;
    FColor = color;
    update();
}

void TColorButtonWidget::DropDown() {
    // A popup is a window of its own and does not take the dialog's font by itself.
    FPalette->setFont(font());
    FPalette->adjustSize();
    FPalette->move(mapToGlobal(QPoint(0, height())));
    FPalette->show();
}

void TColorButtonWidget::Choose(TColor color) {
    FPalette->hide();
    emit ColorChosen(color);
}

void TColorButtonWidget::ChooseOther() {
    FPalette->hide();
    const QColor chosen = QColorDialog::getColor(ToQColor(FColor), window());
    if (chosen.isValid()) emit ColorChosen(Rgb(chosen.red(), chosen.green(), chosen.blue()));
}

void TColorButtonWidget::paintEvent(QPaintEvent* event) {
    QPushButton::paintEvent(event);
    QPainter painter(this);
    const int arrowWidth = 9;
    const QRect swatch(5, 5, width() - 10 - arrowWidth, height() - 10);
    painter.fillRect(swatch, isEnabled() ? ToQColor(FColor) : palette().color(QPalette::Window));
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    painter.drawRect(swatch.adjusted(0, 0, -1, -1));
    QStyleOption arrow;
    arrow.initFrom(this);
    arrow.rect = QRect(width() - 4 - arrowWidth, 0, arrowWidth, height());
    style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, &painter, this);
}

} // namespace zephrix
