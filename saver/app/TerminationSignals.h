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
    // Installs the handlers; `onSignal` runs on the event loop with the signal that arrived.
    explicit TTerminationSignals(std::function<void(int signal)> onSignal);
    ~TTerminationSignals() override;

private:
    std::function<void(int signal)> FOnSignal;
    std::unique_ptr<QSocketNotifier> FNotifier;
};

// Ends the process by `signal` itself, with its default action restored, as a program that handles no
// signals would end: a parent that looks at how its child ended (a screen-saver daemon) sees a
// signal, not a normal exit.
[[noreturn]] void EndBySignal(int signal);

} // namespace saver::app
