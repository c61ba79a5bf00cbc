// The picture viewer window of the pgraphic command.
#include "Viewer.h"

#include "pgraphic/PixelGraphic.h"
#include "pgraphic/view/PGImage.h"
#include "pgraphic/view/PGOpenDialog.h"
#include "platform/QtMessageBox.h"

#include <QApplication>
#include <QFileInfo>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>
#include <cstdio>

namespace pgtool {
namespace {

// The window's first size: the picture's own, shrunk with its aspect ratio kept to three quarters
// of the screen, or enlarged when it would be too small to handle.
QSize FirstSize(QSize picture) {
    QSize limit(1024, 768);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        limit = screen->availableGeometry().size() * 3 / 4;
    QSize size = picture;
    if (size.width() > limit.width() || size.height() > limit.height())
        size = picture.scaled(limit, Qt::KeepAspectRatio);
    // Small pictures are enlarged by whole factors, so that they keep their shape and pixels stay square.
    while (!size.isEmpty() && size.width() < 160 && size.height() < 120) size *= 2;
    return size;
}

class TViewerWindow : public QWidget {
public:
    TViewerWindow(const pg::TPixelGraphic& picture, const QString& file) {
        setWindowTitle(QFileInfo(file).fileName());
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* view = new pg::view::TPGImage;
        view->SetBorder(false);
        view->SetStretch(pg::view::sAlways);
        view->SetActionMode(pg::view::amNone);
        view->SetPixelGraphic(&picture);
        layout->addWidget(view);
        resize(FirstSize({picture.Width(), picture.Height()}));
        auto* close = new QShortcut(QKeySequence(Qt::Key_Escape), this);
        connect(close, &QShortcut::activated, this, &QWidget::close);
        auto* quit = new QShortcut(QKeySequence::Quit, this);
        connect(quit, &QShortcut::activated, this, &QWidget::close);
    }
};

void ReportError(const std::string& message, bool boxes) {
    std::fprintf(stderr, "pgraphic: %s\n", message.c_str());
    if (boxes)
        platform::ShowMessageBox(
            {.Caption = "pgraphic", .Text = message, .Type = platform::TMsgDlgType::mtError});
}

} // namespace

int RunViewer(int& argc, char** argv, const TViewCommand& command) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("pgraphic");
    const bool boxes = platform::InstallQtMessageBox();

    QString file = command.File ? QString::fromStdString(*command.File) : QString();
    if (!command.File) {
        pg::view::TPGOpenDialog dialog;
        dialog.setWindowTitle("Open a picture");
        if (!dialog.Execute()) return 0;
        file = dialog.FileName();
    }
    pg::TPixelGraphic picture;
    try {
        picture.LoadFromFile(file.toStdString());
    } catch (const std::exception& e) {
        ReportError(file.toStdString() + ": " + e.what(), boxes);
        return 1;
    }
    TViewerWindow window(picture, file);
    window.show();
    return app.exec();
}

} // namespace pgtool
