// Image file readers and writers and the two library-wide lists that hold them.
#pragma once

#include "pgraphic/CodecSettings.h"
#include "pgraphic/Export.h"
#include "pgraphic/Types.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class TStream;
class TReplacingFileStream;
} // namespace platform

namespace pg {

class TPixelGraphic;

// What a writer can store and what an image holds, codes 0..7.
enum TColorResolution : std::uint8_t {
    crBlackWhite,
    cr2Colors,
    cr16Grays,
    cr16SystemColors,
    cr16Colors,
    cr256Grays,
    cr256Colors,
    crTrueColor,
};

// A set of colour resolutions, bit r standing for resolution r.
using TColorResolutions = std::uint8_t;
constexpr TColorResolutions ResolutionSet(std::initializer_list<TColorResolution> resolutions) {
    TColorResolutions set = 0;
    for (auto r : resolutions) set = TColorResolutions(set | 1u << r);
    return set;
}
inline constexpr TColorResolutions kAllColorResolutions = 0xFF;

// The resolution an image holds, from its pixel format and palette identity.
PGRAPHIC_EXPORT TColorResolution ColorResolutionOf(const TPixelGraphic& image);
// The user-visible name of a resolution ("256 colors").
PGRAPHIC_EXPORT std::string ColorResolutionName(TColorResolution resolution);

// What a reader reports about an image without reading its pixels.
struct TPGImageInfo {
    std::string Description; // filled by GetImageInfo from the reader
    std::string SubFormat;
    std::string Details;
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::string Colors;
    std::int32_t BitsPerPixel = 0;
    std::int32_t ImageCount = 1;
};

class PGRAPHIC_EXPORT TFileFormatReaderWriter {
public:
    TFileFormatReaderWriter(std::string extension, std::string description)
        : Extension(std::move(extension)), Description(std::move(description)) {}
    virtual ~TFileFormatReaderWriter() = default;
    // The class name users see in messages about this object.
    virtual std::string ClassName() const = 0;

    bool ListInFilter = true;
    std::string Extension; // lower case, without the dot
    std::string Description;
};

class PGRAPHIC_EXPORT TFileFormatReader : public TFileFormatReaderWriter {
public:
    using TFileFormatReaderWriter::TFileFormatReaderWriter;

    // Signature test on the first (up to 17) bytes of the stream.
    virtual bool MatchesHeader(std::span<const std::uint8_t> Header) const;
    // Reads image number ImageIndex (0 = first) into Graphic.
    virtual void Read(platform::TStream& Stream, TPixelGraphic& Graphic, int ImageIndex);
    // Describes image number ImageIndex without reading its pixels.
    virtual void GetInfo(platform::TStream& Stream, int ImageIndex, TPGImageInfo& Info);

    bool DetectsByContent = false;
};

class PGRAPHIC_EXPORT TFileFormatWriter : public TFileFormatReaderWriter {
public:
    TFileFormatWriter(std::string extension, std::string description, TColorResolutions canWrite)
        : TFileFormatReaderWriter(std::move(extension), std::move(description)),
          CanWriteResolutions(canWrite) {}

    // Writes the whole file.
    virtual void Write(platform::TStream& Stream, TPixelGraphic& Graphic) = 0;
    // A file of several images is BeginWrite, one WriteImage per image, then EndWrite; writers whose
    // files hold one image leave these empty.
    virtual void BeginWrite(platform::TStream&) {}
    virtual void WriteImage(platform::TStream&, TPixelGraphic&) {}
    virtual void EndWrite(platform::TStream&) {}

    // The writer's files can hold several images (through the three hooks above).
    bool WritesSeveralImages = false;
    TColorResolutions CanWriteResolutions;
};

using TReaderList = std::vector<std::unique_ptr<TFileFormatReader>>;
using TWriterList = std::vector<std::unique_ptr<TFileFormatWriter>>;

// The registered readers and writers, sorted by extension.
PGRAPHIC_EXPORT const TReaderList& FileFormatReaders();
PGRAPHIC_EXPORT const TWriterList& FileFormatWriters();

// Adds a format after start-up (plug-ins, tests); the lists are re-sorted before the next lookup.
// Registering, or changing a format's extension, must not run while another thread loads or saves.
PGRAPHIC_EXPORT void RegisterFileFormatReader(std::unique_ptr<TFileFormatReader> reader);
PGRAPHIC_EXPORT void RegisterFileFormatWriter(std::unique_ptr<TFileFormatWriter> writer);
PGRAPHIC_EXPORT void UnregisterFileFormatReader(const TFileFormatReader* reader);
PGRAPHIC_EXPORT void UnregisterFileFormatWriter(const TFileFormatWriter* writer);

// The reader for the stream's content, else a reader without a signature test for Extension;
// null when there is none. The stream position is left where it was.
PGRAPHIC_EXPORT TFileFormatReader* FindReader(platform::TStream& Stream, std::string_view Extension);
// The first writer whose extension equals Extension (case-insensitive, one leading dot dropped).
PGRAPHIC_EXPORT TFileFormatWriter* FindWriter(std::string_view Extension);

// Saves several images into one file, each converted as SaveToFile converts it; the writer for the
// file's extension must hold several images (WritesSeveralImages) unless there is just one.
PGRAPHIC_EXPORT void SaveImagesToFile(const std::string& FileName, std::span<TPixelGraphic* const> Images,
                                      const TCodecSettings& Settings = TCodecSettings::Defaults());

// Writes several images into one file one at a time, so that only the image being added need be
// held: each is converted as SaveToFile converts it. The file appears complete on Commit; without
// Commit nothing is left. The writer for the file's extension must hold several images
// (WritesSeveralImages).
class PGRAPHIC_EXPORT TImagesFileWriter {
public:
    explicit TImagesFileWriter(const std::string& FileName,
                               const TCodecSettings& Settings = TCodecSettings::Defaults());
    ~TImagesFileWriter();
    TImagesFileWriter(const TImagesFileWriter&) = delete;
    TImagesFileWriter& operator=(const TImagesFileWriter&) = delete;

    void Add(TPixelGraphic& Image);
    void Commit();

private:
    std::string FFileName;
    TCodecSettings FSettings;
    std::string FExtension;
    TFileFormatWriter* FWriter;
    std::unique_ptr<platform::TReplacingFileStream> FFile;
    bool FBegun = false;
};

// Describes image ImageIndex of the stream or file; false when no reader takes it or it fails.
PGRAPHIC_EXPORT bool GetImageInfo(platform::TStream& Stream, std::string_view Extension, int ImageIndex,
                                  TPGImageInfo& Info);
PGRAPHIC_EXPORT bool GetImageInfo(const std::string& FileName, int ImageIndex, TPGImageInfo& Info);

// Describes image ImageIndex as GetImageInfo does, and raises why it cannot: EPGUnknownFileFormat
// when no reader takes it, the reader's exception (of its format's class and its kind), or the
// stream's error when the file cannot be opened. The stream's position is kept either way.
PGRAPHIC_EXPORT TPGImageInfo ReadImageInfo(platform::TStream& Stream, std::string_view Extension,
                                           int ImageIndex,
                                           const TCodecSettings& Settings = TCodecSettings::Defaults());
PGRAPHIC_EXPORT TPGImageInfo ReadImageInfo(const std::string& FileName, int ImageIndex,
                                           const TCodecSettings& Settings = TCodecSettings::Defaults());

// Whether the PBM, PGM and PPM writers use the binary forms (P4-P6) instead of ASCII (P1-P3), for
// writes given no TCodecSettings of their own.
PGRAPHIC_EXPORT inline bool PGPxMBinary = TCodecSettings{}.PxMBinary;

// Lower-cased extension of a file name, without the dot; empty when there is none.
PGRAPHIC_EXPORT std::string ExtensionOf(const std::string& FileName);

} // namespace pg
