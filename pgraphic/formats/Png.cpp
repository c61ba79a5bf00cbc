// Portable Network Graphics files through the system's PNG codec. The codec's error and warning
// callbacks note what happened and jump back to a guard around the codec call; the exception is
// thrown from there, so no C++ exception ever unwinds through the codec's C frames.
#include "formats/Png.h"

#include "formats/CodecGuard.h"
#include "formats/CodecWarning.h"
#include "formats/FileFailure.h"
#include "formats/PaletteCoverage.h"
#include "pgraphic/Messages.h"
#include "pgraphic/PixelGraphic.h"
#include "platform/Stream.h"
#include "src/ActiveCodecSettings.h"
#include "src/Progress.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <optional>
#include <png.h>
#include <string>
#include <vector>
#include <zlib.h>

namespace pg {
namespace {

// The codec refuses wider or taller files before it allocates its row buffers; larger rasters
// than the library holds are refused by the size check below.
constexpr png_uint_32 kMaxDimension = 1u << 24;
// Ancillary chunks (text, profiles) larger than this are dropped with a warning.
constexpr png_alloc_size_t kMaxChunkBytes = 8u << 20;
constexpr png_uint_32 kMaxAncillaryChunks = 1000;

const std::string kFormat = "PNG";

template <class TKind = EPGFileCorrupt> [[noreturn]] void Fail(const std::string& text) {
    RaiseFileFailure<TKind, EPGPNGFileFormatReaderWriter>("PNG: " + text, kFormat);
}

// The codec's interface is stable within a release series of each library.
void CheckLibraryVersions() {
    if (png_access_version_number() / 100 != PNG_LIBPNG_VER / 100 || zlibVersion()[0] != ZLIB_VERSION[0])
        Fail<TNoKind>("Invalid library version");
}

// What the codec's callbacks found, kept until the guarded call has returned.
struct TPngSession {
    std::jmp_buf Jump{};
    char Message[256] = {};
    bool UnexpectedEnd = false;
    bool Writing = false;
    TPGWarningAction WarningAction = pgwaRaise;
    std::optional<std::string> WarningFailure;
    std::exception_ptr Failure;
    platform::TStream* Stream = nullptr;

    [[noreturn]] void Throw() const {
        if (Failure) std::rethrow_exception(Failure);
        // What the encoder refuses is the image it was given, not a file.
        if (Writing && WarningFailure)
            RaiseFileFailure<TNoKind, EPGPNGFileFormatReaderWriter>(*WarningFailure, kFormat);
        if (Writing) Fail<TNoKind>(Message);
        if (WarningFailure)
            RaiseFileFailure<EPGFileCorrupt, EPGPNGFileFormatReaderWriter>(*WarningFailure, kFormat);
        if (UnexpectedEnd) Fail<EPGFileCut>(PGMessage(msg::UnexpectedEndOfFile));
        Fail(Message);
    }
};

void Run(TPngSession& session, TCodecCall call, void* state) {
    if (!Guarded(session.Jump, call, state)) session.Throw();
}

TPngSession& SessionOf(png_const_structrp png) {
    return *static_cast<TPngSession*>(png_get_error_ptr(png));
}

void ErrorFn(png_structp png, png_const_charp text) {
    TPngSession& session = SessionOf(png);
    std::snprintf(session.Message, sizeof session.Message, "%s", text);
    std::longjmp(session.Jump, 1);
}

// Decides what a warning does; false when the operation must stop.
bool AcceptWarning(TPngSession& session, png_const_charp text) noexcept {
    try {
        session.WarningFailure = CodecWarningOutcome(session.WarningAction, "PNG", text);
    } catch (...) {
        session.Failure = std::current_exception();
        return false;
    }
    return !session.WarningFailure;
}

void WarningFn(png_structp png, png_const_charp text) {
    TPngSession& session = SessionOf(png);
    if (!AcceptWarning(session, text)) std::longjmp(session.Jump, 1);
}

// Reads `length` bytes; false when the stream failed (noted in the session).
bool ReadFromStream(TPngSession& session, png_bytep data, std::size_t length, std::size_t& got) noexcept {
    try {
        got = 0;
        while (got < length) {
            const std::size_t n = session.Stream->Read(data + got, length - got);
            if (n == 0) break;
            got += n;
        }
        return true;
    } catch (...) {
        session.Failure = std::current_exception();
        return false;
    }
}

void ReadData(png_structp png, png_bytep data, std::size_t length) {
    TPngSession& session = SessionOf(png);
    std::size_t got = 0;
    if (!ReadFromStream(session, data, length, got)) std::longjmp(session.Jump, 1);
    if (got < length) {
        session.UnexpectedEnd = true;
        std::longjmp(session.Jump, 1);
    }
}

bool WriteToStream(TPngSession& session, png_const_bytep data, std::size_t length) noexcept {
    try {
        session.Stream->WriteBuffer(data, length);
        return true;
    } catch (...) {
        session.Failure = std::current_exception();
        return false;
    }
}

void WriteData(png_structp png, png_bytep data, std::size_t length) {
    TPngSession& session = SessionOf(png);
    if (!WriteToStream(session, data, length)) std::longjmp(session.Jump, 1);
}

void FlushData(png_structp) {}

// The codec state and the plain values that guarded calls work on.
struct TPngCodec {
    TPngSession* Session = nullptr;
    png_structp Png = nullptr;
    png_infop Info = nullptr;
    bool Writing = false;
    // Reading: the transformations asked for.
    bool Compose = false;
    png_color_16 Background{};
    int BackgroundGammaCode = PNG_BACKGROUND_GAMMA_UNKNOWN;
    int Passes = 1;
    // Writing: the header and chunks.
    png_uint_32 Width = 0;
    png_uint_32 Height = 0;
    int BitDepth = 8;
    int ColorType = PNG_COLOR_TYPE_RGB;
    png_colorp Palette = nullptr;
    int PaletteCount = 0;
    double FileGamma = 0;
    int CompressionLevel = -1;
    // The row the next row call reads or writes.
    png_bytep Row = nullptr;
};

// Owns the codec structures of one read or write.
class TPngCall {
public:
    TPngCall(platform::TStream& stream, TPGWarningAction warningAction, bool writing) {
        FSession.Stream = &stream;
        FSession.WarningAction = warningAction;
        FSession.Writing = writing;
        FCodec.Session = &FSession;
        FCodec.Writing = writing;
        try {
            Create();
        } catch (...) {
            Destroy();
            throw;
        }
    }
    ~TPngCall() { Destroy(); }
    TPngCall(const TPngCall&) = delete;
    TPngCall& operator=(const TPngCall&) = delete;

    TPngCodec& Codec() { return FCodec; }
    png_structp Png() const { return FCodec.Png; }
    png_infop Info() const { return FCodec.Info; }
    void Run(TCodecCall call) { pg::Run(FSession, call, &FCodec); }

private:
    void Create() {
        const bool writing = FCodec.Writing;
        Run([](void* state) {
            auto& c = *static_cast<TPngCodec*>(state);
            c.Png = c.Writing ? png_create_write_struct(PNG_LIBPNG_VER_STRING, c.Session, ErrorFn, WarningFn)
                              : png_create_read_struct(PNG_LIBPNG_VER_STRING, c.Session, ErrorFn, WarningFn);
        });
        if (!FCodec.Png)
            Fail<TNoKind>(
                PGMessage(msg::Failed, writing ? "png_create_write_struct" : "png_create_read_struct"));
        Run([](void* state) {
            auto& c = *static_cast<TPngCodec*>(state);
            c.Info = png_create_info_struct(c.Png);
        });
        if (!FCodec.Info) Fail<TNoKind>(PGMessage(msg::Failed, "png_create_info_struct"));
        Run([](void* state) {
            auto& c = *static_cast<TPngCodec*>(state);
            if (c.Writing) {
                png_set_write_fn(c.Png, c.Session, WriteData, FlushData);
                return;
            }
            png_set_read_fn(c.Png, c.Session, ReadData);
            png_set_user_limits(c.Png, kMaxDimension, kMaxDimension);
            png_set_chunk_malloc_max(c.Png, kMaxChunkBytes);
            png_set_chunk_cache_max(c.Png, kMaxAncillaryChunks);
            // Chunks of any length that the reader has no use for are skipped unread: libpng
            // would otherwise allocate their declared length, whatever the chunk size limit says.
            static const png_byte kUnused[] = "tEXt\0zTXt\0iTXt\0iCCP\0sPLT\0eXIf\0sCAL\0pCAL\0sRGB\0sTER";
            png_set_keep_unknown_chunks(c.Png, PNG_HANDLE_CHUNK_NEVER, kUnused, int(sizeof kUnused / 5));
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
            // A mutated chunk keeps its old checksum: the fuzz build reads it all the same, so that
            // the fuzzer gets past the checksums to what the chunks hold.
            png_set_crc_action(c.Png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
#ifdef PNG_IGNORE_ADLER32
            png_set_option(c.Png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
#endif
        });
    }
    void Destroy() {
        if (!FCodec.Png) return;
        if (FCodec.Writing)
            png_destroy_write_struct(&FCodec.Png, &FCodec.Info);
        else
            png_destroy_read_struct(&FCodec.Png, &FCodec.Info, nullptr);
    }

    TPngSession FSession;
    TPngCodec FCodec;
};

// A sample of 0..255 in a file's sample scale of `bitDepth` bits.
png_uint_16 ToFileScale(int value, int bitDepth) {
    const int max = (1 << bitDepth) - 1;
    return png_uint_16((value * max + 127) / 255);
}

// A file sample of `bitDepth` bits in the scale 0..255.
int FromFileScale(int value, int bitDepth) {
    if (bitDepth == 16) return value >> 8;
    const int max = (1 << bitDepth) - 1;
    return value * 255 / max;
}

// The caller's background colour in the sample scale the codec composes with: the file's own,
// except that palette entries are always 8-bit and 16-bit files are composed after the samples are
// cut to 8 bits (the codec widens the background itself).
png_color_16 CallerBackground(TRGB color, int bitDepth, int colorType) {
    const int depth = colorType == PNG_COLOR_TYPE_PALETTE || bitDepth == 16 ? 8 : bitDepth;
    const int r = GetRValue(color);
    const int g = GetGValue(color);
    const int b = GetBValue(color);
    png_color_16 background{};
    background.red = ToFileScale(r, depth);
    background.green = ToFileScale(g, depth);
    background.blue = ToFileScale(b, depth);
    background.gray = ToFileScale((r + g + b) / 3, depth);
    return background;
}

// A 16-bit file's background as the codec wants it when the samples are cut to 8 bits.
png_color_16 EightBit(png_color_16 background) {
    background.red = png_uint_16(background.red >> 8);
    background.green = png_uint_16(background.green >> 8);
    background.blue = png_uint_16(background.blue >> 8);
    background.gray = png_uint_16(background.gray >> 8);
    return background;
}

// The file's own background colour as the image's TRGB.
TRGB FileBackgroundColor(const png_color_16& background, int bitDepth, int colorType) {
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        return RGB(std::uint8_t(background.red), std::uint8_t(background.green),
                   std::uint8_t(background.blue));
    if ((colorType & PNG_COLOR_MASK_COLOR) == 0) {
        const auto v = std::uint8_t(FromFileScale(background.gray, bitDepth));
        return RGB(v, v, v);
    }
    return RGB(std::uint8_t(FromFileScale(background.red, bitDepth)),
               std::uint8_t(FromFileScale(background.green, bitDepth)),
               std::uint8_t(FromFileScale(background.blue, bitDepth)));
}

// Widens rows of 2-bit pixels in place to the image's 4 bits, right to left so that no byte is
// overwritten before it has been read.
void WidenTwoBitRows(TPixelGraphic& g) {
    for (std::int32_t y = 0; y < g.Height(); ++y) {
        std::uint8_t* row = g.ScanLine(y);
        for (std::int32_t x = g.Width() - 1; x >= 0; --x) {
            const int v = row[x / 4] >> (2 * (3 - x % 4)) & 3;
            std::uint8_t& target = row[x / 2];
            target = x % 2 == 0 ? std::uint8_t((target & 0x0F) | v << 4) : std::uint8_t((target & 0xF0) | v);
        }
    }
}

TPixelFormat FormatOf(int channels, int bitDepth) {
    if (channels >= 3) return pf24Bit;
    switch (bitDepth) {
    case 1:
        return pf1Bit;
    case 2:
    case 4:
        return pf4Bit;
    default:
        return pf8Bit;
    }
}

TPaletteIdent GrayPaletteOf(int bitDepth) {
    switch (bitDepth) {
    case 1:
        return pBlackWhite;
    case 2:
        return pGray4;
    case 4:
        return pGray16;
    default:
        return pGray256;
    }
}

std::string ColorsOfPixelDepth(int depth) {
    switch (depth) {
    case 1:
        return "2";
    case 2:
        return "4";
    case 4:
        return "16";
    case 8:
        return "256";
    case 16:
        return "64K?";
    case 24:
        return "16.7M";
    case 32:
        return "16.7M?";
    default:
        return "?";
    }
}

} // namespace

bool TPNGFileFormatReader::MatchesHeader(std::span<const std::uint8_t> Header) const {
    static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    return Header.size() >= 8 && std::equal(kSignature, kSignature + 8, Header.begin());
}

void TPNGFileFormatReader::Read(platform::TStream& Stream, TPixelGraphic& Graphic, int ImageIndex) {
    WithStreamFailures<EPGPNGFileFormatReaderWriter>(kFormat, [&] {
        if (ImageIndex != 0) Fail<TNoKind>(PGMessage(msg::Invalid, "Index"));
        CheckLibraryVersions();
        const bool useFileBackground = ActiveCodecSettings().PNGUseFileBackground;
        Graphic.SetGamma(DisplayGamma);
        TPngCall call(Stream, Graphic.ReadWarningAction(), false);
        png_structp png = call.Png();
        png_infop info = call.Info();
        TPngCodec& codec = call.Codec();
        call.Run([](void* state) {
            auto& c = *static_cast<TPngCodec*>(state);
            png_read_info(c.Png, c.Info);
        });

        const png_uint_32 width = png_get_image_width(png, info);
        const png_uint_32 height = png_get_image_height(png, info);
        const int bitDepth = png_get_bit_depth(png, info);
        const int colorType = png_get_color_type(png, info);
        const int channels = png_get_channels(png, info);
        const TPixelFormat format = FormatOf(channels, bitDepth);
        // Refused before the codec sets up anything for the image.
        if (RasterBytes(width, height, BitsPerPixelOf(format)) > kMaxImageBytes)
            Fail<EPGTooLarge>(PGMessage(msg::InvalidSizeOf, "image"));

        if (channels < 3 && colorType != PNG_COLOR_TYPE_PALETTE)
            Graphic.SetPaletteIdent(GrayPaletteOf(bitDepth));

        std::optional<TRGB> fileBackgroundColor;
        if (png_get_valid(png, info, PNG_INFO_tRNS) || (colorType & PNG_COLOR_MASK_ALPHA)) {
            codec.Compose = true;
            png_color_16p fileBackground = nullptr;
            if (useFileBackground && png_get_bKGD(png, info, &fileBackground) && fileBackground) {
                codec.Background = *fileBackground;
                if (bitDepth == 16) codec.Background = EightBit(codec.Background);
                codec.BackgroundGammaCode = PNG_BACKGROUND_GAMMA_FILE;
                fileBackgroundColor = FileBackgroundColor(*fileBackground, bitDepth, colorType);
            } else {
                codec.Background = CallerBackground(Graphic.BackGroundColor(), bitDepth, colorType);
                codec.BackgroundGammaCode = PNG_BACKGROUND_GAMMA_SCREEN;
            }
        }

        Graphic.SetGamma(DisplayGamma);
        double fileGamma = 0;
        if (png_get_gAMA(png, info, &fileGamma) && fileGamma > 0) Graphic.SetGamma(1.0L / float(fileGamma));

        call.Run([](void* state) {
            auto& c = *static_cast<TPngCodec*>(state);
            if (c.Compose) png_set_background(c.Png, &c.Background, c.BackgroundGammaCode, 0, 1.0);
            if (png_get_bit_depth(c.Png, c.Info) == 16) png_set_strip_16(c.Png);
            if (png_get_color_type(c.Png, c.Info) & PNG_COLOR_MASK_COLOR) png_set_bgr(c.Png);
            c.Passes = png_set_interlace_handling(c.Png);
            png_read_update_info(c.Png, c.Info);
        });

        // The palette after the codec's transformations: entries made transparent by tRNS are
        // composed over the background already.
        if (colorType == PNG_COLOR_TYPE_PALETTE) {
            png_colorp palette = nullptr;
            int count = 0;
            if (png_get_PLTE(png, info, &palette, &count) && palette) {
                count = std::min(count, 256);
                Graphic.SetPaletteCount(count);
                for (int i = 0; i < count; ++i)
                    Graphic.SetPaletteEntry(i, RGB(palette[i].red, palette[i].green, palette[i].blue));
            }
        }

        Graphic.SetSize(std::int32_t(width), std::int32_t(height), format);
        // Set once the palette is in place: a palette image keeps its background as an index.
        if (fileBackgroundColor) Graphic.SetBackGroundColor(*fileBackgroundColor);
        // A transformation that left wider rows than the image's would write past them.
        if (Graphic.Height() > 0 && png_get_rowbytes(png, info) > std::size_t(Graphic.BytesPerRow()))
            Fail<EPGFileUnsupported>(PGMessage(msg::NotSupportedSubformat));

        // Pixels may use indices beyond PLTE: the palette grows to cover them.
        const TPaletteCoverageScope coverage(Graphic);
        bool aborted = false;
        {
            TPGProgressScope progress(Graphic);
            if (Graphic.Height() > 0 && Graphic.Width() > 0) {
                const int passes = codec.Passes;
                const int rows = Graphic.Height();
                for (int pass = 0; pass < passes && !aborted; ++pass) {
                    for (int y = 0; y < rows; ++y) {
                        codec.Row = Graphic.ScanLine(y);
                        call.Run([](void* state) {
                            auto& c = *static_cast<TPngCodec*>(state);
                            png_read_rows(c.Png, &c.Row, nullptr, 1);
                        });
                        if (progress.Step(pass * rows + y, passes * rows)) {
                            aborted = true;
                            break;
                        }
                    }
                }
            }
            // Also after an abort: the image never holds indices its 4-bit palette does not have.
            if (bitDepth == 2) WidenTwoBitRows(Graphic);
        }
        if (!aborted)
            call.Run([](void* state) {
                auto& c = *static_cast<TPngCodec*>(state);
                png_read_end(c.Png, nullptr);
            });
    });
}

void TPNGFileFormatReader::GetInfo(platform::TStream& Stream, int ImageIndex, TPGImageInfo& Info) {
    WithStreamFailures<EPGPNGFileFormatReaderWriter>(kFormat, [&] {
        TFileFormatReader::GetInfo(Stream, ImageIndex, Info);
        if (ImageIndex != 0) Fail<TNoKind>(PGMessage(msg::InvalidValueFor, "Index"));
        TPngCall call(Stream, pgwaRaise, false);
        call.Run([](void* state) {
            auto& c = *static_cast<TPngCodec*>(state);
            png_read_info(c.Png, c.Info);
        });
        png_structp png = call.Png();
        png_infop info = call.Info();
        const int colorType = png_get_color_type(png, info);
        std::string sub = "GrayScale";
        if (colorType & PNG_COLOR_MASK_PALETTE)
            sub = "palette";
        else if (colorType & PNG_COLOR_MASK_COLOR)
            sub = "RGB";
        if (colorType & PNG_COLOR_MASK_ALPHA) sub += ", alpha";
        if (png_get_interlace_type(png, info) == PNG_INTERLACE_ADAM7) sub += ", interlaced";
        Info.SubFormat = sub;

        static constexpr struct {
            png_uint_32 Flag;
            const char* Name;
        } kOptional[] = {{PNG_INFO_gAMA, "gama"}, {PNG_INFO_sBIT, "sbit"}, {PNG_INFO_cHRM, "chrm"},
                         {PNG_INFO_PLTE, "plte"}, {PNG_INFO_tRNS, "trns"}, {PNG_INFO_bKGD, "bkgd"},
                         {PNG_INFO_hIST, "hist"}, {PNG_INFO_pHYs, "phys"}, {PNG_INFO_oFFs, "offs"},
                         {PNG_INFO_tIME, "time"}};
        std::string details;
        for (const auto& item : kOptional) {
            if (!png_get_valid(png, info, item.Flag)) continue;
            details += details.empty() ? "(" : ", ";
            details += item.Name;
        }
        if (!details.empty()) details += ")";
        Info.Details = details;
        Info.Width = std::int32_t(png_get_image_width(png, info));
        Info.Height = std::int32_t(png_get_image_height(png, info));
        const int depth = png_get_bit_depth(png, info) * png_get_channels(png, info);
        Info.BitsPerPixel = depth;
        Info.Colors = ColorsOfPixelDepth(depth);
        Info.ImageCount = 1;
    });
}

void TPNGFileFormatWriter::Write(platform::TStream& Stream, TPixelGraphic& Graphic) {
    WithStreamFailures<EPGPNGFileFormatReaderWriter>(kFormat, [&] {
        CheckLibraryVersions();
        TPngCall call(Stream, Graphic.ReadWarningAction(), true);
        TPngCodec& codec = call.Codec();
        codec.Width = png_uint_32(Graphic.Width());
        codec.Height = png_uint_32(Graphic.Height());
        std::vector<png_color> palette;
        if (Graphic.PixelFormat() == pf24Bit) {
            codec.BitDepth = 8;
            codec.ColorType = PNG_COLOR_TYPE_RGB;
        } else {
            codec.BitDepth = Graphic.BitsPerPixel();
            codec.ColorType =
                Graphic.PaletteIdent() == pGray256 ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_PALETTE;
        }
        if (codec.ColorType == PNG_COLOR_TYPE_PALETTE) {
            for (std::int32_t i = 0; i < Graphic.PaletteCount(); ++i) {
                const TRGB c = Graphic.GetPaletteEntry(i);
                palette.push_back({GetRValue(c), GetGValue(c), GetBValue(c)});
            }
            codec.Palette = palette.data();
            codec.PaletteCount = int(palette.size());
        }
        const TCodecSettings settings = ActiveCodecSettings();
        codec.CompressionLevel = settings.PNGCompressionLevel;
        if (settings.PNGWriteGamma) codec.FileGamma = double(float(1.0L / Graphic.Gamma()));
        call.Run([](void* state) {
            auto& c = *static_cast<TPngCodec*>(state);
            png_set_IHDR(c.Png, c.Info, c.Width, c.Height, c.BitDepth, c.ColorType, PNG_INTERLACE_NONE,
                         PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
            png_set_compression_level(c.Png, c.CompressionLevel);
            if (c.ColorType == PNG_COLOR_TYPE_PALETTE) png_set_PLTE(c.Png, c.Info, c.Palette, c.PaletteCount);
            if (c.FileGamma > 0) png_set_gAMA(c.Png, c.Info, c.FileGamma);
            png_write_info(c.Png, c.Info);
            png_set_bgr(c.Png);
        });
        {
            TPGProgressScope progress(Graphic);
            for (std::int32_t y = 0; y < Graphic.Height(); ++y) {
                codec.Row = Graphic.ScanLine(y);
                call.Run([](void* state) {
                    auto& c = *static_cast<TPngCodec*>(state);
                    png_write_rows(c.Png, &c.Row, 1);
                });
                progress.Step(y, Graphic.Height() - 1);
            }
        }
        call.Run([](void* state) {
            auto& c = *static_cast<TPngCodec*>(state);
            png_write_end(c.Png, nullptr);
        });
    });
}

} // namespace pg
