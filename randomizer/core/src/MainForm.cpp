// TfmZephrix: construction, the window's life cycle, automatic mode, message boxes and the
// handlers of the main window's controls.
#include "randomizer/MainForm.h"

#include "platform/FileSystem.h"
#include "platform/Folders.h"
#include "randomizer/CommandLine.h"
#include "randomizer/ResourceFolder.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace zephrix {

// The random source falls back to a TClockRandomSource when the caller gives none, so every later
// use of FServices.Random may dereference it unchecked. The handlers are bound last, once every
// control member exists.
TfmZephrix::TfmZephrix(TFormServices services) : FServices(std::move(services)) {
    if (!FServices.Random) FServices.Random = std::make_shared<TClockRandomSource>();
    BindHandlers();
}

TfmZephrix::~TfmZephrix() = default;

// Each lambda captures this, so every control event calls back into this form. The controls that
// change a logo's look share one handler per logo, so that logo is redrawn through ChangesFirst or
// ChangesLast.
void TfmZephrix::BindHandlers() {
    Pages.OnChange = [this] { PagesChange(); };
    Files.OnClick = [this] { FilesClick(); };
    Files.OnMouseUp = [this](TMouseButton button) { FilesMouseUp(button); };
    btRand.OnClick = [this] { btRandClick(); };
    btUse.OnClick = [this] { btUseClick(); };
    btSaveLogos.OnClick = [this] { btSaveLogosClick(); };
    btNavigate.OnClick = [this] { btNavigateClick(); };
    btStart.OnClick = [this] { btStartClick(); };
    btHelp.OnClick = [this] { btHelpClick(); };
    btSaveExit.OnClick = [this] { btSaveExitClick(); };

    // The shared handlers are built once here. The chained assignments below then copy each one
    // into several controls' events, right to left.
    const TNotifyEvent changesFirst = [this] { ChangesFirst(); };
    const TNotifyEvent changesLast = [this] { ChangesLast(); };
    const TNotifyEvent firstBackChange = [this] { FirstBackChange(); };
    const TNotifyEvent lastBackChange = [this] { LastBackChange(); };
    const TNotifyEvent defaultChange = [this] { DefaultChange(); };
    const TNotifyEvent onlyClick = [this] { cbOnlyClick(); };

    FirstFont.OnChange = bcFirstFontColor.OnChange = seFirst.OnChange = changesFirst;
    bcFirstShadowColor.OnChange = cbBoldFirst.OnClick = cbItalicFirst.OnClick = rgFirst.OnClick =
        changesFirst;
    rgFirstEffect.OnClick = [this] { rgFirstEffectClick(); };
    rgFirstBackground.OnClick = [this] { rgFirstBackgroundClick(); };
    bcFirstSingleColor.OnChange = bcFirstColor1.OnChange = bcFirstColor2.OnChange = firstBackChange;
    btFirstSelect.OnClick = [this] { btFirstSelectClick(); };
    // Both edit boxes share DefaultChange, which acts only while a logo still shows its default
    // text.
    edFirst.OnChange = defaultChange;
    cbOnlyFirst.OnClick = onlyClick;
    btPreview1.OnClick = [this] { btPreview1Click(); };

    LastFont.OnChange = bcLastFontColor.OnChange = seLast.OnChange = changesLast;
    bcLastShadowColor.OnChange = cbBoldLast.OnClick = cbItalicLast.OnClick = rgLast.OnClick = changesLast;
    rgLastEffect.OnClick = [this] { rgLastEffectClick(); };
    rgLastBackground.OnClick = [this] { rgLastBackgroundClick(); };
    bcLastSingleColor.OnChange = bcLastColor1.OnChange = bcLastColor2.OnChange = lastBackChange;
    btLastSelect.OnClick = [this] { btLastSelectClick(); };
    edLast.OnChange = defaultChange;
    cbOnlyLast.OnClick = onlyClick;
    btPreview2.OnClick = [this] { btPreview2Click(); };
}

// Swallows a failing step so the start-up goes on. Only the first exception is kept: once
// FStartupError is set, later errors are dropped, so the one reported at the end is the earliest.
void TfmZephrix::StartupStep(const std::function<void()>& step) {
    try {
        step();
    } catch (...) {
        if (!FStartupError) FStartupError = std::current_exception();
    }
}

void TfmZephrix::FormCreate(const std::vector<std::string>& arguments) {
    const TCommandLine commandLine = ParseCommandLine(arguments);
    // Without a Plymouth folder, PlymouthDir stays empty. That choice decides, here and in
    // AutoRun, whether the Windows folder is looked up and which installation runs.
    PlymouthDir = commandLine.PlymouthFolder.value_or("");
    // A failing step does not stop the start-up: the window opens complete, with its lists filled
    // and both logos composed from what could be read, and the first error is raised at the end.
    // Automatic mode then installs nothing.
    FStartupError = nullptr;
    // FontFamilies is optional. Without it, both font lists keep their items, and SelectByName
    // below searches them as they are.
    if (FServices.FontFamilies) {
        FirstFont.SetItems(FServices.FontFamilies());
        LastFont.SetItems(FirstFont.Items());
    }
    ExeDir = ResourceFolder(FServices.ProgramPath);
    // The last character of ExeDir, the separator that ResourceFolder's "/share/zephrix/" ends
    // with, is cut for the list's directory. For example, "/usr/share/zephrix/" becomes
    // "/usr/share/zephrix". A value of one character or none is passed unchanged.
    Files.SetDirectory(ExeDir.size() > 1 ? ExeDir.substr(0, ExeDir.size() - 1) : ExeDir);
    // The theme's pictures need no Windows folder, and nothing may be created for one.
    if (PlymouthDir.empty()) StartupStep([this] { WinDir = platform::WindowsDirectory(); });
    // All four images are 640 x 400 at 24 bits before any step that draws into them. Even a failed
    // LoadSettings therefore leaves them drawable.
    for (auto* image : {&FirstLogo, &LastLogo, &FirstBack, &LastBack}) {
        *image = std::make_unique<pg::TPixelGraphic>();
        (*image)->SetSize(640, 400, pg::pf24Bit);
    }
    StartupStep([this] { LoadSettings(); });
    // LoadSettings has set TextFile, by default "zephrix.txt". Only a file that exists is selected
    // and read; otherwise the default texts stay.
    StartupStep([this] {
        if (!TextFile.empty() && platform::FileExists(TextFile)) {
            Files.SetFileName(TextFile);
            FilesClick();
        }
    });
    FirstFont.SelectByName(FirstFontName);
    LastFont.SelectByName(LastFontName);
    StartupStep([this] {
        cbOnlyFirst.SetChecked(OnlyOne == 1);
        cbOnlyLast.SetChecked(OnlyOne == 2);
        Pages.SetActivePage("General");
    });
    // From here on, DefaultChange no longer wraps PickMessage in StartupStep, and it redraws both
    // logos after a pick.
    Loading = false;
    StartupStep([this] { FirstBackChange(); });
    StartupStep([this] { LastBackChange(); });
    // A background that could not be painted still gets its text, so that the preview shows what
    // "Save Logos" would install.
    if (!FComposed[0]) StartupStep([this] { ChangesFirst(); });
    if (!FComposed[1]) StartupStep([this] { ChangesLast(); });
    // The earliest saved error is raised only after the window is complete. AutoRun is skipped,
    // because the throw comes first. std::exchange clears FStartupError on the way out.
    if (FStartupError) std::rethrow_exception(std::exchange(FStartupError, nullptr));
    if (commandLine.Automatic) AutoRun();
}

void TfmZephrix::FormShow() {
    BackupLogos();
}

// After this no handler that dereferences a logo may run, such as the previews or
// InstallPlymouthPictures.
void TfmZephrix::FormDestroy() {
    FirstLogo.reset();
    LastLogo.reset();
    FirstBack.reset();
    LastBack.reset();
}

// Without a Plymouth folder, the current logos are backed up before both are recomposed from the
// present texts and installed. With one, only the two pictures are written there and nothing is
// backed up. Terminate, if given, ends the run.
void TfmZephrix::AutoRun() {
    if (PlymouthDir.empty()) BackupLogos();
    ChangesFirst();
    ChangesLast();
    if (PlymouthDir.empty())
        InstallLogos();
    else
        InstallPlymouthPictures(PlymouthDir);
    if (FServices.Terminate) FServices.Terminate();
}

platform::TModalResult TfmZephrix::ShowBox(const std::string& text, platform::TMsgDlgType type,
                                           std::vector<platform::TMsgDlgBtn> buttons) const {
    // The caption is chosen by the numeric value of type: 0 "Warning", 1 "Error", 2 "Information",
    // 3 "Confirm", 4 the application title. The box opens 100 pixels right of and 80 below the
    // window's corner.
    static const char* const kCaptions[] = {"Warning", "Error", "Information", "Confirm", kApplicationTitle};
    return platform::ShowMessageBox({.Caption = kCaptions[int(type)],
                                     .Text = text,
                                     .Type = type,
                                     .Buttons = std::move(buttons),
                                     .Position = platform::TScreenPoint{WindowLeft + 100, WindowTop + 80}});
}

void TfmZephrix::ShowError(const std::exception& error) const {
    // The application's error box ends a sentence that does not end in punctuation.
    std::string text = error.what();
    // Any last byte above '.' gets a period. For example, "code 5" becomes "code 5.", but "Done!"
    // and "(x)" keep their ends, since '!' and ')' lie below '.'. A text ending in a non-ASCII
    // UTF-8 byte also gets one.
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') text += '.';
    platform::ShowMessageBox(
        {.Caption = kApplicationTitle, .Text = text, .Type = platform::TMsgDlgType::mtError});
}

// Only std::exception is caught and shown; anything else thrown passes on to the caller.
void TfmZephrix::Dispatch(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& error) {
        ShowError(error);
    }
}

// The two "only" boxes exclude each other: checking one disables the other and hides the other
// logo's background choice. While one is checked, turning to that logo's page redraws it.
void TfmZephrix::PagesChange() {
    cbOnlyFirst.SetEnabled(!cbOnlyLast.Checked());
    cbOnlyLast.SetEnabled(!cbOnlyFirst.Checked());
    rgFirstBackground.SetVisible(!cbOnlyLast.Checked());
    rgLastBackground.SetVisible(!cbOnlyFirst.Checked());
    if (cbOnlyFirst.Checked() || cbOnlyLast.Checked()) {
        if (Pages.ActivePage() == "First")
            ChangesFirst();
        else if (Pages.ActivePage() == "Last")
            ChangesLast();
    }
}

void TfmZephrix::FilesClick() {
    TextFile = Files.FileName();
    PickMessage();
}

// A right click drops the chosen file. With TextFile empty, PickMessage leaves both texts at the
// edit boxes' defaults.
void TfmZephrix::FilesMouseUp(TMouseButton Button) {
    if (Button != TMouseButton::mbRight) return;
    Files.ClearSelection();
    TextFile.clear();
    PickMessage();
}

// With no file selected nothing is picked again, and the texts stay as they are.
void TfmZephrix::btRandClick() {
    if (Files.ItemIndex() >= 0) PickMessage();
}

void TfmZephrix::btUseClick() {
    ChangesFirst();
    ChangesLast();
}

void TfmZephrix::btSaveLogosClick() {
    btSaveLogos.Caption = "Saving ...";
    btSaveLogos.SetEnabled(false);
    // ProcessMessages lets the new caption and the disabled button show before InstallLogos runs.
    if (FServices.ProcessMessages) FServices.ProcessMessages();
    // The button comes back also after a failed installation, so that the user can try again.
    try {
        InstallLogos();
    } catch (...) {
        btSaveLogos.Caption = "Save Logos";
        btSaveLogos.SetEnabled(true);
        throw;
    }
    btSaveLogos.Caption = "Save Logos";
    btSaveLogos.SetEnabled(true);
}

void TfmZephrix::btSaveExitClick() {
    SaveSettings();
    if (FServices.Close) FServices.Close();
}

void TfmZephrix::btNavigateClick() {
    if (FServices.OpenDocument) FServices.OpenDocument(ExeDir + "zephrix.html#about");
}

void TfmZephrix::btHelpClick() {
    if (FServices.OpenDocument) FServices.OpenDocument(ExeDir + "zephrix.html");
}

void TfmZephrix::btPreview1Click() {
    if (FServices.ShowPreview) FServices.ShowPreview(*FirstLogo);
}

void TfmZephrix::btPreview2Click() {
    if (FServices.ShowPreview) FServices.ShowPreview(*LastLogo);
}

void TfmZephrix::SelectBitmap(int Logo) {
    // Logo 1 is the first; any other value means the last. A cancelled OpenPicture gives no value
    // and leaves the name as it was, but BackChange still repaints.
    std::string& bitmap = Logo == 1 ? FirstBitmap : LastBitmap;
    const std::string previous = bitmap;
    if (FServices.OpenPicture)
        if (const auto chosen = FServices.OpenPicture(bitmap)) bitmap = *chosen;
    // A picture that cannot be read is not taken: the settings keep naming the one still shown.
    try {
        BackChange(Logo);
    } catch (...) {
        bitmap = previous;
        throw;
    }
}

void TfmZephrix::btFirstSelectClick() {
    SelectBitmap(1);
}
void TfmZephrix::btLastSelectClick() {
    SelectBitmap(2);
}

void TfmZephrix::cbOnlyClick() {
    // The position choices show only while both logos are used. Both background panels are then
    // recomputed, because each depends on the other logo's "only" box.
    const bool bothUsed = !cbOnlyFirst.Checked() && !cbOnlyLast.Checked();
    rgFirst.SetVisible(bothUsed);
    rgLast.SetVisible(bothUsed);
    rgFirstBackgroundClick();
    rgLastBackgroundClick();
}

void TfmZephrix::BackgroundClick(int Logo) {
    const bool first = Logo == 1;
    // k is the background kind: 0 single colour, 1 two colours, 2 picture. For example, for the
    // first logo with k = 1 and cbOnlyLast clear, Color1 and Color2 show, while the single colour
    // and Select are hidden. If the other logo's "only" box is checked, all four are hidden.
    const int k = (first ? rgFirstBackground : rgLastBackground).ItemIndex();
    const bool free = !(first ? cbOnlyLast : cbOnlyFirst).Checked();
    (first ? bcFirstSingleColor : bcLastSingleColor).SetVisible(free && k == 0);
    (first ? bcFirstColor1 : bcLastColor1).SetVisible(free && k == 1);
    (first ? bcFirstColor2 : bcLastColor2).SetVisible(free && k == 1);
    (first ? btFirstSelect : btLastSelect).SetVisible(free && k == 2);
    BackChange(Logo);
}

void TfmZephrix::rgFirstBackgroundClick() {
    BackgroundClick(1);
}
void TfmZephrix::rgLastBackgroundClick() {
    BackgroundClick(2);
}

void TfmZephrix::rgFirstEffectClick() {
    // The shadow colour matters only for effect 1, so its button shows only then.
    bcFirstShadowColor.SetVisible(rgFirstEffect.ItemIndex() == 1);
    ChangesFirst();
}

void TfmZephrix::rgLastEffectClick() {
    bcLastShadowColor.SetVisible(rgLastEffect.ItemIndex() == 1);
    ChangesLast();
}

void TfmZephrix::DefaultChange() {
    // Edits are ignored once both logos show picked texts instead of their defaults. For example,
    // after a message fills both, changing edFirst redraws nothing.
    if (FirstText != FirstDefault && LastText != LastDefault) return;
    // While the settings are read, an unusable message file must not keep the rest from being read.
    if (Loading) {
        StartupStep([this] { PickMessage(); });
        return;
    }
    PickMessage();
    ChangesFirst();
    ChangesLast();
}

} // namespace zephrix
