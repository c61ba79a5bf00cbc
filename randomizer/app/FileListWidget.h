// The list of a folder's message files: a left click or a keyboard move picks a file; the right
// button selects nothing and reports its release, which clears the choice. With the focus it shows
// a focus mark on the current file, or on the first when none is chosen.
#pragma once

#include <QListWidget>

namespace zephrix {

class TFileListWidget : public QListWidget {
    Q_OBJECT
public:
    explicit TFileListWidget(QWidget* parent = nullptr);
    // Shows `names`, selecting `index` (-1: nothing); raises nothing.
    void Show(const std::vector<std::string>& names, int index);

signals:
    void FileClicked(int index);
    void RightButtonReleased();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

} // namespace zephrix
