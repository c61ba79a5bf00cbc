// Programs started by end-to-end tests: a child process with its own environment, killed when the
// object goes, and a check that a program is installed.
#pragma once

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace testsupport {

inline bool OnPath(const std::string& program) {
    std::stringstream path(std::getenv("PATH") ? std::getenv("PATH") : "");
    for (std::string folder; std::getline(path, folder, ':');)
        if (::access((folder + "/" + program).c_str(), X_OK) == 0) return true;
    return false;
}

class TChild {
public:
    // Standard input and output are /dev/null; standard error goes to `errorFile`, or nowhere when
    // it is empty.
    TChild(std::vector<std::string> args, const std::map<std::string, std::string>& env,
           const std::string& errorFile = {}) {
        FPid = ::fork();
        if (FPid == 0) {
            for (const auto& [k, v] : env) ::setenv(k.c_str(), v.c_str(), 1);
            const int null = ::open("/dev/null", O_RDWR);
            ::dup2(null, 0);
            ::dup2(null, 1);
            const int error =
                errorFile.empty() ? null : ::open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(error, 2);
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execvp(argv[0], argv.data());
            ::_exit(127);
        }
    }
    ~TChild() {
        if (FPid > 0 && !FExit) {
            ::kill(FPid, SIGKILL);
            ::waitpid(FPid, nullptr, 0);
        }
    }
    TChild(const TChild&) = delete;
    TChild& operator=(const TChild&) = delete;

    // The exit code once the process has ended within `limit` (128 + the signal for a killed one),
    // else nothing.
    std::optional<int> WaitExit(std::chrono::milliseconds limit) {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (!FExit) {
            int status = 0;
            if (::waitpid(FPid, &status, WNOHANG) == FPid) {
                FExit = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                if (WIFSIGNALED(status)) FSignal = WTERMSIG(status);
            } else if (std::chrono::steady_clock::now() > until)
                return std::nullopt;
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return FExit;
    }
    pid_t Pid() const { return FPid; }
    // The signal that ended the process, once WaitExit saw it end; nothing after a normal exit.
    std::optional<int> EndSignal() const { return FSignal; }

private:
    pid_t FPid = -1;
    std::optional<int> FExit;
    std::optional<int> FSignal;
};

} // namespace testsupport
