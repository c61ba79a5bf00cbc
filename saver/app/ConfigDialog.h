// frm_Config's window: every control at its place, mirroring the TfrmConfig model and forwarding the
// events named after the controls. The colour picker opens on top of it from the three buttons and
// swatches.
#pragma once

#include "PallateDialog.h"
#include "SwatchBox.h"
#include "saver/Config.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <array>
#include <functional>

namespace platform {
class TScreenFit;
}

namespace saver::app {

class TConfigDialog : public QDialog {
    Q_OBJECT
public:
    // `endProgram` ends the process once the dialog is done.
    explicit TConfigDialog(std::function<void()> endProgram);

    TfrmConfig& Model() { return FModel; }
    // Runs the load handler and shows the window centred on the screen.
    void Start();
    // The picker, once a colour was picked.
    TPallateDialog* Picker() const { return FPicker; }

    QLineEdit* txt_Bopplers;
    QCheckBox* chk_Audio;
    QCheckBox* chk_Clock;
    QCheckBox* chk_AutoPop;
    std::array<QRadioButton*, 3> opt_BG;
    QPushButton* cmd_PickColor;
    QPushButton* cmd_PickStart;
    QPushButton* cmd_PickEnd;
    TSwatchBox* pic_Color;
    TSwatchBox* pic_ColorStart;
    TSwatchBox* pic_ColorEnd;
    QPushButton* cmd_OK;
    QPushButton* cmd_Cancel;
    QLabel* Picture1;
    QFrame* Picture2;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void BuildCredits();
    void ShowModel();
    void ShowEnabling();
    void Pick(saver::TColorSwatch swatch);

    TfrmConfig FModel;
    TPallateDialog* FPicker = nullptr;
    platform::TScreenFit* FFit;
    bool FShowing = false;
};

} // namespace saver::app
