// The views' worker thread.
#include "pgraphic/view/WorkerThread.h"

namespace pg::view {

// Stop runs before FThread is assigned again, because move-assigning to a std::thread that is
// still joinable calls std::terminate.
void TWorkerThread::Start(std::function<void()> Work) {
    Stop();
    FTerminated = false;
    FRunning = true;
    FThread = std::thread([this, work = std::move(Work)] {
        work();
        FRunning = false;
    });
}

void TWorkerThread::WaitFor() {
    // The join is skipped on the worker thread itself, because a thread joining itself throws.
    if (FThread.joinable() && FThread.get_id() != std::this_thread::get_id()) FThread.join();
}

} // namespace pg::view
