// fmPreview: a logo over the whole screen, above every other window, until it is clicked.
#pragma once

#include "pgraphic/view/PGImage.h"

#include <QDialog>

namespace zephrix {

class TfmPreview : public QDialog {
    Q_OBJECT
public:
    explicit TfmPreview(QWidget* owner);
    pg::view::TPGImage* Image() const { return FImage; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    pg::view::TPGImage* FImage;
};

} // namespace zephrix
