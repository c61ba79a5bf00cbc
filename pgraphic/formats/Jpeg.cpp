// JPEG/JFIF files through the system's JPEG codec. The codec reports failures by calling back; those
// callbacks note what happened and jump back to a guard around the codec call, and the exception is
// thrown from there, so no C++ exception ever unwinds through the codec's C frames.
#include "formats/Jpeg.h"

#include "formats/CodecGuard.h"
#include "formats/CodecWarning.h"
#include "formats/FileFailure.h"
#include "pgraphic/Messages.h"
#include "pgraphic/PixelGraphic.h"
#include "platform/Stream.h"
#include "src/ActiveCodecSettings.h"
#include "src/Progress.h"

#include <csetjmp>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>

// The codec's headers rely on FILE and size_t being declared first.
#include <jerror.h>
#include <jpeglib.h>

namespace pg {
namespace {

constexpr std::size_t kSourceBufferSize = 4096;
constexpr std::size_t kDestinationBufferSize = 65536;
// Whole-image buffers of progressive and multi-scan files come out of this budget; a file that
// would need more fails instead of allocating it.
constexpr long kCodecMemory = 256L << 20;
// Every scan of a progressive file passes over the whole image, and a scan can take a few bytes:
// a small file with very many scans would keep the codec busy for minutes. Real files have a few
// dozen scans at most, and even the largest image the codec memory above allows gets thirty passes
// over all its blocks.
constexpr int kMaxScans = 256;
constexpr std::int64_t kMaxBlockPasses = std::int64_t(1) << 26;

const std::string kFormat = "JPG";

template <class TKind = EPGFileCorrupt> [[noreturn]] void Fail(const std::string& text) {
    RaiseFileFailure<TKind, EPGJPGFileFormatReaderWriter>("JPG: " + text, kFormat);
}

// The codec's errors that name a variant of the format rather than damage.
bool IsUnsupportedVariant(int code) {
    switch (code) {
    case JERR_SOF_UNSUPPORTED:
    case JERR_ARITH_NOTIMPL:
    case JERR_NOT_COMPILED:
    case JERR_CONVERSION_NOTIMPL:
    case JERR_BAD_PRECISION:
        return true;
    default:
        return false;
    }
}

// What the codec's callbacks found, kept until the guarded call has returned.
struct TJpegSession {
    jpeg_error_mgr Errors{};
    std::jmp_buf Jump{};
    char Message[JMSG_LENGTH_MAX] = {};
    int MessageCode = 0;
    int WarningCode = 0;
    bool Writing = false;
    bool TooManyScans = false;
    TPGWarningAction WarningAction = pgwaRaise;
    std::optional<std::string> WarningFailure;
    std::exception_ptr StreamFailure;

    [[noreturn]] void Throw() const {
        if (StreamFailure) std::rethrow_exception(StreamFailure);
        if (WarningFailure) {
            if (WarningCode == JWRN_JPEG_EOF)
                RaiseFileFailure<EPGFileCut, EPGJPGFileFormatReaderWriter>(*WarningFailure, kFormat);
            RaiseFileFailure<EPGFileCorrupt, EPGJPGFileFormatReaderWriter>(*WarningFailure, kFormat);
        }
        if (TooManyScans) Fail<EPGFileUnsupported>(PGMessage(msg::OutOfRange, "Scan count"));
        // jpeg_create_* reports a codec of another release through these two errors.
        if (MessageCode == JERR_BAD_LIB_VERSION || MessageCode == JERR_BAD_STRUCT_SIZE)
            Fail<TNoKind>("Invalid library version");
        // What the encoder refuses is the image it was given, not a file.
        if (Writing) Fail<TNoKind>(Message);
        if (IsUnsupportedVariant(MessageCode)) Fail<EPGFileUnsupported>(Message);
        if (MessageCode == JERR_INPUT_EMPTY || MessageCode == JERR_INPUT_EOF) Fail<EPGFileCut>(Message);
        Fail(Message);
    }
};

TJpegSession& SessionOf(j_common_ptr info) {
    return *static_cast<TJpegSession*>(info->client_data);
}

void Run(TJpegSession& session, TCodecCall call, void* state) {
    if (!Guarded(session.Jump, call, state)) session.Throw();
}

void ErrorExit(j_common_ptr info) {
    TJpegSession& session = SessionOf(info);
    session.MessageCode = info->err->msg_code;
    info->err->format_message(info, session.Message);
    std::longjmp(session.Jump, 1);
}

// Decides what a warning does; false when the operation must stop.
bool AcceptWarning(TJpegSession& session, const char* text) noexcept {
    try {
        session.WarningFailure = CodecWarningOutcome(session.WarningAction, "JPG", text);
    } catch (...) {
        session.StreamFailure = std::current_exception();
        return false;
    }
    return !session.WarningFailure;
}

// The standard message emitter passes only the first warning of an image on to here.
void OutputMessage(j_common_ptr info) {
    TJpegSession& session = SessionOf(info);
    char text[JMSG_LENGTH_MAX];
    info->err->format_message(info, text);
    session.WarningCode = info->err->msg_code;
    if (!AcceptWarning(session, text)) std::longjmp(session.Jump, 1);
}

void MonitorScans(j_common_ptr common) {
    const auto info = reinterpret_cast<j_decompress_ptr>(common);
    std::int64_t blocks = 0;
    for (int c = 0; c < info->num_components; ++c)
        blocks += std::int64_t(info->comp_info[c].width_in_blocks) * info->comp_info[c].height_in_blocks;
    if (info->input_scan_number <= kMaxScans && info->input_scan_number * blocks <= kMaxBlockPasses) return;
    SessionOf(common).TooManyScans = true;
    std::longjmp(SessionOf(common).Jump, 1);
}

void InstallErrorHandler(TJpegSession& session, jpeg_common_struct& info) {
    info.err = jpeg_std_error(&session.Errors);
    session.Errors.error_exit = ErrorExit;
    session.Errors.output_message = OutputMessage;
    info.client_data = &session;
}

// Source manager over the stream. Data that runs out gets an end marker and a warning, as the
// codec's own file source does, so reading never suspends.
struct TStreamSource {
    jpeg_source_mgr Public; // first, so the codec's pointer is also ours
    platform::TStream* Stream;
    bool StartOfFile;
    bool Exhausted; // the buffer holds an inserted end marker
    JOCTET Buffer[kSourceBufferSize];
};

bool ReadFromStream(TStreamSource& source, TJpegSession& session, std::size_t& got) noexcept {
    try {
        got = source.Stream->Read(source.Buffer, kSourceBufferSize);
        return true;
    } catch (...) {
        session.StreamFailure = std::current_exception();
        return false;
    }
}

boolean FillInputBuffer(j_decompress_ptr info) {
    auto& source = *reinterpret_cast<TStreamSource*>(info->src);
    std::size_t got = 0;
    if (!ReadFromStream(source, SessionOf(j_common_ptr(info)), got))
        std::longjmp(SessionOf(j_common_ptr(info)).Jump, 1);
    if (got == 0) {
        if (source.StartOfFile) ERREXIT(info, JERR_INPUT_EMPTY);
        WARNMS(info, JWRN_JPEG_EOF);
        source.Buffer[0] = 0xFF;
        source.Buffer[1] = JPEG_EOI;
        got = 2;
        source.Exhausted = true;
    }
    source.Public.next_input_byte = source.Buffer;
    source.Public.bytes_in_buffer = got;
    source.StartOfFile = false;
    return TRUE;
}

void SkipInputData(j_decompress_ptr info, long count) {
    jpeg_source_mgr& source = *info->src;
    if (count <= 0) return;
    while (count > long(source.bytes_in_buffer)) {
        count -= long(source.bytes_in_buffer);
        FillInputBuffer(info);
        // Past the end the skip is over: the decoder meets the end marker next, instead of a
        // warning and a new marker for every two bytes of a skip that can be 64 KB long.
        if (reinterpret_cast<TStreamSource*>(info->src)->Exhausted) return;
    }
    source.next_input_byte += count;
    source.bytes_in_buffer -= std::size_t(count);
}

void NoSourceAction(j_decompress_ptr) {}

// Destination manager over the stream.
struct TStreamDestination {
    jpeg_destination_mgr Public; // first, so the codec's pointer is also ours
    platform::TStream* Stream;
    JOCTET Buffer[kDestinationBufferSize];
};

bool WriteToStream(TStreamDestination& destination, TJpegSession& session, std::size_t count) noexcept {
    try {
        destination.Stream->WriteBuffer(destination.Buffer, count);
        return true;
    } catch (...) {
        session.StreamFailure = std::current_exception();
        return false;
    }
}

void InitDestination(j_compress_ptr info) {
    auto& destination = *reinterpret_cast<TStreamDestination*>(info->dest);
    destination.Public.next_output_byte = destination.Buffer;
    destination.Public.free_in_buffer = kDestinationBufferSize;
}

boolean EmptyOutputBuffer(j_compress_ptr info) {
    auto& destination = *reinterpret_cast<TStreamDestination*>(info->dest);
    if (!WriteToStream(destination, SessionOf(j_common_ptr(info)), kDestinationBufferSize))
        std::longjmp(SessionOf(j_common_ptr(info)).Jump, 1);
    InitDestination(info);
    return TRUE;
}

void TermDestination(j_compress_ptr info) {
    auto& destination = *reinterpret_cast<TStreamDestination*>(info->dest);
    const std::size_t count = kDestinationBufferSize - destination.Public.free_in_buffer;
    if (!WriteToStream(destination, SessionOf(j_common_ptr(info)), count))
        std::longjmp(SessionOf(j_common_ptr(info)).Jump, 1);
}

// A decompressor reading from the stream, destroyed with the object.
class TJpegDecoder {
public:
    TJpegDecoder(platform::TStream& stream, TPGWarningAction warningAction) {
        FSession.WarningAction = warningAction;
        InstallErrorHandler(FSession, *reinterpret_cast<jpeg_common_struct*>(&FInfo));
        Run([](void* info) { jpeg_create_decompress(static_cast<j_decompress_ptr>(info)); });
        FInfo.mem->max_memory_to_use = kCodecMemory;
        FProgress.progress_monitor = MonitorScans;
        FInfo.progress = &FProgress;
        FSource.Public = {};
        FSource.Public.init_source = NoSourceAction;
        FSource.Public.fill_input_buffer = FillInputBuffer;
        FSource.Public.skip_input_data = SkipInputData;
        FSource.Public.resync_to_restart = jpeg_resync_to_restart;
        FSource.Public.term_source = NoSourceAction;
        FSource.Stream = &stream;
        FSource.StartOfFile = true;
        FSource.Exhausted = false;
        FInfo.src = &FSource.Public;
    }
    ~TJpegDecoder() { jpeg_destroy_decompress(&FInfo); }
    TJpegDecoder(const TJpegDecoder&) = delete;
    TJpegDecoder& operator=(const TJpegDecoder&) = delete;

    jpeg_decompress_struct& Info() { return FInfo; }

    void ReadHeader() {
        Run([](void* info) { jpeg_read_header(static_cast<j_decompress_ptr>(info), TRUE); });
    }
    void Start() {
        Run([](void* info) { jpeg_start_decompress(static_cast<j_decompress_ptr>(info)); });
    }
    // Decodes the next row into `row`.
    void ReadRow(std::uint8_t* row) {
        FRow = row;
        FRowsRead = 0;
        Run(
            [](void* self) {
                auto& d = *static_cast<TJpegDecoder*>(self);
                d.FRowsRead = jpeg_read_scanlines(&d.FInfo, &d.FRow, 1);
            },
            this);
        // The source never suspends, so a call without a row would repeat forever.
        if (FRowsRead == 0) Fail<EPGFileCut>(PGMessage(msg::UnexpectedEndOfFile));
    }
    void Finish() {
        Run([](void* info) { jpeg_finish_decompress(static_cast<j_decompress_ptr>(info)); });
    }

private:
    void Run(TCodecCall call) { pg::Run(FSession, call, &FInfo); }
    void Run(TCodecCall call, void* state) { pg::Run(FSession, call, state); }

    TJpegSession FSession;
    jpeg_decompress_struct FInfo{};
    TStreamSource FSource;
    jpeg_progress_mgr FProgress{};
    JSAMPROW FRow = nullptr;
    JDIMENSION FRowsRead = 0;
};

// A compressor writing to the stream, destroyed with the object.
class TJpegEncoder {
public:
    TJpegEncoder(platform::TStream& stream, TPGWarningAction warningAction) {
        FSession.WarningAction = warningAction;
        FSession.Writing = true;
        InstallErrorHandler(FSession, *reinterpret_cast<jpeg_common_struct*>(&FInfo));
        Run([](void* info) { jpeg_create_compress(static_cast<j_compress_ptr>(info)); });
        FDestination.Public = {};
        FDestination.Public.init_destination = InitDestination;
        FDestination.Public.empty_output_buffer = EmptyOutputBuffer;
        FDestination.Public.term_destination = TermDestination;
        FDestination.Stream = &stream;
        FInfo.dest = &FDestination.Public;
    }
    ~TJpegEncoder() { jpeg_destroy_compress(&FInfo); }
    TJpegEncoder(const TJpegEncoder&) = delete;
    TJpegEncoder& operator=(const TJpegEncoder&) = delete;

    jpeg_compress_struct& Info() { return FInfo; }

    void SetDefaults() {
        Run([](void* info) { jpeg_set_defaults(static_cast<j_compress_ptr>(info)); });
    }
    void SimpleProgression() {
        Run([](void* info) { jpeg_simple_progression(static_cast<j_compress_ptr>(info)); });
    }
    void SetQuality(int quality) {
        FQuality = quality;
        Run(
            [](void* self) {
                auto& e = *static_cast<TJpegEncoder*>(self);
                jpeg_set_quality(&e.FInfo, e.FQuality, TRUE);
            },
            this);
    }
    void Start() {
        Run([](void* info) { jpeg_start_compress(static_cast<j_compress_ptr>(info), TRUE); });
    }
    void WriteRow(std::uint8_t* row) {
        FRow = row;
        Run(
            [](void* self) {
                auto& e = *static_cast<TJpegEncoder*>(self);
                jpeg_write_scanlines(&e.FInfo, &e.FRow, 1);
            },
            this);
    }
    void Finish() {
        Run([](void* info) { jpeg_finish_compress(static_cast<j_compress_ptr>(info)); });
    }

private:
    void Run(TCodecCall call) { pg::Run(FSession, call, &FInfo); }
    void Run(TCodecCall call, void* state) { pg::Run(FSession, call, state); }

    TJpegSession FSession;
    jpeg_compress_struct FInfo{};
    TStreamDestination FDestination;
    JSAMPROW FRow = nullptr;
    int FQuality = 0;
};

// Refuses a raster larger than the library holds before the codec sets up any buffers for it.
void CheckRasterSize(const jpeg_decompress_struct& info) {
    if (RasterBytes(info.image_width, info.image_height, 8 * info.num_components) > kMaxImageBytes)
        Fail<EPGTooLarge>(PGMessage(msg::InvalidSizeOf, "image"));
}

// The largest reduction the codec offers (1/8, 1/4, 1/2) whose result still covers the size the
// picture will be shown at; 1 when it is to be read whole.
unsigned ScaleDenominator(const jpeg_decompress_struct& info, const TPixelGraphic& graphic) {
    if (graphic.ShownWidth() <= 0 || graphic.ShownHeight() <= 0) return 1;
    for (unsigned denominator : {8u, 4u, 2u}) {
        const auto covers = [&](JDIMENSION full, std::int32_t shown) {
            return (full + denominator - 1) / denominator >= JDIMENSION(shown);
        };
        if (covers(info.image_width, graphic.ShownWidth()) &&
            covers(info.image_height, graphic.ShownHeight()))
            return denominator;
    }
    return 1;
}

std::string ColorSpaceName(J_COLOR_SPACE space) {
    switch (space) {
    case JCS_UNKNOWN:
        return "unknown";
    case JCS_GRAYSCALE:
        return "GrayScale";
    case JCS_RGB:
        return "RGB";
    case JCS_YCbCr:
        return "YCbCr";
    case JCS_CMYK:
        return "CMYK";
    case JCS_YCCK:
        return "YCbCrK";
    default:
        return "";
    }
}

std::string ColorsOfComponents(int components) {
    switch (components) {
    case 1:
        return "256";
    case 2:
        return "64K";
    case 3:
        return "16.7M";
    case 4:
        return "4294.9M";
    default:
        return "?";
    }
}

} // namespace

TJPGFileFormatReader::TJPGFileFormatReader(std::string extension)
    : TFileFormatReader(std::move(extension), "JPEG (JFIF compliant)") {
    DetectsByContent = true;
}

bool TJPGFileFormatReader::MatchesHeader(std::span<const std::uint8_t> Header) const {
    return Header.size() >= 2 && Header[0] == 0xFF && Header[1] == 0xD8;
}

void TJPGFileFormatReader::Read(platform::TStream& Stream, TPixelGraphic& Graphic, int ImageIndex) {
    WithStreamFailures<EPGJPGFileFormatReaderWriter>(kFormat, [&] {
        if (ImageIndex != 0) Fail<TNoKind>(PGMessage(msg::Invalid, "Index"));
        Graphic.SetGamma(DisplayGamma);
        TJpegDecoder decoder(Stream, Graphic.ReadWarningAction());
        jpeg_decompress_struct& info = decoder.Info();
        decoder.ReadHeader();
        CheckRasterSize(info);
        info.scale_num = 1;
        info.scale_denom = ScaleDenominator(info, Graphic);
        info.dct_method =
            Graphic.FastJPEGDecode() ? JDCT_IFAST : J_DCT_METHOD(ActiveCodecSettings().JPEGReadDCTMethod);
        info.quantize_colors = FALSE;
        info.dither_mode = JDITHER_NONE;
        info.two_pass_quantize = FALSE;
        // Colour rows come out in the image's blue-green-red order.
        if (info.out_color_space == JCS_RGB) info.out_color_space = JCS_EXT_BGR;
        decoder.Start();

        TPixelFormat format;
        if (info.output_components == 1) {
            Graphic.SetPaletteIdent(pGray256);
            format = pf8Bit;
        } else if (info.output_components == 3) {
            format = pf24Bit;
        } else {
            Fail<EPGFileUnsupported>(PGMessage(msg::NotSupportedSubformat));
        }
        Graphic.SetSize(std::int32_t(info.output_width), std::int32_t(info.output_height), format);

        bool aborted = false;
        {
            TPGProgressScope progress(Graphic);
            while (info.output_scanline < info.output_height) {
                decoder.ReadRow(Graphic.ScanLine(std::int32_t(info.output_scanline)));
                if (progress.Step(int(info.output_scanline), int(info.output_height))) {
                    aborted = true;
                    break;
                }
            }
        }
        if (!aborted) decoder.Finish();
    });
}

void TJPGFileFormatReader::GetInfo(platform::TStream& Stream, int ImageIndex, TPGImageInfo& Info) {
    WithStreamFailures<EPGJPGFileFormatReaderWriter>(kFormat, [&] {
        TFileFormatReader::GetInfo(Stream, ImageIndex, Info);
        if (ImageIndex != 0) Fail<TNoKind>(PGMessage(msg::InvalidValueFor, "Index"));
        TJpegDecoder decoder(Stream, pgwaRaise);
        jpeg_decompress_struct& info = decoder.Info();
        decoder.ReadHeader();
        Info.Width = std::int32_t(info.image_width);
        Info.Height = std::int32_t(info.image_height);
        std::string sub = ColorSpaceName(info.jpeg_color_space);
        if (info.progressive_mode) sub += ", Progressive";
        if (info.saw_Adobe_marker) sub = "Adope, " + sub;
        if (info.saw_JFIF_marker) sub = "JFIF, " + sub;
        Info.SubFormat = sub;
        Info.Colors = ColorsOfComponents(info.num_components);
        Info.BitsPerPixel = 8 * info.num_components;
        Info.ImageCount = 1;
    });
}

TJPGFileFormatWriter::TJPGFileFormatWriter(std::string extension, bool listInFilter)
    : TFileFormatWriter(std::move(extension), "JPEG (JFIF compliant)",
                        ResolutionSet({cr256Grays, crTrueColor})) {
    ListInFilter = listInFilter;
}

void TJPGFileFormatWriter::Write(platform::TStream& Stream, TPixelGraphic& Graphic) {
    WithStreamFailures<EPGJPGFileFormatReaderWriter>(kFormat, [&] {
        TJpegEncoder encoder(Stream, Graphic.ReadWarningAction());
        jpeg_compress_struct& info = encoder.Info();
        info.image_width = JDIMENSION(Graphic.Width());
        info.image_height = JDIMENSION(Graphic.Height());
        Graphic.UpdatePaletteIdent();
        if (Graphic.PixelFormat() == pf24Bit) {
            info.input_components = 3;
            info.in_color_space = JCS_EXT_BGR;
        } else if (Graphic.PixelFormat() == pf8Bit && Graphic.PaletteIdent() == pGray256) {
            info.input_components = 1;
            info.in_color_space = JCS_GRAYSCALE;
        } else {
            Fail<TNoKind>(PGMessage(msg::InvalidValueFor, "BitCount"));
        }
        encoder.SetDefaults();
        const TCodecSettings settings = ActiveCodecSettings();
        if (settings.JPEGProgressive) encoder.SimpleProgression();
        encoder.SetQuality(settings.JPEGQuality);
        info.dct_method = J_DCT_METHOD(settings.JPEGWriteDCTMethod);
        encoder.Start();
        {
            TPGProgressScope progress(Graphic);
            while (info.next_scanline < info.image_height) {
                encoder.WriteRow(Graphic.ScanLine(std::int32_t(info.next_scanline)));
                progress.Step(int(info.next_scanline), int(info.image_height));
            }
        }
        encoder.Finish();
    });
}

} // namespace pg
