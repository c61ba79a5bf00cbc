// What a failed read or write is, for a caller that acts on it: files of every format, cut, corrupt,
// of a variant not read, too large, or on a failing stream, each caught by its kind and its format's
// class, and the information call that says why it failed.
#include "BmpFixtures.h"
#include "PeerTools.h"
#include "pgraphic/Exceptions.h"
#include "pgraphic/FileFormat.h"
#include "pgraphic/PixelGraphic.h"
#include "platform/Stream.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <zlib.h>

namespace pg {
namespace {

using TFile = std::vector<std::uint8_t>;

// A small picture written by the library's own writer for `extension`.
TFile Written(std::string_view extension, const TCodecSettings& settings = TCodecSettings{}) {
    TPixelGraphic g;
    g.SetSize(40, 30, pf24Bit);
    for (std::int32_t y = 0; y < g.Height(); ++y)
        for (std::int32_t x = 0; x < g.Width(); ++x)
            g.SetPixelColor(x, y, RGB(std::uint8_t(6 * x), std::uint8_t(8 * y), std::uint8_t(x * y)));
    g.SetSaveColorResWarningAction(pgwaIgnore);
    platform::TMemoryStream s;
    g.SaveToStreamAs(s, extension, settings);
    return s.Bytes();
}

TFile Cut(TFile file, std::size_t keep) {
    file.resize(keep);
    return file;
}

TFile Patched(TFile file, std::size_t at, std::initializer_list<std::uint8_t> bytes) {
    std::copy(bytes.begin(), bytes.end(), file.begin() + std::ptrdiff_t(at));
    return file;
}

TFile Text(std::string_view s) {
    return {s.begin(), s.end()};
}

void PutBigEndian(TFile& file, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) file.push_back(std::uint8_t(v >> shift));
}

// A PNG of the given size: its header chunk and an empty data chunk, with correct checksums.
TFile PngHeader(std::uint32_t width, std::uint32_t height) {
    TFile file = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    PutBigEndian(file, width);
    PutBigEndian(file, height);
    file.insert(file.end(), {8, 2, 0, 0, 0});
    PutBigEndian(file, std::uint32_t(crc32(0, file.data() + 12, 17)));
    file.insert(file.end(), {0, 0, 0, 0, 'I', 'D', 'A', 'T'});
    PutBigEndian(file, std::uint32_t(crc32(0, file.data() + file.size() - 4, 4)));
    return file;
}

// A 128-byte PCX header: 8 bits in `planes` planes, width x height.
TFile PcxHeader(int planes, std::uint16_t width, std::uint16_t height) {
    test::TBytes b;
    b.U8(0x0A).U8(5).U8(1).U8(8).U16(0).U16(0).U16(width - 1).U16(height - 1).U16(72).U16(72).Zeros(48);
    b.U8(0).U8(std::uint32_t(planes)).U16(width).U16(1).Zeros(58);
    return b.Bytes();
}

// An 18-byte TGA header of an uncompressed true-colour picture of `depth` bits.
TFile TgaHeader(int depth, std::uint16_t width, std::uint16_t height) {
    test::TBytes b;
    b.U8(0).U8(0).U8(2).Zeros(5).U16(0).U16(0).U16(width).U16(height).U8(std::uint32_t(depth)).U8(0x20);
    return b.Bytes();
}

// A little-endian TIFF of one directory with the given tags, every value a SHORT or LONG in place.
TFile Tiff(std::initializer_list<std::pair<std::uint16_t, std::uint32_t>> tags) {
    test::TBytes b;
    b.Raw({'I', 'I'}).U16(42).U32(8).U16(std::uint32_t(tags.size()));
    for (auto [tag, value] : tags) b.U16(tag).U16(4).U32(1).U32(value);
    b.U32(0).Zeros(64);
    return b.Bytes();
}

// Headers and four bytes of pixels.
TFile Bmp(const test::TInfoHeaderFields& fields) {
    return test::BmpWithInfoHeader(fields).Zeros(4).Bytes();
}

struct TCase {
    std::string Name;
    std::string Extension; // what the reader is found by when the content does not say
    TFile File;
    TPGFailureKind Kind;
    std::string Format;
};

std::vector<TCase> Cases() {
    TCodecSettings packBits;
    packBits.TIFFCompression = 32773;
    const TFile bmp = Written("bmp"), tga = Written("tga"), tif = Written("tif", packBits),
                png = Written("png"), jpg = Written("jpg"), ppm = Written("ppm");
    using K = TPGFailureKind;
    return {
        // The data ends in a fixed-size header and in the middle of coded data alike: one kind.
        {"bmp cut in its header", "bmp", Cut(bmp, 20), K::FileCut, "BMP"},
        {"bmp cut in its colour masks", "bmp", Cut(Bmp({.BitCount = 16, .Compression = 3}), 14 + 40 + 6),
         K::FileCut, "BMP"},
        {"pcx cut in its header", "pcx", Cut(PcxHeader(3, 4, 4), 60), K::FileCut, "PCX"},
        {"pcx cut in its lines", "pcx", PcxHeader(3, 4, 4), K::FileCut, "PCX"},
        {"ppm cut in its header", "ppm", Text("P3\n4 "), K::FileCut, "PxM"},
        {"tga cut in its header", "tga", Cut(tga, 10), K::FileCut, "TGA"},
        {"tif cut in its directory", "tif", Cut(tif, 12), K::FileCut, "TIFF"},
        {"tif cut in its strips", "tif", Cut(tif, tif.size() * 2 / 3), K::FileCut, "TIFF"},
        {"png cut in its header", "png", Cut(png, 20), K::FileCut, "PNG"},
        {"png cut in its data", "png", Cut(png, png.size() / 2), K::FileCut, "PNG"},
        {"jpg cut in its data", "jpg", Cut(jpg, jpg.size() / 2), K::FileCut, "JPG"},

        {"bmp of no planes", "bmp", Bmp({.Planes = 0}), K::FileCorrupt, "BMP"},
        {"pgm of width 0", "pgm", Text("P5 0 1 255\n"), K::FileCorrupt, "PxM"},
        {"tif of no width", "tif", Tiff({{257, 1}, {258, 8}, {259, 1}, {262, 1}, {273, 100}, {277, 1}}),
         K::FileCorrupt, "TIFF"},
        {"png with a bad checksum", "png", Patched(png, 29, {0xDE, 0xAD}), K::FileCorrupt, "PNG"},
        {"jpg of no frame", "jpg", Text("\xFF\xD8\xFF\xD9"), K::FileCorrupt, "JPG"},

        {"bmp in JPEG compression", "bmp", Bmp({.Compression = 4}), K::FileUnsupported, "BMP"},
        {"bmp of a 64-byte header", "bmp", Patched(bmp, 14, {64}), K::FileUnsupported, "BMP"},
        {"pcx of two planes", "pcx", PcxHeader(2, 4, 4), K::FileUnsupported, "PCX"},
        {"pgm of two-byte samples", "pgm", Text("P5 1 1 65535\n\1\2"), K::FileUnsupported, "PxM"},
        {"tga of 15 bits", "tga", TgaHeader(15, 2, 2), K::FileUnsupported, "TGA"},
        {"tif in LZW", "tif", Tiff({{256, 2}, {257, 2}, {258, 8}, {259, 5}, {262, 1}, {273, 100}, {277, 1}}),
         K::FileUnsupported, "TIFF"},

        {"bmp larger than held", "bmp", Bmp({.Width = 100000, .Height = 100000}), K::TooLarge, "BMP"},
        {"pcx larger than held", "pcx", PcxHeader(3, 30000, 30000), K::TooLarge, "PCX"},
        {"ppm larger than held", "ppm", Text("P6 100000 100000 255\n"), K::TooLarge, "PxM"},
        {"tif larger than held", "tif",
         Tiff({{256, 100000}, {257, 100000}, {258, 8}, {259, 1}, {262, 1}, {273, 100}, {277, 1}}),
         K::TooLarge, "TIFF"},
        {"png larger than held", "png", PngHeader(100000, 100000), K::TooLarge, "PNG"},
    };
}

// Catches what reading `c` raises by the kind's own class, and checks that it names its format.
void ExpectCaughtByKind(const std::function<void()>& read, const TCase& c) {
    const auto check = [&](const EPixelGraphic& e) {
        EXPECT_EQ(e.Kind(), c.Kind) << c.Name << ": " << e.what();
        EXPECT_EQ(e.Format(), c.Format) << c.Name << ": " << e.what();
    };
    try {
        read();
        ADD_FAILURE() << c.Name << ": read without an error";
    } catch (const EPGFileCut& e) {
        EXPECT_EQ(c.Kind, TPGFailureKind::FileCut) << c.Name << ": " << e.what();
        check(e);
    } catch (const EPGFileCorrupt& e) {
        EXPECT_EQ(c.Kind, TPGFailureKind::FileCorrupt) << c.Name << ": " << e.what();
        check(e);
    } catch (const EPGFileUnsupported& e) {
        EXPECT_EQ(c.Kind, TPGFailureKind::FileUnsupported) << c.Name << ": " << e.what();
        check(e);
    } catch (const EPGTooLarge& e) {
        EXPECT_EQ(c.Kind, TPGFailureKind::TooLarge) << c.Name << ": " << e.what();
        check(e);
    } catch (const std::exception& e) {
        ADD_FAILURE() << c.Name << ": of no kind: " << e.what();
    }
}

TEST(FailureKind, EveryFormatsFailuresAreCaughtByTheirKind) {
    for (const TCase& c : Cases()) {
        TPixelGraphic g;
        g.SetReadWarningAction(pgwaRaise);
        ExpectCaughtByKind(
            [&] {
                platform::TMemoryStream s(c.File);
                g.LoadIndexFromStream(s, c.Extension, 0);
            },
            c);
    }
}

TEST(FailureKind, AFormatsFailuresAreAlsoCaughtByItsOwnClass) {
    const TFile cut = Cut(Written("tga"), 10);
    try {
        TPixelGraphic g;
        platform::TMemoryStream s(cut);
        g.LoadIndexFromStream(s, "tga", 0);
        FAIL() << "read without an error";
    } catch (const EPGTGAFileFormatReader& e) {
        EXPECT_STREQ(e.what(), "TGA: Unexpected end of file");
        EXPECT_NE(dynamic_cast<const EPGFileCut*>(&e), nullptr);
    }
    // Failures that are the caller's mistake are of no kind.
    try {
        TPixelGraphic g;
        platform::TMemoryStream s(Written("bmp"));
        g.LoadIndexFromStream(s, "bmp", 1);
        FAIL() << "read without an error";
    } catch (const EPGBMPFileFormatReader& e) {
        EXPECT_EQ(e.Kind(), TPGFailureKind::Other);
        EXPECT_EQ(e.Format(), "BMP");
    }
}

// A stream that fails, as a disk or a network file system may, once `good` bytes have passed.
class TFailingStream : public platform::TMemoryStream {
public:
    TFailingStream(TFile bytes, std::size_t good) : platform::TMemoryStream(std::move(bytes)), FGood(good) {}
    std::size_t Read(void* buffer, std::size_t count) override {
        if (std::size_t(Position()) + count > FGood) throw platform::EStreamError("Input/output error");
        return platform::TMemoryStream::Read(buffer, count);
    }
    std::size_t Write(const void* buffer, std::size_t count) override {
        if (std::size_t(Position()) + count > FGood) throw platform::EStreamError("No space left on device");
        return platform::TMemoryStream::Write(buffer, count);
    }

private:
    std::size_t FGood;
};

TEST(FailureKind, AFailingStreamIsAnIOErrorOfTheFormat) {
    for (const auto& [extension, format] : {std::pair{"tif", "TIFF"}, {"png", "PNG"}, {"pgm", "PxM"}}) {
        TPixelGraphic g;
        g.SetSize(300, 300, pf8Bit);
        g.SetPaletteIdent(pGray256);
        TFailingStream out({}, 100);
        try {
            g.SaveToStreamAs(out, extension);
            ADD_FAILURE() << extension << " written on a failing stream";
        } catch (const EPGIOError& e) {
            EXPECT_EQ(e.Format(), format) << extension;
        }
    }
    const TFile tif = Written("tif");
    TFailingStream in(tif, tif.size() / 2);
    TPixelGraphic g;
    EXPECT_THROW(g.LoadIndexFromStream(in, "tif", 0), EPGIOError);
}

TEST(FailureKind, ImageInformationSaysWhyItCannotBeHad) {
    test::TTempDir dir("failure-kind");
    const auto write = [&](const std::string& name, const TFile& bytes) {
        platform::TFileStream f(dir.File(name), platform::TFileStream::TMode::Create);
        f.WriteBuffer(bytes);
        return dir.File(name);
    };
    const std::string whole = write("whole.png", Written("png"));
    const std::string cut = write("cut.png", Cut(Written("png"), 20));
    const std::string junk = write("junk.xyz", Text("nothing an image reader takes"));

    const TPGImageInfo info = ReadImageInfo(whole, 0);
    EXPECT_EQ(info.Description, "Portable Network Graphics");
    EXPECT_EQ(info.Width, 40);
    EXPECT_THROW(ReadImageInfo(cut, 0), EPGFileCut);
    EXPECT_THROW(ReadImageInfo(junk, 0), EPGUnknownFileFormat);
    EXPECT_THROW(ReadImageInfo(dir.File("missing.png"), 0), platform::EFOpenError);

    // The stream is where it was, whether the reader understood it or not.
    platform::TMemoryStream s(Cut(Written("png"), 20));
    s.SetPosition(0);
    EXPECT_THROW(ReadImageInfo(s, "png", 0), EPGFileCut);
    EXPECT_EQ(s.Position(), 0);
}

} // namespace
} // namespace pg
