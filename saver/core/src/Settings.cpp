// Settings access on the platform's per-user store.
#include "saver/Settings.h"

#include "platform/ProfileFile.h"
#include "platform/UserSettings.h"
#include "saver/SettingsText.h"

#include <map>

namespace saver {
namespace {
// Every stored setting is read and written under this application and section.
constexpr const char* Application = "Frolicade";
constexpr const char* Section = "Settings";

std::map<std::string, std::string>& Overrides() {
    // Overrides and the ignore flag are process-wide and are kept until ClearSettingOverrides.
    static std::map<std::string, std::string> overrides;
    return overrides;
}

bool& StoreIgnored() {
    static bool ignored = false;
    return ignored;
}
} // namespace

void OverrideSetting(const TSettingKey& key, std::string text) {
    // A second override for the same key replaces the first.
    Overrides()[key.Name] = std::move(text);
}

void IgnoreStoredSettings() {
    StoreIgnored() = true;
}

void ClearSettingOverrides() {
    Overrides().clear();
    StoreIgnored() = false;
}

std::string ReadSetting(const TSettingKey& key) {
    // An override wins, then the key's default when the store is ignored, and only then the stored
    // value with the same default.
    if (const auto found = Overrides().find(key.Name); found != Overrides().end()) return found->second;
    if (StoreIgnored()) return key.Default;
    return platform::GetSetting(Application, Section, key.Name, key.Default);
}

void CheckStoredSettings() {
    // With the store ignored, its file is not checked.
    if (!StoreIgnored()) platform::TIniFile(platform::UserSettingsFile(Application)).CheckReadable();
}

void WriteSetting(const TSettingKey& key, std::string_view text) {
    // Writes go straight to the store and leave overrides in place, so a key that is overridden
    // still reads back as its override.
    platform::SaveSetting(Application, Section, key.Name, text);
}

double ReadSettingNumber(const TSettingKey& key) {
    // The text, from an override, the default or the store, is turned into a number by
    // LeadingNumber.
    return LeadingNumber(ReadSetting(key));
}

} // namespace saver
