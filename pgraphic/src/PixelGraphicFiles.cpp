// TPixelGraphic: loading through the reader list, saving through the writer list, the packed-DIB,
// component-stream and clipboard forms.
#include "formats/Bmp.h"
#include "pgraphic/FileFormat.h"
#include "pgraphic/Messages.h"
#include "pgraphic/PixelGraphic.h"
#include "platform/MessageBox.h"
#include "platform/ReplacingFileStream.h"
#include "src/ActiveCodecSettings.h"
#include "src/ColorResolutionConversion.h"

#include <array>
#include <cmath>
#include <cstring>
#include <functional>

namespace pg {
namespace {

// When a writer cannot store resolution r, the first resolution of row r that it can store is used.
constexpr TColorResolution kFallbackOrder[8][8] = {
    {crBlackWhite, cr2Colors, cr16Grays, cr16SystemColors, cr16Colors, cr256Grays, cr256Colors, crTrueColor},
    {cr2Colors, cr16Colors, cr256Colors, crTrueColor, cr16SystemColors, crBlackWhite, cr16Grays, cr256Grays},
    {cr16Grays, cr16Colors, cr256Grays, cr256Colors, crTrueColor, cr16SystemColors, crBlackWhite, cr2Colors},
    {cr16SystemColors, cr16Colors, cr256Colors, crTrueColor, cr16Grays, cr256Grays, crBlackWhite, cr2Colors},
    {cr16Colors, cr256Colors, crTrueColor, cr16SystemColors, cr16Grays, cr256Grays, crBlackWhite, cr2Colors},
    {cr256Grays, cr256Colors, crTrueColor, cr16Grays, cr16Colors, cr16SystemColors, crBlackWhite, cr2Colors},
    {cr256Colors, crTrueColor, cr16Colors, cr16SystemColors, cr256Grays, cr16Grays, crBlackWhite, cr2Colors},
    {crTrueColor, cr256Colors, cr16Colors, cr16SystemColors, cr256Grays, cr16Grays, crBlackWhite, cr2Colors},
};

// Drops one leading dot and lowercases byte by byte, so ".PNG" becomes "png"; the cast to unsigned
// char keeps std::tolower defined for bytes above 127.
std::string LowerExtension(std::string_view extension) {
    if (!extension.empty() && extension.front() == '.') extension.remove_prefix(1);
    std::string out(extension);
    for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

struct TWriterChoice {
    TFileFormatWriter* Writer;
    TColorResolution Current;
    TColorResolution Target;
};

// Picks the writer for the extension and the resolution it will store. The palette identity is
// refreshed before ColorResolutionOf reads the image. Row r of kFallbackOrder begins with r
// itself, so a writer that can store the current resolution gives Target == Current. Otherwise the
// row is walked in order against the CanWriteResolutions bit mask. Example: current cr16Grays with
// a writer that can store only cr256Colors and crTrueColor gives cr256Colors, the first of the two
// in row 2.
TWriterChoice ChooseWriter(TPixelGraphic& image, std::string_view extension) {
    if (FileFormatWriters().empty()) PGRaise<EPGFileFormatWritersEmpty>(msg::IsEmpty, "FileFormatWriters");
    TFileFormatWriter* writer = FindWriter(extension);
    if (!writer) PGRaise<EPGUnknownExtension>(msg::UnknownFileExtension, LowerExtension(extension));
    image.UpdatePaletteIdent();
    const TColorResolution current = ColorResolutionOf(image);
    for (TColorResolution candidate : kFallbackOrder[current])
        if (writer->CanWriteResolutions & (1u << candidate)) return {writer, current, candidate};
    // Reached only when the writer's mask holds none of the eight resolutions.
    PGRaise<EPGCanWriteResolutionsEmpty>(msg::IsEmpty, writer->ClassName() + ".CanWriteResolutions");
}

// Asks, as the image's SaveColorResWarningAction says, whether the conversion may go ahead.
bool ConversionAccepted(const TPixelGraphic& image, const TWriterChoice& choice) {
    // pgwaIgnore converts silently and pgwaRaise refuses without asking; only the remaining
    // actions show a box.
    const TPGWarningAction action = image.SaveColorResWarningAction();
    if (action == pgwaIgnore) return true;
    if (action == pgwaRaise) return false;
    platform::TMessageBoxRequest box{
        .Caption = PGMessage(msg::Warning),
        .Text = PGMessage(msg::ColorResWillChange, choice.Writer->Description,
                          ColorResolutionName(choice.Current), ColorResolutionName(choice.Target)),
        .Type = platform::TMsgDlgType::mtWarning,
        .Buttons = {platform::TMsgDlgBtn::mbOK},
    };
    // An OK-only box just informs: the conversion goes ahead whatever the user does.
    if (action == pgwaOKBox) {
        platform::ShowMessageBox(box);
        return true;
    }
    // Any other action asks OK/Cancel, and only OK lets the conversion go ahead.
    box.Buttons.push_back(platform::TMsgDlgBtn::mbCancel);
    return platform::ShowMessageBox(box) == platform::TModalResult::mrOK;
}

using TWriteAction = std::function<void(TFileFormatWriter&, TPixelGraphic&)>;

// `active` lives until this function returns, so the settings are in place both while the writer
// is chosen and while `write` runs.
void SaveThroughWriter(TPixelGraphic& image, std::string_view extension, const TCodecSettings& settings,
                       const TWriteAction& write) {
    const TActiveCodecSettings active(settings);
    const TWriterChoice choice = ChooseWriter(image, extension);
    // No conversion is needed, so the image itself goes to the writer.
    if (choice.Target == choice.Current) {
        image.UpdatePaletteIdent();
        write(*choice.Writer, image);
        return;
    }
    // A refused conversion raises, naming the writer and the resolution it cannot store; nothing
    // has been written at this point.
    if (!ConversionAccepted(image, choice))
        PGRaise<EPGCannotWriteColorRes>(msg::CannotSaveColorRes, choice.Writer->Description,
                                        ColorResolutionName(choice.Current));
    // The writer receives the converted result rather than the image.
    const auto converted = ConvertToResolution(image, choice.Target);
    write(*choice.Writer, *converted);
}

// Brings pixel data of another gamma to DisplayGamma.
void CorrectGamma(TPixelGraphic& image) {
    // The exponent is Gamma / DisplayGamma. If Gamma is twice DisplayGamma, the exponent is 2 and
    // value 128 becomes round(255 * (128/255)^2) = 64. An exponent within 5% of 1 (0.95 to 1.05)
    // is treated as no change.
    const long double exponent = image.Gamma() / DisplayGamma;
    // A damaged gamma value (zero, negative, not a number) is left alone rather than applied.
    if (!(exponent > 0) || !std::isfinite(exponent) || std::fabs(exponent - 1) <= 0.05L) return;
    // t[0] stays 0 because 0 raised to a positive exponent is 0, so the loop starts at 1.
    std::array<std::uint8_t, 256> t{};
    for (int i = 1; i < 256; ++i)
        t[std::size_t(i)] =
            std::uint8_t(std::nearbyintl(255.0L * std::pow((long double)i / 255.0L, exponent)));
    // 24-bit rows are mapped byte by byte, blue, green and red alike, over 3 * Width bytes.
    // Palette images keep their indices and have only their palette entries mapped.
    if (image.PixelFormat() == pf24Bit) {
        for (std::int32_t y = 0; y < image.Height(); ++y) {
            std::uint8_t* row = image.ScanLine(y);
            for (std::int32_t i = 0; i < 3 * image.Width(); ++i) row[i] = t[row[i]];
        }
    } else {
        for (std::int32_t i = 0; i < image.PaletteCount(); ++i) {
            const TRGB c = image.GetPaletteEntry(i);
            image.SetPaletteEntry(i, RGB(t[GetRValue(c)], t[GetGValue(c)], t[GetBValue(c)]));
        }
    }
    // Recording DisplayGamma makes a second call compute an exponent of 1, which returns without
    // touching the pixels.
    image.SetGamma(DisplayGamma);
}

// Runs a write into `file`; a failed write names the file and the system's reason.
void ReportingWriteErrors(platform::TReplacingFileStream& file, const std::string& fileName,
                          const std::function<void()>& write) {
    // A WriteError() of 0 means the stream recorded no system error, so the original exception is
    // rethrown unchanged.
    try {
        write();
    } catch (...) {
        // A codec may have turned the stream's failure into its own error: the system's reason
        // says more.
        if (file.WriteError() == 0) throw;
        throw platform::EWriteError("Cannot write file \"" + fileName + "\". " +
                                    std::strerror(file.WriteError()));
    }
}

// Writes into `file` and commits it; a failed write names the file and the system's reason.
void WriteAndCommit(platform::TReplacingFileStream& file, const std::string& fileName,
                    const std::function<void()>& write) {
    // Commit runs inside the wrapper, so a failing commit is reported with the file name as well.
    // It runs only after `write` returns, so a write that throws never reaches it.
    ReportingWriteErrors(file, fileName, [&] {
        write();
        file.Commit();
    });
}

} // namespace

// Loads the first image (index 0) of the file.
void TPixelGraphic::LoadFromFile(const std::string& FileName, const TCodecSettings& Settings) {
    LoadIndexFromFile(FileName, 0, Settings);
}

void TPixelGraphic::LoadIndexFromFile(const std::string& FileName, int ImageIndex,
                                      const TCodecSettings& Settings) {
    // The file name's extension is passed to FindReader as a hint along with the stream.
    platform::TFileStream file(FileName, platform::TFileStream::TMode::OpenRead);
    LoadIndexFromStream(file, ExtensionOf(FileName), ImageIndex, Settings);
}

// No extension hint is passed, only the stream.
void TPixelGraphic::LoadFromStream(platform::TStream& Stream, const TCodecSettings& Settings) {
    LoadIndexFromStream(Stream, "", 0, Settings);
}

void TPixelGraphic::LoadIndexFromStream(platform::TStream& Stream, std::string_view Extension, int ImageIndex,
                                        const TCodecSettings& Settings) {
    // BeginUpdate is paired with exactly one EndUpdate, on the normal path or before a rethrow, so
    // a failed load leaves the update count balanced.
    const TActiveCodecSettings active(Settings);
    BeginUpdate();
    try {
        // The image is reset to empty 24-bit with DisplayGamma before reading. A reader that sets
        // no gamma therefore leaves an exponent of 1, and CorrectGamma does nothing.
        SetSize(0, 0, pf24Bit);
        FGamma = DisplayGamma;
        TFileFormatReader* reader = FindReader(Stream, Extension);
        if (!reader) PGRaise<EPGUnknownFileFormat>(msg::UnknownFileFormat);
        reader->Read(Stream, *this, ImageIndex);
        // Gamma is corrected after the reader has filled pixels and palette, and before the
        // palette identity is worked out from the corrected palette.
        if (Settings.GammaCorrection) CorrectGamma(*this);
        UpdatePaletteIdent();
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TPixelGraphic::SaveToFile(const std::string& FileName, const TCodecSettings& Settings) {
    // The new file is written beside the target and renamed over it when complete, so a failed
    // save neither leaves a partial file nor damages one that was there before.
    SaveThroughWriter(*this, ExtensionOf(FileName), Settings,
                      [&](TFileFormatWriter& writer, TPixelGraphic& image) {
                          // The stream is created inside the write action, so it exists only after
                          // a writer is found and any conversion is accepted.
                          platform::TReplacingFileStream file(FileName);
                          WriteAndCommit(file, FileName, [&] { writer.Write(file, image); });
                      });
}

// A single image takes the ordinary SaveToFile path and needs no multi-image writer; two or more
// need a writer with WritesSeveralImages.
void SaveImagesToFile(const std::string& FileName, std::span<TPixelGraphic* const> Images,
                      const TCodecSettings& Settings) {
    if (Images.empty()) PGRaise<EPGEmpty>(msg::IsEmpty, "Images");
    if (Images.size() == 1) {
        Images.front()->SaveToFile(FileName, Settings);
        return;
    }
    TImagesFileWriter file(FileName, Settings);
    for (TPixelGraphic* image : Images) file.Add(*image);
    file.Commit();
}

// Raises on an unknown extension or a single-image writer before FFile is created, so those
// failures create no file stream.
TImagesFileWriter::TImagesFileWriter(const std::string& FileName, const TCodecSettings& Settings)
    : FFileName(FileName), FSettings(Settings), FExtension(ExtensionOf(FileName)),
      FWriter(FindWriter(FExtension)) {
    if (!FWriter) PGRaise<EPGUnknownExtension>(msg::UnknownFileExtension, FExtension);
    if (!FWriter->WritesSeveralImages)
        PGRaise<EPixelGraphic>(msg::Invalid, FWriter->ClassName() + ".WritesSeveralImages");
    FFile = std::make_unique<platform::TReplacingFileStream>(FileName);
}

TImagesFileWriter::~TImagesFileWriter() = default;

// BeginWrite runs before the first image only. FBegun is set after it returns, so a BeginWrite
// that throws is tried again on the next Add. Each image passes through SaveThroughWriter on its
// own, so each may be converted or refused separately.
void TImagesFileWriter::Add(TPixelGraphic& Image) {
    ReportingWriteErrors(*FFile, FFileName, [&] {
        if (!FBegun) {
            const TActiveCodecSettings active(FSettings);
            FWriter->BeginWrite(*FFile);
        }
        FBegun = true;
        SaveThroughWriter(Image, FExtension, FSettings,
                          [&](TFileFormatWriter& writer, TPixelGraphic& converted) {
                              writer.WriteImage(*FFile, converted);
                          });
    });
}

// With no image added, BeginWrite never ran and Commit raises instead of finishing the file.
void TImagesFileWriter::Commit() {
    if (!FBegun) PGRaise<EPGEmpty>(msg::IsEmpty, "Images");
    const TActiveCodecSettings active(FSettings);
    WriteAndCommit(*FFile, FFileName, [&] { FWriter->EndWrite(*FFile); });
}

// Writes straight to the caller's stream; there is no commit step, and stream errors are not
// reworded here.
void TPixelGraphic::SaveToStreamAs(platform::TStream& Stream, std::string_view Extension,
                                   const TCodecSettings& Settings) {
    SaveThroughWriter(*this, Extension, Settings,
                      [&](TFileFormatWriter& writer, TPixelGraphic& image) { writer.Write(Stream, image); });
}

// Always writes BMP, bypassing ChooseWriter, so there is no resolution fallback and no conversion
// prompt; one static writer serves every call.
void TPixelGraphic::SaveToStream(platform::TStream& Stream) {
    static TBMPFileFormatWriter ownBmpWriter;
    ownBmpWriter.Write(Stream, *this);
}

// Writes a 4-byte little-endian length, then the BMP, then seeks back to fill in the length, so
// the stream must be seekable. Example: a BMP of 1078 bytes (0x436) gives the bytes 36 04 00 00.
void TPixelGraphic::WriteData(platform::TStream& Stream) {
    const std::int64_t start = Stream.Position();
    const std::uint8_t placeholder[4] = {};
    Stream.WriteBuffer(placeholder, 4);
    SaveToStream(Stream);
    const std::int64_t end = Stream.Position();
    // The length excludes the 4 prefix bytes themselves.
    const auto length = std::uint32_t(end - start - 4);
    const std::uint8_t bytes[4] = {std::uint8_t(length), std::uint8_t(length >> 8),
                                   std::uint8_t(length >> 16), std::uint8_t(length >> 24)};
    Stream.SetPosition(start);
    Stream.WriteBuffer(bytes, 4);
    Stream.SetPosition(end);
}

void TPixelGraphic::ReadData(platform::TStream& Stream) {
    std::uint8_t bytes[4];
    Stream.ReadBuffer(bytes, 4);
    const std::uint32_t length =
        std::uint32_t(bytes[0] | bytes[1] << 8 | bytes[2] << 16) | std::uint32_t(bytes[3]) << 24;
    const std::int64_t start = Stream.Position();
    LoadIndexFromStream(Stream, "bmp", 0);
    // Seeks by the stored length, not by what the reader consumed, so the next item in the stream
    // starts at the right place.
    Stream.SetPosition(start + length);
}

void TPixelGraphic::ReadDIB(platform::TStream& Stream, bool CoreHeader) {
    pg::ReadDIB(Stream, *this, CoreHeader);
}

void TPixelGraphic::WriteDIB(platform::TStream& Stream) {
    pg::WriteDIB(Stream, *this);
}

// Packs the image as a DIB in memory and moves the bytes into a shared block tagged CF_DIB.
TClipboardData TPixelGraphic::SaveToClipboardFormat() {
    platform::TMemoryStream packed;
    WriteDIB(packed);
    auto block = std::make_shared<platform::TGlobalMemoryBlock>();
    block->Bytes = packed.TakeBytes();
    return {CF_DIB, std::move(block), 0};
}

void TPixelGraphic::LoadFromClipboardFormat(std::uint16_t Format, const platform::HGLOBAL& Data,
                                            std::uintptr_t) {
    // CF_BITMAP and CF_DIB are both read as a packed DIB with a full header (CoreHeader false);
    // the third argument is not used.
    if ((Format != CF_BITMAP && Format != CF_DIB) || !Data)
        PGRaise<EPGUnknownClipboardFormat>(msg::UnknownClipboardFormat);
    platform::TMemoryStream packed(Data->Bytes);
    BeginUpdate();
    try {
        ReadDIB(packed, false);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
    // The gamma and palette identity are set after EndUpdate.
    FGamma = DisplayGamma;
    UpdatePaletteIdent();
}

} // namespace pg
