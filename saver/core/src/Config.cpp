// The configuration dialog's events.
#include "saver/Config.h"

#include "platform/MessageBox.h"
#include "saver/Settings.h"
#include "saver/SettingsText.h"
#include "saver/SoundResource.h"

#include <cctype>
#include <charconv>
#include <exception>

namespace saver {
namespace {

// Resource id of the music played while the dialog is open: Load starts it, and CancelClick,
// Unload and a successful OkClick stop it.
constexpr int SoundId = 101;

// std::to_chars without a format writes the shortest text that reads back as the same double, so a
// stored 50 shows as "50", not "50.000000". If the conversion reports an error, the field shows
// "0".
std::string ShortestDecimal(double value) {
    char text[64];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value);
    return error == std::errc() ? std::string(text, end) : std::string("0");
}

bool IsTicked(const TSettingKey& key) {
    // A check box knows only 0 and 1; anything else stored there shows as unticked.
    return RoundToInt16(ReadSettingNumber(key)) == 1;
}

void ShowBox(const std::string& text, platform::TMsgDlgType type) {
    platform::TMessageBoxRequest request;
    request.Caption = TfrmConfig::Title;
    request.Text = text;
    request.Type = type;
    platform::ShowMessageBox(request);
}

} // namespace

// Returns the key unchanged when its letter, in either case, is in `allowed`, or when it is
// backspace and backspace is allowed. Otherwise it beeps through `beep`, if one is given, and
// returns 0, which swallows the key. With "0123456789/-", 'a' (97) becomes 'A', is not found and
// gives 0.
int FilterKey(int keyCode, std::string_view allowed, bool backspaceAllowed,
              const std::function<void()>& beep) {
    std::string set;
    for (const char c : allowed) set += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (backspaceAllowed) set += static_cast<char>(KeyBackspace);
    // std::toupper is only defined for character values, so codes outside 0 to 127 stay as they
    // are; the range test below then refuses them, as it does code 0.
    const int upper = keyCode >= 0 && keyCode < 128 ? std::toupper(keyCode) : keyCode;
    if (upper > 0 && upper < 128 && set.find(static_cast<char>(upper)) != std::string::npos) return keyCode;
    if (beep) beep();
    return 0;
}

TfrmConfig::TfrmConfig(std::function<std::int32_t(std::int32_t)> pickColor)
    : FPickColor(std::move(pickColor)) {}

void TfrmConfig::Load() {
    PlaySoundResource(SoundId);
    FControls.Audio = IsTicked(Setting::Audio);
    FControls.Bopplers = ShortestDecimal(ReadSettingNumber(Setting::Bopplers));
    FControls.AutoPop = IsTicked(Setting::AutoPop);
    FControls.Clock = IsTicked(Setting::Clock);
    int background = RoundToInt16(ReadSettingNumber(Setting::BG));
    // The dialog has no option for any other mode; it offers the desktop, as the saver's default.
    if (background < 0 || background > 2) background = 0;
    FControls.Background = background;
    ApplyEnabling(background);
    FControls.Color = RoundToInt32(ReadSettingNumber(Setting::BG_Color));
    FControls.ColorStart = RoundToInt32(ReadSettingNumber(Setting::BG_ColorStart));
    FControls.ColorEnd = RoundToInt32(ReadSettingNumber(Setting::BG_ColorEnd));
}

// Only the chosen mode's option is enabled: 1 enables the solid colour, 2 the gradient and 0
// neither. An index outside 0 to 2 leaves both as they were.
void TfrmConfig::ApplyEnabling(int index) {
    if (index < 0 || index > 2) return;
    FControls.SolidEnabled = index == 1;
    FControls.GradientEnabled = index == 2;
}

void TfrmConfig::SelectBackground(int index) {
    if (index < 0 || index > 2) return;
    FControls.Background = index;
    ApplyEnabling(index);
}

void TfrmConfig::AutoPopMouseUp() {
    if (FControls.AutoPop) ShowBox(AutoPopMessage, platform::TMsgDlgType::mtCustom);
}

// Selected characters are replaced by the key, so only the unselected rest counts against
// MaxBopplersTyped. Typing over the whole text always gets through. Backspace and refused keys (0)
// pass through as they are.
int TfrmConfig::BopplersKeyPress(int keyCode, int textLength, int selected) {
    const int key = FilterKey(keyCode, "0123456789/-", true, OnBeep);
    // The field takes at most three typed characters; a longer stored count is still shown whole.
    if (key != 0 && key != KeyBackspace && textLength - selected >= MaxBopplersTyped) return 0;
    return key;
}

// Only the swatch of the enabled option opens the picker, which receives the current colour. A
// negative result means no choice and keeps the colour.
void TfrmConfig::PickColor(TColorSwatch swatch) {
    const bool enabled = swatch == TColorSwatch::Color ? FControls.SolidEnabled : FControls.GradientEnabled;
    if (!enabled || !FPickColor) return;
    // Any swatch other than Color and ColorStart writes ColorEnd.
    std::int32_t& color = swatch == TColorSwatch::Color        ? FControls.Color
                          : swatch == TColorSwatch::ColorStart ? FControls.ColorStart
                                                               : FControls.ColorEnd;
    const std::int32_t picked = FPickColor(color);
    if (picked >= 0) color = picked;
}

// Keys are written one by one in this order. When one fails, the earlier ones are already stored
// and the later ones keep their old values; the error's text is shown and false returned.
bool TfrmConfig::WriteSettings() {
    const auto flag = [](bool on) { return on ? "1" : "0"; };
    try {
        WriteSetting(Setting::Audio, flag(FControls.Audio));
        WriteSetting(Setting::Bopplers, FControls.Bopplers);
        WriteSetting(Setting::AutoPop, flag(FControls.AutoPop));
        WriteSetting(Setting::Clock, flag(FControls.Clock));
        WriteSetting(Setting::BG, std::to_string(FControls.Background));
        WriteSetting(Setting::BG_Color, std::to_string(FControls.Color));
        WriteSetting(Setting::BG_ColorStart, std::to_string(FControls.ColorStart));
        WriteSetting(Setting::BG_ColorEnd, std::to_string(FControls.ColorEnd));
    } catch (const std::exception& error) {
        ShowBox(std::string("The settings could not be saved. ") + error.what(),
                platform::TMsgDlgType::mtError);
        return false;
    }
    return true;
}

void TfrmConfig::OkClick() {
    // The count must read as 1 to 300. An empty field, "0" or "301" shows the message, focuses the
    // field and keeps the dialog open with nothing written.
    const double count = LeadingNumber(FControls.Bopplers);
    if (FControls.Bopplers.empty() || count < 1 || count > 300) {
        ShowBox(CountMessage, platform::TMsgDlgType::mtCustom);
        if (OnFocusBopplers) OnFocusBopplers();
        return;
    }
    // Written before the music stops: when the store refuses, the dialog stays open as it was.
    if (!WriteSettings()) return;
    StopSound();
    if (OnEndProgram) OnEndProgram();
}

// Cancelling writes nothing; the stored settings stay as they were.
void TfrmConfig::CancelClick() {
    StopSound();
    if (OnEndProgram) OnEndProgram();
}

void TfrmConfig::Unload() {
    StopSound();
    if (OnEndProgram) OnEndProgram();
}

} // namespace saver
