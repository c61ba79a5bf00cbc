// Drawing a picture onto the screen per frame: the conversion of a bottom-up 24-bit or 8-bit raster
// to screen pixels and the nearest-pixel scaling, against Qt's own scaled drawing of the same raster.
#include "pgraphic/PixelGraphic.h"
#include "pgraphic/view/ScreenDraw.h"

#include <QImage>
#include <QPainter>
#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <memory>
#include <new>

namespace {

// Every operator new of the process is counted, so that a frame can show it allocates nothing.
std::atomic<std::int64_t> gAllocations{0};

} // namespace

// GCC pairs the inlined replacement delete with the library's new and reports a false mismatch.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

using namespace pg;

// A 640 x 400 logo-sized picture, 24 bits or 8 bits with a full palette.
std::unique_ptr<TPixelGraphic> Picture(int bits) {
    auto g = std::make_unique<TPixelGraphic>();
    g->SetSize(640, 400, bits == 24 ? pf24Bit : pf8Bit);
    if (bits == 8) {
        g->SetPaletteCount(256);
        for (int i = 0; i < 256; ++i)
            g->SetPaletteEntry(i, RGB(std::uint8_t(i), std::uint8_t(255 - i), std::uint8_t(i * 7)));
    }
    for (int y = 0; y < 400; ++y) {
        std::uint8_t* row = g->ScanLine(y);
        for (int i = 0; i < g->BytesPerRow(); ++i) row[i] = std::uint8_t(i * 3 + y);
    }
    return g;
}

// Runs `frame` per iteration after one warm-up frame and reports the allocations per frame.
template <class Frame> void Measure(benchmark::State& state, Frame frame) {
    frame();
    std::int64_t allocations = 0;
    for (auto _ : state) {
        const std::int64_t before = gAllocations.load(std::memory_order_relaxed);
        frame();
        allocations += gAllocations.load(std::memory_order_relaxed) - before;
        benchmark::ClobberMemory();
    }
    state.counters["allocs/frame"] = benchmark::Counter(double(allocations) / double(state.iterations()));
    state.SetItemsProcessed(state.iterations() * state.range(1) * state.range(2));
}

// Arguments: bits of the picture, width and height of the view.
void BM_StretchDrawToDC(benchmark::State& state) {
    auto picture = Picture(int(state.range(0)));
    QImage screen(int(state.range(1)), int(state.range(2)), QImage::Format_RGB32);
    QPainter painter(&screen);
    view::TScreenBitmap cache;
    Measure(state, [&] {
        view::StretchDrawToDC(painter, screen.rect(), *picture, cache, QPainter::CompositionMode_Source);
    });
}

// The peer: the raster wrapped as a QImage without copying and drawn scaled and flipped by Qt.
void BM_QtDrawImage(benchmark::State& state) {
    auto picture = Picture(int(state.range(0)));
    QImage wrapped(picture->Bits(), picture->Width(), picture->Height(), picture->BytesPerRow(),
                   state.range(0) == 24 ? QImage::Format_BGR888 : QImage::Format_Indexed8);
    if (state.range(0) == 8) wrapped.setColorTable(view::ColorTableOf(*picture));
    QImage screen(int(state.range(1)), int(state.range(2)), QImage::Format_RGB32);
    QPainter painter(&screen);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // Rows are stored bottom-up.
    painter.translate(0, screen.height());
    painter.scale(1, -1);
    Measure(state, [&] { painter.drawImage(screen.rect(), wrapped); });
}

void Sizes(benchmark::internal::Benchmark* b) {
    for (const int bits : {24, 8})
        for (const auto& [w, h] : {std::pair{320, 200}, std::pair{1920, 1080}}) b->Args({bits, w, h});
    b->ArgNames({"bits", "w", "h"})->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_StretchDrawToDC)->Apply(Sizes);
BENCHMARK(BM_QtDrawImage)->Apply(Sizes);

} // namespace
