// A Wayland compositor of the test's own, headless and drawing in software, 640 x 480 with a desktop
// of one colour: sway (with a bar at the top) or weston (with its panel at the top). It runs on a
// private runtime folder; started by root, it runs as nobody, since sway refuses to run as root.
#pragma once

#include "testsupport/ChildProcess.h"
#include "testsupport/WaitFor.h"

#include <QImage>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <pwd.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace saver::test {

class THeadlessCompositor {
public:
    enum class TKind { Sway, Weston };
    static constexpr std::uint32_t DesktopColour = 0x204080;
    static constexpr int Width = 640;
    static constexpr int Height = 480;

    // What is missing for this compositor, or nothing when it can run.
    static std::optional<std::string> Missing(TKind kind) {
        const std::vector<std::string> tools =
            kind == TKind::Sway ? std::vector<std::string>{"sway", "swaymsg", "grim", "wtype"}
                                : std::vector<std::string>{"weston", "weston-screenshooter"};
        for (const std::string& tool : tools)
            if (!testsupport::OnPath(tool)) return tool + " is not installed";
        if (::geteuid() == 0 && !testsupport::OnPath("setpriv")) return "setpriv is not installed";
        return std::nullopt;
    }

    // Starts the compositor in `folder` (made here); Ready() says whether it came up. sway gets one
    // output for each of `swayOutputs`, given that line of its config (the first lies at the origin).
    THeadlessCompositor(TKind kind, const std::filesystem::path& folder,
                        const std::vector<std::string>& swayOutputs = {"mode --custom 640x480"})
        : FKind(kind), FFolder(folder) {
        namespace fs = std::filesystem;
        FRuntime = folder / "run";
        fs::create_directories(FRuntime);
        fs::permissions(FRuntime, fs::perms::owner_all);
        std::vector<std::string> command;
        if (::geteuid() == 0) {
            const passwd* nobody = ::getpwnam("nobody");
            if (nobody && ::chown(FRuntime.c_str(), nobody->pw_uid, nobody->pw_gid) != 0) return;
            command = {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"};
        }
        std::map<std::string, std::string> env = {{"XDG_RUNTIME_DIR", FRuntime.string()},
                                                  {"HOME", FRuntime.string()},
                                                  {"XDG_CONFIG_HOME", FRuntime.string()},
                                                  {"WAYLAND_DISPLAY", ""},
                                                  {"DISPLAY", ""}};
        if (kind == TKind::Sway) {
            std::ofstream config(folder / "sway.conf");
            config << "output * bg #204080 solid_color\nbar {\n  position top\n}\n";
            for (std::size_t i = 0; i < swayOutputs.size(); ++i)
                config << "output HEADLESS-" << i + 1 << " " << swayOutputs[i] << "\n";
            config.close();
            fs::permissions(folder / "sway.conf", fs::perms::owner_read | fs::perms::others_read);
            command.insert(command.end(), {"sway", "-c", (folder / "sway.conf").string()});
            env.insert({{"WLR_BACKENDS", "headless"},
                        {"WLR_RENDERER", "pixman"},
                        {"WLR_LIBINPUT_NO_DEVICES", "1"},
                        {"WLR_HEADLESS_OUTPUTS", std::to_string(swayOutputs.size())}});
        } else {
            std::ofstream(folder / "weston.ini")
                << "[core]\nidle-time=0\n[shell]\nbackground-color=0xff204080\n"
                   "panel-position=top\n";
            fs::permissions(folder / "weston.ini", fs::perms::owner_read | fs::perms::others_read);
            command.insert(command.end(), {"weston", "--backend=headless-backend.so", "--use-pixman",
                                           "--width=640", "--height=480", "--socket=wayland-test", "--debug",
                                           "--config=" + (folder / "weston.ini").string()});
        }
        FProcess = std::make_unique<testsupport::TChild>(command, env, (folder / "compositor.log").string());
        // Up once the socket is there and the desktop shows its colour.
        testsupport::WaitFor([this] {
            if (FProcess->WaitExit(std::chrono::milliseconds(0))) return true;
            for (const auto& entry : fs::directory_iterator(FRuntime)) {
                const std::string name = entry.path().filename().string();
                if (name.starts_with("wayland-") && !name.ends_with(".lock")) FSocket = name;
                if (name.starts_with("sway-ipc.")) FIpc = entry.path();
            }
            if (FSocket.empty() || (FKind == TKind::Sway && FIpc.empty())) return false;
            const QImage shot = Screenshot();
            FReady = !shot.isNull() && (shot.pixel(Width / 2, Height / 2) & 0xFFFFFF) == DesktopColour;
            return FReady;
        });
    }
    ~THeadlessCompositor() {
        if (FProcess && !FProcess->WaitExit(std::chrono::milliseconds(0))) {
            ::kill(FProcess->Pid(), SIGTERM);
            FProcess->WaitExit(std::chrono::seconds(10));
        }
    }
    THeadlessCompositor(const THeadlessCompositor&) = delete;
    THeadlessCompositor& operator=(const THeadlessCompositor&) = delete;

    bool Ready() const { return FReady; }
    std::string Log() const {
        std::ifstream in(FFolder / "compositor.log");
        return {std::istreambuf_iterator<char>(in), {}};
    }

    // What a client needs to find this compositor, and no X display.
    std::map<std::string, std::string> Environment() const {
        return {{"XDG_RUNTIME_DIR", FRuntime.string()}, {"WAYLAND_DISPLAY", FSocket}, {"DISPLAY", ""}};
    }

    // The whole output (sway: every output, as laid out) as it is shown now, with the pointer when
    // asked (sway only); a null image when it cannot be taken.
    QImage Screenshot(bool withPointer = false) {
        namespace fs = std::filesystem;
        const fs::path file = FFolder / "shot.png";
        fs::remove(file);
        auto env = Environment();
        if (FKind == TKind::Sway) {
            std::vector<std::string> command = {"grim", file.string()};
            if (withPointer) command.insert(command.begin() + 1, "-c");
            testsupport::TChild grim(command, env);
            if (grim.WaitExit(std::chrono::seconds(20)) != 0) return {};
        } else {
            // The screenshooter writes into the folder it runs in, under a name of its own.
            const fs::path shots = FFolder / "shots";
            fs::remove_all(shots);
            fs::create_directories(shots);
            testsupport::TChild shooter(
                {"sh", "-c", "cd \"$0\" && exec weston-screenshooter", shots.string()}, env);
            if (shooter.WaitExit(std::chrono::seconds(20)) != 0) return {};
            for (const auto& entry : fs::directory_iterator(shots)) fs::rename(entry.path(), file);
        }
        return QImage(QString::fromStdString(file.string()));
    }

    // Runs a sway command (sway only); whether sway carried it out.
    bool Sway(std::vector<std::string> command) {
        command.insert(command.begin(), {"swaymsg", "-s", FIpc.string(), "--"});
        testsupport::TChild swaymsg(command, Environment());
        return swaymsg.WaitExit(std::chrono::seconds(20)) == 0;
    }

private:
    TKind FKind;
    std::filesystem::path FFolder;
    std::filesystem::path FRuntime;
    std::string FSocket;
    std::filesystem::path FIpc;
    std::unique_ptr<testsupport::TChild> FProcess;
    bool FReady = false;
};

} // namespace saver::test
