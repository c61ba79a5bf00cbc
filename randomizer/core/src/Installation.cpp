// TfmZephrix: turning the composed logos into the system's logo files, and the one-time backups.
#include "pgraphic/OptimizedPalette.h"
#include "platform/FileSystem.h"
#include "platform/Folders.h"
#include "platform/Stream.h"
#include "randomizer/MainForm.h"

#include <cerrno>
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
    // Both new logos are written in full before either replaces its old file, so a failed write
    // (a full disk, say) leaves the logos that were there; the temporary files go with the error.
    std::vector<std::pair<std::unique_ptr<platform::TReplacingFileStream>, std::string>> written;
    for (const std::string& name : names)
        written.emplace_back(WriteLogo(name == "logow.sys" ? *FirstLogo : *LastLogo, name), name);
    // One rename replaces each old logo, so the folder never lacks one.
    for (auto& [file, sysName] : written) {
        try {
            file->Commit();
        } catch (const platform::EStreamError&) {
            ShowBox("The new logo could not be installed as " + WinDir + sysName,
                    platform::TMsgDlgType::mtError, {platform::TMsgDlgBtn::mbOK});
        }
    }
}

void TfmZephrix::BackupFile(const std::string& Name) {
    // A Windows folder that could not be found at start-up is looked for again, raising why not.
    if (WinDir.empty()) WinDir = platform::WindowsDirectory();
    // An installed program keeps the backups with the user's settings.
    const std::string folder = DataDir();
    if (platform::FileExists(folder + Name) || !platform::FileExists(WinDir + Name)) return;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (!error && !platform::CopyFileNoOverwrite(WinDir + Name, folder + Name))
        error = std::error_code(errno, std::generic_category());
    // Without its backup the user's logo would be lost by the installation that follows.
    if (error)
        throw std::runtime_error("Unable to write to " + folder + " (" + error.message() +
                                 "): the backup of " + WinDir + Name +
                                 " could not be made, so no logo is installed.");
    ShowBox("A Backup of your existing " + Name + " has been done", platform::TMsgDlgType::mtInformation,
            {platform::TMsgDlgBtn::mbOK});
}

void TfmZephrix::BackupLogos() {
    BackupFile("logow.sys");
    BackupFile("logos.sys");
}

} // namespace zephrix
