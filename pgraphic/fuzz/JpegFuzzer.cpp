// libFuzzer target: any bytes given to the JPG reader must load or fail with an exception, and so
// must the description of them.
#include "formats/Jpeg.h"
#include "pgraphic/PixelGraphic.h"
#include "platform/MessageBox.h"
#include "platform/Stream.h"

#include <algorithm>
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <jpeglib.h>

namespace {

struct TCodecErrors {
    jpeg_error_mgr Manager;
    std::jmp_buf Jump;
};

// The size the frame header declares, as the codec alone reads it: the description refuses some
// files whose header the reader, which goes on after warnings, still accepts.
std::int64_t DeclaredPixels(const std::uint8_t* data, std::size_t size) {
    TCodecErrors errors;
    jpeg_decompress_struct codec{};
    codec.err = jpeg_std_error(&errors.Manager);
    errors.Manager.error_exit = [](j_common_ptr c) { std::longjmp(reinterpret_cast<TCodecErrors*>(c->err)->Jump, 1); };
    errors.Manager.emit_message = [](j_common_ptr, int) {};
    jpeg_create_decompress(&codec);
    std::int64_t pixels = 0;
    if (setjmp(errors.Jump) == 0) {
        jpeg_mem_src(&codec, data, static_cast<unsigned long>(size));
        jpeg_read_header(&codec, TRUE);
        pixels = std::int64_t(codec.image_width) * codec.image_height;
    }
    jpeg_destroy_decompress(&codec);
    return pixels;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Warning boxes take their default answer without printing.
    static const platform::TScopedMessageBoxHandler quiet(platform::DefaultAnswer);
    pg::TJPGFileFormatReader reader;
    pg::TPGImageInfo info;
    try {
        platform::TMemoryStream stream(data, size);
        reader.GetInfo(stream, 0, info);
    } catch (const std::exception&) {
    }
    // A few bytes can declare an image of a gigabyte, which the codec then decodes from nothing:
    // that costs time, not coverage. The size checks that guard such images have tests of their own.
    if (std::max(std::int64_t(info.Width) * info.Height, DeclaredPixels(data, size)) > 1'000'000) return 0;
    try {
        platform::TMemoryStream stream(data, size);
        pg::TPixelGraphic image;
        // The same for a file whose header only the reader, which goes on after warnings, accepts.
        image.SetOnProgress([](pg::TPixelGraphic& g, int step, int, bool& abort) {
            abort = std::int64_t(step) * g.Width() > 1'000'000;
        });
        reader.Read(stream, image, 0);
    } catch (const std::exception&) {
    }
    return 0;
}
