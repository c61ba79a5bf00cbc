// A worker thread that can be asked to stop and waited for, and the events it posts to a window.
#pragma once

#include "pgraphic/PixelGraphic.h"

#include <QEvent>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace pg::view {

// Runs one piece of work on its own thread. The work checks Terminated() and ends early when
// it is set; the owner stops the thread (terminate, then wait) before it starts another one or goes.
class TWorkerThread {
public:
    TWorkerThread() = default;
    ~TWorkerThread() { Stop(); }
    TWorkerThread(const TWorkerThread&) = delete;
    TWorkerThread& operator=(const TWorkerThread&) = delete;

    // Stops any previous work first.
    void Start(std::function<void()> Work);
    void Terminate() { FTerminated = true; }
    void WaitFor();
    void Stop() {
        Terminate();
        WaitFor();
    }
    bool Terminated() const { return FTerminated; }
    // Started and not yet at the end of its work.
    bool Running() const { return FRunning; }

private:
    std::thread FThread;
    std::atomic<bool> FTerminated{false};
    std::atomic<bool> FRunning{false};
};

// Event types of the views, in the order of the window messages they stand for.
inline const QEvent::Type kImageReadyEvent = QEvent::User;
inline const QEvent::Type kProgressEvent = QEvent::Type(QEvent::User + 1);

// A finished image on its way to the window that asked for it. The event owns the image, so an
// event that is dropped, or discarded with a destroyed window, frees it. A null image reports a
// failed job. Generation tells results of earlier jobs apart.
class TImageReadyEvent : public QEvent {
public:
    TImageReadyEvent(unsigned Generation, std::unique_ptr<TPixelGraphic> Image)
        : QEvent(kImageReadyEvent), FGeneration(Generation), FImage(std::move(Image)) {}
    unsigned Generation() const { return FGeneration; }
    std::unique_ptr<TPixelGraphic> TakeImage() { return std::move(FImage); }

private:
    unsigned FGeneration;
    std::unique_ptr<TPixelGraphic> FImage;
};

class TProgressEvent : public QEvent {
public:
    TProgressEvent(unsigned Generation, int Clock, int Percent)
        : QEvent(kProgressEvent), FGeneration(Generation), FClock(Clock), FPercent(Percent) {}
    unsigned Generation() const { return FGeneration; }
    int Clock() const { return FClock; }
    int Percent() const { return FPercent; }

private:
    unsigned FGeneration;
    int FClock;
    int FPercent;
};

// Percent of a step; 100 when there is nothing to count.
inline int PercentOf(int Step, int Max) {
    return Max <= 0 ? 100 : int(std::int64_t(Step) * 100 / Max);
}

} // namespace pg::view
