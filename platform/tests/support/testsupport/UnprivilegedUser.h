// Part of a test run as an ordinary user: root passes every permission check, so what a user meets
// is only seen from a process without privileges.
#pragma once

#include <functional>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

// The user "nobody" of Debian.
inline constexpr uid_t kNobody = 65534;

// Runs `body` in a child process, as nobody when this process is root, else as this user, and
// returns its result (126 when the user could not be changed, 128 + the signal for a killed child).
inline int RunUnprivileged(const std::function<int()>& body) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
            ::_exit(126);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

} // namespace testsupport
