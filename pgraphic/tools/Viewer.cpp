// The picture viewer window of the pgraphic command.
#include "Viewer.h"

#include "pgraphic/Exceptions.h"
#include "pgraphic/FileFormat.h"
#include "pgraphic/Messages.h"
#include "pgraphic/PixelGraphic.h"
#include "pgraphic/view/PGImage.h"
#include "pgraphic/view/PGOpenDialog.h"
#include "pgraphic/view/ShowingRead.h"
#include "platform/QtMessageBox.h"
#include "platform/XDisplayCheck.h"

#include <QApplication>
#include <QFileInfo>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>
#include <cstdio>
#include <future>
#include <optional>

namespace pgtool {
namespace {

using pg::view::TStretch;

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

// The device pixels a picture of Full takes in an area of Area logical pixels.
QSize ShownSize(TStretch stretch, QSize full, QSize area, qreal ratio) {
    const QSize box = pg::view::ArrangePicBox(stretch, full, area, 1.0, true).Box.size();
    return {int(std::ceil(box.width() * ratio)), int(std::ceil(box.height() * ratio))};
}

QSize SizeOf(const pg::TPixelGraphic& picture) {
    return {picture.Width(), picture.Height()};
}

class TViewerWindow : public QWidget {
public:
    TViewerWindow(const QString& file, QSize full, QSize size)
        : FFile(file.toStdString()), FFull(full), FView(new pg::view::TPGImage) {
        setWindowTitle(QFileInfo(file).fileName());
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        FView->SetBorder(false);
        FView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        FView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        FView->SetColor(Qt::black);
        // Fitted and centred, as image viewers show pictures; S stretches it to the window.
        FView->SetStretch(pg::view::sAlwaysKAR);
        FView->SetCenter(true);
        FView->SetActionMode(pg::view::amNone);
        // What a screen reader says of the picture.
        FView->setAccessibleName(QFileInfo(file).fileName());
        FView->setAccessibleDescription(
            QString("Picture of %1 x %2 pixels").arg(full.width()).arg(full.height()));
        layout->addWidget(FView);
        resize(size);
        auto* close = new QShortcut(QKeySequence(Qt::Key_Escape), this);
        connect(close, &QShortcut::activated, this, &QWidget::close);
        auto* quit = new QShortcut(QKeySequence::Quit, this);
        connect(quit, &QShortcut::activated, this, &QWidget::close);
        auto* stretch = new QShortcut(QKeySequence(Qt::Key_S), this);
        connect(stretch, &QShortcut::activated, this, &TViewerWindow::ToggleStretch);
        // Resizing by dragging sends many sizes: the picture is read again once they rest.
        FReadAgain.setSingleShot(true);
        FReadAgain.setInterval(100);
        connect(&FReadAgain, &QTimer::timeout, this, &TViewerWindow::ReadFinerIfNeeded);
    }

    void ShowPicture(std::unique_ptr<pg::TPixelGraphic> picture) {
        FRead = SizeOf(*picture);
        FView->TakePixelGraphic(std::move(picture));
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        FReadAgain.start();
    }

private:
    void ToggleStretch() {
        FView->SetStretch(FView->Stretch() == pg::view::sAlways ? pg::view::sAlwaysKAR : pg::view::sAlways);
        ReadFinerIfNeeded();
    }

    void ReadFinerIfNeeded() {
        const QSize shown =
            ShownSize(FView->Stretch(), FFull, FView->maximumViewportSize(), devicePixelRatio());
        if (FRead.isEmpty() || !pg::view::NeedsFinerReading(FRead, FFull, shown)) return;
        try {
            auto picture = pg::view::ReadForShowing(FFile, shown);
            // A reader that cannot do better is not asked again.
            if (SizeOf(*picture) == FRead) FFull = FRead;
            ShowPicture(std::move(picture));
        } catch (const std::exception& e) {
            // The file changed or went since it was shown: the picture at hand stays.
            std::fprintf(stderr, "pgraphic: %s: %s\n", FFile.c_str(), e.what());
            FFull = FRead;
        }
    }

    std::string FFile;
    QSize FFull;
    QSize FRead;
    pg::view::TPGImage* FView;
    QTimer FReadAgain;
};

void ReportError(const std::string& message, bool boxes) {
    std::fprintf(stderr, "pgraphic: %s\n", message.c_str());
    if (boxes)
        platform::ShowMessageBox(
            {.Caption = "pgraphic", .Text = message, .Type = platform::TMsgDlgType::mtError});
}

// Reads the file for a window of its first size and shows it; throws what the reader throws.
std::unique_ptr<TViewerWindow> OpenWindow(const QString& file) {
    const std::string path = file.toStdString();
    pg::TPGImageInfo info;
    if (!pg::GetImageInfo(path, 0, info) || info.Width <= 0 || info.Height <= 0) {
        // Reading it says what is wrong with it.
        auto picture = pg::view::ReadForShowing(path, {});
        const QSize full = SizeOf(*picture);
        if (full.isEmpty()) pg::PGRaise<pg::EPGEmpty>(pg::msg::IsEmpty, "Image");
        auto window = std::make_unique<TViewerWindow>(file, full, FirstSize(full));
        window->ShowPicture(std::move(picture));
        window->show();
        return window;
    }
    const QSize full(info.Width, info.Height);
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize shown =
        ShownSize(pg::view::sAlwaysKAR, full, FirstSize(full), screen ? screen->devicePixelRatio() : 1);
    // The picture is decoded while the window is made and mapped; it is painted with its first frame.
    auto reading = std::async(std::launch::async, [path, shown, settings = pg::TCodecSettings::Defaults()] {
        return pg::view::ReadForShowing(path, shown, settings);
    });
    auto window = std::make_unique<TViewerWindow>(file, full, FirstSize(full));
    window->show();
    window->ShowPicture(reading.get());
    return window;
}

int RunViewer(int& argc, char** argv, const TViewCommand& command) {
    if (!platform::QtDisplayOpens()) {
        std::fputs("pgraphic: cannot open display\n", stderr);
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName("pgraphic");
    const bool boxes = platform::InstallQtMessageBox();

    // Without a file the dialog asks for one, and again after a file that cannot be shown.
    std::optional<pg::view::TPGOpenDialog> dialog;
    if (!command.File) {
        dialog.emplace();
        dialog->setWindowTitle("Open a picture");
    }
    for (;;) {
        QString file = command.File ? QString::fromStdString(*command.File) : QString();
        if (dialog) {
            if (!dialog->Execute()) return 0;
            file = dialog->FileName();
        }
        try {
            const auto window = OpenWindow(file);
            dialog.reset();
            return app.exec();
        } catch (const std::exception& e) {
            ReportError(file.toStdString() + ": " + e.what(), boxes);
            if (!dialog) return 1;
        }
    }
}

} // namespace
} // namespace pgtool

extern "C" __attribute__((visibility("default"))) int PgraphicRunViewer(int& argc, char** argv,
                                                                        const pgtool::TViewCommand& command) {
    return pgtool::RunViewer(argc, argv, command);
}
