// TPGOpenDialog: the file dialog for pictures, with a preview of the selected file and a panel of
// its format, size and colours, and a filter built from the registered readers.
#pragma once

#include "pgraphic/FileFormat.h"
#include "pgraphic/view/PreviewThread.h"

#include <QFileDialog>
#include <QTimer>
#include <set>

namespace pg::view {

enum TOpenOption {
    ofReadOnly,
    ofOverwritePrompt,
    ofHideReadOnly,
    ofNoChangeDir,
    ofShowHelp,
    ofNoValidate,
    ofAllowMultiSelect,
    ofExtensionDifferent,
    ofPathMustExist,
    ofFileMustExist,
    ofCreatePrompt,
    ofShareAware,
    ofNoReadOnlyReturn,
    ofNoTestFileCreate,
    ofNoNetworkButton,
    ofNoLongNames,
    ofOldStyleDialog,
    ofNoDereferenceLinks,
    ofEnableIncludeNotify,
    ofEnableSizing,
};
using TOpenOptions = std::set<TOpenOption>;

class TPGOpenDialog : public QFileDialog {
    Q_OBJECT
public:
    explicit TPGOpenDialog(QWidget* Parent = nullptr);
    ~TPGOpenDialog() override;

    // Shows the dialog; true when a file was chosen.
    bool Execute();
    // The chosen file (the first one when several were), or the one selected last.
    QString FileName() const;

    const TOpenOptions& Options() const { return FOptions; }
    // Options without ofShareAware are told off in a message box and get it added.
    void SetOptions(TOpenOptions Value);
    // The filter in its "Description|patterns|..." form; rebuilt from the readers by Execute while
    // UseDefaultFilter is set.
    const std::string& Filter() const { return FFilter; }
    void SetFilter(std::string Value);
    bool UseDefaultFilter() const { return FUseDefaultFilter; }
    void SetUseDefaultFilter(bool Value) { FUseDefaultFilter = Value; }
    TStretchMode StretchMode() const { return FSettings.StretchMode; }
    void SetStretchMode(TStretchMode Value) { FSettings.StretchMode = Value; }
    void SetPalette8BitSys24BitGraphic(TPaletteIdent Value) { FSettings.Palette8BitSys24BitGraphic = Value; }
    void SetPalette8BitSys8BitGraphic(TPaletteIdent Value) { FSettings.Palette8BitSys8BitGraphic = Value; }
    bool ShowInfo() const { return FShowInfo; }
    void SetShowInfo(bool Value);
    bool ProgressClockVisible() const { return FProgressClockVisible; }
    void SetProgressClockVisible(bool Value) { FProgressClockVisible = Value; }
    void SetProgressClockBkColor(QColor Value) { FProgressClockBkColor = Value; }
    void SetProgressClockLineColor(QColor Value) { FProgressClockLineColor = Value; }

    // What the panels show.
    const TPixelGraphic* PreviewImage() const { return FPreview.get(); }
    bool InfoValid() const { return FInfoValid; }
    QStringList InfoLines() const;
    QWidget& PreviewBox() { return *FPreviewBox; }
    QWidget& InfoBox() { return *FInfoBox; }
    // The preview box's inside, where the picture goes.
    QSize PreviewInterior() const;
    // From a selection until it has rested long enough to be read.
    bool SelectionResting() const { return FTimer.isActive(); }
    bool PreviewThreadRunning() const { return FThread.Running(); }

public slots:
    // A new file is selected: the panels empty, and the preview follows once the selection has
    // rested for 150 ms.
    void SelectionChanged(const QString& Path);

protected:
    bool event(QEvent* Event) override;
    void showEvent(QShowEvent* Event) override;

private:
    class TPreviewBox;
    class TInfoBox;

    void StartPreview();
    void StopThread();
    void PaintPreview(QPainter& Painter);
    void PaintInfo(QPainter& Painter);
    void ApplyOptions();
    void PlaceOnScreen();
    void FitSidebar();

    TOpenOptions FOptions{ofHideReadOnly, ofShareAware};
    std::string FFilter;
    bool FUseDefaultFilter = true;
    TPreviewSettings FSettings;
    bool FShowInfo = true;
    bool FProgressClockVisible = true;
    QColor FProgressClockBkColor;
    QColor FProgressClockLineColor;

    QWidget* FPreviewBox;
    QWidget* FInfoBox;
    QTimer FTimer;
    QString FSelected;
    TPGImageInfo FInfo;
    bool FInfoValid = false;
    std::unique_ptr<TPixelGraphic> FPreview;
    TWorkerThread FThread;
    std::unique_ptr<TCreateOpenSaveDialogPaintPGThread> FJob;
    unsigned FGeneration = 0;
    bool FWaiting = false;
    bool FHasProgress = false;
    int FClock = 1;
    int FPercent = 0;
};

} // namespace pg::view
