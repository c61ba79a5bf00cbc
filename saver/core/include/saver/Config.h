// frm_Config, the configuration dialog, as a model: the values of its controls, the load steps, the
// enabling rule of the background options, the count field's key filter, the colour picks and OK's
// check and write. The GUI mirrors Controls() and forwards the events named after the controls.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace saver {

enum class TColorSwatch { Color, ColorStart, ColorEnd };

struct TConfigControls {
    bool Audio = false;
    bool Clock = false;
    bool AutoPop = false;
    std::string Bopplers = "25";
    int Background = 0;          // the selected option: 0 Desktop, 1 Solid Color, 2 Gradient Background
    bool SolidEnabled = false;   // pic_Color and cmd_PickColor
    bool GradientEnabled = true; // cmd_PickStart, cmd_PickEnd, pic_ColorStart and pic_ColorEnd
    std::int32_t Color = 0;
    std::int32_t ColorStart = 0;
    std::int32_t ColorEnd = 0;
};

inline constexpr int KeyBackspace = 8;

// The key code when its upper-case form is among the allowed characters (or is a backspace that is
// allowed); otherwise 0, which cancels the key, after the system beep.
int FilterKey(int keyCode, std::string_view allowed, bool backspaceAllowed,
              const std::function<void()>& beep);

class TfrmConfig {
public:
    static constexpr const char* Caption = "The Frolicade Configuration";
    static constexpr const char* Title = "Frolicade";
    static constexpr int MaxBopplersTyped = 3;
    static constexpr const char* AutoPopMessage =
        "The 'Auto Populate' option will start the screensaver with one boppler on the screen.  Every 10 "
        "seconds, another dancing boppler will be added to the screen.  When the number of bopplers on the "
        "screen match the total number of dancing bopplers, the number of bopplers on the screen will be "
        "reset to one.";
    static constexpr const char* CountMessage = "You must enter a number of bopplers between 1 and 300.";

    // `pickColor` shows the colour picker with the swatch's colour and returns the picked colour, or
    // -1 for no choice.
    explicit TfrmConfig(std::function<std::int32_t(std::int32_t)> pickColor);

    // The load handler: starts the music and shows the stored settings.
    void Load();

    TConfigControls& Controls() { return FControls; }
    const TConfigControls& Controls() const { return FControls; }

    // An option was chosen, by mouse, keyboard or assistive technology: the controls that belong to
    // it are enabled, the others disabled.
    void SelectBackground(int index);
    // A mouse button released on "Auto Populate" after it toggled the box.
    void AutoPopMouseUp();
    // A character typed into the count field whose text has `textLength` characters, `selected` of
    // them selected. Returns the key to pass on, or 0 to cancel it.
    int BopplersKeyPress(int keyCode, int textLength, int selected);
    // The swatch or its button was clicked; disabled ones do not react.
    void PickColor(TColorSwatch swatch);
    void OkClick();
    void CancelClick();
    // The window was closed by its frame.
    void Unload();

    std::function<void()> OnEndProgram;
    std::function<void()> OnFocusBopplers;
    std::function<void()> OnBeep;

private:
    void ApplyEnabling(int index);
    bool WriteSettings();

    std::function<std::int32_t(std::int32_t)> FPickColor;
    TConfigControls FControls;
};

} // namespace saver
