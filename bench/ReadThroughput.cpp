// How fast the library's readers decode files already in the page cache, whole files through the
// same path as "pgraphic convert" but without writing anything: best of a few loads per file.
// Usage: read_throughput FILE...
#include "pgraphic/PixelGraphic.h"

#include <chrono>
#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: read_throughput FILE...\n");
        return 2;
    }
    for (int i = 1; i < argc; ++i) {
        try {
            double best = 1e30;
            double megapixels = 0;
            for (int round = 0; round < 7; ++round) {
                pg::TPixelGraphic g;
                const auto start = std::chrono::steady_clock::now();
                g.LoadFromFile(argv[i]);
                const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
                best = std::min(best, took.count());
                megapixels = double(g.Width()) * g.Height() / 1e6;
            }
            std::printf("%s: %.1f ms, %.1f MP/s\n", argv[i], best * 1e3, megapixels / best);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s: %s\n", argv[i], e.what());
            return 1;
        }
    }
    return 0;
}
