// frm_Pallate's window: the grid of swatches, the "Selected Color" swatch, OK and Cancel. It shows
// the TfrmPallate model and forwards its clicks; the grid is built at load, kept while the window
// is only hidden, and dropped when the window is closed by its frame.
#pragma once

#include "SwatchBox.h"
#include "saver/Pallate.h"

#include <QDialog>
#include <QPushButton>
#include <vector>

namespace platform {
class TScreenFit;
}

namespace saver::app {

class TPallateDialog : public QDialog {
    Q_OBJECT
public:
    // The frame and caption the window's outer size includes, in pixels.
    static constexpr int FrameWidthPx = 4;
    static constexpr int CaptionHeightPx = 22;

    explicit TPallateDialog(QWidget* parent);

    // Loads the window when needed, shows `color` as the selected one and runs the choice modally.
    // Returns the chosen colour, or -1 for no choice.
    std::int32_t Pick(std::int32_t color);

    TfrmPallate& Model() { return FModel; }
    const std::vector<TSwatchBox*>& Entries() const { return FEntries; }
    TSwatchBox* SelectedSwatch() const { return FSelected; }
    // The swatch the keyboard is at: the grid's one stop of the Tab key.
    TSwatchBox* CurrentSwatch() const { return FEntries.empty() ? nullptr : FEntries[FCurrent]; }
    QPushButton* OkButton() const { return FOk; }
    QPushButton* CancelButton() const { return FCancel; }
    QWidget* ButtonsPanel() const { return FButtons; }

    // Builds the grid as the load handler does (with the hourglass while it is built).
    void LoadForm();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    // The arrow keys, Home and End move through the grid; Space and Enter pick, as a click does.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void UnloadForm();
    void MakeCurrent(std::size_t index);

    TfrmPallate FModel;
    std::vector<TSwatchBox*> FEntries;
    std::size_t FCurrent = 0;
    QWidget* FBody;
    platform::TScreenFit* FFit;
    QWidget* FButtons;
    TSwatchBox* FSelected;
    QPushButton* FOk;
    QPushButton* FCancel;
};

} // namespace saver::app
