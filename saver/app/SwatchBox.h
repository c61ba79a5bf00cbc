// A clickable colour swatch (the picture boxes that show a colour): a sunken frame or a thin grid
// line around the colour and the eyedropper pointer. It is a button to the keyboard and to
// assistive technology: clicked by the mouse while enabled, by Space, and by a screen reader's
// press; with the focus it shows a frame that stands out on any colour.
#pragma once

#include <QAbstractButton>
#include <cstdint>

namespace saver::app {

class TSwatchBox : public QAbstractButton {
    Q_OBJECT
public:
    enum class TBorder { Sunken, Grid, None };

    TSwatchBox(TBorder border, QWidget* parent);
    void SetColor(std::int32_t color);
    std::int32_t Color() const { return FColor; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void DescribeColor();

    TBorder FBorder;
    std::int32_t FColor = 0;
};

} // namespace saver::app
