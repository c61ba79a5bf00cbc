// SIGTERM, SIGINT and SIGHUP turned into a call on the event loop, where ending cleanly is safe.
#pragma once

#include <QObject>
#include <functional>
#include <memory>

class QSocketNotifier;

namespace saver::app {

class TTerminationSignals : public QObject {
    Q_OBJECT
public:
    // Installs the handlers; `onSignal` runs on the event loop once one of the signals arrived.
    explicit TTerminationSignals(std::function<void()> onSignal);
    ~TTerminationSignals() override;

private:
    std::function<void()> FOnSignal;
    std::unique_ptr<QSocketNotifier> FNotifier;
};

} // namespace saver::app
