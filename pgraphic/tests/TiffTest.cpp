// The TIFF reader and writer: directories, strips, PackBits, the photometric interpretations,
// multi-image files, damaged files, and files of libtiff's tools, netpbm and ImageMagick decoded by
// netpbm as the reference; the writer's directory field by field and its files read back by
// tiffinfo, netpbm and our reader.
#include "formats/Tiff.h"

#include "PeerTools.h"
#include "formats/PackBits.h"
#include "pgraphic/Exceptions.h"
#include "pgraphic/FileFormat.h"
#include "pgraphic/PixelGraphic.h"
#include "pgraphic/TiffSettings.h"
#include "platform/MessageBox.h"
#include "platform/Stream.h"

#include <gtest/gtest.h>
#include <map>
#include <optional>

namespace pg {
namespace {

// TIFF field type codes: BYTE, SHORT and LONG.
constexpr std::uint16_t kByte = 1, kShort = 3, kLong = 4;

// One 12-byte directory entry; Value is the value itself or the offset of the data, as
// TTiffFile::Image writes it.
struct TRawEntry {
    std::uint16_t Tag, Type;
    std::uint32_t Count, Value;
};

// An image file directory's worth of fields; absent ones are left out of the file. `Extra` entries
// come last and so override the fields above them.
struct TTiffFields {
    std::uint32_t Width = 2;
    std::uint32_t Height = 2;
    std::vector<std::uint16_t> Bits = {8};
    // A nullopt leaves the tag out; the defaults make a 2 x 2, 8-bit, uncompressed BlackIsZero
    // grey picture with one strip of four bytes.
    std::optional<std::uint32_t> Compression = 1;
    std::optional<std::uint32_t> Photometric = 1;
    std::optional<std::uint32_t> SamplesPerPixel = 1;
    // Absent by default, which the reader accepts with one strip.
    std::optional<std::uint32_t> RowsPerStrip{};
    // Each strip becomes its own data block with an entry in StripOffsets; no StripByteCounts tag
    // is written.
    std::vector<std::vector<std::uint8_t>> Strips = {{1, 2, 3, 4}};
    std::vector<std::uint16_t> ColorMap{};
    std::vector<TRawEntry> Extra{};
};

// Builds TIFF files of one or more images: header, then each image's data and directory.
class TTiffFile {
public:
    explicit TTiffFile(bool bigEndian = false) : FBig(bigEndian) {
        // Byte-order mark, the number 42, then a zero first-directory offset that the first Image
        // patches through FLink = 4.
        FBytes = {std::uint8_t(FBig ? 'M' : 'I'), std::uint8_t(FBig ? 'M' : 'I')};
        U16(42);
        U32(0);
    }

    TTiffFile& Image(const TTiffFields& f) {
        std::vector<std::uint32_t> offsets;
        // Strip data go into the file before the directory, so their offsets are known when the
        // entries are made.
        for (const auto& strip : f.Strips) offsets.push_back(Data(strip));
        std::vector<TRawEntry> e;
        // Entries are pushed in ascending tag order.
        e.push_back({256, kLong, 1, f.Width});
        e.push_back({257, kLong, 1, f.Height});
        if (!f.Bits.empty()) e.push_back({258, kShort, std::uint32_t(f.Bits.size()), ShortsValue(f.Bits)});
        if (f.Compression) e.push_back({259, kShort, 1, *f.Compression});
        if (f.Photometric) e.push_back({262, kShort, 1, *f.Photometric});
        if (!offsets.empty())
            e.push_back({273, kLong, std::uint32_t(offsets.size()),
                         offsets.size() == 1 ? offsets[0] : Data(LongBytes(offsets))});
        if (f.SamplesPerPixel) e.push_back({277, kShort, 1, *f.SamplesPerPixel});
        if (f.RowsPerStrip) e.push_back({278, kLong, 1, *f.RowsPerStrip});
        if (!f.ColorMap.empty())
            e.push_back({320, kShort, std::uint32_t(f.ColorMap.size()), ShortsValue(f.ColorMap)});
        e.insert(e.end(), f.Extra.begin(), f.Extra.end());
        // The directory starts on an even offset.
        Pad();
        const auto ifd = std::uint32_t(FBytes.size());
        // Links the header, or the previous directory's next-link, to this directory, which chains
        // multi-image files.
        Patch32(FLink, ifd);
        U16(std::uint32_t(e.size()));
        for (const auto& entry : e) {
            U16(entry.Tag);
            U16(entry.Type);
            U32(entry.Count);
            // A single SHORT is left-justified in the 4-byte field: the value, then two zero
            // bytes.
            if (entry.Type == kShort && entry.Count == 1) {
                U16(entry.Value);
                U16(0);
            } else if (entry.Type == kShort && entry.Count == 2 && entry.Tag == 258) {
                U16(entry.Value >> 16);
                U16(entry.Value & 0xFFFF);
            } else {
                // Anything else, a LONG value or any offset, takes all four bytes.
                U32(entry.Value);
            }
        }
        // Remembers where this directory's next-link sits and writes 0 there, ending the chain
        // until another Image patches it.
        FLink = FBytes.size();
        U32(0);
        return *this;
    }

    const std::vector<std::uint8_t>& Bytes() const { return FBytes; }

private:
    void U16(std::uint32_t v) {
        // Writes in the file's byte order: low byte first for I I, high byte first for M M.
        const std::uint8_t hi = std::uint8_t(v >> 8), lo = std::uint8_t(v);
        FBytes.push_back(FBig ? hi : lo);
        FBytes.push_back(FBig ? lo : hi);
    }
    void U32(std::uint32_t v) {
        // Big-endian writes the high half first.
        U16(FBig ? v >> 16 : v & 0xFFFF);
        U16(FBig ? v & 0xFFFF : v >> 16);
    }
    void Patch32(std::size_t at, std::uint32_t v) {
        // Swaps the buffer out so U32 encodes into an empty one, copies the four bytes over
        // position at, and swaps back; at + 4 must lie within the file.
        std::vector<std::uint8_t> keep;
        keep.swap(FBytes);
        U32(v);
        std::copy(FBytes.begin(), FBytes.end(), keep.begin() + std::ptrdiff_t(at));
        FBytes.swap(keep);
    }
    void Pad() {
        // Keeps data and directories on even offsets.
        if (FBytes.size() % 2) FBytes.push_back(0);
    }
    std::uint32_t Data(const std::vector<std::uint8_t>& bytes) {
        Pad();
        const auto at = std::uint32_t(FBytes.size());
        FBytes.insert(FBytes.end(), bytes.begin(), bytes.end());
        // Returns the offset where the bytes now start.
        return at;
    }
    std::vector<std::uint8_t> LongBytes(const std::vector<std::uint32_t>& values) {
        // Encodes the values in the file's byte order into a separate vector, leaving the file
        // untouched.
        std::vector<std::uint8_t> keep;
        keep.swap(FBytes);
        for (auto v : values) U32(v);
        keep.swap(FBytes);
        return keep;
    }
    // SHORT arrays: one value in the entry, two packed for BitsPerSample, more at an offset.
    std::uint32_t ShortsValue(const std::vector<std::uint16_t>& values) {
        // {8, 8} packs to 0x00080008; three or more, such as {8, 8, 8}, are written as data and
        // their offset is returned.
        if (values.size() == 1) return values[0];
        if (values.size() == 2) return std::uint32_t(values[0]) << 16 | values[1];
        std::vector<std::uint8_t> keep;
        keep.swap(FBytes);
        for (auto v : values) U16(v);
        keep.swap(FBytes);
        return Data(keep);
    }

    bool FBig;
    std::vector<std::uint8_t> FBytes;
    // Offset of the four-byte link the next Image patches: first the header's, then the last
    // directory's.
    std::size_t FLink = 4;
};

std::vector<std::uint8_t> Tiff(const TTiffFields& f, bool bigEndian = false) {
    return TTiffFile(bigEndian).Image(f).Bytes();
}

void Load(TPixelGraphic& g, const std::vector<std::uint8_t>& bytes, int index = 0) {
    platform::TMemoryStream s(bytes);
    // An empty extension makes the loader find the reader by the file's content.
    g.LoadIndexFromStream(s, "", index);
}

std::string LoadError(const std::vector<std::uint8_t>& bytes, int index = 0,
                      TPGWarningAction action = pgwaIgnore) {
    TPixelGraphic g;
    // Read warnings are ignored unless a case asks otherwise, so only hard errors show.
    g.SetReadWarningAction(action);
    try {
        Load(g, bytes, index);
    } catch (const std::exception& e) {
        return e.what();
    }
    return "no error";
}

std::vector<TRGB> Colors(const TPixelGraphic& g) {
    std::vector<TRGB> out;
    for (int y = 0; y < g.Height(); ++y)
        for (int x = 0; x < g.Width(); ++x) out.push_back(g.GetPixelColor(x, y));
    return out;
}

// Turns the multi-image switch on for one test.
class TMultiImage {
public:
    // Sets the global switch for the object's lifetime and clears it on destruction, also when an
    // assertion leaves the test early.
    TMultiImage() { PGTIFFMultiImage = true; }
    ~TMultiImage() { PGTIFFMultiImage = false; }
};

TEST(TgaAndTiff, AreRegisteredWithTheirTraits) {
    struct Reader {
        const char *extension, *className;
        bool byContent;
    };
    // TGA is not detected by content; both TIFF extensions are, and all three appear in the file
    // filter.
    for (const Reader r :
         {Reader{"tga", "TTGAFileFormatReader", false}, Reader{"tif", "TTIFFileFormatReader", true},
          Reader{"tiff", "TTIFFFileFormatReader", true}}) {
        const auto& readers = FileFormatReaders();
        const auto it = std::find_if(readers.begin(), readers.end(),
                                     [&](const auto& x) { return x->Extension == r.extension; });
        ASSERT_NE(it, readers.end()) << r.extension;
        EXPECT_EQ((*it)->ClassName(), r.className);
        EXPECT_EQ((*it)->DetectsByContent, r.byContent) << r.extension;
        EXPECT_TRUE((*it)->ListInFilter) << r.extension;
    }
    // The TIFF writers accept every colour resolution in this set, the TGA writer only 256 colours
    // and true colour.
    const TColorResolutions tiffResolutions = ResolutionSet(
        {crBlackWhite, cr16Grays, cr16SystemColors, cr16Colors, cr256Grays, cr256Colors, crTrueColor});
    struct Writer {
        const char *extension, *className, *description;
        bool listed, several;
        TColorResolutions resolutions;
    };
    // Only the tif writer is listed in the filter; both TIFF writers can hold several images.
    for (const Writer w : {
             Writer{"tga", "TTGAFileFormatWriter", "Truevision Targa", true, false,
                    ResolutionSet({cr256Colors, crTrueColor})},
             Writer{"tif", "TTIFFileFormatWriter", "Tagged Image File Format", true, true, tiffResolutions},
             Writer{"tiff", "TTIFFFileFormatWriter", "Tagged Image File Format", false, true,
                    tiffResolutions},
         }) {
        const TFileFormatWriter* writer = FindWriter(w.extension);
        ASSERT_NE(writer, nullptr) << w.extension;
        EXPECT_EQ(writer->ClassName(), w.className);
        EXPECT_EQ(writer->Description, w.description);
        EXPECT_EQ(writer->ListInFilter, w.listed) << w.extension;
        EXPECT_EQ(writer->WritesSeveralImages, w.several) << w.extension;
        EXPECT_EQ(writer->CanWriteResolutions, w.resolutions) << w.extension;
    }
}

TEST(TiffReader, PixelKindsAndPhotometricInterpretations) {
    struct Case {
        const char* name;
        TTiffFields fields;
        bool bigEndian;
        TPixelFormat format;
        TPaletteIdent ident;
        std::vector<TRGB> colors;
    };
    const TRGB white = RGB(255, 255, 255), black = RGB(0, 0, 0);
    // WhiteIsZero gives 255 - v: 0, 255, 1, 128 show as 255, 0, 254, 127. Four-bit grey 15 shows
    // as white. The 1-bit rows 0x40 and 0x80 each fill a byte: bits 0 1 and 1 0. CMYK maps each
    // channel to 255 - min(255, ink + K): 10, 20, 30 with K 200 give 45, 35, 25. Colour maps store
    // 16 bits a channel, all reds first, and the high byte is kept: 0xDDFF shows as 221.
    const Case cases[] = {
        {"BlackIsZero 8 bits",
         {},
         false,
         pf8Bit,
         pGray256,
         {RGB(1, 1, 1), RGB(2, 2, 2), RGB(3, 3, 3), RGB(4, 4, 4)}},
        {"WhiteIsZero 8 bits",
         {.Photometric = 0, .Strips = {{0, 255, 1, 128}}},
         false,
         pf8Bit,
         pGray256,
         {white, black, RGB(254, 254, 254), RGB(127, 127, 127)}},
        {"BlackIsZero 4 bits",
         {.Bits = {4}, .Strips = {{0x0F, 0xF0}}},
         false,
         pf4Bit,
         pGray16,
         {black, white, white, black}},
        {"WhiteIsZero 4 bits",
         {.Bits = {4}, .Photometric = 0, .Strips = {{0x0F, 0xF0}}},
         false,
         pf4Bit,
         pGray16,
         {white, black, black, white}},
        {"bilevel",
         {.Bits = {1}, .Strips = {{0x40, 0x80}}},
         false,
         pf1Bit,
         pBlackWhite,
         {black, white, white, black}},
        {"bilevel WhiteIsZero",
         {.Bits = {1}, .Photometric = 0, .Strips = {{0x40, 0x80}}},
         false,
         pf1Bit,
         pBlackWhite,
         {white, black, black, white}},
        {"RGB big-endian",
         {.Width = 1,
          .Bits = {8, 8, 8},
          .Photometric = 2,
          .SamplesPerPixel = 3,
          .Strips = {{1, 2, 3, 4, 5, 6}}},
         true,
         pf24Bit,
         pTrueColor,
         {RGB(1, 2, 3), RGB(4, 5, 6)}},
        {"RGB with a fourth sample",
         {.Width = 1,
          .Bits = {8, 8, 8, 8},
          .Photometric = 2,
          .SamplesPerPixel = 4,
          .Strips = {{1, 2, 3, 9, 4, 5, 6, 9}}},
         false,
         pf24Bit,
         pTrueColor,
         {RGB(1, 2, 3), RGB(4, 5, 6)}},
        {"CMYK",
         {.Width = 1,
          .Bits = {8, 8, 8, 8},
          .Photometric = 5,
          .SamplesPerPixel = 4,
          .Strips = {{255, 0, 0, 0, 10, 20, 30, 200}}},
         false,
         pf24Bit,
         pTrueColor,
         {RGB(0, 255, 255), RGB(45, 35, 25)}},
        {"palette 8 bits",
         {.Photometric = 3,
          .Strips = {{0, 1, 1, 0}},
          .ColorMap = {0x1000, 0xFF00, 0x2000, 0xEE00, 0x3000, 0xDDFF}},
         false,
         pf8Bit,
         pUnknown,
         {RGB(16, 32, 48), RGB(255, 238, 221), RGB(255, 238, 221), RGB(16, 32, 48)}},
        {"1-bit palette shown black and white",
         {.Bits = {1}, .Photometric = 3, .Strips = {{0x40, 0x80}}, .ColorMap = {0xFF00, 0, 0, 0xFF00, 0, 0}},
         false,
         pf1Bit,
         pBlackWhite,
         {black, white, white, black}},
    };
    for (const auto& c : cases) {
        TPixelGraphic g;
        Load(g, Tiff(c.fields, c.bigEndian));
        EXPECT_EQ(g.PixelFormat(), c.format) << c.name;
        // pUnknown means the ident is not checked, as for the 8-bit colour palette.
        if (c.ident != pUnknown) {
            EXPECT_EQ(g.PaletteIdent(), c.ident) << c.name;
        }
        EXPECT_EQ(Colors(g), c.colors) << c.name;
    }
}

TEST(TiffReader, ColourMapLongerThanTheBitsAddress) {
    // Three 4-bit palette entries' worth (4 bits address 16), but 20 per channel stored: the palette
    // is cut to 16 while green and blue are still found at a third and two thirds of the map.
    std::vector<std::uint16_t> map(60);
    // Red entries hold 0 to 19, green 100 to 119 and blue 200 to 219, each in the high byte.
    for (int i = 0; i < 20; ++i) {
        map[std::size_t(i)] = std::uint16_t(i << 8);
        map[std::size_t(20 + i)] = std::uint16_t((100 + i) << 8);
        map[std::size_t(40 + i)] = std::uint16_t((200 + i) << 8);
    }
    TPixelGraphic g;
    // 0x0F and 0x21 give pixels 0 and 15, then 2 and 1; pixel 15 reads green at 20 + 15 and blue
    // at 40 + 15, giving RGB(15, 115, 215).
    Load(g, Tiff({.Bits = {4}, .Photometric = 3, .Strips = {{0x0F, 0x21}}, .ColorMap = map}));
    EXPECT_EQ(g.PaletteCount(), 16);
    EXPECT_EQ(g.GetPixelColor(1, 0), RGB(15, 115, 215));
    EXPECT_EQ(g.GetPixelColor(0, 1), RGB(2, 102, 202));
}

TEST(TiffReader, PaletteImagesNeverIndexPastTheirPalette) {
    // A map of two entries for pixels up to 5: entries 2 to 5 are black, and the picture written as
    // BMP reads back the same with our reader and with netpbm.
    TPixelGraphic g;
    Load(g, Tiff({.Photometric = 3,
                  .Strips = {{0, 5, 1, 0}},
                  .ColorMap = {0x1000, 0xFF00, 0x2000, 0xEE00, 0x3000, 0xDDFF}}));
    EXPECT_EQ(g.PaletteCount(), 6);
    const std::vector<TRGB> expected = {RGB(16, 32, 48), RGB(0, 0, 0), RGB(255, 238, 221), RGB(16, 32, 48)};
    EXPECT_EQ(Colors(g), expected);
    test::TTempDir dir("tiff-short-map");
    // The save's colour-resolution warning is ignored, so no message box is involved.
    g.SetSaveColorResWarningAction(pgwaIgnore);
    g.SaveToFile(dir.File("short.bmp"));
    TPixelGraphic back;
    back.LoadFromFile(dir.File("short.bmp"));
    EXPECT_EQ(Colors(back), expected);
    // bmptopnm must be on the path; netpbm's decoding of the BMP must match the loaded picture.
    ASSERT_TRUE(test::Shell("bmptopnm " + dir.File("short.bmp") + " > " + dir.File("short.ppm")));
    EXPECT_EQ(test::Difference(g, test::ReadPnm(dir.File("short.ppm"))), "");

    // Without any map there are no colours to show.
    for (const std::uint16_t bits : {std::uint16_t(4), std::uint16_t(8)})
        EXPECT_EQ(LoadError(Tiff({.Bits = {bits}, .Photometric = 3})), "TIFF: Palette image without ColorMap")
            << bits;
}

TEST(TiffReader, StripsAndPackBits) {
    // Four rows in two strips, the second PackBits-coded over a run, a literal and a no-op (-128).
    const std::vector<TRGB> expected = {RGB(1, 1, 1), RGB(2, 2, 2), RGB(3, 3, 3), RGB(4, 4, 4),
                                        RGB(7, 7, 7), RGB(7, 7, 7), RGB(8, 8, 8), RGB(9, 9, 9)};
    TPixelGraphic g;
    // Every strip is PackBits: 0x01 is a literal of 2 bytes, so the first strip holds rows 1 2 and
    // 3 4; in the second, 0xFF repeats 7 twice, 0x80 is skipped and 0x01 copies 8 and 9.
    Load(g, Tiff({.Height = 4,
                  .Compression = 32773,
                  .RowsPerStrip = 2,
                  .Strips = {{0x01, 1, 2, 0x01, 3, 4}, {0xFF, 7, 0x80, 0x01, 8, 9}}}));
    EXPECT_EQ(Colors(g), expected);

    // A tag that occurs more than once: the last one counts, whatever the ones before it hold.
    Load(g, Tiff({.Extra = {{256, 5, 1, 0}, {256, kLong, 1, 1}}}));
    EXPECT_EQ(g.Width(), 1);
    EXPECT_EQ(g.GetPixelColor(0, 1), RGB(2, 2, 2));

    // RowsPerStrip 2^32 - 1 (TIFF's default: one strip) and RowsPerStrip absent with one strip.
    for (std::optional<std::uint32_t> rows :
         {std::optional<std::uint32_t>(0xFFFFFFFF), std::optional<std::uint32_t>()}) {
        Load(g, Tiff({.RowsPerStrip = rows}));
        EXPECT_EQ(g.GetPixelColor(1, 1), RGB(4, 4, 4));
    }
}

TEST(TiffReader, DamagedAndUnsupportedFilesFailWithTheirReason) {
    std::vector<std::uint8_t> notTiff = Tiff({});
    // 42 becomes 43 in the header, so the magic number no longer matches.
    notTiff[2] = 43;
    // A 100-byte file declaring 4 billion strip offsets.
    std::vector<std::uint8_t> billions = Tiff({.Extra = {{273, kLong, 0xFFFFFFFF, 8}}});
    // Padded to at least 100 bytes; the declared count would need over 17 billion bytes of
    // offsets, and the load ends with an early end of file.
    billions.resize(std::max<std::size_t>(billions.size(), 100));
    // A PackBits strip that starts at the file's last byte (the directory link's 0: one literal byte).
    const std::size_t plainSize = Tiff({.Height = 1, .Compression = 32773}).size();
    // The extra entry adds 12 bytes to the directory, so the file is plainSize + 12 long and
    // offset plainSize + 11 is its last byte.
    const auto endsEarly = Tiff(
        {.Height = 1, .Compression = 32773, .Extra = {{273, kLong, 1, std::uint32_t(plainSize + 12 - 1)}}});
    struct Case {
        const char* name;
        std::vector<std::uint8_t> file;
        std::string message;
    };
    // Compression codes without a name are reported by number, a missing tag as 0. The strip-count
    // case has 2 rows at 1 row a strip, so 2 strips, but 3 offsets. 0xFD is a run of 257 - 253 = 4
    // bytes in a 2-byte row. PlanarConfiguration 2 is refused.
    const Case cases[] = {
        {"LZW", Tiff({.Compression = 5}), "TIFF: Unsupported compression LZW"},
        {"CCITT 1D", Tiff({.Compression = 2}), "TIFF: Unsupported compression CCITT 1D"},
        {"Group 3", Tiff({.Compression = 3}), "TIFF: Unsupported compression Group 3 Fax"},
        {"Group 4", Tiff({.Compression = 4}), "TIFF: Unsupported compression Group 4 Fax"},
        {"JPEG", Tiff({.Compression = 6}), "TIFF: Unsupported compression JPEG"},
        {"Deflate", Tiff({.Compression = 8}), "TIFF: Unsupported compression 8"},
        {"no Compression tag", Tiff({.Compression = std::nullopt}), "TIFF: Unsupported compression 0"},
        {"no SamplesPerPixel", Tiff({.SamplesPerPixel = std::nullopt}), "TIFF: Invalid SamplesPerPixel"},
        {"two samples", Tiff({.Bits = {8, 8}, .SamplesPerPixel = 2}), "TIFF: Invalid SamplesPerPixel"},
        {"one BitsPerSample for three", Tiff({.Photometric = 2, .SamplesPerPixel = 3}),
         "TIFF: Invalid count of SamplesPerPixel"},
        {"16-bit grey", Tiff({.Bits = {16}}), "TIFF: Invalid SamplesPerPixel"},
        {"planar", Tiff({.Extra = {{284, kShort, 1, 2}}}), "TIFF: PlanarConfiguration invalid"},
        {"no RowsPerStrip, two strips", Tiff({.Strips = {{1, 2}, {3, 4}}}), "TIFF: Invalid RowsPerStrip"},
        {"strip count", Tiff({.RowsPerStrip = 1, .Strips = {{1, 2}, {3, 4}, {5, 6}}}),
         "TIFF: NumStripOffsets<>(ImageLength+RowsPerStrip-1) div RowsPerStrip"},
        {"width as RATIONAL", Tiff({.Extra = {{256, 5, 1, 8}}}), "TIFF: Unsupported field Type: 5"},
        {"zero width", Tiff({.Width = 0}), "TIFF: Width = 0 or Height = 0"},
        {"raster beyond 64 bits",
         Tiff({.Width = INT32_MAX,
               .Height = INT32_MAX,
               .Bits = {8, 8, 8},
               .Photometric = 2,
               .SamplesPerPixel = 3}),
         "TIFF: Invalid size of image"},
        {"width beyond 31 bits", Tiff({.Width = 0x80000000u, .Height = 1, .Bits = {1}}),
         "TIFF: Invalid size of image"},
        {"4 billion strip offsets", billions, "TIFF: Unexpected end of file"},
        {"PackBits ends early", endsEarly, "TIFF: Unexpected end of file"},
        {"PackBits packet past the row", Tiff({.Height = 1, .Compression = 32773, .Strips = {{0xFD, 1}}}),
         "TIFF (PackBits): Invalid count of bytes in row 0"},
        {"strip beyond the file", Tiff({.Extra = {{273, kLong, 1, 5000}}}), "TIFF: Unexpected end of file"},
        {"second image", Tiff({}), "TIFF: Index invalid"},
    };
    // Only the second-image case is loaded at index 1.
    for (const auto& c : cases)
        EXPECT_EQ(LoadError(c.file, std::string(c.name) == "second image" ? 1 : 0), c.message) << c.name;
    // Files that only start like a TIFF are not taken by content, and the reader itself refuses them.
    EXPECT_EQ(LoadError(notTiff), "Unknown file format");
    // No reader takes the changed magic number by content; read directly, both it and the mixed
    // mark I M are refused as not TIFF.
    for (const auto& bytes : {notTiff, std::vector<std::uint8_t>{'I', 'M', 42, 0, 8, 0, 0, 0}}) {
        platform::TMemoryStream s(bytes);
        TPixelGraphic g;
        TTIFFileFormatReader reader;
        try {
            reader.Read(s, g, 0);
            ADD_FAILURE();
        } catch (const EPGTIFFileFormatReader& e) {
            EXPECT_STREQ(e.what(), "TIFF: Not a TIF file");
        }
    }
}

TEST(TiffReader, StripCountWarningFollowsTheWarningAction) {
    // One strip that holds both rows while RowsPerStrip says one.
    const auto file = Tiff({.RowsPerStrip = 1});
    struct Case {
        TPGWarningAction action;
        platform::TModalResult answer;
        bool loads;
        int boxes;
    };
    // Ignore loads silently; OKBox shows one box and loads; OKCancelBox loads on OK and fails with
    // the warning's text on Cancel; Raise fails without a box.
    const Case cases[] = {
        {pgwaIgnore, platform::TModalResult::mrOK, true, 0},
        {pgwaOKBox, platform::TModalResult::mrOK, true, 1},
        {pgwaOKCancelBox, platform::TModalResult::mrOK, true, 1},
        {pgwaOKCancelBox, platform::TModalResult::mrCancel, false, 1},
        {pgwaRaise, platform::TModalResult::mrOK, false, 0},
    };
    for (const auto& c : cases) {
        std::vector<platform::TMessageBoxRequest> boxes;
        // The scoped handler records each box and answers with the case's result; it is replaced
        // each iteration.
        platform::TScopedMessageBoxHandler recorder([&](const platform::TMessageBoxRequest& r) {
            boxes.push_back(r);
            return c.answer;
        });
        TPixelGraphic g;
        g.SetReadWarningAction(c.action);
        // Two rows at RowsPerStrip 1 call for 2 strip offsets, but the file has one.
        const std::string text = "TIFF: NumStripOffsets<>(ImageLength+RowsPerStrip-1) div RowsPerStrip";
        if (c.loads) {
            Load(g, file);
            EXPECT_EQ(g.GetPixelColor(1, 1), RGB(4, 4, 4)) << int(c.action);
        } else {
            EXPECT_EQ(LoadError(file, 0, c.action), text) << int(c.action);
        }
        ASSERT_EQ(int(boxes.size()), c.boxes) << int(c.action);
        if (!boxes.empty()) {
            EXPECT_EQ(boxes[0].Caption, "TIFF-Warning");
            EXPECT_EQ(boxes[0].Text, text);
            EXPECT_EQ(boxes[0].Type, platform::TMsgDlgType::mtWarning);
            // OK-Cancel boxes carry two buttons, OK boxes one.
            EXPECT_EQ(boxes[0].Buttons.size(), c.action == pgwaOKCancelBox ? 2u : 1u);
        }
    }
}

TEST(TiffReader, ImagesOfAChainByIndex) {
    // Two images chained through TTiffFile: a 1 x 1 and a 2 x 1.
    TTiffFile file;
    file.Image({.Width = 1, .Height = 1, .Strips = {{10}}});
    file.Image({.Width = 2, .Height = 1, .Strips = {{20, 30}}});
    TPixelGraphic g;
    TPGImageInfo info;
    {
        // Without the switch only the first image is seen.
        Load(g, file.Bytes());
        EXPECT_EQ(g.Width(), 1);
        platform::TMemoryStream s(file.Bytes());
        ASSERT_TRUE(GetImageInfo(s, "", 0, info));
        EXPECT_EQ(info.ImageCount, 1);
        EXPECT_EQ(LoadError(file.Bytes(), 1), "TIFF: Index invalid");
    }
    // The switch stays on until the end of the test.
    TMultiImage multi;
    Load(g, file.Bytes(), 1);
    EXPECT_EQ(Colors(g), (std::vector<TRGB>{RGB(20, 20, 20), RGB(30, 30, 30)}));
    platform::TMemoryStream s(file.Bytes());
    ASSERT_TRUE(GetImageInfo(s, "", 1, info));
    EXPECT_EQ(info.ImageCount, 2);
    EXPECT_EQ(info.Width, 2);
    // Index 2 is past the two images of the chain.
    EXPECT_EQ(LoadError(file.Bytes(), 2), "TIFF: Index invalid");

    // A chain that leaves the file counts as one image, the first.
    std::vector<std::uint8_t> broken = file.Bytes();
    // With the layout above the directories end at byte 192; the link's low byte 0xF0 points to
    // 240, past the file's end.
    broken[broken.size() - 4] = 0xF0; // the second directory's link
    Load(g, broken, 0);
    platform::TMemoryStream b(broken);
    ASSERT_TRUE(GetImageInfo(b, "", 0, info));
    // Loading index 0 still works and the count is 1, though the switch is on.
    EXPECT_EQ(info.ImageCount, 1);
}

TEST(TiffInfo, SubFormatDetailsAndColours) {
    struct Case {
        TTiffFields fields;
        bool bigEndian;
        const char *subFormat, *details, *colors;
        int bits;
    };
    // The sub-format joins the byte-order letter, the compression name (abbreviated for faxes) and
    // the photometric name; unsupported compressions still give info, flagged in Details; colours
    // follow the bits: 1 gives 2, 4 gives 16, 8 gives 256, 24 and 32 give 16.7 M.
    const Case cases[] = {
        {{}, false, "I, Uncompr., BlackIsZero", "", "256", 8},
        {{.Bits = {4}, .Compression = 32773, .Photometric = 0},
         true,
         "M, PackBits, WhiteIsZero",
         "",
         "16",
         4},
        {{.Bits = {1}, .Compression = 2},
         false,
         "I, CCITT 1D, BlackIsZero",
         "(Unsupported compression)",
         "2",
         1},
        {{.Compression = 5, .Photometric = 3},
         false,
         "I, LZW, RGB Palette",
         "(Unsupported compression)",
         "256",
         8},
        {{.Bits = {8, 8, 8}, .Compression = 6, .Photometric = 2, .SamplesPerPixel = 3},
         false,
         "I, JPEG, RGB",
         "(Unsupported compression)",
         "16.7 M",
         24},
        {{.Bits = {8, 8, 8, 8}, .Compression = 4, .Photometric = 5, .SamplesPerPixel = 4},
         false,
         "I, Group 4 F., CMYK",
         "(Unsupported compression)",
         "16.7 M",
         32},
    };
    for (const auto& c : cases) {
        platform::TMemoryStream s(Tiff(c.fields, c.bigEndian));
        TPGImageInfo info;
        ASSERT_TRUE(GetImageInfo(s, "", 0, info)) << c.subFormat;
        EXPECT_EQ(info.Description, "Tagged Image File Format");
        EXPECT_EQ(info.SubFormat, c.subFormat);
        EXPECT_EQ(info.Details, c.details) << c.subFormat;
        EXPECT_EQ(info.Colors, c.colors) << c.subFormat;
        EXPECT_EQ(info.BitsPerPixel, c.bits) << c.subFormat;
        EXPECT_EQ(info.Width, 2);
        EXPECT_EQ(info.Height, 2);
    }
}

TEST(TiffReader, FilesOfOtherProgramsAsNetpbmDecodesThem) {
    test::TTempDir dir("tiff-peers");
    // Needs netpbm, libtiff's tiffcp and ImageMagick's convert-im6.q16 on the path; the sources
    // are made in the test's directory.
    ASSERT_TRUE(test::Shell("cd " + dir.File("") +
                            " && ppmpat -g2 -color=rgb:ff/40/00,rgb:00/80/ff 37 11 >rgb.ppm"
                            " && pnmquant 12 rgb.ppm >pal.ppm && pgmramp -diag 37 11 >gray.pgm"
                            " && pamditherbw gray.pgm | pamtopnm >bw.pbm"));
    const std::pair<const char*, const char*> cases[] = {
        {"rgb", "pamtotiff -none -truecolor rgb.ppm"},
        {"rgb-packbits", "pamtotiff -packbits -truecolor -rowsperstrip 3 rgb.ppm"},
        {"gray", "pamtotiff -none gray.pgm"},
        {"miniswhite", "pamtotiff -packbits -miniswhite gray.pgm"},
        {"bilevel", "pamtotiff -none bw.pbm"},
        {"bilevel-miniswhite", "pamtotiff -packbits -miniswhite bw.pbm"},
        {"palette", "pamtotiff -none pal.ppm"},
        {"palette4", "pamtotiff -packbits -indexbits 4 pal.ppm"},
        {"tiffcp-packbits",
         "pamtotiff -none -truecolor rgb.ppm >t.tif && tiffcp -c packbits t.tif out.tif && cat out.tif"},
        {"im-bigendian", "convert-im6.q16 rgb.ppm -endian MSB -compress None tif:-"},
        {"im-cmyk-pure",
         "convert-im6.q16 -size 5x3 xc:cyan xc:magenta xc:yellow -append -colorspace CMYK -depth 8 "
         "-compress None tif:-"},
    };
    for (const auto& [name, command] : cases) {
        const std::string tif = dir.File(std::string(name) + ".tif");
        ASSERT_TRUE(test::Shell("cd " + dir.File("") + " && " + command + " >" + tif)) << name;
        // tifftopnm writes the reference each decoding is compared with.
        ASSERT_TRUE(test::Shell("tifftopnm " + tif + " >" + dir.File("ref.pnm"))) << name;
        TPixelGraphic g;
        g.LoadFromFile(tif);
        EXPECT_EQ(test::Difference(g, test::ReadPnm(dir.File("ref.pnm"))), "") << name;
    }
    // LZW is refused by name.
    const std::string lzw = dir.File("lzw.tif");
    ASSERT_TRUE(test::Shell("pamtotiff -lzw " + dir.File("gray.pgm") + " >" + lzw));
    TPixelGraphic g;
    try {
        g.LoadFromFile(lzw);
        ADD_FAILURE() << "LZW loaded";
    } catch (const EPGTIFFileFormatReader& e) {
        EXPECT_STREQ(e.what(), "TIFF: Unsupported compression LZW");
    }
}

TEST(PackBits, RunsLiteralsAndPairs) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> row, packed;
    };
    std::vector<std::uint8_t> run300(300, 7);
    std::vector<std::uint8_t> literal130(130);
    for (std::size_t i = 0; i < literal130.size(); ++i) literal130[i] = std::uint8_t(i);
    // A literal header n copies n + 1 bytes: 127 covers bytes 0 to 127, then 1 covers 128 and 129.
    std::vector<std::uint8_t> packed130 = {127};
    packed130.insert(packed130.end(), literal130.begin(), literal130.begin() + 128);
    packed130.insert(packed130.end(), {1, 128, 129});
    // Run headers are 257 - n as a byte: 0x81 repeats 128 times, 0xD5 44 times, 0xFF 2 and 0xFE 3.
    // A lone pair between literals stays in the literal, but a pair followed by a run of three is
    // coded as its own run.
    const Case cases[] = {
        {"300 equal bytes: 128, 128, 44", run300, {0x81, 7, 0x81, 7, 0xD5, 7}},
        {"a run of 129 leaves one", std::vector<std::uint8_t>(129, 3), {0x81, 3, 0x00, 3}},
        {"literal of 130", literal130, packed130},
        {"a pair inside literals stays literal", {1, 2, 2, 3}, {3, 1, 2, 2, 3}},
        {"a pair before a run of three", {5, 5, 6, 6, 6}, {0xFF, 5, 0xFE, 6}},
        {"three equal after a literal", {1, 4, 4, 4}, {0, 1, 0xFE, 4}},
        {"one byte", {9}, {0, 9}},
        {"nothing", {}, {}},
    };
    for (const auto& c : cases) {
        std::vector<std::uint8_t> out;
        PackBitsEncode(c.row, out);
        EXPECT_EQ(out, c.packed) << c.name;
    }
}

// The directory of a TIFF file as tag -> (type, count, value or offset), read independently.
struct TDirectoryView {
    bool BigEndian = false;
    // The map keeps the last entry of a repeated tag; Order lists every entry as stored.
    std::map<int, std::tuple<int, std::uint32_t, std::uint32_t>> Fields;
    std::vector<int> Order;
    std::uint32_t Next = 0;
    // Reads in the byte order ReadDirectory found from the first header byte.
    std::uint32_t U16(const std::vector<std::uint8_t>& b, std::size_t at) const {
        return BigEndian ? std::uint32_t(b[at] << 8 | b[at + 1]) : std::uint32_t(b[at] | b[at + 1] << 8);
    }
    std::uint32_t U32(const std::vector<std::uint8_t>& b, std::size_t at) const {
        return BigEndian ? U16(b, at) << 16 | U16(b, at + 2) : U16(b, at) | U16(b, at + 2) << 16;
    }
};

TDirectoryView ReadDirectory(const std::vector<std::uint8_t>& b, std::uint32_t ifd = 0) {
    TDirectoryView d;
    d.BigEndian = b[0] == 'M';
    // An ifd of 0 means the first directory, found at header offset 4.
    if (ifd == 0) ifd = d.U32(b, 4);
    const std::uint32_t n = d.U16(b, ifd);
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::size_t e = ifd + 2 + 12 * i;
        const int tag = int(d.U16(b, e)), type = int(d.U16(b, e + 2));
        const std::uint32_t count = d.U32(b, e + 4);
        // A single SHORT sits in the first two bytes of the field; everything else is read as four
        // bytes, offsets included.
        const std::uint32_t value = type == kShort && count == 1 ? d.U16(b, e + 8) : d.U32(b, e + 8);
        d.Fields[tag] = {type, count, value};
        d.Order.push_back(tag);
    }
    // The next-directory link follows the n 12-byte entries.
    d.Next = d.U32(b, ifd + 2 + 12 * n);
    return d;
}

TEST(TiffWriter, DirectoryOfATrueColourImageFieldByField) {
    TPixelGraphic g;
    g.SetSize(5000, 7, pf24Bit); // 15000 bytes a row: two rows a strip, four strips
    g.SetPixel(0, 0, RGB(1, 2, 3));
    platform::TMemoryStream s;
    g.SaveToStreamAs(s, "tif");
    const auto& b = s.Bytes();
    ASSERT_GT(b.size(), 8u);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), std::string("II*\0", 4));
    const TDirectoryView d = ReadDirectory(b);
    // Tags must come in ascending order, from NewSubfileType to ResolutionUnit.
    EXPECT_EQ(d.Order, (std::vector<int>{254, 256, 257, 258, 259, 262, 273, 277, 278, 279, 282, 283, 296}));
    using F = std::tuple<int, std::uint32_t, std::uint32_t>;
    EXPECT_EQ(d.Fields.at(254), F(kLong, 1, 0));
    EXPECT_EQ(d.Fields.at(256), F(kLong, 1, 5000));
    EXPECT_EQ(d.Fields.at(257), F(kLong, 1, 7));
    EXPECT_EQ(std::get<1>(d.Fields.at(258)), 3u);
    const std::uint32_t bitsAt = std::get<2>(d.Fields.at(258));
    // Three SHORTs do not fit the entry, so 258 holds an offset to 8, 8, 8.
    EXPECT_EQ((std::vector<std::uint32_t>{d.U16(b, bitsAt), d.U16(b, bitsAt + 2), d.U16(b, bitsAt + 4)}),
              (std::vector<std::uint32_t>{8, 8, 8}));
    EXPECT_EQ(d.Fields.at(259), F(kShort, 1, 1));
    EXPECT_EQ(d.Fields.at(262), F(kShort, 1, 2));
    EXPECT_EQ(d.Fields.at(277), F(kShort, 1, 3));
    EXPECT_EQ(d.Fields.at(278), F(kLong, 1, 2));
    EXPECT_EQ(std::get<1>(d.Fields.at(273)), 4u);
    EXPECT_EQ(std::get<1>(d.Fields.at(279)), 4u);
    // X and Y resolution are RATIONALs at an offset: 300 / 1.
    for (int tag : {282, 283}) {
        const std::uint32_t at = std::get<2>(d.Fields.at(tag));
        EXPECT_EQ(d.U32(b, at), 300u);
        EXPECT_EQ(d.U32(b, at + 4), 1u);
    }
    EXPECT_EQ(d.Fields.at(296), F(kShort, 1, 2));
    EXPECT_EQ(d.Next, 0u);
    const std::uint32_t offsets = std::get<2>(d.Fields.at(273)), counts = std::get<2>(d.Fields.at(279));
    // Counts stay within 32767 bytes per strip, and every strip starts on an even offset.
    for (std::uint32_t i = 0; i < 4; ++i) {
        EXPECT_LE(d.U32(b, counts + 4 * i), 32767u);
        EXPECT_EQ(d.U32(b, counts + 4 * i), i < 3 ? 30000u : 15000u);
        EXPECT_EQ(d.U32(b, offsets + 4 * i) % 2, 0u);
    }
    // The first pixel in red, green, blue order.
    const std::uint32_t first = d.U32(b, offsets);
    // The first strip begins with the top-left pixel, red first.
    EXPECT_EQ((std::vector<std::uint8_t>{b[first], b[first + 1], b[first + 2]}),
              (std::vector<std::uint8_t>{1, 2, 3}));
}

TEST(TiffWriter, PackBitsRowsAndPaletteMap) {
    // The global setting is restored right after the save, before any check can leave the test
    // early.
    PGTIFFCompression = 32773;
    TPixelGraphic g;
    g.SetSize(300, 2, pf8Bit);
    g.SetPaletteCount(3);
    g.SetPaletteEntry(2, RGB(10, 20, 30));
    for (int x = 0; x < 300; ++x) g.SetPixel(x, 0, 2);
    g.SetPixel(0, 1, 1);
    platform::TMemoryStream s;
    g.SaveToStreamAs(s, "tiff");
    PGTIFFCompression = 1;
    const auto& b = s.Bytes();
    const TDirectoryView d = ReadDirectory(b);
    EXPECT_EQ(d.Order.size(), 14u);
    EXPECT_EQ(d.Fields.at(259), std::make_tuple(int(kShort), 1u, 32773u));
    EXPECT_EQ(d.Fields.at(262), std::make_tuple(int(kShort), 1u, 3u));
    // ColorMap counts 3 x 256 = 768 SHORTs, though the palette holds 3 entries.
    EXPECT_EQ(std::get<1>(d.Fields.at(320)), 768u);
    const std::uint32_t map = std::get<2>(d.Fields.at(320));
    // Each 8-bit channel is widened by 256, so red 10 becomes 2560; entry 2's red is at 2 * 2
    // bytes, its green 256 entries later and its blue 512 later.
    EXPECT_EQ(d.U16(b, map + 2 * 2), 10u * 256);
    EXPECT_EQ(d.U16(b, map + 2 * (256 + 2)), 20u * 256);
    EXPECT_EQ(d.U16(b, map + 2 * (512 + 2)), 30u * 256);
    // Entry 3 lies beyond the three-entry palette and is written as 0.
    EXPECT_EQ(d.U16(b, map + 2 * 3), 0u);
    // One strip: the top row as 128, 128 and 44 equal bytes, then the second row.
    EXPECT_EQ(std::get<2>(d.Fields.at(278)), 2u);
    const std::uint32_t at = std::get<2>(d.Fields.at(273));
    const std::vector<std::uint8_t> top(b.begin() + at, b.begin() + at + 6);
    // The 300 equal indices of the top row pack as in the PackBits encoder test.
    EXPECT_EQ(top, (std::vector<std::uint8_t>{0x81, 2, 0x81, 2, 0xD5, 2}));
    TPixelGraphic back;
    Load(back, b);
    EXPECT_EQ(Colors(back), Colors(g));
}

TEST(TiffWriter, RefusesAnEmptyImageAndAnUnknownCompression) {
    TTIFFileFormatWriter writer;
    TPixelGraphic empty;
    platform::TMemoryStream s;
    try {
        writer.Write(s, empty);
        ADD_FAILURE();
    } catch (const EPGTIFFileFormatWriter& e) {
        EXPECT_STREQ(e.what(), "TIFF: Width = 0 or Height = 0");
    }
    // Compression 5 is not one the writer produces; the global is restored after the check.
    PGTIFFCompression = 5;
    TPixelGraphic g;
    g.SetSize(1, 1, pf24Bit);
    try {
        writer.Write(s, g);
        ADD_FAILURE();
    } catch (const EPGTIFFileFormatWriter& e) {
        EXPECT_STREQ(e.what(), "TIFF: Internal Error");
    }
    PGTIFFCompression = 1;
}

// Every pixel format under every writer setting, checked by tiffinfo, netpbm and our reader.
TEST(TiffWriter, RoundTripsThroughLibtiffAndNetpbm) {
    test::TTempDir dir("tiff-round");
    // Builds a 45 x 9 picture: true colour as gradients, otherwise indices x / 3 + y for x below
    // 30 and 2 beyond, with a made palette when the ident is pUnknown.
    auto image = [](TPixelFormat format, TPaletteIdent ident) {
        auto g = std::make_unique<TPixelGraphic>();
        g->SetSize(45, 9, format);
        if (format == pf24Bit) {
            for (int y = 0; y < 9; ++y)
                for (int x = 0; x < 45; ++x)
                    g->SetPixel(
                        x, y, RGB(std::uint8_t(x * 5), std::uint8_t(y * 28), std::uint8_t(x < 20 ? 9 : 200)));
            return g;
        }
        if (ident == pUnknown) {
            const int n = PaletteSizeOf(format);
            g->SetPaletteCount(n);
            for (int i = 0; i < n; ++i) g->SetPaletteEntry(i, RGB(std::uint8_t(i * 37), std::uint8_t(i), 99));
        } else {
            g->SetPaletteIdent(ident);
        }
        const std::uint32_t n = std::uint32_t(PaletteSizeOf(format));
        // Indices wrap to the palette size: for bilevel, n = 2, so x = 7, y = 1 gives (2 + 1) % 2
        // = 1.
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 45; ++x) g->SetPixel(x, y, std::uint32_t(x < 30 ? x / 3 + y : 2) % n);
        return g;
    };
    struct Kind {
        const char* name;
        TPixelFormat format;
        TPaletteIdent ident;
    };
    const Kind kinds[] = {{"bilevel", pf1Bit, pBlackWhite}, {"grey16", pf4Bit, pGray16},
                          {"colour16", pf4Bit, pUnknown},   {"grey256", pf8Bit, pGray256},
                          {"colour256", pf8Bit, pUnknown},  {"true colour", pf24Bit, pTrueColor}};
    struct Setting {
        const char* name;
        std::uint16_t compression;
        bool bigEndian, whiteIsZero, cmyk;
    };
    const Setting settings[] = {{"plain", 1, false, false, false},
                                {"PackBits", 32773, false, false, false},
                                {"big-endian PackBits", 32773, true, false, false},
                                {"WhiteIsZero", 1, false, true, false},
                                {"CMYK", 32773, true, false, true}};
    for (const auto& s : settings) {
        // Each setting is applied through the writer's globals before its pictures are saved; all
        // are reset after the loop.
        PGTIFFCompression = s.compression;
        PGTIFFBigEndian = s.bigEndian;
        PGTIFFWhiteIsZero = s.whiteIsZero;
        PGTIFFWriteCMYK = s.cmyk;
        for (const auto& k : kinds) {
            const auto g = image(k.format, k.ident);
            const std::string file = dir.File("out.tif");
            g->SaveToFile(file);
            const std::string where = std::string(s.name) + " " + k.name;
            // tiffinfo must read the directory and report the size.
            EXPECT_TRUE(test::Shell("tiffinfo -D " + file + " | grep -q 'Image Width: 45 Image Length: 9'"))
                << where;
            TPixelGraphic back;
            back.LoadFromFile(file);
            EXPECT_EQ(back.PixelFormat(), k.format) << where;
            EXPECT_EQ(Colors(back), Colors(*g)) << where;
            // netpbm turns CMYK into RGB with another formula; ours goes back exactly.
            if (s.cmyk && k.format == pf24Bit) continue;
            ASSERT_TRUE(test::Shell("tifftopnm " + file + " >" + dir.File("ref.pnm"))) << where;
            EXPECT_EQ(test::Difference(*g, test::ReadPnm(dir.File("ref.pnm"))), "") << where;
        }
    }
    PGTIFFCompression = 1;
    PGTIFFBigEndian = PGTIFFWhiteIsZero = PGTIFFWriteCMYK = false;
}

TEST(TiffWriter, SeveralImagesInOneFile) {
    test::TTempDir dir("tiff-multi");
    TPixelGraphic first, second;
    first.SetSize(3, 2, pf24Bit);
    first.SetPixel(2, 1, RGB(9, 8, 7));
    second.SetSize(5, 4, pf8Bit);
    second.SetPaletteIdent(pGray256);
    second.SetPixel(4, 3, 200);
    TPixelGraphic* images[] = {&first, &second};
    const std::string file = dir.File("two.tif");
    // Both pictures go into one file, which tiffinfo must list as two directories.
    SaveImagesToFile(file, images);
    EXPECT_TRUE(test::Shell("test $(tiffinfo " + file + " | grep -c 'TIFF Directory at') = 2"));
    // Reading index 1 needs the multi-image switch.
    TMultiImage multi;
    TPixelGraphic back;
    back.LoadIndexFromFile(file, 1);
    EXPECT_EQ(Colors(back), Colors(second));
    back.LoadIndexFromFile(file, 0);
    EXPECT_EQ(Colors(back), Colors(first));
    TPGImageInfo info;
    ASSERT_TRUE(GetImageInfo(file, 0, info));
    EXPECT_EQ(info.ImageCount, 2);

    // A format that holds one image takes no more.
    try {
        SaveImagesToFile(dir.File("two.tga"), images);
        ADD_FAILURE();
    } catch (const EPixelGraphic& e) {
        // The TGA writer does not write several images, so the call throws before the file is
        // created.
        EXPECT_STREQ(e.what(), "TTGAFileFormatWriter.WritesSeveralImages invalid");
    }
    EXPECT_FALSE(std::filesystem::exists(dir.File("two.tga")));
}

} // namespace
} // namespace pg
