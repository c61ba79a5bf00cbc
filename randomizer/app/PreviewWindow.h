// fmPreview: a logo over the whole screen, above every other window, until it is clicked.
#pragma once

#include "LogoView.h"

#include <QDialog>

namespace zephrix {

class TfmPreview : public QDialog {
    Q_OBJECT
public:
    explicit TfmPreview(QWidget* owner);
    TLogoView* Image() const { return FImage; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    TLogoView* FImage;
};

} // namespace zephrix
