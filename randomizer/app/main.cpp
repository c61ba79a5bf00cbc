// zephrix: the shutdown-logo randomizer. Without "/AUTO" it opens its main window; with it, it composes
// and installs new logos and quits, opening the window only when starting failed; "/AUTO --plymouth
// DIR" makes the pictures of the Plymouth theme without any window. The window part is a module
// loaded only when a window or a box is to be shown.
#include "WindowModule.h"
#include "platform/Folders.h"
#include "platform/Fonts.h"
#include "platform/MessageBox.h"
#include "platform/ProgramInfo.h"
#include "platform/ProgramModule.h"
#include "platform/TextLayout.h"
#include "randomizer/CommandLine.h"
#include "randomizer/MainForm.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr const char* kUsage =
    "usage: zephrix [/AUTO]\n"
    "       zephrix /AUTO --plymouth DIR\n"
    "       zephrix --help | --version\n"
    "\n"
    "Composes two shutdown logos from a background and a random message and installs them as\n"
    "logow.sys and logos.sys in the Windows folder ($WINDIR, else $XDG_DATA_HOME/windows).\n"
    "\n"
    "  (none)     open the main window to edit the settings and preview the logos\n"
    "  /AUTO      back up the current logos once, install new ones and quit (any case)\n"
    "  /AUTO --plymouth DIR\n"
    "             write the Plymouth theme's pictures logow.png and logos.png into DIR instead\n"
    "  --help     show this text and quit\n"
    "  --version  show the version and quit\n"
    "\n"
    "Settings: $XDG_CONFIG_HOME/zephrix/zephrix.INI (default ~/.config) for an installed\n"
    "program, zephrix.INI beside a portable copy. See zephrix(1).\n";

bool HasDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
        if (const char* value = std::getenv(name); value && *value) return true;
    return false;
}

// The window module, loaded and its application created on first use.
class TWindowPart {
public:
    TWindowPart(int& argc, char** argv) : FArgc(argc), FArgv(argv) {}
    TWindowPart(const TWindowPart&) = delete;
    TWindowPart& operator=(const TWindowPart&) = delete;
    ~TWindowPart() {
        if (FModule) FModule->StopApplication();
    }

    // Throws std::runtime_error when the module cannot be loaded or the display cannot be opened.
    const zephrix::TWindowModule& Started() {
        if (!FModule) {
            using TEntry = const zephrix::TWindowModule* (*)();
            const auto entry = reinterpret_cast<TEntry>(
                platform::ProgramModuleSymbol(zephrix::kWindowModuleFile, zephrix::kWindowModuleSymbol));
            entry()->StartApplication(FArgc, FArgv);
            FModule = entry();
        }
        return *FModule;
    }

private:
    int& FArgc;
    char** FArgv;
    const zephrix::TWindowModule* FModule = nullptr;
};

// Boxes go to dialogs once the module is there, or to the console when it cannot be loaded or
// nobody could answer a dialog.
platform::TModalResult ShowBox(TWindowPart& window, const platform::TMessageBoxRequest& request) {
    try {
        if (const auto& module = window.Started(); module.BoxesAnswerable())
            return module.ShowMessageBox(request);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "zephrix: %s\n", error.what());
    }
    std::fprintf(stderr, "%s: %s\n", request.Caption.c_str(), request.Text.c_str());
    return platform::DefaultAnswer(request);
}

// The form's window services, forwarded to `window` once the window module has bound them.
zephrix::TFormServices ForwardedServices(const zephrix::TFormServices& window) {
    zephrix::TFormServices services;
    services.ProgramPath = platform::ProgramPath();
    services.FontFamilies = [] { return platform::InstalledFontFamilies(); };
    services.OpenPicture = [&window](const std::string& initialFile) -> std::optional<std::string> {
        if (!window.OpenPicture) return std::nullopt;
        return window.OpenPicture(initialFile);
    };
    services.OpenDocument = [&window](const std::string& target) {
        if (window.OpenDocument) window.OpenDocument(target);
    };
    services.ShowPreview = [&window](const pg::TPixelGraphic& logo) {
        if (window.ShowPreview) window.ShowPreview(logo);
    };
    services.ProcessMessages = [&window] {
        if (window.ProcessMessages) window.ProcessMessages();
    };
    services.Close = [&window] {
        if (window.Close) window.Close();
    };
    return services;
}

int Run(int& argc, char** argv, const std::vector<std::string>& arguments) {
    const zephrix::TCommandLine commandLine = zephrix::ParseCommandLine(arguments);
    const bool automatic = commandLine.Automatic;
    // The theme's pictures are made for the whole system, usually by a service with nobody to
    // answer a box: they never open a window, also when a display is at hand.
    const bool display = HasDisplay() && !commandLine.PlymouthFolder;
    if (!automatic && !display) {
        std::fprintf(stderr,
                     "zephrix: no display to open the window on; run \"zephrix /AUTO\" to compose and "
                     "install new logos without one.\n");
        return 1;
    }
    TWindowPart window(argc, argv);
    // Without a display the console answers; the automatic run loads the module only for a box.
    std::unique_ptr<platform::TScopedMessageBoxHandler> boxes;
    if (display)
        boxes = std::make_unique<platform::TScopedMessageBoxHandler>(
            [&window](const platform::TMessageBoxRequest& request) { return ShowBox(window, request); });
    if (!automatic) window.Started();

    zephrix::TFormServices windowServices;
    bool terminated = false;
    zephrix::TFormServices services = ForwardedServices(windowServices);
    services.Terminate = [&] { terminated = true; };
    zephrix::TfmZephrix form(std::move(services));
    try {
        form.FormCreate(arguments);
    } catch (const std::exception& error) {
        form.ShowError(error);
        // With a display the window still opens, also in automatic mode: the user sees what went wrong.
        if (!display) return 1;
    }
    if (terminated || !display) {
        form.FormDestroy();
        return terminated ? 0 : 1;
    }
    const int result = window.Started().RunWindow(form, windowServices);
    form.FormDestroy();
    return result;
}

} // namespace

int main(int argc, char** argv) {
    // A write past the file-size limit then fails like a full disk, with a message and the
    // temporary file removed, instead of ending the program halfway through the write.
    std::signal(SIGXFSZ, SIG_IGN);
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (platform::AnswerInfoSwitch(arguments, "zephrix", kUsage)) {
        if (arguments.front() == "--version" && !platform::ComplexScriptsUnavailable().empty())
            std::printf("complex scripts cannot be shaped and are drawn plainly: %s\n",
                        platform::ComplexScriptsUnavailable().c_str());
        return 0;
    }
    try {
        return Run(argc, argv, arguments);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "zephrix: %s\n", error.what());
        return 1;
    }
}
