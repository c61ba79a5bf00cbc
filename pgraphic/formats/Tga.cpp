// Truevision Targa files. Rows are stored bottom-up unless the descriptor says top-down; pixels are
// palette indices (8 bits) or blue-green-red values of 16, 24 or 32 bits, optionally in run-length
// packets of up to 128 pixels.
#include "formats/Tga.h"

#include "formats/ByteReader.h"
#include "formats/FileFailure.h"
#include "formats/PaletteCoverage.h"
#include "pgraphic/Messages.h"
#include "pgraphic/PixelGraphic.h"
#include "platform/Stream.h"
#include "src/Progress.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace pg {
namespace {

constexpr int kHeaderSize = 18;
constexpr int kRunLengthBit = 8;
constexpr int kRightToLeft = 0x10;
constexpr int kTopToBottom = 0x20;

const std::string kFormat = "TGA";

template <class TKind = EPGFileCorrupt> [[noreturn]] void Fail(int number, std::string_view s1 = {}) {
    RaiseFileFailure<TKind, EPGTGAFileFormatReader>("TGA: " + PGMessage(number, s1), kFormat);
}
[[noreturn]] void FailIndex(int number) {
    throw EPGTGAFileFormatReader("TGA: " + PGMessage(number, "Index"), kFormat);
}
// Run-length data and fixed-size blocks alike: what the stream no longer holds is a cut file.
[[noreturn]] void RunLengthDataEnded() {
    Fail<EPGFileCut>(msg::UnexpectedEndOfFile);
}
[[noreturn]] void BlockCutShort() {
    Fail<EPGFileCut>(msg::UnexpectedEndOfFile);
}

struct THeader {
    int IdLength;
    int ColorMapType;
    int ImageType;
    int MapFirst;
    int MapLength;
    int MapEntryBits;
    int Width;
    int Height;
    int Depth;
    int Descriptor;
};

THeader ReadHeader(platform::TStream& stream) {
    std::array<std::uint8_t, kHeaderSize> h{};
    if (stream.Read(h.data(), h.size()) != h.size()) BlockCutShort();
    return {h[0], h[1],           h[2],           GetLE16(h, 3), GetLE16(h, 5),
            h[7], GetLE16(h, 12), GetLE16(h, 14), h[16],         h[17]};
}

// Bytes a pixel or map entry of `bits` takes.
int BytesOf(int bits) {
    return (bits + 7) / 8;
}

TRGB Color16(std::uint8_t lo, std::uint8_t hi) {
    return RGB(std::uint8_t((hi & 0x7C) << 1), std::uint8_t((hi & 0x03) << 6 | (lo & 0xE0) >> 2),
               std::uint8_t((lo & 0x1F) << 3));
}

// Reads the colour map as palette entries: the file's `MapLength` entries stand for the indices from
// `MapFirst` on; indices past 255 are dropped and those before `MapFirst` stay black.
std::vector<TRGB> ReadColorMap(TByteReader& in, const THeader& h) {
    if (h.MapEntryBits != 16 && h.MapEntryBits != 24 && h.MapEntryBits != 32)
        Fail<EPGFileUnsupported>(msg::NotSupportedSubformat);
    std::vector<TRGB> palette(std::size_t(std::min(256, h.MapFirst + h.MapLength)), 0);
    for (int i = 0; i < h.MapLength && std::size_t(h.MapFirst + i) < palette.size(); ++i) {
        TRGB c;
        if (h.MapEntryBits == 16) {
            const std::uint16_t v = in.LE16();
            c = RGB(std::uint8_t((v & 0x7C00) >> 7), std::uint8_t((v & 0x03E0) >> 2),
                    std::uint8_t((v & 0x001F) << 3));
        } else {
            const std::uint8_t b = in.Byte(), gr = in.Byte(), r = in.Byte();
            if (h.MapEntryBits == 32) in.Byte();
            c = RGB(r, gr, b);
        }
        palette[std::size_t(h.MapFirst + i)] = c;
    }
    return palette;
}

// Run-length packets: a header byte, then one pixel repeated or a row of literal pixels. A packet
// may go on past the end of a row; the rest fills the next row.
class TRunLengthDecoder {
public:
    TRunLengthDecoder(TByteReader& in, int bytesPerPixel) : FIn(in), FBytesPerPixel(bytesPerPixel) {}

    void Fill(std::span<std::uint8_t> line) {
        const auto bpp = std::size_t(FBytesPerPixel);
        for (std::size_t at = 0; at < line.size(); at += bpp) {
            if (FLeft == 0) {
                const std::uint8_t h = FIn.Byte();
                FLeft = (h & 0x7F) + 1;
                FRepeat = (h & 0x80) != 0;
                if (FRepeat) FIn.Read(std::span(FPixel.data(), bpp));
            }
            if (FRepeat) {
                // The whole run, as far as the line goes, in one go.
                const std::size_t n = std::min<std::size_t>(std::size_t(FLeft), (line.size() - at) / bpp);
                for (std::size_t k = 0; k < n; ++k)
                    std::memcpy(line.data() + at + k * bpp, FPixel.data(), bpp);
                FLeft -= int(n);
                at += (n - 1) * bpp;
            } else {
                const std::size_t n = std::min<std::size_t>(std::size_t(FLeft), (line.size() - at) / bpp);
                FIn.Read(line.subspan(at, n * bpp));
                FLeft -= int(n);
                at += (n - 1) * bpp;
            }
        }
    }

private:
    TByteReader& FIn;
    int FBytesPerPixel;
    int FLeft = 0;
    bool FRepeat = false;
    std::array<std::uint8_t, 4> FPixel{};
};

// Stores one line of file pixels into image row y, mirrored for right-to-left files.
void StoreLine(const std::vector<std::uint8_t>& line, int depth, bool rightToLeft, TPixelGraphic& g,
               std::int32_t y) {
    std::uint8_t* out = g.ScanLine(y);
    const std::int32_t w = g.Width();
    const int bpp = BytesOf(depth);
    for (std::int32_t x = 0; x < w; ++x) {
        const std::uint8_t* p = line.data() + std::ptrdiff_t(x) * bpp;
        const std::int32_t to = rightToLeft ? w - 1 - x : x;
        if (depth == 8) {
            out[to] = p[0];
            continue;
        }
        std::uint8_t* o = out + 3 * std::ptrdiff_t(to);
        if (bpp == 2) {
            const TRGB c = Color16(p[0], p[1]);
            o[0] = GetBValue(c);
            o[1] = GetGValue(c);
            o[2] = GetRValue(c);
        } else {
            o[0] = p[0];
            o[1] = p[1];
            o[2] = p[2];
        }
    }
}

} // namespace

void TTGAFileFormatReader::Read(platform::TStream& Stream, TPixelGraphic& Graphic, int ImageIndex) {
    WithStreamFailures<EPGTGAFileFormatReader>(kFormat, [&] {
        if (ImageIndex != 0) FailIndex(msg::Invalid);
        const THeader h = ReadHeader(Stream);
        if (h.Depth != 8 && h.Depth != 16 && h.Depth != 24 && h.Depth != 32)
            Fail<EPGFileUnsupported>(msg::NotSupportedSubformat);
        const int bpp = BytesOf(h.Depth);
        const bool runLength = (h.ImageType & kRunLengthBit) != 0;
        TPixelGraphic& g = Graphic;

        const std::int64_t mapStart = Stream.Position() + h.IdLength;
        const std::int64_t pixelStart = mapStart + std::int64_t(h.MapLength) * BytesOf(h.MapEntryBits);
        const bool hasMap = h.Depth == 8 && h.ColorMapType == 1;
        std::vector<TRGB> palette;
        if (hasMap) {
            TByteReader in(Stream, BlockCutShort);
            in.Seek(mapStart);
            palette = ReadColorMap(in, h);
        }

        // The pixels must be able to fit in what the file still holds before their raster is made: a
        // run-length packet covers at most 128 pixels.
        const std::int64_t pixels = std::int64_t(h.Width) * h.Height;
        const std::int64_t left = std::max<std::int64_t>(0, Stream.Size() - pixelStart);
        if (runLength) {
            if ((pixels + 127) / 128 * (1 + bpp) > left) RunLengthDataEnded();
        } else if (pixels * bpp > left) {
            BlockCutShort();
        }

        g.SetSize(h.Width, h.Height, h.Depth == 8 ? pf8Bit : pf24Bit);
        if (h.Depth == 8) {
            if (!hasMap) {
                g.SetPaletteIdent(pGray256);
            } else {
                g.SetPaletteCount(std::int32_t(palette.size()));
                for (std::size_t i = 0; i < palette.size(); ++i)
                    g.SetPaletteEntry(std::int32_t(i), palette[i]);
            }
        } else {
            g.SetPaletteIdent(pTrueColor);
        }
        if (g.GetEmpty()) return;
        // Pixels may use indices beyond the colour map: the palette grows to cover them.
        const TPaletteCoverageScope coverage(g);

        const bool rightToLeft = (h.Descriptor & kRightToLeft) != 0;
        const bool topToBottom = (h.Descriptor & kTopToBottom) != 0;
        TByteReader in(Stream, runLength ? RunLengthDataEnded : BlockCutShort);
        in.Seek(pixelStart);
        TRunLengthDecoder decoder(in, bpp);
        std::vector<std::uint8_t> line(std::size_t(g.Width()) * std::size_t(bpp));
        const bool straight = !runLength && (h.Depth == 8 || h.Depth == 24) && !rightToLeft;
        TPGProgressScope progress(g);
        for (std::int32_t r = 0; r < g.Height(); ++r) {
            const std::int32_t y = topToBottom ? r : g.Height() - 1 - r;
            if (straight) {
                // The file row is laid out as the image row: index bytes, or blue, green, red.
                in.Read(std::span(g.ScanLine(y), line.size()));
            } else {
                if (runLength)
                    decoder.Fill(line);
                else
                    in.Read(line);
                StoreLine(line, h.Depth, rightToLeft, g, y);
            }
            if (progress.Step(r, g.Height())) break;
        }
    });
}

void TTGAFileFormatReader::GetInfo(platform::TStream& Stream, int ImageIndex, TPGImageInfo& Info) {
    WithStreamFailures<EPGTGAFileFormatReader>(kFormat, [&] {
        TFileFormatReader::GetInfo(Stream, ImageIndex, Info);
        if (ImageIndex != 0) FailIndex(msg::InvalidValueFor);
        const THeader h = ReadHeader(Stream);
        switch (h.ImageType) {
        case 1:
        case 2:
        case 3:
            Info.SubFormat = "Uncompressed";
            break;
        case 9:
        case 10:
        case 11:
            Info.SubFormat = "Run-length encoded";
            break;
        default:
            Fail<EPGFileUnsupported>(msg::InvalidValueFor, "ImageType");
        }
        switch (h.ImageType & 7) {
        case 1:
            Info.Details = "Color-mapped";
            break;
        case 2:
            Info.Details = "True-color";
            break;
        default:
            Info.Details = "\"Black-and-white\"";
        }
        Info.Width = h.Width;
        Info.Height = h.Height;
        Info.BitsPerPixel = h.Depth;
        Info.Colors = h.Depth < 24 ? std::to_string(1ull << h.Depth) : h.Depth == 24 ? "16.7M" : "16.7M ?";
        Info.ImageCount = 1;
    });
}

void TTGAFileFormatWriter::Write(platform::TStream& Stream, TPixelGraphic& Graphic) {
    WithStreamFailures<EPGTGAFileFormatWriter>(kFormat, [&] {
        const TPixelGraphic& g = Graphic;
        auto fail = [](int number, std::string_view s1 = {}) {
            throw EPGTGAFileFormatWriter("TGA: " + PGMessage(number, s1), kFormat);
        };
        // Other pixel formats would need packing that the 8- and 24-bit layouts do not have.
        if (g.PixelFormat() != pf8Bit && g.PixelFormat() != pf24Bit) fail(msg::NotSupportedSubformat);
        if (g.Width() > 0xFFFF || g.Height() > 0xFFFF) fail(msg::InvalidSizeOf, "image");

        const bool trueColor = g.PixelFormat() == pf24Bit;
        const int mapLength = trueColor ? 0 : g.PaletteCount();
        std::vector<std::uint8_t> head(std::size_t(kHeaderSize + 3 * mapLength), 0);
        auto put16 = [&](std::size_t at, std::uint32_t v) {
            head[at] = std::uint8_t(v);
            head[at + 1] = std::uint8_t(v >> 8);
        };
        head[1] = trueColor ? 0 : 1;
        head[2] = trueColor ? 2 : 1;
        put16(5, std::uint32_t(mapLength));
        head[7] = trueColor ? 0 : 24;
        put16(12, std::uint32_t(g.Width()));
        put16(14, std::uint32_t(g.Height()));
        head[16] = trueColor ? 24 : 8;
        for (int i = 0; i < mapLength; ++i) {
            const TRGB c = g.GetPaletteEntry(i);
            std::uint8_t* e = head.data() + kHeaderSize + 3 * i;
            e[0] = GetBValue(c);
            e[1] = GetGValue(c);
            e[2] = GetRValue(c);
        }
        Stream.WriteBuffer(head);
        if (g.GetEmpty()) return;

        // Rows go out bottom row first, gathered into blocks of about 64 KiB.
        const std::size_t rowBytes = std::size_t(g.Width()) * (trueColor ? 3 : 1);
        const std::size_t rowsPerBlock = std::max<std::size_t>(1, 65536 / rowBytes);
        std::vector<std::uint8_t> block;
        block.reserve(rowsPerBlock * rowBytes);
        TPGProgressScope progress(Graphic);
        for (std::int32_t r = 0; r < g.Height(); ++r) {
            const std::uint8_t* row = g.ScanLine(g.Height() - 1 - r);
            block.insert(block.end(), row, row + rowBytes);
            if (block.size() + rowBytes > block.capacity() || r + 1 == g.Height()) {
                Stream.WriteBuffer(block);
                block.clear();
            }
            progress.Step(r, g.Height());
        }
    });
}

} // namespace pg
