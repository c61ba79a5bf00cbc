// TfmZephrix: the settings file, next to the program or in the user's configuration folder.
#include "platform/Folders.h"
#include "platform/ProfileFile.h"
#include "randomizer/DataFolder.h"
#include "randomizer/InstallLayout.h"
#include "randomizer/MainForm.h"

#include <filesystem>
#include <system_error>

namespace zephrix {
namespace {

// Section of the keys that belong to no single logo: TextFile and Only One.
constexpr const char* kGeneral = "General";

} // namespace

// ChooseDataFolder decides between the program's own folder and the user's configuration folder.
// It is told whether the program lies under an installed prefix.
std::string TfmZephrix::DataDir() const {
    return ChooseDataFolder(platform::FolderOf(FServices.ProgramPath),
                            InstalledPrefix(FServices.ProgramPath).has_value(), platform::ConfigHome());
}

// The name is the program's file name with its extension replaced: "zephrix.exe" and "zephrix"
// both give "zephrix.INI". It is appended directly, so DataDir must end in a separator.
std::string TfmZephrix::SettingsFile() const {
    std::filesystem::path name = std::filesystem::path(FServices.ProgramPath).filename();
    name.replace_extension(".INI");
    return DataDir() + name.string();
}

// Every key has a default, so a missing file or key still gives a full set of values. Font names
// and OnlyOne are only stored here; FormCreate applies them once the font lists are filled.
void TfmZephrix::LoadSettings() {
    const platform::TIniFile ini(SettingsFile());
    TextFile = ini.ReadString(kGeneral, "TextFile", "zephrix.txt");
    // 0 means both logos are used, 1 only the first, 2 only the last, as SaveSettings writes it.
    OnlyOne = ini.ReadInteger(kGeneral, "Only One", 0);

    const char* first = "First Logo";
    FirstFontName = ini.ReadString(first, "Font", "Arial");
    seFirst.SetValue(ini.ReadInteger(first, "Size", 18));
    rgFirst.SetItemIndex(ini.ReadInteger(first, "Position", 1));
    // 65280 is the green RGB(0, 255, 0) that the composition tests look for as the default text
    // colour.
    bcFirstFontColor.SetColor(ini.ReadInteger(first, "TextColor", 65280));
    bcFirstShadowColor.SetColor(ini.ReadInteger(first, "ShadowColor", 0));
    rgFirstEffect.SetItemIndex(ini.ReadInteger(first, "Effect", 1));
    cbBoldFirst.SetChecked(ini.ReadBool(first, "Bold", false));
    cbItalicFirst.SetChecked(ini.ReadBool(first, "Italic", false));
    // Color1, Color2 and Color3 hold the single colour and the two colours of the two-colour
    // background, in the order SaveSettings writes them.
    bcFirstSingleColor.SetColor(ini.ReadInteger(first, "Color1", 8421376));
    bcFirstColor1.SetColor(ini.ReadInteger(first, "Color2", 8421376));
    bcFirstColor2.SetColor(ini.ReadInteger(first, "Color3", 32768));
    FirstBitmap = ini.ReadString(first, "Bitmap", "");
    rgFirstBackground.SetItemIndex(ini.ReadInteger(first, "Background", 0));
    edFirst.SetText(ini.ReadString(first, "Line", "You can put your own text and colors here"));

    const char* last = "Last Logo";
    LastFontName = ini.ReadString(last, "Font", "Arial");
    seLast.SetValue(ini.ReadInteger(last, "Size", 18));
    rgLast.SetItemIndex(ini.ReadInteger(last, "Position", 1));
    bcLastFontColor.SetColor(ini.ReadInteger(last, "TextColor", 65535));
    rgLastEffect.SetItemIndex(ini.ReadInteger(last, "Effect", 1));
    cbBoldLast.SetChecked(ini.ReadBool(last, "Bold", false));
    cbItalicLast.SetChecked(ini.ReadBool(last, "Italic", false));
    bcLastShadowColor.SetColor(ini.ReadInteger(last, "ShadowColor", 128));
    bcLastSingleColor.SetColor(ini.ReadInteger(last, "Color1", 0));
    bcLastColor1.SetColor(ini.ReadInteger(last, "Color2", 8388608));
    bcLastColor2.SetColor(ini.ReadInteger(last, "Color3", 0));
    LastBitmap = ini.ReadString(last, "Bitmap", "");
    rgLastBackground.SetItemIndex(ini.ReadInteger(last, "Background", 0));
    edLast.SetText(ini.ReadString(last, "Line", "And here too. See the help file to find out how"));
    // A file that is there but cannot be read gave the defaults above; the user hears why.
    ini.CheckReadable();
}

void TfmZephrix::SaveSettings() {
    // All settings go into the file in one replacement, so a failed save (a full disk, say) leaves
    // the file as it was.
    std::vector<platform::TProfileEntry> entries;
    auto write = [&](const char* section, const char* key, std::string value) {
        entries.push_back({section, key, std::move(value)});
    };
    auto writeInteger = [&](const char* section, const char* key, std::int32_t value) {
        write(section, key, std::to_string(value));
    };
    write(kGeneral, "TextFile", TextFile);
    // OnlyOne is rebuilt from the check boxes. If both were checked, the second test wins and 2 is
    // written.
    OnlyOne = 0;
    if (cbOnlyFirst.Checked()) OnlyOne = 1;
    if (cbOnlyLast.Checked()) OnlyOne = 2;
    writeInteger(kGeneral, "Only One", OnlyOne);

    // Binding each section's controls by reference lets one loop write both logos with the same
    // keys that LoadSettings reads.
    struct TPage {
        const char* Section;
        const TFontList& Font;
        const TSpinEdit& Size;
        const TRadioGroup& Position;
        const TColorButton& TextColor;
        const TColorButton& ShadowColor;
        const TRadioGroup& Effect;
        const TCheckBox& Bold;
        const TCheckBox& Italic;
        const TColorButton& Single;
        const TColorButton& Top;
        const TColorButton& Bottom;
        const TRadioGroup& Background;
        const std::string& Bitmap;
        const TEdit& Line;
    };
    const TPage pages[] = {
        {"First Logo", FirstFont, seFirst, rgFirst, bcFirstFontColor, bcFirstShadowColor, rgFirstEffect,
         cbBoldFirst, cbItalicFirst, bcFirstSingleColor, bcFirstColor1, bcFirstColor2, rgFirstBackground,
         FirstBitmap, edFirst},
        {"Last Logo", LastFont, seLast, rgLast, bcLastFontColor, bcLastShadowColor, rgLastEffect, cbBoldLast,
         cbItalicLast, bcLastSingleColor, bcLastColor1, bcLastColor2, rgLastBackground, LastBitmap, edLast},
    };
    for (const TPage& p : pages) {
        write(p.Section, "Font", p.Font.SelectedName());
        writeInteger(p.Section, "Size", p.Size.Value());
        writeInteger(p.Section, "Position", p.Position.ItemIndex());
        writeInteger(p.Section, "TextColor", p.TextColor.Color());
        writeInteger(p.Section, "ShadowColor", p.ShadowColor.Color());
        writeInteger(p.Section, "Effect", p.Effect.ItemIndex());
        // Bold and Italic are written as "1" or "0" for ReadBool to read back.
        write(p.Section, "Bold", p.Bold.Checked() ? "1" : "0");
        write(p.Section, "Italic", p.Italic.Checked() ? "1" : "0");
        writeInteger(p.Section, "Color1", p.Single.Color());
        writeInteger(p.Section, "Color2", p.Top.Color());
        writeInteger(p.Section, "Color3", p.Bottom.Color());
        writeInteger(p.Section, "Background", p.Background.ItemIndex());
        write(p.Section, "Bitmap", p.Bitmap);
        write(p.Section, "Line", p.Line.Text());
    }
    // The configuration folder may not exist yet; a failure shows up as the write's own error.
    std::error_code ignored;
    // The folder is created before SettingsFile is written. DataDir is recomputed here, so it
    // names the same folder as the file.
    std::filesystem::create_directories(DataDir(), ignored);
    platform::TIniFile(SettingsFile()).WriteStrings(entries);
}

} // namespace zephrix
