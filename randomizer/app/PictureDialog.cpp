// dgOpen: the file dialog with the filter built from the registered readers each time it opens.
#include "PictureDialog.h"

#include "pgraphic/FileFormat.h"

#include <QFileDialog>
#include <algorithm>

namespace zephrix {

QStringList PictureFilters() {
    std::vector<const pg::TFileFormatReader*> readers;
    for (const auto& reader : pg::FileFormatReaders()) readers.push_back(reader.get());
    std::stable_sort(readers.begin(), readers.end(),
                     [](const auto* a, const auto* b) { return a->Extension < b->Extension; });
    QStringList all, filters;
    for (const auto* reader : readers) {
        const QString extension = QString::fromStdString(reader->Extension).toLower();
        all << "*." + extension;
        filters << QString("%1 - %2 (*.%3)")
                       .arg(extension.toUpper(), QString::fromStdString(reader->Description), extension);
    }
    filters.prepend("Image files (" + all.join(' ') + ")");
    filters << "All files (*)";
    return filters;
}

std::optional<std::string> ExecutePictureDialog(QWidget* parent, const std::string& initialFile) {
    QFileDialog dialog(parent, kOpenDialogTitle);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(PictureFilters());
    if (!initialFile.empty()) dialog.selectFile(QString::fromStdString(initialFile));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().front().toStdString();
}

} // namespace zephrix
