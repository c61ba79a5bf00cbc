// A main window in a temporary portable folder with its own Windows folder, a scripted random
// source and a recorder for message boxes.
#pragma once

#include "SmallBitmap.h"
#include "pgraphic/PixelGraphic.h"
#include "platform/MessageBox.h"
#include "platform/Stream.h"
#include "randomizer/MainForm.h"

#include <csignal>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

namespace zephrix::test {

namespace fs = std::filesystem;

// Draws the scripted values in order (each taken modulo n), then zeros.
class TScriptedRandom : public TRandomSource {
public:
    void Reseed() override { ++Reseeds; }
    std::uint32_t Next(std::uint32_t n) override {
        ++Draws;
        if (Values.empty()) return 0;
        const std::uint32_t v = Values.front() % n;
        Values.pop_front();
        return v;
    }
    std::deque<std::uint32_t> Values;
    int Reseeds = 0;
    int Draws = 0;
};

// Limits the size of the files this process writes, with the limit's signal ignored, so that a
// write past it fails as on a full disk; both are restored afterwards.
class TFileSizeLimit {
public:
    explicit TFileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &FOld);
        const rlimit limit{bytes, FOld.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        FOldHandler = std::signal(SIGXFSZ, SIG_IGN);
    }
    ~TFileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &FOld);
        std::signal(SIGXFSZ, FOldHandler);
    }
    TFileSizeLimit(const TFileSizeLimit&) = delete;
    TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

private:
    rlimit FOld{};
    void (*FOldHandler)(int) = nullptr;
};

class FormTest : public testing::Test {
protected:
    FormTest()
        : Root(fs::temp_directory_path() / ("zephrix-form-" + std::to_string(::getpid()))),
          Recorder([this](const platform::TMessageBoxRequest& r) {
              Boxes.push_back(r);
              return Answer;
          }) {
        fs::remove_all(Root);
        fs::create_directories(Root / "prog");
        fs::create_directories(Root / "win");
        ::setenv("WINDIR", (Root / "win").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (Root / "config").c_str(), 1);
        Random = std::make_shared<TScriptedRandom>();
    }
    ~FormTest() override {
        Form.reset();
        fs::current_path(fs::temp_directory_path());
        fs::remove_all(Root);
    }

    std::string Prog(const std::string& name) const { return (Root / "prog" / name).string(); }
    std::string Win(const std::string& name) const { return (Root / "win" / name).string(); }

    static void Write(const std::string& file, const std::string& text) {
        std::ofstream(file, std::ios::binary) << text;
    }
    static std::string Read(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    static std::string Bitmap(std::uint8_t shade = 40) { return zxtest::SmallBitmap(shade); }

    // A many-coloured picture of the given size, saved as a 24-bit BMP.
    static void WritePicture(const std::string& file, int w, int h) {
        pg::TPixelGraphic picture;
        picture.SetSize(w, h, pg::pf24Bit);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                picture.SetPixelColor(x, y,
                                      pg::RGB(std::uint8_t(x * 255 / (w - 1)), std::uint8_t((x * y) % 251),
                                              std::uint8_t(y * 255 / (h - 1))));
        picture.SaveToFile(file);
    }

    // A form whose program lives in the temporary folder; FontFamilies as given.
    TfmZephrix& MakeForm(std::vector<std::string> fonts = {"Arial", "Courier New", "Liberation Sans"}) {
        TFormServices services;
        services.ProgramPath = ProgramFile.empty() ? Prog("zephrix") : ProgramFile;
        services.FontFamilies = [fonts] { return fonts; };
        services.Random = Random;
        services.Terminate = [this] { ++Terminations; };
        services.OpenPicture = [this](const std::string& initial) {
            PictureDialogInitial = initial;
            return PictureDialogAnswer;
        };
        services.Close = [this] { ++Closes; };
        Form = std::make_unique<TfmZephrix>(std::move(services));
        return *Form;
    }

    TfmZephrix& CreatedForm(const std::vector<std::string>& arguments = {}) {
        MakeForm().FormCreate(arguments);
        return *Form;
    }

    fs::path Root;
    std::shared_ptr<TScriptedRandom> Random;
    std::unique_ptr<TfmZephrix> Form;
    std::vector<platform::TMessageBoxRequest> Boxes;
    platform::TModalResult Answer = platform::TModalResult::mrOK;
    platform::TScopedMessageBoxHandler Recorder;
    int Terminations = 0;
    int Closes = 0;
    // The program's full path; empty for the portable folder "prog".
    std::string ProgramFile;
    std::optional<std::string> PictureDialogAnswer;
    std::string PictureDialogInitial;
};

} // namespace zephrix::test
