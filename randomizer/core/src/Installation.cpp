// TfmZephrix: turning the composed logos into the system's logo files, and the one-time backups.
#include "pgraphic/OptimizedPalette.h"
#include "platform/Folders.h"
#include "platform/ReplacingFileStream.h"
#include "randomizer/LogoFile.h"
#include "randomizer/MainForm.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

namespace zephrix {

std::unique_ptr<pg::TPixelGraphic> TfmZephrix::ReducedLogo(const pg::TPixelGraphic& logo) {
    pg::TPixelGraphic halved;
    auto result = std::make_unique<pg::TPixelGraphic>();
    pg::TPixelGraphic& reduced = *result;
    halved.SetSize(320, 400, pg::pf24Bit);
    halved.SetStretchMode(pg::smPrecise);
    halved.Copy(logo);
    reduced.SetSize(320, 400, pg::pf8Bit);
    reduced.SetDither(true);
    pg::CreateOptimizedPalette(reduced, halved, 256, true);
    reduced.SetPaletteCount(256);
    reduced.Copy(halved);
    return result;
}

std::unique_ptr<platform::TReplacingFileStream> TfmZephrix::WriteLogo(const pg::TPixelGraphic& logo,
                                                                      const std::string& sysName) {
    const auto reduced = ReducedLogo(logo);
    auto file = std::make_unique<platform::TReplacingFileStream>(WinDir + sysName);
    reduced->SaveToStreamAs(*file, "bmp");
    return file;
}

void TfmZephrix::InstallLogos() {
    std::vector<std::string> names;
    if (!cbOnlyLast.Checked()) names.push_back("logow.sys");
    if (!cbOnlyFirst.Checked()) names.push_back("logos.sys");
    for (const std::string& name : names)
        if (!FComposed[name == "logow.sys" ? 0 : 1])
            throw std::runtime_error("The " + std::string(name == "logow.sys" ? "first" : "second") +
                                     " logo has not been composed, so no logo is installed.");
    // A logo in place is replaced only after its one-time backup: the window takes the backups when
    // it shows, and one that could not be made then stops the installation now.
    for (const std::string& name : names) BackupFile(name);
    // A logo that leads to its own backup would overwrite the one copy of the user's first logo.
    for (const std::string& name : names)
        if (platform::ReplacingWriteLandsOn(WinDir + name, DataDir() + name))
            throw std::runtime_error("The logo " + WinDir + name + " leads to its backup " + DataDir() +
                                     name + ", which is never overwritten, so no logo is installed.");
    // Both new logos are written in full before either replaces its old file, so a failed write
    // (a full disk, say) leaves the logos that were there; the temporary files go with the error.
    std::vector<std::pair<std::unique_ptr<platform::TReplacingFileStream>, std::string>> written;
    for (const std::string& name : names)
        written.emplace_back(WriteLogo(name == "logow.sys" ? *FirstLogo : *LastLogo, name), name);
    // Each commit replaces its old logo in one step, so the folder never lacks one; a logo that
    // could not be put in place fails the installation once the other has had its turn.
    std::string failure;
    for (auto& [file, sysName] : written) {
        try {
            file->Commit();
        } catch (const platform::EStreamError& error) {
            if (failure.empty())
                failure = "The new logo could not be installed as " + WinDir + sysName + ": " + error.what();
        }
    }
    if (!failure.empty()) throw std::runtime_error(failure);
}

namespace {

// A backup in place is the first logo ever found, so it must be a whole bitmap, and no link: a link
// could lead anywhere, and a planted or cut file would be taken for the user's logo.
void CheckBackup(const std::string& backup, const std::string& logo) {
    const std::string why = ", so it cannot be the copy of " + logo + " and no logo is installed.";
    std::error_code error;
    const auto status = std::filesystem::symlink_status(backup, error);
    if (std::filesystem::is_symlink(status))
        throw std::runtime_error("The backup " + backup + " is a link" + why);
    bool whole = false;
    try {
        whole = IsWholeBitmap(ReadLogoFile(backup).Bytes);
    } catch (const platform::EStreamError& e) {
        throw std::runtime_error(std::string(e.what()) + ": the backup cannot be read" + why);
    }
    if (!whole) throw std::runtime_error("The backup " + backup + " is not a whole bitmap" + why);
}

// Whether there is a logo to back up: a file, or a link that leads somewhere. A link that leads
// nowhere yet is none, and whatever else stands under the name is refused by the installation.
bool LogoPresent(const std::string& logo) {
    std::error_code error;
    const auto named = std::filesystem::symlink_status(logo, error);
    if (std::filesystem::is_regular_file(named)) return true;
    return std::filesystem::is_symlink(named) &&
           std::filesystem::exists(std::filesystem::status(logo, error));
}

} // namespace

void TfmZephrix::BackupFile(const std::string& Name) {
    // A Windows folder that could not be found at start-up is looked for again, raising why not.
    if (WinDir.empty()) WinDir = platform::WindowsDirectory();
    // An installed program keeps the backups with the user's settings.
    const std::string folder = DataDir();
    const std::string logo = WinDir + Name, backup = folder + Name;
    std::error_code error;
    if (std::filesystem::exists(std::filesystem::symlink_status(backup, error))) {
        CheckBackup(backup, logo);
        return;
    }
    if (!LogoPresent(logo)) return;
    // Without its backup the user's logo would be lost by the installation that follows.
    const std::string lost = ": the backup of " + logo + " could not be made, so no logo is installed.";
    TLogoFile original;
    try {
        original = ReadLogoFile(logo);
    } catch (const platform::EStreamError& e) {
        throw std::runtime_error(
            std::string(e.what()) +
            ": reading the logo failed, so its backup could not be made and no logo is installed.");
    }
    if (!IsWholeBitmap(original.Bytes))
        throw std::runtime_error("The logo " + logo +
                                 " is not a whole bitmap: it is left as it is, and no logo is installed.");
    std::filesystem::create_directories(folder, error);
    if (error) throw std::runtime_error("Unable to write to " + folder + " (" + error.message() + ")" + lost);
    try {
        platform::TReplacingFileStream copy(backup, platform::TReplacingFileStream::TTarget::CreateOnly,
                                            original.Permissions);
        copy.WriteBuffer(original.Bytes);
        copy.Commit();
    } catch (const platform::EFileExists&) {
        // Another run made it a moment ago: its backup is the one, if it is whole.
        CheckBackup(backup, logo);
        return;
    } catch (const platform::EStreamError& e) {
        throw std::runtime_error(std::string(e.what()) + lost);
    }
    ShowBox("A Backup of your existing " + Name + " has been done", platform::TMsgDlgType::mtInformation,
            {platform::TMsgDlgBtn::mbOK});
}

void TfmZephrix::BackupLogos() {
    BackupFile("logow.sys");
    BackupFile("logos.sys");
}

} // namespace zephrix
