// TfmZephrix: turning the composed logos into the system's logo files, and the one-time backups.
#include "pgraphic/OptimizedPalette.h"
#include "platform/FileSystem.h"
#include "platform/Stream.h"
#include "randomizer/MainForm.h"

#include <filesystem>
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
    // Both new logos are written in full before either replaces its old file, so a failed write
    // (a full disk, say) leaves the logos that were there; the temporary files go with the error.
    std::vector<std::pair<std::unique_ptr<platform::TReplacingFileStream>, std::string>> written;
    if (!cbOnlyLast.Checked()) written.emplace_back(WriteLogo(*FirstLogo, "logow.sys"), "logow.sys");
    if (!cbOnlyFirst.Checked()) written.emplace_back(WriteLogo(*LastLogo, "logos.sys"), "logos.sys");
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
    // A system-wide install keeps the backups with the user's settings, where they can be written.
    const std::string folder = DataDir();
    if (platform::FileExists(folder + Name)) return;
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    if (platform::CopyFileNoOverwrite(WinDir + Name, folder + Name))
        ShowBox("A Backup of your existing " + Name + " has been done", platform::TMsgDlgType::mtInformation,
                {platform::TMsgDlgBtn::mbOK});
}

void TfmZephrix::BackupLogos() {
    BackupFile("logow.sys");
    BackupFile("logos.sys");
}

} // namespace zephrix
