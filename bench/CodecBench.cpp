// JPEG and PNG read and write kernels at 4000 x 3000 against the codecs driven directly into a
// plain buffer: the difference is what the library adds around the codec.
#include "pgraphic/PixelGraphic.h"
#include "platform/Stream.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <jpeglib.h>
#include <png.h>

namespace {

using namespace pg;

// 4000 x 3000 at 3 bytes per pixel is 36,000,000 bytes of raster; the direct kernels size their
// buffers and row offsets from these same constants.
constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

// A smooth picture with some texture, as photographs are.
TPixelGraphic& Picture() {
    // Built on the first call and kept for the whole process, so every kernel reads or writes the
    // same pixels and the filling stays outside the timed loops.
    static TPixelGraphic g;
    if (g.GetEmpty()) {
        g.SetSize(kWidth, kHeight, pf24Bit);
        for (int y = 0; y < kHeight; ++y) {
            std::uint8_t* row = g.ScanLine(y);
            for (int x = 0; x < kWidth; ++x) {
                // Red ramps slowly with x and gains a texture of up to 7 from x*y & 7; green ramps
                // with y and blue along the diagonal. Each value is cut to a byte by the cast.
                row[3 * x] = std::uint8_t(x / 16 + (x * y & 7));
                row[3 * x + 1] = std::uint8_t(y / 12);
                row[3 * x + 2] = std::uint8_t((x + y) / 28);
            }
        }
    }
    return g;
}

const std::vector<std::uint8_t>& Encoded(const char* extension) {
    static std::vector<std::uint8_t> jpg, png;
    // Only the first letter is looked at: "jpg" picks the JPEG cache and any other extension the
    // PNG one.
    auto& file = extension[0] == 'j' ? jpg : png;
    // Each format is encoded once, by the library's own writer; the library reader and the direct
    // decoder then read the very same bytes.
    if (file.empty()) {
        platform::TMemoryStream stream;
        Picture().SaveToStreamAs(stream, extension);
        file = stream.TakeBytes();
    }
    return file;
}

void ReadOurs(benchmark::State& state, const char* extension) {
    const auto& file = Encoded(extension);
    // The stream wraps the encoded bytes once, and each iteration rewinds it so that every load
    // starts at the first byte of the file.
    platform::TMemoryStream stream(file);
    TPixelGraphic g;
    for (auto _ : state) {
        stream.SetPosition(0);
        g.LoadIndexFromStream(stream, extension, 0);
        benchmark::DoNotOptimize(g.Bits());
    }
}
BENCHMARK_CAPTURE(ReadOurs, jpeg, "jpg")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadOurs, png, "png")->Unit(benchmark::kMillisecond);

void BM_JpegReadCodecDirect(benchmark::State& state) {
    const auto& file = Encoded("jpg");
    // Allocated once outside the loop, so only decoding is timed; each decoded row lands at
    // output_scanline * width * 3.
    std::vector<std::uint8_t> pixels(std::size_t(kWidth) * kHeight * 3);
    for (auto _ : state) {
        // Creating and destroying the decompressor is inside the loop, so its set-up is timed as
        // part of every load.
        jpeg_decompress_struct info{};
        jpeg_error_mgr errors{};
        info.err = jpeg_std_error(&errors);
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, file.data(), file.size());
        jpeg_read_header(&info, TRUE);
        // Set after the header is read and before decompression starts: rows come out in blue,
        // green, red byte order, the layout the library's 24-bit rows use.
        info.out_color_space = JCS_EXT_BGR;
        jpeg_start_decompress(&info);
        while (info.output_scanline < info.output_height) {
            JSAMPROW row = pixels.data() + std::size_t(info.output_scanline) * kWidth * 3;
            jpeg_read_scanlines(&info, &row, 1);
        }
        jpeg_finish_decompress(&info);
        jpeg_destroy_decompress(&info);
        benchmark::DoNotOptimize(pixels.data());
    }
}
BENCHMARK(BM_JpegReadCodecDirect)->Unit(benchmark::kMillisecond);

void BM_PngReadCodecDirect(benchmark::State& state) {
    const auto& file = Encoded("png");
    std::vector<std::uint8_t> pixels(std::size_t(kWidth) * kHeight * 3);
    for (auto _ : state) {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        png_image_begin_read_from_memory(&image, file.data(), file.size());
        // The format is set after the header is read, so the decoder converts to packed BGR; a row
        // stride of 0 means rows of exactly width * 3 bytes.
        image.format = PNG_FORMAT_BGR;
        png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr);
        benchmark::DoNotOptimize(pixels.data());
    }
}
BENCHMARK(BM_PngReadCodecDirect)->Unit(benchmark::kMillisecond);

void WriteOurs(benchmark::State& state, const char* extension) {
    platform::TMemoryStream stream;
    for (auto _ : state) {
        // The stream is reused: each save writes from the start over the bytes of the previous
        // iteration.
        stream.SetPosition(0);
        Picture().SaveToStreamAs(stream, extension);
        benchmark::ClobberMemory();
    }
}
BENCHMARK_CAPTURE(WriteOurs, jpeg, "jpg")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WriteOurs, png, "png")->Unit(benchmark::kMillisecond);

void BM_JpegWriteCodecDirect(benchmark::State& state) {
    TPixelGraphic& g = Picture();
    for (auto _ : state) {
        jpeg_compress_struct info{};
        jpeg_error_mgr errors{};
        info.err = jpeg_std_error(&errors);
        jpeg_create_compress(&info);
        // jpeg_mem_dest fills buffer and size with memory it allocates; that memory is released
        // with free at the end of each iteration.
        unsigned char* buffer = nullptr;
        unsigned long size = 0;
        jpeg_mem_dest(&info, &buffer, &size);
        info.image_width = kWidth;
        info.image_height = kHeight;
        info.input_components = 3;
        // The picture's scanlines are fed straight to the compressor without a copy, since they
        // already hold BGR bytes.
        info.in_color_space = JCS_EXT_BGR;
        jpeg_set_defaults(&info);
        // Quality 80 with baseline-compatible tables forced, and the float DCT.
        jpeg_set_quality(&info, 80, TRUE);
        info.dct_method = JDCT_FLOAT;
        jpeg_start_compress(&info, TRUE);
        while (info.next_scanline < info.image_height) {
            JSAMPROW row = g.ScanLine(int(info.next_scanline));
            jpeg_write_scanlines(&info, &row, 1);
        }
        jpeg_finish_compress(&info);
        jpeg_destroy_compress(&info);
        std::free(buffer);
    }
}
BENCHMARK(BM_JpegWriteCodecDirect)->Unit(benchmark::kMillisecond);

void BM_PngWriteCodecDirect(benchmark::State& state) {
    TPixelGraphic& g = Picture();
    // The simplified PNG writer takes one contiguous buffer, so the picture's rows are copied into
    // it once, before timing starts.
    std::vector<std::uint8_t> pixels(std::size_t(kWidth) * kHeight * 3);
    for (int y = 0; y < kHeight; ++y)
        std::copy_n(g.ScanLine(y), kWidth * 3, pixels.begin() + std::ptrdiff_t(y) * kWidth * 3);
    for (auto _ : state) {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        image.width = kWidth;
        image.height = kHeight;
        image.format = PNG_FORMAT_BGR;
        png_alloc_size_t size = 0;
        // The first call only computes the size the encoded file needs; the second call writes
        // into a vector of that size.
        png_image_write_get_memory_size(image, size, 0, pixels.data(), 0, nullptr);
        std::vector<std::uint8_t> out(size);
        png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_PngWriteCodecDirect)->Unit(benchmark::kMillisecond);

} // namespace
