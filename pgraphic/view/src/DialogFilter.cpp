// Building the reader filter and turning it into the file dialog's name filters.
#include "pgraphic/view/DialogFilter.h"

#include "pgraphic/Messages.h"

#include <algorithm>
#include <cctype>

namespace pg::view {
namespace {

std::string Upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::toupper(c)); });
    return text;
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

} // namespace

// Readers with ListInFilter off are skipped. The result holds a combined entry whose pattern part
// lists every listed extension in lower case, joined by "; ", then one "EXT - description" entry
// per reader, then the all-files entry. All parts are separated by '|'.
std::string BuildReaderFilter(const TReaderList& Readers) {
    std::string patterns;
    std::string entries;
    for (const auto& reader : Readers) {
        if (!reader->ListInFilter) continue;
        const std::string extension = Lower(reader->Extension);
        patterns += (patterns.empty() ? "*." : "; *.") + extension;
        entries += Upper(reader->Extension) + " - " + reader->Description + "|*." + extension + "|";
    }
    return PGMessage(msg::ImageFiles) + "|" + patterns + "|" + entries + PGMessage(msg::AllFiles) + "|*.*";
}

// The filter is read as name and pattern pairs. Each pattern part is split on ';' and trimmed, and
// "*.*" becomes "*" so that the entry matches every name. Each pair becomes "name (p1 p2)".
QStringList QtNameFilters(const std::string& Filter) {
    const QStringList parts = QString::fromStdString(Filter).split('|');
    QStringList filters;
    // The i + 1 bound pairs every name with its patterns; a trailing name without a pattern part
    // is ignored.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString& pattern : parts[i + 1].split(';', Qt::SkipEmptyParts)) {
            const QString p = pattern.trimmed();
            if (!p.isEmpty()) patterns.append(p == "*.*" ? QStringLiteral("*") : p);
        }
        filters.append(parts[i] + " (" + patterns.join(' ') + ")");
    }
    return filters;
}

} // namespace pg::view
