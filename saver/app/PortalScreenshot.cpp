// The portal's Screenshot call returns at once with the path of a request object; the picture's file
// comes later in that object's Response signal. The signal is listened for before the call is made,
// on the path the portal will use for our token, so an early answer is not missed.
#include "PortalScreenshot.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QRandomGenerator>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sys/stat.h>

namespace saver::app {
namespace {

const QString PortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString RequestInterface = QStringLiteral("org.freedesktop.portal.Request");

// Waits for the Response of one request object.
class TPortalRequest : public QObject {
    Q_OBJECT
public:
    TPortalRequest(QDBusConnection bus, const QString& path) : FBus(bus) { Listen(path); }
    ~TPortalRequest() override { Forget(); }

    // Listens on another path (a portal older than request tokens chooses its own).
    void Listen(const QString& path) {
        Forget();
        FPath = path;
        FBus.connect(PortalService, FPath, RequestInterface, QStringLiteral("Response"), this,
                     SLOT(Response(uint, QVariantMap)));
    }

    // The file's address the portal answered with; empty when it refused or `until` passed first.
    QString Wait(QDeadlineTimer until) {
        if (!FAnswered) {
            QTimer::singleShot(std::max<qint64>(until.remainingTime(), 0), &FLoop, &QEventLoop::quit);
            FLoop.exec();
        }
        return FUri;
    }

public slots:
    void Response(uint code, const QVariantMap& results) {
        if (code == 0) FUri = results.value(QStringLiteral("uri")).toString();
        FAnswered = true;
        FLoop.quit();
    }

private:
    void Forget() {
        if (!FPath.isEmpty())
            FBus.disconnect(PortalService, FPath, RequestInterface, QStringLiteral("Response"), this,
                            SLOT(Response(uint, QVariantMap)));
    }

    QDBusConnection FBus;
    QString FPath;
    QEventLoop FLoop;
    QString FUri;
    bool FAnswered = false;
};

// The address of the picture's file, asked of the portal; empty when it does not give one in time.
QString AskPortal(QDeadlineTimer until) {
    // Without a session bus named in the environment, the library would try to launch one.
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (!address || !*address) return {};
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return {};
    const QString token = QStringLiteral("frolicade%1").arg(QRandomGenerator::global()->generate());
    const QString sender = bus.baseService().mid(1).replace(QLatin1Char('.'), QLatin1Char('_'));
    TPortalRequest request(
        bus, QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token));

    QDBusMessage call = QDBusMessage::createMethodCall(
        PortalService, QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.freedesktop.portal.Screenshot"), QStringLiteral("Screenshot"));
    call << QString()
         << QVariantMap{{QStringLiteral("handle_token"), token},
                        {QStringLiteral("interactive"), false},
                        {QStringLiteral("modal"), false}};
    const QDBusMessage reply = bus.call(call, QDBus::Block, int(std::max<qint64>(until.remainingTime(), 1)));
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
    const QString handle = reply.arguments().first().value<QDBusObjectPath>().path();
    if (handle.isEmpty()) return {};
    if (handle != QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token))
        request.Listen(handle);
    return request.Wait(until);
}

// The picture in the local file `uri` names, which is then removed: the portal made it for us alone.
// Anything but a regular file (a link, a folder, a device) is neither read nor removed.
QImage TakeFile(const QString& uri) {
    const QUrl url(uri);
    if (!url.isLocalFile()) return {};
    const QString path = url.toLocalFile();
    struct stat info {};
    if (::lstat(path.toLocal8Bit().constData(), &info) != 0 || !S_ISREG(info.st_mode)) return {};
    QImage picture(path);
    std::error_code ignored;
    std::filesystem::remove(path.toStdString(), ignored);
    return picture;
}

} // namespace

QImage PortalScreenshot(std::chrono::milliseconds limit) {
    const QDeadlineTimer until(limit.count());
    auto uri = std::make_shared<QString>();
    std::unique_ptr<QThread> exchange(QThread::create([uri, until] { *uri = AskPortal(until); }));
    exchange->start();
    // Every wait inside the exchange ends by `until`; the margin covers only its own bookkeeping.
    if (!exchange->wait(QDeadlineTimer(until.remainingTime() + 1000))) {
        // A library call that ignored its time limit: the thread is left to end on its own.
        QThread* stray = exchange.release();
        QObject::connect(stray, &QThread::finished, stray, &QObject::deleteLater);
        return {};
    }
    return uri->isEmpty() ? QImage() : TakeFile(*uri);
}

} // namespace saver::app

#include "PortalScreenshot.moc"
