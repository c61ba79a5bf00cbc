// Runs netpbm's converters in a scratch folder, as the reference the PCX and PNM tests compare with.
#pragma once

#include "pgraphic/PixelGraphic.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace pg::test {

class TNetpbm {
public:
    explicit TNetpbm(const std::string& name)
        : FDir(std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(FDir);
    }
    ~TNetpbm() { std::filesystem::remove_all(FDir); }
    TNetpbm(const TNetpbm&) = delete;
    TNetpbm& operator=(const TNetpbm&) = delete;

    std::string File(const std::string& name) const { return (FDir / name).string(); }

    // Runs a shell command line in the scratch folder; true when it succeeded.
    bool Run(const std::string& command) const {
        const std::string line = "cd '" + FDir.string() + "' && { " + command + " ; } 2>/dev/null";
        return std::system(line.c_str()) == 0;
    }

    std::vector<std::uint8_t> Bytes(const std::string& name) const {
        std::ifstream in(File(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    void Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
        std::ofstream(File(name), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    // The colours of a binary PPM file as netpbm writes it ("P6", width, height, 255, one
    // whitespace), row by row from the top; parsed here so that the reference does not depend on
    // the reader under test.
    struct TColours {
        int Width = 0;
        int Height = 0;
        std::vector<TRGB> Pixels;
    };
    TColours Colours(const std::string& ppmName) const {
        const auto bytes = Bytes(ppmName);
        std::istringstream in(std::string(bytes.begin(), bytes.end()));
        std::string magic;
        int maxval = 0;
        TColours c;
        in >> magic >> c.Width >> c.Height >> maxval;
        in.get();
        if (magic != "P6" || maxval != 255) return {};
        auto at = std::size_t(in.tellg());
        for (int i = 0; i < c.Width * c.Height && at + 2 < bytes.size(); ++i, at += 3)
            c.Pixels.push_back(RGB(bytes[at], bytes[at + 1], bytes[at + 2]));
        return c;
    }

private:
    std::filesystem::path FDir;
};

// The colours of an image row by row from the top, for comparison with TNetpbm::Colours.
inline std::vector<TRGB> ColoursOf(const TPixelGraphic& g) {
    std::vector<TRGB> pixels;
    for (std::int32_t y = 0; y < g.Height(); ++y)
        for (std::int32_t x = 0; x < g.Width(); ++x) pixels.push_back(g.GetPixelColor(x, y));
    return pixels;
}

} // namespace pg::test
