// A link in the credits panel: underlined text in the link colour that opens its page when clicked,
// and one stop of the Tab key that Space or Enter follows. Assistive technology sees a button named
// by its text.
#pragma once

#include <QAbstractButton>
#include <QUrl>

namespace saver::app {

class TLinkButton : public QAbstractButton {
    Q_OBJECT
public:
    TLinkButton(const QString& text, const QUrl& target, QWidget* parent);
    QUrl Target() const { return FTarget; }
    QSize sizeHint() const override;

signals:
    void LinkActivated(const QUrl& target);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QUrl FTarget;
};

} // namespace saver::app
