// The Qt services of the main window model.
#include "QtFormServices.h"

#include "PictureDialog.h"
#include "PreviewWindow.h"
#include "ZephrixWindow.h"
#include "platform/Folders.h"
#include "platform/Fonts.h"
#include "platform/PageOpener.h"

#include <QCoreApplication>
#include <QUrl>

namespace zephrix {

TFormServices QtFormServices(std::function<TZephrixWindow*()> window) {
    TFormServices services;
    services.ProgramPath = platform::ProgramPath();
    services.FontFamilies = [] { return platform::InstalledFontFamilies(); };
    // The window is looked up at call time rather than captured, so the dialog gets the window as
    // its parent once it exists, or no parent before then.
    services.OpenPicture = [window](const std::string& initialFile) {
        return ExecutePictureDialog(window(), initialFile);
    };
    services.OpenDocument = [](const std::string& target) {
        // A "#section" ends the path: it names a place in the page, not part of the file name.
        const auto hash = target.find('#');
        // For "help/index.html#files", the path becomes "help/index.html" and the fragment becomes
        // "files". Without a '#', substr(0, npos) keeps the whole target.
        QUrl url = QUrl::fromLocalFile(QString::fromStdString(target.substr(0, hash)));
        if (hash != std::string::npos) url.setFragment(QString::fromStdString(target.substr(hash + 1)));
        platform::OpenPage(url, kApplicationTitle);
    };
    services.ShowPreview = [window](const pg::TPixelGraphic& logo) {
        // The preview lives on the stack, and exec blocks until a click or Escape ends it.
        TfmPreview preview(window());
        preview.Image()->SetPixelGraphic(&logo);
        preview.exec();
    };
    services.ProcessMessages = [window] {
        if (TZephrixWindow* w = window()) w->PaintNow();
        // Paints and timers still run while the model is busy, but clicks and keystrokes wait
        // until the event loop runs normally again.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    services.Close = [window] {
        if (TZephrixWindow* w = window()) w->close();
    };
    return services;
}

} // namespace zephrix
