// Waiting for what a test checks: a program on a busy machine may take far longer than usual, so a
// test asks again and again, up to a generous limit, instead of sleeping a fixed time.
#pragma once

#include <chrono>
#include <thread>

namespace testsupport {

// Whether `condition` came to hold within `limit`; it is asked every 50 ms.
template <class TCondition>
bool WaitFor(TCondition&& condition, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    const auto until = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (condition()) return true;
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

} // namespace testsupport
