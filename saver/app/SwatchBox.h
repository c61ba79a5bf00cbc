// A clickable colour swatch (the picture boxes that show a colour): a sunken frame or a thin grid
// line around the colour, the eyedropper pointer, and a click signal while enabled.
#pragma once

#include <QWidget>
#include <cstdint>

namespace saver::app {

class TSwatchBox : public QWidget {
    Q_OBJECT
public:
    enum class TBorder { Sunken, Grid, None };

    TSwatchBox(TBorder border, QWidget* parent);
    void SetColor(std::int32_t color);
    std::int32_t Color() const { return FColor; }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TBorder FBorder;
    std::int32_t FColor = 0;
    bool FPressed = false;
};

} // namespace saver::app
