// libFuzzer target: any settings file must load into the window's settings, save and load again
// without a memory fault; a file that cannot be written may only fail with an exception.
#include "randomizer/MainForm.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

const std::filesystem::path& Folder() {
    // Saving syncs the file to disk; a folder in memory keeps that from setting the pace.
    static const auto dir = [] {
        const std::filesystem::path memory = "/dev/shm";
        const auto base =
            std::filesystem::is_directory(memory) ? memory : std::filesystem::temp_directory_path();
        auto path = base / ("zephrix-settings-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        return path;
    }();
    return dir;
}

zephrix::TfmZephrix& Form() {
    static zephrix::TfmZephrix form([] {
        zephrix::TFormServices services;
        services.ProgramPath = (Folder() / "zephrix").string();
        services.FontFamilies = [] { return std::vector<std::string>{"Arial", "Liberation Sans"}; };
        return services;
    }());
    return form;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    zephrix::TfmZephrix& form = Form();
    std::ofstream(form.SettingsFile(), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));
    try {
        form.LoadSettings();
        form.SaveSettings();
        form.LoadSettings();
    } catch (const std::exception&) {
    }
    return 0;
}
