// Runs the peer image tools (netpbm, libtiff's tools, ImageMagick) that make fixtures and decode
// reference pictures, and compares an image with a decoded netpbm picture pixel by pixel.
#pragma once

#include "pgraphic/PixelGraphic.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace pg::test {

// A folder of its own for one test, removed afterwards.
class TTempDir {
public:
    explicit TTempDir(const std::string& tag)
        : FPath(std::filesystem::temp_directory_path() /
                ("pgraphic-" + tag + "-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(FPath);
    }
    ~TTempDir() { std::filesystem::remove_all(FPath); }
    std::string File(const std::string& name) const { return (FPath / name).string(); }

private:
    std::filesystem::path FPath;
};

// Runs a shell command line; true when it exits with 0.
inline bool Shell(const std::string& command) {
    return std::system(("{ " + command + " ; } 2>/dev/null").c_str()) == 0;
}

inline std::vector<std::uint8_t> FileBytes(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

inline void WriteFile(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A netpbm picture (P4, or P5 and P6 with a maximum up to 255) as colours, row by row from the top.
struct TPnm {
    int Width = 0;
    int Height = 0;
    std::vector<TRGB> Pixels;
};

inline TPnm ReadPnm(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::string magic;
    TPnm p;
    int maxval = 1;
    in >> magic >> p.Width >> p.Height;
    if (magic != "P4") in >> maxval;
    in.get();
    if (!in || maxval < 1 || maxval > 255) return {};
    // Samples of a smaller maximum are scaled to 0..255 (4-bit grey: 15 becomes 255).
    auto scaled = [maxval](std::uint8_t v) { return std::uint8_t(v * 255 / maxval); };
    const std::size_t rowBytes =
        magic == "P4" ? std::size_t(p.Width + 7) / 8 : std::size_t(p.Width) * (magic == "P6" ? 3 : 1);
    std::vector<std::uint8_t> row(rowBytes);
    for (int y = 0; y < p.Height; ++y) {
        in.read(reinterpret_cast<char*>(row.data()), std::streamsize(rowBytes));
        for (int x = 0; x < p.Width; ++x) {
            if (magic == "P4") {
                const bool black = row[std::size_t(x / 8)] & (0x80 >> (x % 8));
                p.Pixels.push_back(black ? RGB(0, 0, 0) : RGB(255, 255, 255));
            } else if (magic == "P5") {
                const std::uint8_t v = scaled(row[std::size_t(x)]);
                p.Pixels.push_back(RGB(v, v, v));
            } else {
                const std::uint8_t* c = &row[3 * std::size_t(x)];
                p.Pixels.push_back(RGB(scaled(c[0]), scaled(c[1]), scaled(c[2])));
            }
        }
    }
    if (!in) return {};
    return p;
}

// Empty when the image shows exactly the picture, else where and how it differs first.
inline std::string Difference(const TPixelGraphic& g, const TPnm& p) {
    if (g.Width() != p.Width || g.Height() != p.Height || p.Pixels.empty()) {
        std::ostringstream s;
        s << "size " << g.Width() << "x" << g.Height() << " against " << p.Width << "x" << p.Height;
        return s.str();
    }
    for (int y = 0; y < p.Height; ++y)
        for (int x = 0; x < p.Width; ++x) {
            const TRGB ours = g.GetPixelColor(x, y), theirs = p.Pixels[std::size_t(y * p.Width + x)];
            if (ours != theirs) {
                std::ostringstream s;
                s << std::hex << "pixel " << std::dec << x << "," << y << std::hex << ": 0x" << ours
                  << " against 0x" << theirs;
                return s.str();
            }
        }
    return {};
}

} // namespace pg::test
