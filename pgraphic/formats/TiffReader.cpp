// The TIFF reader: the header, the chain of image file directories, and the pixels of one image in
// uncompressed or PackBits strips. Every count and offset from a directory is checked against the
// stream before anything is allocated for it.
#include "formats/ByteReader.h"
#include "formats/FileFailure.h"
#include "formats/PaletteCoverage.h"
#include "formats/Tiff.h"
#include "pgraphic/Messages.h"
#include "pgraphic/PixelGraphic.h"
#include "platform/MessageBox.h"
#include "platform/Stream.h"
#include "src/ActiveCodecSettings.h"
#include "src/Progress.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

namespace pg {
namespace {

// TIFF field types 1, 3 and 4 (BYTE, SHORT, LONG) are the only ones Single and Array decode; an
// entry of any other type that reaches them fails as unsupported.
constexpr std::uint16_t kByte = 1;
constexpr std::uint16_t kShort = 3;
constexpr std::uint16_t kLong = 4;
// Values of the Compression tag. CheckCompression lets only these two through, and the strip
// checks and decoding in Read branch on PackBits.
constexpr std::uint32_t kCompressionNone = 1;
constexpr std::uint32_t kCompressionPackBits = 32773;
// A directory entry is 12 bytes: a 2-byte tag, a 2-byte type, a 4-byte count and a 4-byte value.
// Read uses it to bound the entry table, and WalkChain uses it to find the link that follows the
// entries.
constexpr int kEntrySize = 12;

const std::string kFormat = "TIFF";

// By default it raises a corruption failure; the template argument picks the kind instead (cut,
// unsupported, too large). Every message gets the "TIFF: " prefix and the format name.
template <class TKind = EPGFileCorrupt> [[noreturn]] void Fail(const std::string& text) {
    RaiseFileFailure<TKind, EPGTIFFileFormatReader>("TIFF: " + text, kFormat);
}
// Compressed data and fixed-size blocks alike: what the stream no longer holds is a cut file.
[[noreturn]] void DataEnded() {
    Fail<EPGFileCut>(PGMessage(msg::UnexpectedEndOfFile));
}
// Given to TByteReader as what to call when a read runs out. The PackBits path passes DataEnded
// instead; both raise the same kind with the same message.
[[noreturn]] void BlockCutShort() {
    Fail<EPGFileCut>(PGMessage(msg::UnexpectedEndOfFile));
}

// The parts of one directory that the reader uses, filled by Apply. A tag that is absent leaves
// its zero or an empty vector. ImageCount stays 1 unless WalkChain counts a chain.
struct TDirectory {
    bool BigEndian = false;
    int ImageCount = 1;
    std::uint32_t Width = 0;
    std::uint32_t Height = 0;
    std::vector<std::uint32_t> BitsPerSample;
    std::uint32_t Compression = 0;
    std::uint32_t Photometric = 0;
    std::vector<std::uint32_t> StripOffsets;
    std::uint32_t SamplesPerPixel = 0;
    std::uint32_t RowsPerStrip = 0;
    std::uint32_t PlanarConfiguration = 0;
    std::vector<std::uint32_t> ColorMap;
};

// One raw entry. Tag, Type and Count are read in the file's byte order, while Value is kept as raw
// bytes so that Single and Array can decode it by Type.
struct TEntry {
    std::uint16_t Tag;
    std::uint16_t Type;
    std::uint32_t Count;
    std::array<std::uint8_t, 4> Value; // the value itself when it fits, else its offset
};

// Reads a directory of the TIFF data that starts at `base`.
class TDirectoryReader {
public:
    // The settings are copied once, so a single Read sees one consistent set. A read past the end
    // of the stream calls BlockCutShort.
    TDirectoryReader(platform::TStream& stream)
        : FStream(stream), FIn(stream, BlockCutShort), FSettings(ActiveCodecSettings()) {}

    // The stream must stand at the start of the TIFF data. That position becomes FBase, and every
    // offset in the file is added to it. The byte-order mark sets FBigEndian before anything else
    // is read, because U16 and U32 use it for every later read, including the 42.
    TDirectory Read(int imageIndex) {
        TDirectory d;
        FBase = FStream.Position();
        std::array<std::uint8_t, 2> order{};
        FIn.Read(order);
        if (order[0] == 'I' && order[1] == 'I')
            FBigEndian = false;
        else if (order[0] == 'M' && order[1] == 'M')
            FBigEndian = true;
        else
            Fail(PGMessage(msg::NotAFile, "TIF"));
        if (U16() != 42) Fail(PGMessage(msg::NotAFile, "TIF"));
        const std::uint32_t first = U32();
        d.BigEndian = FBigEndian;

        // Without multi-image reading the first directory is always used and ImageCount stays 1,
        // so any index but 0 is rejected just below.
        std::uint32_t chosen = first;
        if (FSettings.TIFFMultiImage) WalkChain(first, imageIndex, d.ImageCount, chosen);
        if (imageIndex < 0 || imageIndex >= d.ImageCount)
            throw EPGTIFFileFormatReader("TIFF: " + PGMessage(msg::Invalid, "Index"), kFormat);

        FIn.Seek(FBase + chosen);
        const std::uint16_t count = U16();
        // The entry table is checked against what is left of the stream before the vector is made.
        // For example, 10 entries need 120 bytes, and a count of 65535 in a small file fails as
        // cut rather than allocating.
        if (std::int64_t(count) * kEntrySize > FIn.Remaining()) BlockCutShort();
        std::vector<TEntry> entries(count);
        for (TEntry& e : entries) {
            e.Tag = U16();
            e.Type = U16();
            e.Count = U32();
            FIn.Read(e.Value);
        }
        // Only the last entry of a tag counts: reading the arrays of every repeated entry would let
        // a directory of thousands of copies read the file thousands of times over.
        std::map<std::uint16_t, const TEntry*> last;
        // std::map orders tags ascending, so Apply runs in tag order whatever order the file uses.
        // A repeated tag keeps the pointer to its last entry.
        for (const TEntry& e : entries) last[e.Tag] = &e;
        for (const auto& [tag, e] : last) Apply(*e, d);
        // Check may fill in RowsPerStrip, which is why it takes the directory by reference.
        Check(d);
        return d;
    }

    std::int64_t Base() const { return FBase; }

private:
    // U16 and U32 read from the stream, while Get16 and Get32 decode bytes already in hand. All
    // four follow the byte order set in Read.
    std::uint16_t U16() { return FBigEndian ? FIn.BE16() : FIn.LE16(); }
    std::uint32_t U32() { return FBigEndian ? FIn.BE32() : FIn.LE32(); }
    std::uint16_t Get16(std::span<const std::uint8_t> b, std::size_t at) const {
        return FBigEndian ? GetBE16(b, at) : GetLE16(b, at);
    }
    std::uint32_t Get32(std::span<const std::uint8_t> b, std::size_t at) const {
        return FBigEndian ? GetBE32(b, at) : GetLE32(b, at);
    }

    // Counts the directories of the chain and finds the one numbered `imageIndex`. A chain that
    // leaves the stream or runs too long counts as one image, the first.
    void WalkChain(std::uint32_t first, int imageIndex, int& count, std::uint32_t& chosen) {
        // Each step checks that the 2-byte entry count and the 4-byte link after the entries both
        // lie inside the stream. Example: a directory at offset 8 with 10 entries has its link at
        // base+8+2+120 = base+130, so the stream must hold at least base+134 bytes.
        const std::int64_t size = FStream.Size();
        int walked = 0;
        for (std::uint32_t offset = first; offset != 0;) {
            const std::int64_t at = FBase + offset;
            // The TIFFMaxImages limit also ends a chain whose link points back to an earlier
            // directory. That case falls back to a single image, like a chain that leaves the
            // stream.
            if (at > size - 2 || walked >= FSettings.TIFFMaxImages) {
                count = 1;
                chosen = first;
                return;
            }
            FIn.Seek(at);
            const std::int64_t link = at + 2 + std::int64_t(U16()) * kEntrySize;
            if (link > size - 4) {
                count = 1;
                chosen = first;
                return;
            }
            // chosen keeps the first offset unless the index is reached. Read then rejects an
            // index at or beyond the counted images.
            if (walked == imageIndex) chosen = offset;
            ++walked;
            FIn.Seek(link);
            offset = U32();
        }
        // The count is never below 1, even when the first link is 0 and no directory was walked.
        count = std::max(walked, 1);
    }

    // Takes the first value straight from the 4-byte Value field without looking at Count. A SHORT
    // is decoded from the first two bytes in the file's byte order.
    std::uint32_t Single(const TEntry& e) const {
        switch (e.Type) {
        case kByte:
            return e.Value[0];
        case kShort:
            return Get16(e.Value, 0);
        case kLong:
            return Get32(e.Value, 0);
        default:
            Fail<EPGFileUnsupported>("Unsupported field Type: " + std::to_string(e.Type));
        }
    }

    // The values of an array field; those that fit in the entry are read from the entry itself.
    std::vector<std::uint32_t> Array(const TEntry& e) {
        // Bytes per value for the three accepted types; 0 marks any other type, which fails on the
        // next line.
        const int size = e.Type == kByte ? 1 : e.Type == kShort ? 2 : e.Type == kLong ? 4 : 0;
        if (size == 0) Fail<EPGFileUnsupported>("Unsupported field Type: " + std::to_string(e.Type));
        const std::int64_t bytes = std::int64_t(e.Count) * size;
        std::vector<std::uint8_t> raw;
        // Up to 4 bytes of values live in the entry itself. For example, BitsPerSample 8,8 is two
        // SHORTs, 4 bytes, held inline, while three SHORTs are 6 bytes and sit at an offset. The
        // offset path checks the stream size before resizing, so a count near 2^32 fails as cut
        // instead of allocating gigabytes.
        if (bytes <= 4) {
            raw.assign(e.Value.begin(), e.Value.begin() + bytes);
        } else {
            const std::int64_t at = FBase + Get32(e.Value, 0);
            if (at + bytes > FStream.Size()) DataEnded();
            raw.resize(std::size_t(bytes));
            FIn.Seek(at);
            FIn.Read(raw);
        }
        std::vector<std::uint32_t> values(e.Count);
        for (std::size_t i = 0; i < values.size(); ++i)
            values[i] = size == 1 ? raw[i] : size == 2 ? Get16(raw, 2 * i) : Get32(raw, 4 * i);
        return values;
    }

    // Unknown tags are ignored. Tags 254 and 279 are still decoded even though their values are
    // dropped, so an unsupported type in them fails the read.
    void Apply(const TEntry& e, TDirectory& d) {
        switch (e.Tag) {
        case 254: // NewSubfileType: read, not used
            Single(e);
            break;
        case 256:
            d.Width = Single(e);
            break;
        case 257:
            d.Height = Single(e);
            break;
        case 258:
            d.BitsPerSample = Array(e);
            break;
        case 259:
            d.Compression = Single(e);
            break;
        case 262:
            d.Photometric = Single(e);
            break;
        case 273:
            d.StripOffsets = Array(e);
            break;
        case 277:
            d.SamplesPerPixel = Single(e);
            break;
        case 278:
            d.RowsPerStrip = Single(e);
            break;
        case 279: // StripByteCounts: read, not used
            Array(e);
            break;
        case 284:
            d.PlanarConfiguration = Single(e);
            break;
        case 320:
            d.ColorMap = Array(e);
            break;
        default:
            break;
        }
    }

    // The accepted layouts are photometric 0, 1 or 3 with one sample of 1, 4 or 8 bits; 2 with 3
    // or 4 samples of 8 bits; and 5 with 4 samples of 8 bits. SamplesPerPixel of 1, 3 or 4
    // together with the size match guarantees that BitsPerSample[0] exists for the code after it.
    static void Check(TDirectory& d) {
        if (d.PlanarConfiguration > 1)
            Fail<EPGFileUnsupported>(PGMessage(msg::Invalid, "PlanarConfiguration"));
        const std::uint32_t spp = d.SamplesPerPixel;
        if (spp != 1 && spp != 3 && spp != 4) Fail<EPGFileUnsupported>("Invalid SamplesPerPixel");
        if (d.BitsPerSample.size() != spp) Fail("Invalid count of SamplesPerPixel");
        const auto all8 = [&] {
            return std::all_of(d.BitsPerSample.begin(), d.BitsPerSample.end(), [](auto b) { return b == 8; });
        };
        const std::uint32_t p = d.Photometric, b0 = d.BitsPerSample[0];
        const bool ok = ((p == 0 || p == 1 || p == 3) && spp == 1 && (b0 == 1 || b0 == 4 || b0 == 8)) ||
                        (p == 2 && (spp == 3 || spp == 4) && all8()) || (p == 5 && spp == 4 && all8());
        // Sample layouts of the format (16 bits, gray with alpha ...) that the reader does not take.
        if (!ok) Fail<EPGFileUnsupported>("Invalid SamplesPerPixel");
        // An absent RowsPerStrip is accepted only with a single strip, which then holds the whole
        // image.
        if (d.RowsPerStrip == 0) {
            if (d.StripOffsets.size() != 1) Fail("Invalid RowsPerStrip");
            d.RowsPerStrip = d.Height;
        }
    }

    platform::TStream& FStream;
    TByteReader FIn;
    TCodecSettings FSettings;
    std::int64_t FBase = 0;
    bool FBigEndian = false;
};

const std::string kStripCountMessage = "NumStripOffsets<>(ImageLength+RowsPerStrip-1) div RowsPerStrip";

// A single strip that holds more rows than RowsPerStrip says: the image's warning action decides
// whether it is read as holding the whole image.
void AcceptSingleStrip(const TPixelGraphic& g) {
    const std::string text = "TIFF: " + kStripCountMessage;
    const TPGWarningAction action = g.ReadWarningAction();
    if (action == pgwaIgnore) return;
    if (action == pgwaRaise) RaiseFileFailure<EPGFileCorrupt, EPGTIFFileFormatReader>(text, kFormat);
    platform::TMessageBoxRequest box{
        .Caption = "TIFF-Warning",
        .Text = text,
        .Type = platform::TMsgDlgType::mtWarning,
        .Buttons = {platform::TMsgDlgBtn::mbOK},
    };
    if (action == pgwaOKCancelBox) box.Buttons.push_back(platform::TMsgDlgBtn::mbCancel);
    if (platform::ShowMessageBox(box) != platform::TModalResult::mrOK && action == pgwaOKCancelBox)
        RaiseFileFailure<EPGFileCorrupt, EPGTIFFileFormatReader>(text, kFormat);
}

// Accepts no compression and PackBits. Codes 2 to 6 fail with their names, and any other code
// fails with its number.
void CheckCompression(std::uint32_t compression) {
    switch (compression) {
    case kCompressionNone:
    case kCompressionPackBits:
        return;
    case 2:
        Fail<EPGFileUnsupported>("Unsupported compression CCITT 1D");
    case 3:
        Fail<EPGFileUnsupported>("Unsupported compression Group 3 Fax");
    case 4:
        Fail<EPGFileUnsupported>("Unsupported compression Group 4 Fax");
    case 5:
        Fail<EPGFileUnsupported>("Unsupported compression LZW");
    case 6:
        Fail<EPGFileUnsupported>("Unsupported compression JPEG");
    default:
        Fail<EPGFileUnsupported>("Unsupported compression " + std::to_string(compression));
    }
}

// Decodes exactly `row.size()` bytes of PackBits data; a packet may not run past the row.
void UnpackRow(TByteReader& in, std::span<std::uint8_t> row, std::int32_t y) {
    // Header byte n: from 0 to 127 copies the next n+1 bytes; from -1 to -127 repeats the next
    // byte 1-n times; -128 is skipped. Example: 0xFD (-3) followed by 0x41 writes four bytes of
    // 0x41.
    for (std::size_t out = 0; out < row.size();) {
        const auto n = std::int8_t(in.Byte());
        if (n == -128) continue;
        const std::size_t count = n >= 0 ? std::size_t(n) + 1 : std::size_t(1 - n);
        // out is below row.size() inside the loop, so the subtraction cannot wrap. A run that
        // would cross the end of the row fails instead of spilling into the next row.
        if (count > row.size() - out) {
            RaiseFileFailure<EPGFileCorrupt, EPGTIFFileFormatReader>(
                "TIFF (PackBits): " + PGMessage(msg::InvalidCountOfBytesInRow, std::to_string(y)), kFormat);
        }
        if (n >= 0)
            in.Read(row.subspan(out, count));
        else
            std::memset(row.data() + out, in.Byte(), count);
        out += count;
    }
}

} // namespace

TTIFFileFormatReader::TTIFFileFormatReader(std::string extension)
    : TFileFormatReader(std::move(extension), "Tagged Image File Format") {
    // Content detection lets MatchesHeader pick this reader regardless of the extension.
    DetectsByContent = true;
}

bool TTIFFileFormatReader::MatchesHeader(std::span<const std::uint8_t> Header) const {
    if (Header.size() < 4) return false;
    // The 42 must appear in the byte order the mark names: "II" followed by 2A 00, or "MM"
    // followed by 00 2A.
    return (Header[0] == 'I' && Header[1] == 'I' && Header[2] == 0x2A && Header[3] == 0) ||
           (Header[0] == 'M' && Header[1] == 'M' && Header[2] == 0 && Header[3] == 0x2A);
}

void TTIFFileFormatReader::Read(platform::TStream& Stream, TPixelGraphic& Graphic, int ImageIndex) {
    WithStreamFailures<EPGTIFFileFormatReader>(kFormat, [&] {
        TDirectoryReader directory(Stream);
        TDirectory d = directory.Read(ImageIndex);
        const std::int64_t base = directory.Base();
        // Compression is checked only after the whole directory has passed Check, so an
        // unsupported sample layout is reported before an unsupported compression.
        CheckCompression(d.Compression);
        if (d.Width == 0 || d.Height == 0) Fail(PGMessage(msg::ZeroWidthOrHeight));
        // SetSize and the row loop use 32-bit sizes, so wider values are refused here.
        if (d.Width > INT32_MAX || d.Height > INT32_MAX)
            Fail<EPGTooLarge>(PGMessage(msg::InvalidSizeOf, "image"));

        TPixelGraphic& g = Graphic;
        const std::int64_t height = d.Height;
        // In 64 bits: RowsPerStrip 2^32 - 1 is TIFF's "one strip".
        const std::int64_t strips = (height + d.RowsPerStrip - 1) / d.RowsPerStrip;
        if (strips != std::int64_t(d.StripOffsets.size())) {
            // Only a single strip may disagree with the computed count. It is then read as holding
            // every row, which keeps the strip index in the row loop within StripOffsets.
            if (d.StripOffsets.size() != 1) Fail(kStripCountMessage);
            AcceptSingleStrip(g);
            d.RowsPerStrip = d.Height;
        }

        const std::uint32_t bits = d.BitsPerSample[0];
        // Palette pixels without any colours to show: there is nothing to make of them.
        if (d.Photometric == 3 && bits > 1 && d.ColorMap.size() < 3) Fail("Palette image without ColorMap");
        // Every multi-sample layout becomes 24-bit; four-sample pixels are reduced to three in the
        // row loop.
        const TPixelFormat format = d.SamplesPerPixel != 1 ? pf24Bit
                                    : bits == 1            ? pf1Bit
                                    : bits == 4            ? pf4Bit
                                                           : pf8Bit;
        // The raster size is capped before anything is allocated for it.
        if (RasterBytes(d.Width, d.Height, BitsPerPixelOf(format)) > kMaxImageBytes)
            Fail<EPGTooLarge>(PGMessage(msg::InvalidSizeOf, "image"));
        // Bytes of one file row, rounded up to whole bytes: 1 bit by width 10 gives 2, and 4
        // samples of 8 bits by width 10 give 40.
        const std::int64_t rowBytes = (std::int64_t(bits) * d.SamplesPerPixel * d.Width + 7) / 8;
        // Each strip's rows must fit in what the stream holds from the strip on; a PackBits pair of
        // bytes makes at most 128 bytes.
        const bool packBits = d.Compression == kCompressionPackBits;
        const std::int64_t size = Stream.Size();
        for (std::size_t i = 0; i < d.StripOffsets.size(); ++i) {
            // The last strip may be short: with Height 100 and RowsPerStrip 16, strip 6 holds
            // 100-96 = 4 rows.
            const std::int64_t rows =
                std::min<std::int64_t>(d.RowsPerStrip, height - std::int64_t(i) * d.RowsPerStrip);
            // held is negative when a strip offset lies past the end of the stream. Example: 10
            // rows of 100 bytes need 1000 bytes uncompressed, but only 16 PackBits bytes (16 × 64
            // = 1024).
            const std::int64_t held = size - base - d.StripOffsets[i];
            if (packBits ? held <= 0 || rows * rowBytes > held * 64 : rows * rowBytes > held)
                packBits ? DataEnded() : BlockCutShort();
        }

        // The raster is made only once every size and strip has passed its checks.
        g.SetSize(std::int32_t(d.Width), std::int32_t(d.Height), format);
        if (format == pf1Bit) {
            g.SetPaletteIdent(pBlackWhite);
        } else if (format == pf24Bit) {
            g.SetPaletteIdent(pTrueColor);
        } else if (d.Photometric != 3) {
            g.SetPaletteIdent(format == pf4Bit ? pGray16 : pGray256);
        } else {
            // A map longer than the bits address is cut; its green and blue thirds stay where they are.
            const std::size_t third = d.ColorMap.size() / 3;
            const std::size_t count = std::min<std::size_t>(third, std::size_t(1) << bits);
            g.SetPaletteCount(std::int32_t(count));
            for (std::size_t i = 0; i < count; ++i)
                g.SetPaletteEntry(std::int32_t(i), RGB(std::uint8_t(d.ColorMap[i] >> 8),
                                                       std::uint8_t(d.ColorMap[third + i] >> 8),
                                                       std::uint8_t(d.ColorMap[2 * third + i] >> 8)));
        }

        // A short colour map leaves indices without colours: the palette grows to cover them.
        const TPaletteCoverageScope coverage(g);
        const std::uint32_t pixelBits = bits * d.SamplesPerPixel;
        const bool inverted = d.Photometric == 0;
        const bool cmyk = d.Photometric == 5;
        // Rows of up to 24 bits are unpacked straight into the raster; 32-bit rows need a buffer.
        std::vector<std::uint8_t> buffer(pixelBits == 32 ? std::size_t(rowBytes) : 0);
        // The failure for a read past the end follows the compression, as the strip checks above
        // do.
        TByteReader in(Stream, packBits ? DataEnded : BlockCutShort);
        TPGProgressScope progress(g);
        for (std::int32_t y = 0; y < g.Height(); ++y) {
            // Each strip starts with a seek to its offset, since strips may lie anywhere and a
            // PackBits strip has no known length. The strip checks keep y / RowsPerStrip inside
            // StripOffsets.
            if (y % d.RowsPerStrip == 0) in.Seek(base + d.StripOffsets[std::size_t(y / d.RowsPerStrip)]);
            std::uint8_t* out = g.ScanLine(y);
            const std::span<std::uint8_t> row =
                pixelBits == 32 ? std::span(buffer) : std::span(out, std::size_t(rowBytes));
            if (packBits)
                UnpackRow(in, row, y);
            else
                in.Read(row);
            switch (pixelBits) {
            case 1:
            case 4:
            case 8:
                // The raster packs pixels as the file does; white-is-zero values are inverted.
                if (inverted)
                    for (auto& b : row) b = std::uint8_t(~b);
                break;
            case 24:
                // The file stores R,G,B, and the raster takes bytes 0 and 2 swapped.
                for (std::int64_t x = 0; x < d.Width; ++x) std::swap(out[3 * x], out[3 * x + 2]);
                break;
            default:
                // With RGB plus a fourth sample, that sample is dropped. CMYK subtracts K from
                // each complement, clamped at 0. Example: C 0, M 100, Y 200, K 50 gives o[2]=205,
                // o[1]=105 and o[0]=max(5,0)=5.
                for (std::int64_t x = 0; x < d.Width; ++x) {
                    const std::uint8_t* p = buffer.data() + 4 * x;
                    std::uint8_t* o = out + 3 * x;
                    if (cmyk) {
                        o[0] = std::uint8_t(std::max(255 - p[2] - p[3], 0));
                        o[1] = std::uint8_t(std::max(255 - p[1] - p[3], 0));
                        o[2] = std::uint8_t(std::max(255 - p[0] - p[3], 0));
                    } else {
                        o[0] = p[2];
                        o[1] = p[1];
                        o[2] = p[0];
                    }
                }
            }
            // A true result from Step ends the loop, and the rows below are not read.
            if (progress.Step(y, g.Height())) break;
        }
    });
}

// The directory passes through Check, so an unsupported sample layout fails here too. Compression
// is not checked: codes 2 to 6 only set Details.
void TTIFFileFormatReader::GetInfo(platform::TStream& Stream, int ImageIndex, TPGImageInfo& Info) {
    WithStreamFailures<EPGTIFFileFormatReader>(kFormat, [&] {
        TFileFormatReader::GetInfo(Stream, ImageIndex, Info);
        TDirectoryReader directory(Stream);
        const TDirectory d = directory.Read(ImageIndex);
        Info.ImageCount = d.ImageCount;
        std::string sub = d.BigEndian ? "M, " : "I, ";
        switch (d.Compression) {
        case 1:
            sub += "Uncompr.";
            break;
        case 2:
            sub += "CCITT 1D";
            break;
        case 3:
            sub += "Group 3 F.";
            break;
        case 4:
            sub += "Group 4 F.";
            break;
        case 5:
            sub += "LZW";
            break;
        case 6:
            sub += "JPEG";
            break;
        case kCompressionPackBits:
            sub += "PackBits";
            break;
        default:
            sub += std::to_string(d.Compression);
        }
        // Indexed by the Photometric value 0 to 5. Value 4 has no name here and is refused just
        // below, before it is used as an index.
        static const char* const kPhotometric[] = {
            ", WhiteIsZero", ", BlackIsZero", ", RGB", ", RGB Palette", "", ", CMYK"};
        if (d.Photometric > 5 || d.Photometric == 4)
            Fail<EPGFileUnsupported>("Unsupported photometric interpretation " +
                                     std::to_string(d.Photometric));
        Info.SubFormat = sub + kPhotometric[d.Photometric];
        if (d.Compression >= 2 && d.Compression <= 6) Info.Details = "(Unsupported compression)";
        Info.Width = std::int32_t(d.Width);
        Info.Height = std::int32_t(d.Height);
        std::uint32_t sum = 0;
        for (auto b : d.BitsPerSample) sum += b;
        Info.BitsPerPixel = std::int32_t(sum);
        // Up to 23 bits the count is 2^sum, for example 8 bits gives "256"; sums of 24 and 32 show
        // "16.7 M".
        Info.Colors = sum > 23 ? "16.7 M" : std::to_string(1ull << sum);
    });
}

} // namespace pg
