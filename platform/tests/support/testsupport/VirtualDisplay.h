// A private X server for end-to-end tests, on a display number the server picks itself, so that
// tests running side by side never share one.
#pragma once

#include "testsupport/ChildProcess.h"

#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace testsupport {

class TVirtualDisplay {
public:
    // `screen` as Xvfb takes it ("1024x768x24"); `extra` are further server options.
    explicit TVirtualDisplay(const std::string& screen, const std::vector<std::string>& extra = {}) {
        int fds[2];
        if (::pipe(fds) != 0) return;
        std::vector<std::string> args{
            "Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen, "-nolisten", "tcp"};
        args.insert(args.end(), extra.begin(), extra.end());
        FServer.emplace(std::move(args), std::map<std::string, std::string>{});
        ::close(fds[1]);
        std::string number;
        char c;
        while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        ::close(fds[0]);
        if (!number.empty()) FName = ":" + number;
    }

    // The display's name (":N"), empty when the server did not start.
    const std::string& Name() const { return FName; }

private:
    std::optional<TChild> FServer;
    std::string FName;
};

} // namespace testsupport
