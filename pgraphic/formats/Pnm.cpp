// The portable bitmap family. One reading routine serves all six forms: a header of decimal numbers
// (comments allowed anywhere a number may stand) and samples as decimal text or as bytes. One
// writing routine serves the three writers and picks the form from the writer's extension.
#include "formats/Pnm.h"

#include "formats/ByteReader.h"
#include "formats/FileFailure.h"
#include "pgraphic/Messages.h"
#include "pgraphic/PixelGraphic.h"
#include "platform/Stream.h"
#include "src/ActiveCodecSettings.h"
#include "src/Progress.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <span>
#include <vector>

namespace pg {
namespace {

constexpr std::string_view kPrefix = "PBM, PGM, PPM: ";

const std::string kFormat = "PxM";

template <class TKind = EPGFileCorrupt> [[noreturn]] void Fail(int number, std::string_view s1 = {}) {
    RaiseFileFailure<TKind, EPGPxMFileFormatReader>(std::string(kPrefix) + PGMessage(number, s1), kFormat);
}

[[noreturn]] void EndOfFile() {
    Fail<EPGFileCut>(msg::UnexpectedEndOfFile);
}

// Numbers saturate here rather than wrap: a sample this large times 255 still fits in 64 bits.
constexpr std::uint64_t kNumberLimit = std::uint64_t(1) << 56;

bool IsDigit(std::uint8_t c) {
    return c >= '0' && c <= '9';
}

// Decimal numbers and comments on top of the byte reader.
class TTextReader {
public:
    explicit TTextReader(TByteReader& reader) : FReader(reader) {}

    // A "#" starts a comment that runs to the next line feed, which is returned in its place.
    std::uint8_t Char() {
        std::uint8_t c = FReader.Byte();
        if (c == '#') {
            do c = FReader.Byte();
            while (c != '\n');
        }
        return c;
    }

    // Skips everything that is not a digit, then takes digits up to the first non-digit, which is
    // dropped. The end of the data inside a number is the end of the file: the file may have been
    // cut inside that very number, so its value is not known.
    std::uint64_t Number() {
        std::uint8_t c = Char();
        while (!IsDigit(c)) c = Char();
        std::uint64_t n = 0;
        do {
            n = std::min(n * 10 + std::uint64_t(c - '0'), kNumberLimit);
            c = Char();
        } while (IsDigit(c));
        return n;
    }

private:
    TByteReader& FReader;
};

// Samples of 0..maxval scaled to 0..255; values above maxval wrap modulo 256 as the arithmetic gives.
class TSampleScale {
public:
    explicit TSampleScale(std::uint64_t maxval) : FMaxval(maxval) {
        const std::uint64_t tableSize = std::min<std::uint64_t>(maxval, 65535) + 1;
        FTable.resize(std::size_t(tableSize));
        for (std::uint64_t v = 0; v < tableSize; ++v) FTable[std::size_t(v)] = Compute(v);
    }
    std::uint8_t operator()(std::uint64_t v) const {
        return v < FTable.size() ? FTable[std::size_t(v)] : Compute(v);
    }

private:
    std::uint8_t Compute(std::uint64_t v) const { return std::uint8_t(v * 255 / FMaxval); }
    std::uint64_t FMaxval;
    std::vector<std::uint8_t> FTable;
};

struct THeader {
    int Form = 0; // 1..6
    std::int32_t Width = 0;
    std::int32_t Height = 0;
};

// "P" and the form digit.
int ReadMagic(TByteReader& reader) {
    if (reader.Byte() != 'P') Fail(msg::NotAFile, "PBM, PGM, PPM");
    const int form = int(reader.Byte()) - '0';
    if (form < 1 || form > 6) Fail<EPGFileUnsupported>(msg::UnknownSubformat);
    return form;
}

std::int32_t Dimension(TTextReader& text) {
    const std::uint64_t n = text.Number();
    if (n > std::uint64_t(INT32_MAX)) Fail<EPGTooLarge>(msg::NotSupportedSubformat);
    return std::int32_t(n);
}

TPixelFormat FormatOf(int form) {
    switch (form) {
    case 1:
    case 4:
        return pf1Bit;
    case 2:
    case 5:
        return pf8Bit;
    default:
        return pf24Bit;
    }
}

// Refuses a raster larger than the library holds before anything is allocated for it.
void CheckRasterSize(std::int64_t width, std::int64_t height, TPixelFormat format) {
    if (RasterBytes(width, height, BitsPerPixelOf(format)) > kMaxImageBytes)
        Fail<EPGTooLarge>(msg::InvalidSizeOf, "image");
}

// The pixel rows of each form; a row cut short by the end of the data keeps the pixels it got.
class TRowDecoder {
public:
    TRowDecoder(TByteReader& reader, TPixelGraphic& g, int form, std::uint64_t maxval)
        : FReader(reader), FText(reader), FImage(g), FForm(form), FScale(maxval) {}

    void Decode(std::int32_t y) {
        const std::size_t width = std::size_t(FImage.Width());
        std::uint8_t* row = FImage.ScanLine(y);
        switch (FForm) {
        case 1:
            for (std::size_t x = 0; x < width; ++x) {
                const auto bit = std::uint8_t(0x80 >> (x % 8));
                // A non-zero sample is black, palette index 0.
                if (FText.Number() != 0)
                    row[x / 8] &= std::uint8_t(~bit);
                else
                    row[x / 8] |= bit;
            }
            break;
        case 2:
            for (std::size_t x = 0; x < width; ++x) row[x] = FScale(FText.Number());
            break;
        case 3:
            for (std::size_t x = 0; x < width; ++x) {
                const std::uint8_t r = FScale(FText.Number());
                const std::uint8_t g = FScale(FText.Number());
                row[3 * x] = FScale(FText.Number());
                row[3 * x + 1] = g;
                row[3 * x + 2] = r;
            }
            break;
        case 4: {
            const std::span<std::uint8_t> bytes(row, (width + 7) / 8);
            const std::size_t got = FReader.ReadSome(bytes);
            // A set bit in the file is black, palette index 0.
            for (std::size_t i = 0; i < got; ++i) bytes[i] = std::uint8_t(~bytes[i]);
            if (got < bytes.size()) EndOfFile();
            break;
        }
        case 5: {
            const std::span<std::uint8_t> bytes(row, width);
            const std::size_t got = FReader.ReadSome(bytes);
            for (std::size_t i = 0; i < got; ++i) bytes[i] = FScale(bytes[i]);
            if (got < bytes.size()) EndOfFile();
            break;
        }
        default: {
            // Read straight into the row, then turned from red, green, blue into the image's order.
            const std::span<std::uint8_t> bytes(row, 3 * width);
            const std::size_t got = FReader.ReadSome(bytes);
            const std::size_t whole = got / 3 * 3;
            for (std::size_t i = 0; i < whole; i += 3) {
                const std::uint8_t r = bytes[i];
                bytes[i] = FScale(bytes[i + 2]);
                bytes[i + 1] = FScale(bytes[i + 1]);
                bytes[i + 2] = FScale(r);
            }
            std::fill(bytes.begin() + std::ptrdiff_t(whole), bytes.begin() + std::ptrdiff_t(got),
                      std::uint8_t(0));
            if (got < bytes.size()) EndOfFile();
            break;
        }
        }
    }

private:
    TByteReader& FReader;
    TTextReader FText;
    TPixelGraphic& FImage;
    int FForm;
    TSampleScale FScale;
};

// ---- writing ----

[[noreturn]] void FailWrite(std::string_view prefix, int number, std::string_view s1 = {}) {
    throw EPGPxMFileFormatWriter(std::string(prefix) + PGMessage(number, s1), kFormat);
}

// Collects output and hands it to the stream 1024 bytes at a time.
class TOutputBuffer {
public:
    explicit TOutputBuffer(platform::TStream& stream) : FStream(stream) {}
    void Put(std::uint8_t b) {
        FBuffer[FUsed++] = b;
        if (FUsed == FBuffer.size()) Flush();
    }
    void Put(std::string_view text) {
        for (char c : text) Put(std::uint8_t(c));
    }
    void Flush() {
        FStream.WriteBuffer(FBuffer.data(), FUsed);
        FUsed = 0;
    }

private:
    platform::TStream& FStream;
    std::array<std::uint8_t, 1024> FBuffer{};
    std::size_t FUsed = 0;
};

// Decimal texts of 0..255.
const std::array<std::string, 256>& DecimalTexts() {
    static const auto texts = [] {
        std::array<std::string, 256> t;
        for (int i = 0; i < 256; ++i) t[std::size_t(i)] = std::to_string(i);
        return t;
    }();
    return texts;
}

bool HasGrayRampPalette(const TPixelGraphic& g) {
    if (g.PaletteCount() != 256) return false;
    for (int i = 0; i < 256; ++i)
        if (g.GetPaletteEntry(i) != RGB(std::uint8_t(i), std::uint8_t(i), std::uint8_t(i))) return false;
    return true;
}

// Whether each palette index is written as a black PBM pixel: its colour is nearer black than
// white. An index beyond the palette reads as black, the colour a new palette entry has.
std::array<bool, 256> BlackIndices(const TPixelGraphic& g) {
    std::array<bool, 256> black;
    black.fill(true);
    for (int i = 0; i < std::min(g.PaletteCount(), 256); ++i) {
        const TRGB c = g.GetPaletteEntry(i);
        black[std::size_t(i)] = GetRValue(c) + GetGValue(c) + GetBValue(c) < 383;
    }
    return black;
}

void WritePbmRow(TOutputBuffer& out, const TPixelGraphic& g, std::int32_t y,
                 const std::array<bool, 256>& black, bool binary) {
    const std::int32_t width = g.Width();
    if (binary) {
        std::uint8_t byte = 0;
        for (std::int32_t x = 0; x < width; ++x) {
            if (black[g.GetPixel(x, y) & 0xFF]) byte |= std::uint8_t(0x80 >> (x % 8));
            if (x % 8 == 7 || x == width - 1) {
                out.Put(byte);
                byte = 0;
            }
        }
        return;
    }
    for (std::int32_t x = 0; x < width; ++x) {
        if (x > 0) out.Put(' ');
        out.Put(black[g.GetPixel(x, y) & 0xFF] ? '1' : '0');
    }
    out.Put('\n');
}

void WritePgmRow(TOutputBuffer& out, const TPixelGraphic& g, std::int32_t y, bool binary) {
    const std::span<const std::uint8_t> row(g.ScanLine(y), std::size_t(g.Width()));
    if (binary) {
        for (std::uint8_t v : row) out.Put(v);
        return;
    }
    const auto& texts = DecimalTexts();
    for (std::size_t x = 0; x < row.size(); ++x) {
        if (x > 0) out.Put(' ');
        out.Put(texts[row[x]]);
    }
    out.Put('\n');
}

void WritePpmRow(TOutputBuffer& out, const TPixelGraphic& g, std::int32_t y, bool binary) {
    const std::span<const std::uint8_t> row(g.ScanLine(y), 3 * std::size_t(g.Width()));
    if (binary) {
        for (std::size_t i = 0; i < row.size(); i += 3) {
            out.Put(row[i + 2]);
            out.Put(row[i + 1]);
            out.Put(row[i]);
        }
        return;
    }
    const auto& texts = DecimalTexts();
    for (std::size_t i = 0; i < row.size(); i += 3) {
        if (i > 0) out.Put(' ');
        out.Put(texts[row[i + 2]]);
        out.Put(' ');
        out.Put(texts[row[i + 1]]);
        out.Put(' ');
        out.Put(texts[row[i]]);
    }
    out.Put('\n');
}

} // namespace

TPxMFileFormatReader::TPxMFileFormatReader(std::string extension, std::string description)
    : TFileFormatReader(std::move(extension), std::move(description)) {
    DetectsByContent = true;
}

bool TPBMFileFormatReader::MatchesHeader(std::span<const std::uint8_t> Header) const {
    return Header.size() >= 2 && Header[0] == 'P' && (Header[1] == '1' || Header[1] == '4');
}

bool TPGMFileFormatReader::MatchesHeader(std::span<const std::uint8_t> Header) const {
    return Header.size() >= 2 && Header[0] == 'P' && (Header[1] == '2' || Header[1] == '5');
}

bool TPPMFileFormatReader::MatchesHeader(std::span<const std::uint8_t> Header) const {
    return Header.size() >= 2 && Header[0] == 'P' && (Header[1] == '3' || Header[1] == '6');
}

void TPxMFileFormatReader::Read(platform::TStream& Stream, TPixelGraphic& Graphic, int ImageIndex) {
    WithStreamFailures<EPGPxMFileFormatReader>(kFormat, [&] {
        if (ImageIndex != 0)
            throw EPGPxMFileFormatReader("PxM: " + PGMessage(msg::Invalid, "Index"), kFormat);
        Graphic.SetGamma(DisplayGamma);
        TByteReader reader(Stream, EndOfFile);
        TTextReader text(reader);
        const int form = ReadMagic(reader);
        Graphic.SetWidth(0);
        Graphic.SetHeight(0);
        const TPixelFormat format = FormatOf(form);
        Graphic.SetPixelFormat(format);
        Graphic.SetPaletteIdent(format == pf1Bit ? pBlackWhite : format == pf8Bit ? pGray256 : pTrueColor);

        const std::int32_t width = Dimension(text);
        Graphic.SetWidth(width);
        const std::int32_t height = Dimension(text);
        CheckRasterSize(width, height, format);
        Graphic.SetHeight(height);
        const bool bitmap = form == 1 || form == 4;
        const std::uint64_t maxval = bitmap ? 1 : text.Number();
        const bool binary = form >= 4;
        // A maxval of 0 leaves nothing to scale by.
        // Binary samples of two bytes are a form of the format; the reader takes one-byte samples only.
        if (binary && maxval > 255) Fail<EPGFileUnsupported>(msg::NotSupportedSubformat);
        if (width <= 0 || height <= 0 || maxval == 0) Fail(msg::NotSupportedSubformat);

        TRowDecoder rows(reader, Graphic, form, maxval);
        TPGProgressScope progress(Graphic);
        for (std::int32_t y = 0; y < height; ++y) {
            rows.Decode(y);
            if (progress.Step(y, height)) break;
        }
    });
}

void TPxMFileFormatReader::GetInfo(platform::TStream& Stream, int ImageIndex, TPGImageInfo& Info) {
    WithStreamFailures<EPGPxMFileFormatReader>(kFormat, [&] {
        TFileFormatReader::GetInfo(Stream, ImageIndex, Info);
        if (ImageIndex != 0)
            throw EPGPxMFileFormatReader(std::string(kPrefix) + PGMessage(msg::InvalidValueFor, "Index"),
                                         kFormat);
        TByteReader reader(Stream, EndOfFile);
        TTextReader text(reader);
        const int form = ReadMagic(reader);
        Info.SubFormat = form <= 3 ? "ASCII" : "Binary";
        Info.BitsPerPixel = BitsPerPixelOf(FormatOf(form));
        Info.Width = Dimension(text);
        Info.Height = Dimension(text);
        Info.Colors = Info.BitsPerPixel == 24 ? "16.7M" : std::to_string(1 << Info.BitsPerPixel);
    });
}

void TPXMFileFormatWriter::Write(platform::TStream& Stream, TPixelGraphic& Graphic) {
    WithStreamFailures<EPGPxMFileFormatWriter>(kFormat, [&] {
        if (Extension != "pbm" && Extension != "pgm" && Extension != "ppm")
            FailWrite(kPrefix, msg::UnknownFileExtension, Extension);
        if (Graphic.Width() < 1 || Graphic.Height() < 1) FailWrite(kPrefix, msg::ZeroWidthOrHeight);

        TOutputBuffer out(Stream);
        const char kind = Extension[1];
        const bool binary = ActiveCodecSettings().PxMBinary;
        const char digit = char((kind == 'b' ? '1' : kind == 'g' ? '2' : '3') + (binary ? 3 : 0));
        out.Put('P');
        out.Put(std::uint8_t(digit));
        out.Put("\n" + std::to_string(Graphic.Width()) + " " + std::to_string(Graphic.Height()) + "\n");
        if (kind != 'b') out.Put("255\n");

        // Nothing reaches the stream before the image is known to suit the form: the header is still
        // in the buffer.
        if (kind == 'b' && Graphic.PixelFormat() != pf1Bit && Graphic.PaletteIdent() != pBlackWhite)
            FailWrite("PBM: ", msg::InvalidColorResolution);
        // Palette indices are written as gray levels, which they are only in the gray ramp.
        if (kind == 'g' && (Graphic.PixelFormat() != pf8Bit || !HasGrayRampPalette(Graphic)))
            FailWrite("PGM: ", msg::InvalidColorResolution);
        if (kind == 'p' && Graphic.PixelFormat() != pf24Bit) FailWrite("PPM: ", msg::InvalidColorResolution);

        {
            const auto black = BlackIndices(Graphic);
            TPGProgressScope progress(Graphic);
            for (std::int32_t y = 0; y < Graphic.Height(); ++y) {
                if (kind == 'b')
                    WritePbmRow(out, Graphic, y, black, binary);
                else if (kind == 'g')
                    WritePgmRow(out, Graphic, y, binary);
                else
                    WritePpmRow(out, Graphic, y, binary);
                // The writer always writes every row: an abort request is not consulted.
                progress.Step(y, Graphic.Height());
            }
        }
        out.Flush();
    });
}

} // namespace pg
