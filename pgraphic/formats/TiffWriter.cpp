// The TIFF writer: one directory per image, chained from the header, with the pixels in strips of
// at most 32767 bytes, uncompressed or PackBits.
#include "formats/FileFailure.h"
#include "formats/PackBits.h"
#include "formats/Tiff.h"
#include "pgraphic/Messages.h"
#include "pgraphic/PixelGraphic.h"
#include "platform/Stream.h"
#include "src/ActiveCodecSettings.h"
#include "src/Progress.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace pg {
namespace {

// TIFF field types; a RATIONAL is two LONGs, a numerator and a denominator, stored at an offset.
constexpr std::uint16_t kShort = 3;
constexpr std::uint16_t kLong = 4;
constexpr std::uint16_t kRational = 5;
constexpr std::uint16_t kCompressionNone = 1;
constexpr std::uint16_t kCompressionPackBits = 32773;
// The byte limit that sets how many rows go in a strip. A row wider than the limit still gets one
// row per strip.
constexpr std::int64_t kMaxStripBytes = 32767;

const std::string kFormat = "TIFF";

[[noreturn]] void Fail(const std::string& text) {
    throw EPGTIFFileFormatWriter("TIFF: " + text, kFormat);
}

// Bytes in the file's byte order.
class TOrderedBytes {
public:
    explicit TOrderedBytes(bool bigEndian) : FBigEndian(bigEndian) {}
    void U16(std::uint32_t v) {
        if (FBigEndian) {
            Bytes.push_back(std::uint8_t(v >> 8));
            Bytes.push_back(std::uint8_t(v));
        } else {
            Bytes.push_back(std::uint8_t(v));
            Bytes.push_back(std::uint8_t(v >> 8));
        }
    }
    void U32(std::uint32_t v) {
        if (FBigEndian) {
            U16(v >> 16);
            U16(v & 0xFFFF);
        } else {
            U16(v & 0xFFFF);
            U16(v >> 16);
        }
    }
    // Overwrites a 32-bit value written before.
    void Patch32(std::size_t at, std::uint32_t v) {
        TOrderedBytes b(FBigEndian);
        b.U32(v);
        std::memcpy(Bytes.data() + at, b.Bytes.data(), 4);
    }
    std::vector<std::uint8_t> Bytes;

private:
    bool FBigEndian;
};

// Bytes of one file row: 1 bit by width 10 gives 2, 4 bits by width 5 gives 3, and 24-bit pixels
// give 3 bytes each, or 4 when written as CMYK.
std::int64_t RowBytesOf(const TPixelGraphic& g, bool cmyk) {
    const std::int64_t w = g.Width();
    switch (g.PixelFormat()) {
    case pf1Bit:
        return (w + 7) / 8;
    case pf4Bit:
        return (w + 1) / 2;
    case pf8Bit:
        return w;
    default:
        return w * (cmyk ? 4 : 3);
    }
}

// Fills `row` with image row y as the file stores it.
void FileRow(const TPixelGraphic& g, std::int32_t y, bool cmyk, bool whiteIsZero,
             std::vector<std::uint8_t>& row) {
    const std::uint8_t* in = g.ScanLine(y);
    const std::int32_t w = g.Width();
    const std::size_t n = row.size();
    switch (g.PixelFormat()) {
    case pf1Bit:
    case pf4Bit:
    case pf8Bit: {
        // The raster packs 1- and 4-bit pixels as TIFF does: the first pixel in the high bits.
        std::memcpy(row.data(), in, n);
        // Only grey palettes are inverted for white-is-zero. Palette indices are written as they
        // are, since PhotometricOf marks those images as palette images.
        const TPaletteIdent ident = g.PaletteIdent();
        const bool invert = whiteIsZero && ((g.PixelFormat() == pf1Bit && ident == pBlackWhite) ||
                                            (g.PixelFormat() == pf4Bit && ident == pGray16) ||
                                            (g.PixelFormat() == pf8Bit && ident == pGray256));
        if (invert)
            for (auto& b : row) b = std::uint8_t(~b);
        // Bits past the last pixel stay clear.
        const int used = int(std::int64_t(w) * g.BitsPerPixel() % 8);
        if (used != 0) row[n - 1] &= std::uint8_t(0xFF00 >> used);
        break;
    }
    default:
        if (cmyk) {
            for (std::int32_t x = 0; x < w; ++x) {
                const std::uint8_t* p = in + 3 * std::ptrdiff_t(x);
                // The complements of R, G and B give C, M and Y; their minimum becomes K and is
                // taken out of each. Example: R 200, G 100, B 50 gives 0,100,150,55, which the
                // reader turns back into 200,100,50.
                const int c = 255 - p[2], m = 255 - p[1], ye = 255 - p[0];
                const int k = std::min({c, m, ye});
                std::uint8_t* o = row.data() + 4 * std::ptrdiff_t(x);
                o[0] = std::uint8_t(c - k);
                o[1] = std::uint8_t(m - k);
                o[2] = std::uint8_t(ye - k);
                o[3] = std::uint8_t(k);
            }
        } else {
            for (std::int32_t x = 0; x < w; ++x) {
                const std::uint8_t* p = in + 3 * std::ptrdiff_t(x);
                std::uint8_t* o = row.data() + 3 * std::ptrdiff_t(x);
                o[0] = p[2];
                o[1] = p[1];
                o[2] = p[0];
            }
        }
    }
}

// 1-bit images are always written as grey, whatever their palette. 4- and 8-bit images are grey
// only with the grey palette identity and otherwise palette (3). 24-bit images are RGB (2), or
// CMYK (5) when that is asked for.
std::uint16_t PhotometricOf(const TPixelGraphic& g, bool cmyk, bool whiteIsZero) {
    const std::uint16_t gray = whiteIsZero ? 0 : 1;
    switch (g.PixelFormat()) {
    case pf1Bit:
        return gray;
    case pf4Bit:
        return g.PaletteIdent() == pGray16 ? gray : 3;
    case pf8Bit:
        return g.PaletteIdent() == pGray256 ? gray : 3;
    default:
        return cmyk ? 5 : 2;
    }
}

} // namespace

TTIFFileFormatWriter::TTIFFileFormatWriter()
    : TFileFormatWriter("tif", "Tagged Image File Format",
                        ResolutionSet({crBlackWhite, cr16Grays, cr16SystemColors, cr16Colors, cr256Grays,
                                       cr256Colors, crTrueColor})) {
    WritesSeveralImages = true;
}

// A single image needs no state kept between calls. Its directory's link stays 0 and ends the
// chain.
void TTIFFileFormatWriter::Write(platform::TStream& Stream, TPixelGraphic& Graphic) {
    WithStreamFailures<EPGTIFFileFormatWriter>(kFormat, [&] {
        TOpenFile file = Begin(Stream);
        Append(Stream, Graphic, file);
    });
}

// Writes the header and keeps the file's state under the stream's address. WriteImage requires it,
// and EndWrite drops it.
void TTIFFileFormatWriter::BeginWrite(platform::TStream& Stream) {
    WithStreamFailures<EPGTIFFileFormatWriter>(kFormat, [&] {
        const TOpenFile file = Begin(Stream);
        const std::lock_guard lock(FLock);
        FOpenFiles[&Stream] = file;
    });
}

// The lock is held only while the state is read and stored back, not during Append. Writing to one
// stream from two threads at once is not ordered by it.
void TTIFFileFormatWriter::WriteImage(platform::TStream& Stream, TPixelGraphic& Graphic) {
    WithStreamFailures<EPGTIFFileFormatWriter>(kFormat, [&] {
        TOpenFile file;
        {
            const std::lock_guard lock(FLock);
            const auto open = FOpenFiles.find(&Stream);
            if (open == FOpenFiles.end()) Fail(PGMessage(msg::Invalid, "BeginWrite"));
            file = open->second;
        }
        Append(Stream, Graphic, file);
        const std::lock_guard lock(FLock);
        FOpenFiles[&Stream] = file;
    });
}

void TTIFFileFormatWriter::EndWrite(platform::TStream& Stream) {
    // The last directory's link stays 0 and ends the chain.
    const std::lock_guard lock(FLock);
    // Erasing a stream that was never begun does nothing.
    FOpenFiles.erase(&Stream);
}

// The header is 8 bytes: the order mark, 42 and a first-directory link of 0. OpenLink points at
// that link, which the first Append fills.
TTIFFileFormatWriter::TOpenFile TTIFFileFormatWriter::Begin(platform::TStream& Stream) {
    TOpenFile file;
    file.Base = Stream.Position();
    file.BigEndian = ActiveCodecSettings().TIFFBigEndian;
    TOrderedBytes h(file.BigEndian);
    h.Bytes = {std::uint8_t(file.BigEndian ? 'M' : 'I'), std::uint8_t(file.BigEndian ? 'M' : 'I')};
    h.U16(42);
    h.U32(0);
    Stream.WriteBuffer(h.Bytes);
    file.OpenLink = file.Base + 4;
    return file;
}

void TTIFFileFormatWriter::Append(platform::TStream& Stream, TPixelGraphic& Graphic, TOpenFile& File) {
    TPixelGraphic& g = Graphic;
    const TCodecSettings settings = ActiveCodecSettings();
    const std::uint16_t compression = settings.TIFFCompression;
    if (compression != kCompressionNone && compression != kCompressionPackBits) Fail("Internal Error");
    if (g.GetEmpty()) Fail(PGMessage(msg::ZeroWidthOrHeight));
    const bool cmyk = settings.TIFFWriteCMYK && g.PixelFormat() == pf24Bit;
    const std::int64_t rowBytes = RowBytesOf(g, cmyk);
    // A packed row is counted as up to twice its raw size. Example: 8 bits by width 1000 gives 32
    // rows per strip uncompressed and 16 with PackBits. The clamp keeps at least one row and no
    // more than the height.
    const std::int64_t packedLimit = compression == kCompressionNone ? rowBytes : 2 * rowBytes;
    const std::int64_t rowsPerStrip = std::clamp<std::int64_t>(kMaxStripBytes / packedLimit, 1, g.Height());
    const std::int64_t stripCount = (g.Height() + rowsPerStrip - 1) / rowsPerStrip;
    const std::uint16_t photometric = PhotometricOf(g, cmyk, settings.TIFFWhiteIsZero);
    const bool colorMap = photometric == 3;
    const int samples = g.PixelFormat() != pf24Bit ? 1 : cmyk ? 4 : 3;

    // Directories start on a word boundary.
    if ((Stream.Position() - File.Base) % 2 != 0) Stream.WriteBuffer("", 1);
    const std::int64_t ifdAt = Stream.Position();
    const auto offsetOf = [&](std::int64_t position) { return std::uint32_t(position - File.Base); };
    {
        // The link left open by the header or by the previous directory is pointed at this
        // directory. The stream must allow seeking back to it.
        TOrderedBytes link(File.BigEndian);
        link.U32(offsetOf(ifdAt));
        Stream.SetPosition(File.OpenLink);
        Stream.WriteBuffer(link.Bytes);
        Stream.SetPosition(ifdAt);
    }

    // Thirteen fixed entries, plus ColorMap for palette images, written below in ascending tag
    // order.
    const int entryCount = colorMap ? 14 : 13;
    // After the directory come the colour map, the BitsPerSample array (more than one sample
    // only), the two resolutions, then the strip offset and count tables (more than one strip
    // only), then the pixels. Example: ifdAt 8 with 14 entries puts the map at 182; a 256-colour
    // map puts the resolutions at 1718, the tables at 1734 and 1746, and the data at 1758.
    const std::int64_t behind = ifdAt + 2 + 12 * entryCount + 4;
    const int mapEntries = colorMap ? 1 << g.BitsPerPixel() : 0;
    const std::int64_t mapAt = behind;
    const std::int64_t bitsAt = mapAt + 2 * 3 * mapEntries;
    const std::int64_t xResAt = bitsAt + (samples > 1 ? 2 * samples : 0);
    const std::int64_t yResAt = xResAt + 8;
    const std::int64_t offsetsAt = yResAt + 8;
    const std::int64_t countsAt = offsetsAt + (stripCount > 1 ? 4 * stripCount : 0);
    const std::int64_t dataAt = countsAt + (stripCount > 1 ? 4 * stripCount : 0);

    TOrderedBytes d(File.BigEndian);
    std::size_t offsetsEntry = 0, countsEntry = 0;
    // A single SHORT takes the first two bytes of the value field, followed by zero padding.
    // Everything else is written as 32 bits: a value, or an offset for arrays and rationals.
    auto entry = [&](std::uint16_t tag, std::uint16_t type, std::uint32_t count, std::uint32_t value) {
        d.U16(tag);
        d.U16(type);
        d.U32(count);
        if (type == kShort && count == 1) {
            d.U16(value);
            d.U16(0);
        } else {
            d.U32(value);
        }
    };
    d.U16(std::uint32_t(entryCount));
    entry(254, kLong, 1, 0);
    entry(256, kLong, 1, std::uint32_t(g.Width()));
    entry(257, kLong, 1, std::uint32_t(g.Height()));
    if (samples == 1)
        entry(258, kShort, 1, std::uint32_t(g.BitsPerPixel()));
    else
        entry(258, kShort, std::uint32_t(samples), offsetOf(bitsAt));
    entry(259, kShort, 1, compression);
    entry(262, kShort, 1, photometric);
    // Index of the value field of the entry about to be written: its start plus 8 bytes of tag,
    // type and count. It is patched once the strips are written.
    offsetsEntry = d.Bytes.size() + 8;
    entry(273, kLong, std::uint32_t(stripCount), 0);
    entry(277, kShort, 1, std::uint32_t(samples));
    entry(278, kLong, 1, std::uint32_t(rowsPerStrip));
    countsEntry = d.Bytes.size() + 8;
    entry(279, kLong, std::uint32_t(stripCount), 0);
    entry(282, kRational, 1, offsetOf(xResAt));
    entry(283, kRational, 1, offsetOf(yResAt));
    // The setting is one below the TIFF ResolutionUnit value, hence the +1.
    entry(296, kShort, 1, std::uint32_t(settings.TIFFResolutionUnit + 1));
    if (colorMap) entry(320, kShort, std::uint32_t(3 * mapEntries), offsetOf(mapAt));
    const std::size_t nextLink = d.Bytes.size();
    // Left at 0 so the chain ends here until a later Append on the same file points it onward
    // through OpenLink.
    d.U32(0);

    if (colorMap) {
        for (int channel = 0; channel < 3; ++channel)
            for (int i = 0; i < mapEntries; ++i) {
                const TRGB c = i < g.PaletteCount() ? g.GetPaletteEntry(i) : 0;
                const std::uint8_t v = channel == 0   ? GetRValue(c)
                                       : channel == 1 ? GetGValue(c)
                                                      : GetBValue(c);
                // 8-bit colours are scaled to 16 bits by ×256, so 255 becomes 65280. Indices past
                // PaletteCount are written as black.
                d.U16(std::uint32_t(v) * 256);
            }
    }
    if (samples > 1)
        for (int s = 0; s < samples; ++s) d.U16(8);
    for (const TPGTIFFRational& r : {settings.TIFFXResolution, settings.TIFFYResolution}) {
        d.U32(r.Numerator);
        d.U32(r.Denominator);
    }
    // The zeros added here hold room for the strip tables, so the pixels start exactly at dataAt.
    d.Bytes.resize(std::size_t(dataAt - ifdAt));
    Stream.WriteBuffer(d.Bytes);
    File.OpenLink = ifdAt + std::int64_t(nextLink);

    std::vector<std::uint32_t> stripOffsets, stripCounts;
    stripOffsets.reserve(std::size_t(stripCount));
    stripCounts.reserve(std::size_t(stripCount));
    std::vector<std::uint8_t> row(static_cast<std::size_t>(rowBytes));
    std::vector<std::uint8_t> strip;
    std::int64_t position = dataAt;
    {
        TPGProgressScope progress(g);
        for (std::int32_t y = 0; y < g.Height(); ++y) {
            // Each strip starts at an even offset. The pad byte moves position but is not counted
            // in the strip's byte count.
            if (y % rowsPerStrip == 0) {
                if ((position - File.Base) % 2 != 0) {
                    Stream.WriteBuffer("", 1);
                    ++position;
                }
                stripOffsets.push_back(offsetOf(position));
            }
            FileRow(g, y, cmyk, settings.TIFFWhiteIsZero, row);
            if (compression == kCompressionNone)
                strip.insert(strip.end(), row.begin(), row.end());
            else
                PackBitsEncode(row, strip);
            if ((y + 1) % rowsPerStrip == 0 || y + 1 == g.Height()) {
                Stream.WriteBuffer(strip);
                position += std::int64_t(strip.size());
                stripCounts.push_back(std::uint32_t(strip.size()));
                strip.clear();
            }
            // Step's result is not used, so every row is written and the strip tables end up with
            // stripCount entries.
            progress.Step(y, g.Height() - 1);
        }
    }

    const std::int64_t end = Stream.Position();
    // A single strip's offset and count fit in the entries' value fields. With more strips the
    // entries point at the tables, which are patched inside d.Bytes at their distance from ifdAt.
    if (stripCount == 1) {
        d.Patch32(offsetsEntry, stripOffsets[0]);
        d.Patch32(countsEntry, stripCounts[0]);
    } else {
        d.Patch32(offsetsEntry, offsetOf(offsetsAt));
        d.Patch32(countsEntry, offsetOf(countsAt));
        for (std::int64_t i = 0; i < stripCount; ++i) {
            d.Patch32(std::size_t(offsetsAt - ifdAt + 4 * i), stripOffsets[std::size_t(i)]);
            d.Patch32(std::size_t(countsAt - ifdAt + 4 * i), stripCounts[std::size_t(i)]);
        }
    }
    // The patched directory replaces the one written earlier. Seeking back to the end leaves the
    // stream where the next image or the caller continues.
    Stream.SetPosition(ifdAt);
    Stream.WriteBuffer(d.Bytes);
    Stream.SetPosition(end);
}

} // namespace pg
