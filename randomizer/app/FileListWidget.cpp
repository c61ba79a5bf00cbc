// The message file list.
#include "FileListWidget.h"

#include <QMouseEvent>
#include <QPainter>

namespace zephrix {

TFileListWidget::TFileListWidget(QWidget* parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    // Turns the clicked item into its row.
    connect(this, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { emit FileClicked(row(item)); });
}

void TFileListWidget::Show(const std::vector<std::string>& names, int index) {
    // The list is rebuilt only when the count or any name differs, so an unchanged list keeps its
    // items.
    bool same = count() == int(names.size());
    for (int i = 0; same && i < count(); ++i)
        same = item(i)->text() == QString::fromStdString(names[std::size_t(i)]);
    if (!same) {
        clear();
        for (const auto& name : names) {
            auto* entry = new QListWidgetItem(QString::fromStdString(name), this);
            // Every row is 18 high, in keeping with setUniformItemSizes.
            entry->setSizeHint(QSize(0, 18));
        }
    }
    // -1 clears both the selection and the current row.
    if (index < 0) {
        clearSelection();
        setCurrentRow(-1, QItemSelectionModel::Clear);
    } else {
        setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
    }
}

void TFileListWidget::mousePressEvent(QMouseEvent* event) {
    // The right button never selects: its release clears the selection.
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    QListWidget::mousePressEvent(event);
}

void TFileListWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        // Instead of selecting, the release only reports itself.
        event->accept();
        emit RightButtonReleased();
        return;
    }
    QListWidget::mouseReleaseEvent(event);
}

void TFileListWidget::keyPressEvent(QKeyEvent* event) {
    const int before = currentRow();
    QListWidget::keyPressEvent(event);
    // Reports only when a key moved the current row onto a file.
    if (currentRow() != before && currentRow() >= 0) emit FileClicked(currentRow());
}

void TFileListWidget::paintEvent(QPaintEvent* event) {
    QListWidget::paintEvent(event);
    if (!hasFocus()) return;
    // Marks the current file, or else the first one; with no files, the mark frames the whole
    // viewport.
    QListWidgetItem* marked = currentItem() ? currentItem() : item(0);
    const QRect area = marked ? visualItemRect(marked) : viewport()->rect();
    QPainter painter(viewport());
    painter.setPen(QPen(palette().color(QPalette::Text), 1, Qt::DotLine));
    painter.drawRect(area.adjusted(0, 0, -1, -1));
}

} // namespace zephrix
