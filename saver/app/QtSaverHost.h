// What the saver asks of the desktop, answered with Qt and X11.
#pragma once

#include "ConfigDialog.h"
#include "HostedDesktop.h"
#include "HostedView.h"
#include "PreviewView.h"
#include "SaverInstanceLock.h"
#include "SaverWindow.h"
#include "WaylandOutput.h"
#include "X11Desktop.h"
#include "saver/Global.h"

#include <memory>

namespace saver::app {

class TQtSaverHost : public TSaverHost {
public:
    // The size of the window --window opens to try the saver out.
    static constexpr int OwnWindowWidth = 800;
    static constexpr int OwnWindowHeight = 600;

    bool FindWindowByCaption(const std::string& caption) override;
    void ShowConfiguration(const std::string& commandLine) override;
    void LoadPreview(const std::string& commandLine) override;
    int ScreenWidthPx() override;
    int ScreenHeightPx() override;
    TRandomSource& Random() override { return FRandom; }
    TClockSource& Clock() override { return FClock; }
    void ScreenSaveLoaded(TfrmScreenSave& form) override;
    TWindowImageSource& Screen() override;
    TWindowHandle ScreenSaveWindow() override;
    TPasswordVerifier& PasswordVerifier() override { return FVerifier; }
    TPasswordChanger& PasswordChanger() override { return FChanger; }
    [[noreturn]] void EndProgram() override;
    [[noreturn]] void EndBySignal(int signal) override;

    // Makes the saver draw into the window the hack options name instead of a full-screen window of
    // its own; called before the saver starts. Raises std::runtime_error when that window is unusable.
    void HostIn(const THackOptions& options);

    // Makes the saver cover the outputs of the Wayland compositor instead of the X screen; called
    // before the saver starts. Raises std::runtime_error when the compositor cannot show it.
    void ShowOnWayland();

    // Starts what the mode loaded (the saver window is shown only now, after the capture) and
    // returns whether anything runs, so that the event loop is needed.
    bool Start();

private:
    // The system locker owns screen passwords here; the saver lets the user out at once.
    class TSystemPasswordVerifier : public TPasswordVerifier {
    public:
        bool VerifyScreenSavePwd(TWindowHandle) override { return true; }
    };

    TX11Desktop& Desktop();
    // The output the saver draws through past Qt, if any.
    TFrameOutput* Output();

    std::unique_ptr<TX11Desktop> FDesktop;
    std::unique_ptr<TSaverWindow> FWindow;
    std::unique_ptr<TConfigDialog> FConfig;
    std::unique_ptr<TPreviewView> FPreview;
    std::unique_ptr<TX11HostedOutput> FHostedOutput;
    std::unique_ptr<THostedDesktop> FHostedDesktop;
    std::unique_ptr<THostedView> FHostedView;
    std::unique_ptr<TWaylandOutput> FWaylandOutput;
    std::unique_ptr<TSaverInstanceLock> FInstanceLock;
    bool FShowFps = false;
    TClockSeededRandom FRandom;
    TSystemClock FClock;
    TSystemPasswordVerifier FVerifier;
    TSystemPasswordChanger FChanger;
};

} // namespace saver::app
