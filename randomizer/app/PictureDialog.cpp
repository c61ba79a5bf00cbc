// dgOpen: the image library's open dialog with its filter from the registered readers and a fast
// preview.
#include "PictureDialog.h"

#include "pgraphic/view/PGOpenDialog.h"

namespace zephrix {

std::optional<std::string> ExecutePictureDialog(QWidget* parent, const std::string& initialFile) {
    pg::view::TPGOpenDialog dgOpen(parent);
    dgOpen.setWindowTitle(kOpenDialogTitle);
    dgOpen.SetStretchMode(pg::smFast);
    if (!initialFile.empty()) dgOpen.selectFile(QString::fromStdString(initialFile));
    if (!dgOpen.Execute()) return std::nullopt;
    return dgOpen.FileName().toStdString();
}

} // namespace zephrix
