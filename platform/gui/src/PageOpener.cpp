// Qt answers false when it finds no program to hand the page to; the user would otherwise see nothing.
#include "platform/PageOpener.h"

#include "platform/MessageBox.h"

#include <QDesktopServices>
#include <QUrl>

namespace platform {

void OpenPage(const QUrl& page, const std::string& caption) {
    if (QDesktopServices::openUrl(page)) return;
    const QString where = page.isLocalFile() ? page.toLocalFile() : page.toString();
    ShowMessageBox(
        {.Caption = caption,
         .Text = "No program to show the page was found. Open it in a web browser:\n" + where.toStdString(),
         .Type = TMsgDlgType::mtInformation});
}

} // namespace platform
