// The saver's settings: application "Frolicade", section "Settings" of the per-user store.
#pragma once

#include <string>
#include <string_view>

namespace saver {

struct TSettingKey {
    const char* Name;
    const char* Default;
};

namespace Setting {
inline constexpr TSettingKey Audio{"Audio", "1"};
inline constexpr TSettingKey BG{"BG", "0"};
inline constexpr TSettingKey BG_Color{"BG_Color", "13408512"};
inline constexpr TSettingKey BG_ColorStart{"BG_ColorStart", "16777215"};
inline constexpr TSettingKey BG_ColorEnd{"BG_ColorEnd", "13408512"};
inline constexpr TSettingKey Bopplers{"Bopplers", "50"};
inline constexpr TSettingKey AutoPop{"AutoPop", "0"};
inline constexpr TSettingKey Clock{"Clock", "0"};
} // namespace Setting

// The stored text, or the key's default when it is missing.
std::string ReadSetting(const TSettingKey& key);
void WriteSetting(const TSettingKey& key, std::string_view text);

// For this run only, the key reads as `text` instead of what is stored (a hack's command line
// overrides the settings); writing is unaffected.
void OverrideSetting(const TSettingKey& key, std::string text);
// For this run only, keys without an override read as their defaults and the store is not read: a
// daemon's settings page owns the options and cannot say "default" but by leaving an option out.
void IgnoreStoredSettings();
// Forgets the overrides and reads the store again.
void ClearSettingOverrides();

// Raises platform::EIniFileException saying why the stored settings cannot be read (the settings
// file is no regular file, is too large, may not be read); its keys then read as their defaults.
// Nothing is raised when the store is ignored or simply has no file yet.
void CheckStoredSettings();

// The number of the setting (its leading decimal number).
double ReadSettingNumber(const TSettingKey& key);

} // namespace saver
