// A small picture view for the logos until the image library's own view control is available:
// it keeps a copy of its picture and draws it stretched over the whole widget.
#pragma once

#include "pgraphic/PixelGraphic.h"

#include <QImage>
#include <QWidget>
#include <memory>

namespace zephrix {

class TLogoView : public QWidget {
    Q_OBJECT
public:
    explicit TLogoView(QWidget* parent = nullptr);
    ~TLogoView() override;

    // Shows a copy of `graphic` (null clears); the caller keeps its image.
    void SetPixelGraphic(const pg::TPixelGraphic* graphic);
    const pg::TPixelGraphic* PixelGraphic() const { return FPicture.get(); }

    // The picture as drawn at `size`: the library's fast (nearest-pixel) stretch of the copy.
    static QImage Stretched(const pg::TPixelGraphic& picture, QSize size);

signals:
    void Click();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::unique_ptr<pg::TPixelGraphic> FPicture;
    QImage FScreen; // the picture stretched to the widget's size, rebuilt when either changes
};

} // namespace zephrix
