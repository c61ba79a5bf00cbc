// The bytes of a small 24-bit bitmap of one colour: a logo the user had before, or its backup.
#pragma once

#include "pgraphic/PixelGraphic.h"
#include "platform/Stream.h"

#include <cstdint>
#include <string>

namespace zxtest {

inline std::string SmallBitmap(std::uint8_t shade) {
    pg::TPixelGraphic picture;
    picture.SetSize(8, 4, pg::pf24Bit);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) picture.SetPixelColor(x, y, pg::RGB(shade, 0, 0));
    platform::TMemoryStream bytes;
    picture.SaveToStreamAs(bytes, "bmp");
    return {bytes.Bytes().begin(), bytes.Bytes().end()};
}

} // namespace zxtest
