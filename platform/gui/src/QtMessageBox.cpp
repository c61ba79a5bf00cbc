// The QMessageBox behind the platform's message box requests.
#include "platform/QtMessageBox.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QThread>
#include <optional>

namespace platform {
namespace {

QMessageBox::StandardButton QtButton(TMsgDlgBtn button) {
    switch (button) {
    case TMsgDlgBtn::mbYes:
        return QMessageBox::Yes;
    case TMsgDlgBtn::mbNo:
        return QMessageBox::No;
    case TMsgDlgBtn::mbOK:
        return QMessageBox::Ok;
    case TMsgDlgBtn::mbCancel:
        return QMessageBox::Cancel;
    case TMsgDlgBtn::mbAbort:
        return QMessageBox::Abort;
    case TMsgDlgBtn::mbRetry:
        return QMessageBox::Retry;
    case TMsgDlgBtn::mbIgnore:
        return QMessageBox::Ignore;
    }
    return QMessageBox::NoButton;
}

QMessageBox::Icon QtIcon(TMsgDlgType type) {
    switch (type) {
    case TMsgDlgType::mtWarning:
        return QMessageBox::Warning;
    case TMsgDlgType::mtError:
        return QMessageBox::Critical;
    case TMsgDlgType::mtInformation:
        return QMessageBox::Information;
    case TMsgDlgType::mtConfirmation:
        return QMessageBox::Question;
    case TMsgDlgType::mtCustom:
        return QMessageBox::NoIcon;
    }
    return QMessageBox::NoIcon;
}

TModalResult ResultOf(QMessageBox::StandardButton button) {
    switch (button) {
    case QMessageBox::Yes:
        return TModalResult::mrYes;
    case QMessageBox::No:
        return TModalResult::mrNo;
    case QMessageBox::Ok:
        return TModalResult::mrOK;
    case QMessageBox::Cancel:
        return TModalResult::mrCancel;
    case QMessageBox::Abort:
        return TModalResult::mrAbort;
    case QMessageBox::Retry:
        return TModalResult::mrRetry;
    case QMessageBox::Ignore:
        return TModalResult::mrIgnore;
    default:
        return TModalResult::mrCancel;
    }
}

// QMessageBox settles its size only when it is shown: a long text wraps then, and the box becomes
// narrower and taller than it measured before. So it is placed in its show event, from its final size.
// A requested position is the window's top-left corner, frame included; a centred box has its inside
// centred, as the frame's size is the window manager's and may not be known yet.
class TPlacedMessageBox : public QMessageBox {
public:
    TPlacedMessageBox(QWidget* parent, std::optional<QPoint> topLeft) : QMessageBox(parent), FTopLeft(topLeft) {}

protected:
    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event);
        if (FTopLeft) {
            move(*FTopLeft);
        } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->geometry();
            const QSize room = area.size() - size();
            setGeometry(QRect(area.topLeft() + QPoint(room.width() / 2, room.height() / 2), size()));
        }
    }

private:
    std::optional<QPoint> FTopLeft;
};

TModalResult ExecOnThisThread(const TMessageBoxRequest& request) {
    const auto box = CreateQtMessageBox(request);
    box->exec();
    QAbstractButton* clicked = box->clickedButton();
    return clicked ? ResultOf(box->standardButton(clicked)) : TModalResult::mrCancel;
}

} // namespace

std::unique_ptr<QMessageBox> CreateQtMessageBox(const TMessageBoxRequest& request, QWidget* parent) {
    std::optional<QPoint> topLeft;
    if (request.Position) topLeft = QPoint(request.Position->X, request.Position->Y);
    auto box = std::make_unique<TPlacedMessageBox>(parent, topLeft);
    box->setWindowTitle(QString::fromStdString(request.Caption));
    box->setText(QString::fromStdString(request.Text));
    // Texts come from files and settings; they must never be taken for markup.
    box->setTextFormat(Qt::PlainText);
    box->setIcon(QtIcon(request.Type));
    QMessageBox::StandardButtons buttons;
    for (const TMsgDlgBtn button : request.Buttons) buttons |= QtButton(button);
    box->setStandardButtons(buttons ? buttons : QMessageBox::Ok);
    // Like the console answer: the default button, else the first one; a box without buttons has OK.
    const TMsgDlgBtn preferred = request.DefaultButton     ? *request.DefaultButton
                                 : request.Buttons.empty() ? TMsgDlgBtn::mbOK
                                                           : request.Buttons.front();
    if (box->button(QtButton(preferred))) box->setDefaultButton(QtButton(preferred));
    // A moved dialog is not centred over its parent when shown; the box then takes its own place.
    box->move(topLeft.value_or(QPoint()));
    return box;
}

TModalResult ShowQtMessageBox(const TMessageBoxRequest& request) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return DefaultAnswer(request);
    if (QThread::currentThread() == app->thread()) return ExecOnThisThread(request);
    TModalResult result = TModalResult::mrNone;
    QMetaObject::invokeMethod(
        app, [&] { result = ExecOnThisThread(request); }, Qt::BlockingQueuedConnection);
    return result;
}

bool QtMessageBoxesAnswerable() {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return false;
    // Nobody could answer a box on these platforms.
    const QString platform = QGuiApplication::platformName();
    return platform != "offscreen" && platform != "minimal";
}

bool InstallQtMessageBox() {
    if (!QtMessageBoxesAnswerable()) return false;
    SetMessageBoxHandler(ShowQtMessageBox);
    return true;
}

} // namespace platform
