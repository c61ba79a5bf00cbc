// Paintbrush pictures. Every scan line is run-length coded and holds its planes one after the other;
// the line is decoded into a buffer of its own and then moved into the image row.
#include "formats/Pcx.h"

#include "formats/ByteReader.h"
#include "formats/FileFailure.h"
#include "pgraphic/Messages.h"
#include "pgraphic/PixelGraphic.h"
#include "platform/Stream.h"
#include "src/Progress.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <span>
#include <vector>

namespace pg {
namespace {

constexpr std::size_t kHeaderSize = 128;
// The 256-colour palette: a marker byte and 256 entries of red, green, blue at the end of the file.
constexpr std::int64_t kTrailingPaletteSize = 769;
constexpr std::uint8_t kTrailingPaletteMarker = 0x0C;

const std::string kFormat = "PCX";

template <class TKind = EPGFileCorrupt> [[noreturn]] void Fail(int number, std::string_view s1 = {}) {
    RaiseFileFailure<TKind, EPGPCXFileFormatReader>("PCX: " + PGMessage(number, s1), kFormat);
}
[[noreturn]] void FailIndex(int number) {
    throw EPGPCXFileFormatReader("PCX: " + PGMessage(number, "Index"), kFormat);
}
[[noreturn]] void EndOfFile() {
    Fail<EPGFileCut>(msg::UnexpectedEndOfFile);
}

struct THeader {
    std::uint8_t Version;
    std::uint8_t BitsPerPixel; // per plane
    std::int32_t Width;
    std::int32_t Height;
    std::array<std::uint8_t, 48> Palette;
    std::uint8_t Reserved;
    std::uint8_t Planes;
    std::uint16_t BytesPerLine; // per plane
    std::uint16_t PaletteInfo;
};

THeader ReadHeader(TByteReader& reader) {
    std::array<std::uint8_t, kHeaderSize> h;
    reader.Read(h);
    const auto field = [&](std::size_t at) { return std::int16_t(GetLE16(h, at)); };
    THeader header{};
    header.Version = h[1];
    header.BitsPerPixel = h[3];
    header.Width = std::int32_t(field(8)) - field(4) + 1;
    header.Height = std::int32_t(field(10)) - field(6) + 1;
    std::copy_n(h.begin() + 16, header.Palette.size(), header.Palette.begin());
    header.Reserved = h[64];
    header.Planes = h[65];
    header.BytesPerLine = GetLE16(h, 66);
    header.PaletteInfo = GetLE16(h, 68);
    return header;
}

// The image's pixel format for a bits-per-plane and plane count, or fails.
TPixelFormat FormatOf(const THeader& h) {
    if (h.BitsPerPixel == 1 && h.Planes == 1) return pf1Bit;
    if (h.BitsPerPixel == 1 && h.Planes == 4) return pf4Bit;
    if (h.BitsPerPixel == 8 && h.Planes == 1) return pf8Bit;
    if (h.BitsPerPixel == 8 && h.Planes == 3) return pf24Bit;
    Fail<EPGFileUnsupported>(msg::UnknownSubformat);
}

// The 256 colours at the end of the stream; the reader is back at its position afterwards, also
// when the marker is missing. A stream too short to hold them has no marker either.
void ReadTrailingPalette(platform::TStream& stream, TByteReader& reader, TPixelGraphic& g) {
    const std::int64_t resume = reader.Position();
    const std::int64_t at = stream.Size() - kTrailingPaletteSize;
    if (at < 0) Fail(msg::UnknownSubformat);
    reader.Seek(at);
    if (reader.Byte() != kTrailingPaletteMarker) {
        reader.Seek(resume);
        Fail(msg::UnknownSubformat);
    }
    std::array<std::uint8_t, 768> rgb;
    reader.Read(rgb);
    for (std::size_t i = 0; i < 256; ++i)
        g.SetPaletteEntry(std::int32_t(i), RGB(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]));
    reader.Seek(resume);
}

void SetUpPalette(platform::TStream& stream, TByteReader& reader, const THeader& h, TPixelGraphic& g) {
    switch (g.PixelFormat()) {
    case pf1Bit:
        g.SetPaletteCount(2);
        g.SetPaletteEntry(0, RGB(0, 0, 0));
        g.SetPaletteEntry(1, RGB(255, 255, 255));
        break;
    case pf4Bit:
        if (h.Version == 3) {
            g.SetPaletteIdent(pSys16);
        } else {
            g.SetPaletteCount(16);
            for (std::size_t i = 0; i < 16; ++i)
                g.SetPaletteEntry(std::int32_t(i),
                                  RGB(h.Palette[3 * i], h.Palette[3 * i + 1], h.Palette[3 * i + 2]));
        }
        break;
    case pf8Bit:
        g.SetPaletteCount(256);
        ReadTrailingPalette(stream, reader, g);
        break;
    default:
        break;
    }
}

// Refuses a raster larger than the library holds before anything is allocated for it.
void CheckRasterSize(std::int64_t width, std::int64_t height, TPixelFormat format) {
    if (width <= 0 || height <= 0) return; // the image reports negative sizes itself
    if (RasterBytes(width, height, BitsPerPixelOf(format)) > kMaxImageBytes)
        Fail<EPGTooLarge>(msg::InvalidSizeOf, "image");
}

// One scan line of run-length data. A run never continues into the next line: what would land
// beyond the line is dropped, and the next line starts with a fresh code byte.
void DecodeLine(TByteReader& reader, std::span<std::uint8_t> line) {
    const std::size_t length = line.size();
    std::size_t p = 0;
    auto run = [&](std::uint8_t countByte, std::uint8_t value) {
        const std::size_t count = countByte & 0x3F;
        std::fill_n(line.begin() + std::ptrdiff_t(p), std::min(count, length - p), value);
        p += count; // a run past the line's end is cut there
    };
    while (p < length) {
        // Decoded straight from the buffered bytes; only a run split by a refill takes two reads.
        const std::span<const std::uint8_t> in = reader.Buffered();
        std::size_t i = 0;
        while (p < length && i < in.size()) {
            const std::uint8_t b = in[i];
            if (b < 0xC0) {
                line[p++] = b;
                ++i;
            } else if (i + 1 < in.size()) {
                run(b, in[i + 1]);
                i += 2;
            } else {
                break;
            }
        }
        reader.Consume(i);
        if (p < length && i + 1 == in.size()) {
            const std::uint8_t countByte = reader.Byte();
            run(countByte, reader.Byte());
        }
    }
}

// Moves a decoded line into image row y. A row takes at most the bytes the line declares; pixels
// the line does not cover stay black.
void MoveLine(std::span<const std::uint8_t> line, TPixelGraphic& g, std::int32_t y) {
    const std::size_t width = std::size_t(g.Width());
    const std::span<std::uint8_t> row(g.ScanLine(y), std::size_t(g.BytesPerRow()));
    switch (g.PixelFormat()) {
    case pf1Bit: {
        // Only the bytes that hold pixels: the row's padding stays zero.
        const std::size_t n = std::min(line.size(), (width + 7) / 8);
        std::copy_n(line.begin(), n, row.begin());
        // Bits after the last pixel are cleared, where the last pixel's byte came from the line.
        if (width % 8 != 0 && width / 8 < n) row[width / 8] &= std::uint8_t(0xFF << (8 - width % 8));
        break;
    }
    case pf4Bit: {
        const std::size_t plane = line.size() / 4;
        const std::size_t n = std::min(width, plane * 8);
        for (std::size_t x = 0; x < n; ++x) {
            const std::uint8_t mask = std::uint8_t(0x80 >> (x % 8));
            const std::size_t at = x / 8;
            const unsigned value = ((line[at] & mask) ? 1u : 0u) | ((line[at + plane] & mask) ? 2u : 0u) |
                                   ((line[at + 2 * plane] & mask) ? 4u : 0u) |
                                   ((line[at + 3 * plane] & mask) ? 8u : 0u);
            std::uint8_t& b = row[x / 2];
            b = x % 2 == 0 ? std::uint8_t((b & 0x0F) | value << 4) : std::uint8_t((b & 0xF0) | value);
        }
        break;
    }
    case pf8Bit:
        std::copy_n(line.begin(), std::min(width, line.size()), row.begin());
        break;
    default: {
        const std::size_t plane = line.size() / 3;
        const std::size_t n = std::min(width, plane);
        const auto red = line.first(n), green = line.subspan(plane, n), blue = line.subspan(2 * plane, n);
        for (std::size_t x = 0; x < n; ++x) {
            row[3 * x] = blue[x];
            row[3 * x + 1] = green[x];
            row[3 * x + 2] = red[x];
        }
        break;
    }
    }
}

std::string SubFormatOfVersion(std::uint8_t version) {
    switch (version) {
    case 0:
        return "Version 2.5 (0)";
    case 2:
        return "Version 2.8 (2) with Palette";
    case 3:
        return "Version 2.8 (3) without Palette";
    case 5:
        return "Version 3.0 (5)";
    default:
        return {};
    }
}

std::string ColorsOfBits(int bits) {
    if (bits == 24) return "16.7M";
    if (bits > 32) return "?";
    return std::to_string(std::uint64_t(1) << bits);
}

} // namespace

TPCXFileFormatReader::TPCXFileFormatReader() : TFileFormatReader("pcx", "Paintbrush") {
    DetectsByContent = true;
}

bool TPCXFileFormatReader::MatchesHeader(std::span<const std::uint8_t> Header) const {
    // The manufacturer byte alone would also claim other files that start with 10 (a TGA file
    // whose ID field is 10 bytes long); a version and a bit depth that PCX knows are required too.
    if (Header.size() < 4 || Header[0] != 0x0A || Header[1] > 5) return false;
    const std::uint8_t bits = Header[3];
    return bits == 1 || bits == 2 || bits == 4 || bits == 8;
}

void TPCXFileFormatReader::Read(platform::TStream& Stream, TPixelGraphic& Graphic, int ImageIndex) {
    WithStreamFailures<EPGPCXFileFormatReader>(kFormat, [&] {
        if (ImageIndex != 0) FailIndex(msg::Invalid);
        Graphic.SetGamma(DisplayGamma);
        TByteReader reader(Stream, EndOfFile);
        const THeader h = ReadHeader(reader);
        Graphic.SetHeight(0);
        if (h.PaletteInfo != 1 || h.Reserved != 0) Fail<EPGFileUnsupported>(msg::UnknownSubformat);
        Graphic.SetPixelFormat(FormatOf(h));
        SetUpPalette(Stream, reader, h, Graphic);
        CheckRasterSize(h.Width, h.Height, Graphic.PixelFormat());
        try {
            Graphic.SetWidth(h.Width);
            Graphic.SetHeight(h.Height);
        } catch (const EPGInvalidSize& e) {
            // The image's own size error, raised for the file's impossible size.
            RaiseFileFailure<EPGFileCorrupt, EPGInvalidSize>(e.what(), kFormat);
        }

        std::vector<std::uint8_t> line(std::size_t(h.Planes) * h.BytesPerLine);
        TPGProgressScope progress(Graphic);
        for (std::int32_t y = 0; y < Graphic.Height(); ++y) {
            DecodeLine(reader, line);
            MoveLine(line, Graphic, y);
            if (progress.Step(y, Graphic.Height())) break;
        }
    });
}

void TPCXFileFormatReader::GetInfo(platform::TStream& Stream, int ImageIndex, TPGImageInfo& Info) {
    WithStreamFailures<EPGPCXFileFormatReader>(kFormat, [&] {
        TFileFormatReader::GetInfo(Stream, ImageIndex, Info);
        if (ImageIndex != 0) FailIndex(msg::InvalidValueFor);
        TByteReader reader(Stream, EndOfFile);
        const THeader h = ReadHeader(reader);
        Info.BitsPerPixel = int(h.Planes) * h.BitsPerPixel;
        Info.Width = h.Width;
        Info.Height = h.Height;
        Info.SubFormat = SubFormatOfVersion(h.Version);
        Info.Colors = ColorsOfBits(Info.BitsPerPixel);
    });
}

} // namespace pg
