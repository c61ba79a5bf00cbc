// The open dialog's file type filter, built from the registered readers.
#pragma once

#include "pgraphic/FileFormat.h"

#include <QStringList>
#include <string>

namespace pg::view {

// "Image files|*.bmp; *.dib|BMP - description|*.bmp|DIB - description|*.dib|All files|*.*": all
// listed readers' patterns first, then one entry per reader in the list's order, then every file.
std::string BuildReaderFilter(const TReaderList& Readers);

// The same filter in the file dialog's form: "Image files (*.bmp *.dib)", "BMP - description
// (*.bmp)", "All files (*)". Every file is "*" here, since "*.*" would skip names without a dot.
QStringList QtNameFilters(const std::string& Filter);

} // namespace pg::view
