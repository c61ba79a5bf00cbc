// The signal handler only writes a byte into a pipe (all it may safely do); the event loop reads it.
#include "TerminationSignals.h"

#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace saver::app {
namespace {

// Index 0 is the read end and index 1 the write end; both stay -1 when no pipe could be made. The
// array sits at namespace scope because the handler receives only the signal number.
int signalPipe[2] = {-1, -1};

void NoteSignal(int signal) {
    // The signal number is cut to one byte, which SIGTERM, SIGINT and SIGHUP all fit. The result
    // of write is ignored because the pipe is non-blocking: a full pipe loses the byte rather than
    // stalling inside the handler.
    const char byte = char(signal);
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}

} // namespace

TTerminationSignals::TTerminationSignals(std::function<void(int signal)> onSignal)
    : FOnSignal(std::move(onSignal)) {
    // Without a pipe no handler is installed, so the three signals keep the actions they had
    // before.
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    FNotifier = std::make_unique<QSocketNotifier>(signalPipe[0], QSocketNotifier::Read);
    connect(FNotifier.get(), &QSocketNotifier::activated, this, [this] {
        char byte = 0;
        char last = 0;
        while (::read(signalPipe[0], &byte, 1) == 1) last = byte;
        // Reading until the pipe is empty folds several signals that arrived before the notifier
        // fired into one call, made with the last of them.
        if (FOnSignal && last != 0) FOnSignal(last);
    });
    struct sigaction action {};
    action.sa_handler = NoteSignal;
    sigemptyset(&action.sa_mask);
    // Calls that a signal interrupts resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(signal, &action, nullptr);
}

// Only the actions of the three signals are put back to their defaults.
TTerminationSignals::~TTerminationSignals() {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(signal, &action, nullptr);
}

void EndBySignal(int signal) {
    std::fflush(stdout);
    std::fflush(stderr);
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
    // The signal may still be blocked at this point; unblocking it lets raise deliver it at once.
    sigset_t unblocked;
    sigemptyset(&unblocked);
    sigaddset(&unblocked, signal);
    ::pthread_sigmask(SIG_UNBLOCK, &unblocked, nullptr);
    ::raise(signal);
    std::_Exit(128 + signal); // not reached: the default action of these signals ends the process
}

} // namespace saver::app
